// The line reader: the one place that meets the end of the input.
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "console/inner.h"
#include "console/utf8.h"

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
// The bytes read and given back: the rest of a character that an input could not hold, or
// bytes looked at to tell where a character ends. They come before what stands at inat, and
// are kept here, apart from the buffer the next read fills, so that where an input is cut
// does not hang on how the reads fell. Last given back, first taken.
static unsigned char back[8];
static size_t nback = 0;

// The input has ended, for good; failed: by a read error that is yet to be answered.
static bool ended = false, failed = false;
// The editor: 0 not yet tried, 1 libedit, 2 our own, -1 none to be had.
static int editor = 0;

void lnopen(int fd) {
  infd = fd;
  in = plainbuf;
  inat = inlen = nback = 0;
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

static void giveback(const unsigned char *s, size_t n) {
  while (n > 0) back[nback++] = s[--n];
}

// The next byte of the input, a CR dropped wherever it stands; -1 at the end of the input.
static int nextbyte(bool edit, const char *prompt, size_t n) {
  for (;;) {
    if (nback > 0) return back[--nback];
    if (inat == inlen && !ended) refill(edit, prompt, n);
    if (inat == inlen) return -1;
    unsigned char c = static_cast<unsigned char>(in[inat++]);
    if (c != '\r') return static_cast<int>(c);
  }
}

// The next character into ch: a valid UTF-8 one, or one byte that begins none; answers its
// length, 0 at the end of the input. What follows is waited for until it tells.
static int nextchar(unsigned char ch[4], bool edit, const char *prompt, size_t np) {
  int first = nextbyte(edit, prompt, np);
  if (first < 0) return 0;
  ch[0] = static_cast<unsigned char>(first);
  size_t n = 1;
  int len = 0;
  while ((len = utf8len(ch, n)) == 0) {
    int c = nextbyte(edit, prompt, np);
    if (c < 0) break;
    ch[n++] = static_cast<unsigned char>(c);
  }
  if (len > 0) return len;
  giveback(ch + 1, n - 1);  // no character: the first byte stands alone, the rest is read again
  return 1;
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
  bool edit = inat == inlen && nback == 0 && !ended && editing() == 1;
  char prompt[256];
  size_t np = takerow(prompt, sizeof prompt, !edit);
  if (edit) (void)takeresume();  // the editor draws its prompt whole, whenever it was stopped
  int n = 0;
  for (;;) {
    unsigned char ch[4];
    int len = nextchar(ch, edit, prompt, np);
    if (len == 0) break;
    if (ch[0] == eofmark) {
      ended = true;
      inat = inlen;
      nback = 0;
      break;
    }
    if (ch[0] == '\n') return taken(buf, n);
    // Cut between characters: one that does not fit begins the next input.
    if (n + len > maxln) {
      giveback(ch, static_cast<size_t>(len));
      return taken(buf, n);
    }
    std::memcpy(buf + n, ch, static_cast<size_t>(len));
    n += len;
    if (n == maxln) return taken(buf, n);
  }
  if (n > 0) return taken(buf, n);
  buf[0] = '\0';
  if (!failed) return 0;
  failed = false;
  return -1;
}
