// The line reader: the one place that meets the end of the input.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/inner.h"
#include "console/utf8.h"

// The old end-of-file mark: the input ends there, whatever follows it.
static const char eofmark = 26;

void lnopen(console &c, int fd) {
  c.reader = {};
  sourceopen(c, fd);
}

// The prompt a read answers, and whether it is on the screen already; and the console.
struct asked {
  console &c;
  const promptpart *prompt;
  size_t parts;
  bool prompted;
};

static void refill(asked &a) {
  linereader &reader = a.c.reader;
  piece p = nextpiece(a.c, a.prompt, a.parts, a.prompted);
  if (p.len <= 0) {
    reader.ended = true;
    if (p.len < 0) {
      reader.failed = true;
      tell(a.c, "read standard input", std::strerror(errno));
    }
    reader.inat = reader.inlen = 0;
    return;
  }
  reader.in = p.at;
  reader.inat = 0;
  reader.inlen = static_cast<size_t>(p.len);
  reader.seen = p.shown;
  reader.cut = p.cut;
}

// Bytes read and not taken: they are read again, first.
static void unread(linereader &reader, const unsigned char *s, size_t n) {
  while (n > 0) reader.back[reader.nback++] = s[--n];
}

// What nextbyte and nextchar answer at the end of the input, and where an input must end.
enum { end = -1, cut = -2 };

// The next byte of the input, a CR dropped wherever it stands; or end, or cut.
static int nextbyte(asked &a) {
  linereader &reader = a.c.reader;
  for (;;) {
    if (reader.nback > 0) return reader.back[--reader.nback];
    if (reader.inat == reader.inlen && reader.cut) {
      reader.cut = false;
      return cut;
    }
    if (reader.inat == reader.inlen && !reader.ended) {
      refill(a);
      a.prompted = true;
    }
    if (reader.inat == reader.inlen) return end;
    unsigned char c = static_cast<unsigned char>(reader.in[reader.inat++]);
    if (c != '\r') return c;
  }
}

// The next character into ch: a valid UTF-8 one, or one byte that begins none; answers its
// length, or end, or cut. What follows is waited for until it tells.
static int nextchar(unsigned char ch[4], asked &a) {
  linereader &reader = a.c.reader;
  int first = nextbyte(a);
  if (first < 0) return first;
  ch[0] = static_cast<unsigned char>(first);
  size_t n = 1;
  int len;
  while ((len = utf8len(ch, n)) == 0) {
    int c = nextbyte(a);
    if (c == cut) reader.cut = true;  // to be met again, after this character
    if (c < 0) break;
    ch[n++] = static_cast<unsigned char>(c);
  }
  if (len > 0) return len;
  unread(reader, ch + 1, n - 1);  // no character: the first byte stands alone, the rest is read again
  return 1;
}

// Takes the run of plain ASCII that stands next in what was read into buf from n on, up to
// the longest input, as nextchar would have one byte at a time: most lines are nothing else.
// Answers the input's length now.
static int plainrun(linereader &reader, char *buf, int n) {
  if (reader.nback > 0) return n;
  size_t at = reader.inat;
  while (at < reader.inlen && n < maxln) {
    unsigned char c = static_cast<unsigned char>(reader.in[at]);
    if (c >= 0x80 || c == '\r' || c == '\n' || c == eofmark) break;
    buf[n++] = static_cast<char>(c);
    ++at;
  }
  reader.inat = at;
  return n;
}

// A piece the editor did not show at this prompt is shown now, if the typing is ours to show.
static int taken(console &c, char *buf, int n) {
  buf[n] = '\0';
  if (!c.reader.seen) echo(c, buf, static_cast<size_t>(n));
  c.reader.seen = false;
  return 1;
}

// The prompt goes into the transcript as o would have written it, text by text.
static void trxprompt(console &c, const promptpart *prompt, size_t parts) {
  if (!trxon(c)) return;
  for (size_t i = 0; i < parts; ++i) of(c, prompt[i].text);
}

int getln(console &c, char *buf, const promptpart *prompt, size_t parts) {
  linereader &reader = c.reader;
  trxprompt(c, prompt, parts);
  // What was read ahead answers this prompt without a read. On a terminal the turn goes out
  // at once, for the person watching; off one it stays queued with the turns after it, and
  // all of them go out before the next read, the next wait for the clock or the exit: a
  // caller that waits for each answer before it writes on has it before we wait for more.
  asked a = {c, prompt, parts, reader.inat < reader.inlen || reader.nback > 0 || reader.ended};
  if (a.prompted) {
    showprompt(c, prompt, parts);
    if (c.look.onterm) flush(c);
  }
  int n = 0;
  for (;;) {
    n = plainrun(reader, buf, n);
    if (n == maxln) return taken(c, buf, n);
    unsigned char ch[4];
    int len = nextchar(ch, a);
    if (len == cut) {
      if (n > 0) return taken(c, buf, n);
      continue;
    }
    if (len == end) break;
    if (ch[0] == eofmark) {
      reader.ended = true;
      reader.inat = reader.inlen;
      reader.nback = 0;
      break;
    }
    if (ch[0] == '\n') return taken(c, buf, n);
    // Cut between characters: one that does not fit begins the next input.
    if (n + len > maxln) {
      unread(reader, ch, static_cast<size_t>(len));
      return taken(c, buf, n);
    }
    for (int i = 0; i < len; ++i) buf[n++] = static_cast<char>(ch[i]);
    if (n == maxln) return taken(c, buf, n);
  }
  if (n > 0) return taken(c, buf, n);
  buf[0] = '\0';
  if (!reader.failed) return 0;
  reader.failed = false;
  return -1;
}
