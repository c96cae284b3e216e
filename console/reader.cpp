// The line reader: the one place that meets the end of the input.
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "console/inner.h"

// The longest input one read takes; the rest of a longer line is the next read's.
static const int maxln = 254;
// The old end-of-file mark: the input ends there, whatever follows it.
static const char eofmark = 26;

// What has been read and not yet taken: from the descriptor into plainbuf, or the line
// the editor handed back. seen: the editor has shown what stands at inat.
static int infd = 0;
static char plainbuf[4096];
static const char *in = plainbuf;
static size_t inat = 0, inlen = 0;
static bool seen = false;
// The input has ended, for good; failed: by a read error that is yet to be answered.
static bool ended = false, failed = false;
// The editor: 0 not yet tried, 1 libedit, 2 our own, -1 none to be had.
static int editor = 0;

void lnopen(int fd) {
  infd = fd;
  in = plainbuf;
  inat = inlen = 0;
  seen = ended = failed = false;
  editor = 0;
}

// An editor reads the terminal that is standard input, and only that: libedit, else our
// own; without either, the terminal shows the typing itself, with its own erasing.
static int editing() {
  if (editor != 0) return editor;
  bool terminal = infd == STDIN_FILENO && ownecho();
  editor = !terminal ? -1 : edopen() ? 1 : keyopen() ? 2 : -1;
  if (terminal && editor == -1) termecho();
  return editor;
}

long readin(int fd, char *buf, size_t cap) {
  for (;;) {
    holdwakes();
    if (takeresume()) reshow();
    if (!waitin(fd)) continue;  // a resumption: shown first
    ssize_t k = read(fd, buf, cap);
    if (k >= 0) return k;
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) return -1;
  }
}

static void refill(bool edit, const char *prompt, size_t n) {
  long k;
  if (edit) {
    in = edline(prompt, n, &k);
  } else if (editing() == 2) {
    in = keyline(&k);
  } else {
    in = plainbuf;
    k = readin(infd, plainbuf, sizeof plainbuf);
  }
  if (k <= 0) {
    ended = true;
    if (k < 0) {
      failed = true;
      tell("read standard input", std::strerror(errno));
    }
    inat = inlen = 0;
    return;
  }
  inat = 0;
  inlen = static_cast<size_t>(k);
  seen = edit || editing() == 2;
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
  auto next = reinterpret_cast<const unsigned char *>(in + inat);
  size_t k = cutback(p, static_cast<size_t>(n), next, inlen - inat);
  if (k == 0 || k > inat || std::memcmp(in + inat - k, buf + n - k, k) != 0) return 0;
  inat -= k;
  return k;
}

// A piece the editor did not show at this prompt is shown now, if the typing is ours to show.
static int taken(char *buf, int n) {
  buf[n] = '\0';
  if (!seen) echo(buf, static_cast<size_t>(n));
  seen = false;
  return 1;
}

int getln(char *buf) {
  // The editor shows the prompt itself, when the line is still to be typed.
  bool edit = inat == inlen && !ended && editing() == 1;
  char prompt[256];
  size_t np = takerow(prompt, sizeof prompt, !edit);
  if (edit) (void)takeresume();  // the editor draws its prompt whole, whenever it was stopped
  int n = 0;
  for (;;) {
    if (inat == inlen && !ended) refill(edit, prompt, np);
    if (inat == inlen) break;
    char c = in[inat++];
    if (c == eofmark) {
      ended = true;
      inat = inlen;
      break;
    }
    if (c == '\r') continue;
    if (c == '\n') return taken(buf, n);
    buf[n++] = c;
    if (n == maxln) return taken(buf, n - static_cast<int>(backoff(buf, n)));
  }
  if (n > 0) return taken(buf, n);
  buf[0] = '\0';
  if (!failed) return 0;
  failed = false;
  return -1;
}
