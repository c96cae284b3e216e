// The line reader: the one place that meets the end of the input.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/inner.h"
#include "console/platform.h"
#include "console/utf8.h"

// The old end-of-file mark: the input ends there, whatever follows it.
static const char eofmark = 26;

// What the source handed over and is not yet taken, from inat on; seen: the editor has
// shown what stands at inat. ended: the input has ended, for good; failed: by a read
// error that is yet to be answered. back: bytes read and given back, the rest of a
// character that an input could not hold or bytes looked at to tell where a character
// ends; they come before what stands at inat, last given back first, and are kept here,
// apart from the piece the next fill brings, so that where an input is cut does not hang
// on how the reads fell. cut: an input ends once what stands at inat is taken.
static struct reader {
  const char *in;
  size_t inat, inlen;
  bool seen, ended, failed, cut;
  unsigned char back[8];
  size_t nback;
} rd;

void freshreader() { rd = {}; }

void lnopen(int fd) {
  freshreader();
  srcopen(fd);
}

bool add(text &t, const char *s, size_t n) {
  if (n > t.cap - t.len) {
    size_t cap = t.cap ? t.cap : 256;
    while (cap - t.len < n) cap *= 2;
    char *p = static_cast<char *>(std::realloc(t.at, cap + 1));
    if (!p) {
      errno = ENOMEM;
      return false;
    }
    t.at = p;
    t.cap = cap;
  }
  std::memcpy(t.at + t.len, s, n);
  t.len += n;
  t.at[t.len] = '\0';
  return true;
}

static void refill(const promptpart *prompt, size_t parts, bool prompted) {
  piece p = fill(prompt, parts, prompted);
  if (p.len <= 0) {
    rd.ended = true;
    if (p.len < 0) {
      rd.failed = true;
      tell("read standard input", std::strerror(errno));
    }
    rd.inat = rd.inlen = 0;
    return;
  }
  rd.in = p.at;
  rd.inat = 0;
  rd.inlen = static_cast<size_t>(p.len);
  rd.seen = p.shown;
  rd.cut = p.cut;
}

static void giveback(const unsigned char *s, size_t n) {
  while (n > 0) rd.back[rd.nback++] = s[--n];
}

// The prompt a read answers, and whether it is on the screen already.
struct asked {
  const promptpart *prompt;
  size_t parts;
  bool prompted;
};

// What nextbyte and nextchar answer at the end of the input, and where an input must end.
enum { end = -1, cut = -2 };

// The next byte of the input, a CR dropped wherever it stands; or end, or cut.
static int nextbyte(asked &a) {
  for (;;) {
    if (rd.nback > 0) return rd.back[--rd.nback];
    if (rd.inat == rd.inlen && rd.cut) {
      rd.cut = false;
      return cut;
    }
    if (rd.inat == rd.inlen && !rd.ended) {
      refill(a.prompt, a.parts, a.prompted);
      a.prompted = true;
    }
    if (rd.inat == rd.inlen) return end;
    unsigned char c = static_cast<unsigned char>(rd.in[rd.inat++]);
    if (c != '\r') return c;
  }
}

// The next character into ch: a valid UTF-8 one, or one byte that begins none; answers its
// length, or end, or cut. What follows is waited for until it tells.
static int nextchar(unsigned char ch[4], asked &a) {
  int first = nextbyte(a);
  if (first < 0) return first;
  ch[0] = static_cast<unsigned char>(first);
  size_t n = 1;
  int len;
  while ((len = utf8len(ch, n)) == 0) {
    int c = nextbyte(a);
    if (c == cut) rd.cut = true;  // to be met again, after this character
    if (c < 0) break;
    ch[n++] = static_cast<unsigned char>(c);
  }
  if (len > 0) return len;
  giveback(ch + 1, n - 1);  // no character: the first byte stands alone, the rest is read again
  return 1;
}

// Takes the run of plain ASCII that stands next in what was read into buf from n on, up to
// the longest input, as nextchar would have one byte at a time: most lines are nothing else.
// Answers the input's length now.
static int plainrun(char *buf, int n) {
  if (rd.nback > 0) return n;
  size_t at = rd.inat;
  while (at < rd.inlen && n < maxln) {
    unsigned char c = static_cast<unsigned char>(rd.in[at]);
    if (c >= 0x80 || c == '\r' || c == '\n' || c == eofmark) break;
    buf[n++] = static_cast<char>(c);
    ++at;
  }
  rd.inat = at;
  return n;
}

// A piece the editor did not show at this prompt is shown now, if the typing is ours to show.
static int taken(char *buf, int n) {
  buf[n] = '\0';
  if (!rd.seen) echo(buf, static_cast<size_t>(n));
  rd.seen = false;
  return 1;
}

// The prompt goes into the transcript as o would have written it, text by text.
static void record(const promptpart *prompt, size_t parts) {
  if (!trxon()) return;
  for (size_t i = 0; i < parts; ++i) of(prompt[i].text);
}

int getln(char *buf, const promptpart *prompt, size_t parts) {
  record(prompt, parts);
  // What was typed ahead answers this prompt without a read: the turn goes out at once.
  asked a = {prompt, parts, rd.inat < rd.inlen || rd.nback > 0 || rd.ended};
  if (a.prompted) {
    showprompt(prompt, parts);
    flush();
  }
  int n = 0;
  for (;;) {
    n = plainrun(buf, n);
    if (n == maxln) return taken(buf, n);
    unsigned char ch[4];
    int len = nextchar(ch, a);
    if (len == cut) {
      if (n > 0) return taken(buf, n);
      continue;
    }
    if (len == end) break;
    if (ch[0] == eofmark) {
      rd.ended = true;
      rd.inat = rd.inlen;
      rd.nback = 0;
      break;
    }
    if (ch[0] == '\n') return taken(buf, n);
    // Cut between characters: one that does not fit begins the next input.
    if (n + len > maxln) {
      giveback(ch, static_cast<size_t>(len));
      return taken(buf, n);
    }
    for (int i = 0; i < len; ++i) buf[n++] = static_cast<char>(ch[i]);
    if (n == maxln) return taken(buf, n);
  }
  if (n > 0) return taken(buf, n);
  buf[0] = '\0';
  if (!rd.failed) return 0;
  rd.failed = false;
  return -1;
}
