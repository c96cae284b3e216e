// The terminal: the only file that knows an escape sequence or asks what standard output is.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "shell/console.h"

// Every control sequence we send.
static const char erase[] = "\033[2J\033[H";  // blank the display, then home the cursor
static const char steady[] = "\033[2 q";      // steady block cursor
static const char ownshape[] = "\033[0 q";    // the terminal's own cursor shape
static const char plain[] = "\033[0m";         // default attributes
static const char restore[] = "\033[0 q\033[0m";  // both, for the way out by a signal
static const char down[] = "\033D";           // down one row, same column, scroll at the bottom
// Palette colours 0 to 7 (bits blue, green, red) as the terminal numbers them (red, green, blue).
static const int ansicolour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The terminal path: decided once at start-up, or by a test.
static bool onterm = false;

int writeall(int fd, const char *s, size_t n) {
  while (n > 0) {
    ssize_t k = write(fd, s, n);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) return errno;
    if (k == 0) return ENOSPC;
    s += k;
    n -= static_cast<size_t>(k);
  }
  return 0;
}

// A console that is gone has nobody left to tell.
static void rawwrite(const char *s, size_t n) { (void)writeall(STDOUT_FILENO, s, n); }

void (*conout)(const char *s, size_t n) = rawwrite;

void ansi(bool on) { onterm = on; }

void put(const char *s, size_t n) {
  if (!onterm) {
    conout(s, n);
    return;
  }
  // The person's terminal turns LF into CR LF; ours must keep the column.
  const char *end = s + n;
  while (s < end) {
    const char *lf = static_cast<const char *>(std::memchr(s, '\n', static_cast<size_t>(end - s)));
    if (!lf) {
      conout(s, static_cast<size_t>(end - s));
      return;
    }
    if (lf > s) conout(s, static_cast<size_t>(lf - s));
    conout(down, sizeof down - 1);
    s = lf + 1;
  }
}

static void send(const char *seq) {
  if (onterm) conout(seq, std::strlen(seq));
}

// A palette colour as SGR: base 30 for the text, 40 for the background; bright ones 60 up.
static void sgr(int base, int p) {
  char seq[16];
  std::snprintf(seq, sizeof seq, "\033[%dm", base + ansicolour[p & 7] + (p & 8 ? 60 : 0));
  send(seq);
}

void setfg(int p) { sgr(30, p); }
void setbg(int p) { sgr(40, p); }
void cls() { send(erase); }
void setcursor(cursor c) { send(c == block ? steady : ownshape); }

void ttyclose() { send(plain); }

// Only write(2) and the re-raise: both are safe inside a handler.
static void onsignal(int sig) {
  (void)!write(STDOUT_FILENO, restore, sizeof restore - 1);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

void ttyopen() {
  const char *term = std::getenv("TERM");
  onterm = isatty(STDOUT_FILENO) && term && *term && std::strcmp(term, "dumb") != 0;
  if (!onterm) return;
  static const int fatal[] = {SIGINT, SIGTERM, SIGHUP};
  for (int sig : fatal) {
    struct sigaction sa = {};
    sa.sa_handler = onsignal;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}
