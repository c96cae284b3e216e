// The line reader: the one place that meets the end of the input.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/inner.h"
#include "console/platform.h"

// The longest input one read takes; the rest of a longer line is the next read's.
static const int maxln = 254;
// The old end-of-file mark: the input ends there, whatever follows it.
static const char eofmark = 26;

// What the source handed over and is not yet taken, from inat on; seen: the editor has
// shown what stands at inat. ended: the input has ended, for good; failed: by a read
// error that is yet to be answered.
static struct reader {
  const char *in;
  size_t inat, inlen;
  bool seen, ended, failed;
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
}

// How many bytes a UTF-8 character takes, by its first byte; 0 if none begins with it.
static size_t utf8len(unsigned char c) {
  if (c >= 0xc2 && c <= 0xdf) return 2;
  if (c >= 0xe0 && c <= 0xef) return 3;
  return c >= 0xf0 && c <= 0xf4 ? 4 : 0;
}

// Whether b can be byte at (1 to 3) of a character led by lead: no overlong form, no
// surrogate, nothing past U+10FFFF.
static bool follows(unsigned char lead, size_t at, unsigned char b) {
  if (at > 1) return (b & 0xc0) == 0x80;
  unsigned lo = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
  unsigned hi = lead == 0xed ? 0x9f : lead == 0xf4 ? 0x8f : 0xbf;
  return b >= lo && b <= hi;
}

// How many bytes at the end of a full piece begin a UTF-8 character that is cut short
// there, with nothing in what follows to say it is not one: they go to the next piece.
// Anything else, ASCII and bytes that are not UTF-8, is cut where it stands.
static size_t cutback(const unsigned char *p, size_t n, const unsigned char *next, size_t nnext) {
  size_t k = 1;
  while (k < 4 && k <= n && (p[n - k] & 0xc0) == 0x80) ++k;
  if (k > n) return 0;
  unsigned char lead = p[n - k];
  size_t len = utf8len(lead);
  if (len <= k) return 0;
  for (size_t at = 1; at < len; ++at) {
    unsigned char b = at < k ? p[n - k + at] : at - k < nnext ? next[at - k] : 0x80;
    if (!follows(lead, at, b)) return 0;
  }
  return k;
}

// Puts back the start of a character that a full piece would cut in two, if the bytes
// still stand in what was read (a CR among them keeps the cut where it is).
static size_t backoff(const char *buf, int n) {
  auto p = reinterpret_cast<const unsigned char *>(buf);
  auto next = reinterpret_cast<const unsigned char *>(rd.in + rd.inat);
  size_t k = cutback(p, static_cast<size_t>(n), next, rd.inlen - rd.inat);
  if (k == 0 || k > rd.inat || std::memcmp(rd.in + rd.inat - k, buf + n - k, k) != 0) return 0;
  rd.inat -= k;
  return k;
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
  bool prompted = rd.inat < rd.inlen || rd.ended;
  if (prompted) {
    showprompt(prompt, parts);
    flush();
  }
  int n = 0;
  for (;;) {
    if (rd.inat == rd.inlen && !rd.ended) {
      refill(prompt, parts, prompted);
      prompted = true;
    }
    if (rd.inat == rd.inlen) break;
    char c = rd.in[rd.inat++];
    if (c == eofmark) {
      rd.ended = true;
      rd.inat = rd.inlen;
      break;
    }
    if (c == '\r') continue;
    if (c == '\n') return taken(buf, n);
    buf[n++] = c;
    if (n == maxln) return taken(buf, n - static_cast<int>(backoff(buf, n)));
  }
  if (n > 0) return taken(buf, n);
  buf[0] = '\0';
  if (!rd.failed) return 0;
  rd.failed = false;
  return -1;
}
