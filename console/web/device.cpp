// The browser's device: the page's terminal, whose keys the page hands over and to which
// it writes what it is sent (device.js); and under node, where palaver.js is a program of
// standard input and output, node's own descriptors. The wait for a key lets the page run
// on, and so is an await, with its patience kept; a page has no signals, no process to stop
// and no modes but those our own editor asks for, and its terminal has no echo of its own.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <unistd.h>

#include "console/device.h"

// What the page answers (device.js): whether palaver runs in a page at all; its terminal's
// size; the keys typed, up to cap of them into buf (0 once they have ended, -1 while none
// are waiting); the wait for one, for ms milliseconds at most unless that is -1, which
// answers why it ended; and the bytes to show. Under node, a moment's sleep for a
// descriptor that would block (node.js), as node gives no way to wait for one.
extern "C" int webpage();
extern "C" void websize(int *rows, int *cols);
extern "C" long webtake(char *buf, size_t cap);
extern "C" int webwait(int ms);
extern "C" void webwrite(const char *s, size_t n);
extern "C" void webpause();
enum { keys = 1, resized = 2, ended = 3, lull = 4 };

// In a page or under node; the input's descriptor, under node; a resize the wait told of,
// not yet asked about.
struct device {
  bool page = false;
  int in = 0;
  bool resized = false;
};

device *devmake() {
  void *at = std::malloc(sizeof(device));
  if (!at) return nullptr;
  device *d = new (at) device;
  d->page = webpage() != 0;
  return d;
}

void devfree(device *d) { std::free(d); }

// Under node palaver is the pipe program, whatever its streams are: no colours, no editor.
const char *devterm(device &d) { return d.page ? "xterm-256color" : nullptr; }
const char *devnocolor(device &) { return std::getenv("NO_COLOR"); }

// The page's terminal returns the carriage at a line feed, as a terminal's line discipline
// makes it; the page resizes it with its window.
bool devlfkeeps(device &) { return false; }
bool devresizes(device &d) { return d.page; }

// Nothing to keep and no handler to arm: the page's terminal shows nothing typed until our
// editor draws it, and nothing ends us but the exit.
bool devtake(device &, const handover &) { return true; }

// The keys one by one, unechoed, are all the page's terminal knows; it has no echo to turn
// on, and so refuses it, as a terminal refuses a mode it cannot be put in.
bool devmode(device &, devmodes m) { return m != devmodes::echo; }

[[noreturn]] void devquit(device &, int status) { _exit(status); }

// Under node: all n bytes to fd, through interruptions, short writes and a descriptor that
// would block; answers 0 or the errno.
static int writeall(int fd, const char *s, size_t n) {
  while (n > 0) {
    ssize_t k = write(fd, s, n);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      webpause();
      continue;
    }
    if (k < 0) return errno;
    if (k == 0) return ENOSPC;
    s += k;
    n -= static_cast<size_t>(k);
  }
  return 0;
}

// The page's terminal takes every byte; nothing is ever resumed there.
const char *devwrite(device &d, const char *s, size_t n, const char *, size_t) {
  if (d.page) {
    webwrite(s, n);
    return nullptr;
  }
  int err = writeall(STDOUT_FILENO, s, n);
  return err ? std::strerror(err) : nullptr;
}

// In a page, standard error is its terminal, as a terminal shows it.
void deverror(const char *s, size_t n) {
  if (webpage()) {
    webwrite(s, n);
  } else {
    (void)writeall(STDERR_FILENO, s, n);  // past it there is nowhere to complain
  }
}

void devinput(device &d, int fd) { d.in = fd; }

// In a page: the keys waiting, else the wait for them, which a resize or the patience ends.
static long pageread(device &d, char *buf, size_t cap, int patience) {
  for (;;) {
    long k = webtake(buf, cap);
    if (k >= 0) return k;
    int why = webwait(patience);
    if (why == resized) {
      d.resized = true;
      return devwoken;
    }
    if (why == lull) return devlull;
  }
}

long devread(device &d, char *buf, size_t cap, int patience) {
  if (d.page) return pageread(d, buf, cap, patience);
  ssize_t k = read(d.in, buf, cap);
  if (k >= 0) return k;
  if (errno == EAGAIN || errno == EWOULDBLOCK) webpause();
  return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK ? devwoken : -1;
}

// No signal to hold: the page tells of a resize in the wait itself, and of nothing else.
void devhold(device &, bool) {}
bool devheard(device &d, devnews what) {
  if (what != devnews::resized || !d.resized) return false;
  d.resized = false;
  return true;
}

void devsize(device &d, int &rows, int &cols) {
  rows = cols = 0;
  if (d.page) websize(&rows, &cols);
}

int devcells(char32_t ch) { return wcwidth(static_cast<wchar_t>(ch)); }
