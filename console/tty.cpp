// The terminal: the only file that knows an escape sequence, a terminal mode or a signal.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "console/inner.h"

// Every control sequence we send.
static const char erase[] = "\033[2J\033[H";  // blank the display, then home the cursor
static const char plain[] = "\033[0m";         // default attributes
static const char down[] = "\033D";            // down one row, same column, scroll at the bottom
static const char ownfore[] = "\033[39m";      // the terminal's own text colour
static const char ownback[] = "\033[49m";      // the terminal's own background
static const char rowback[] = "\033[A";        // up one row, same column
static const char rowclear[] = "\r\033[K";     // to the row's start, and blank it
// The cursor shapes, block then the terminal's own: DECSCUSR, and the Linux console's own
// cursor sizes, which has no DECSCUSR (its "q" sets the keyboard lights).
static const char *const xtermshapes[2] = {"\033[0 q", "\033[2 q"};
static const char *const linuxshapes[2] = {"\033[?0c", "\033[?6c"};
// Palette colours as SGR, by palette index (bits blue, green, red, bright).
static const char *const fgseq[16] = {
    "\033[30m", "\033[34m", "\033[32m", "\033[36m", "\033[31m", "\033[35m", "\033[33m", "\033[37m",
    "\033[90m", "\033[94m", "\033[92m", "\033[96m", "\033[91m", "\033[95m", "\033[93m", "\033[97m",
};
static const char *const bgseq[16] = {
    "\033[40m",  "\033[44m",  "\033[42m",  "\033[46m",  "\033[41m",  "\033[45m",  "\033[43m",  "\033[47m",
    "\033[100m", "\033[104m", "\033[102m", "\033[106m", "\033[101m", "\033[105m", "\033[103m", "\033[107m",
};

// Decided once at start-up, or by a test: the control-sequence path, colour on it, the
// cursor's sequences, and whether the typing is ours to show. The handlers read them.
static volatile sig_atomic_t onterm = 0;
static volatile sig_atomic_t colour = 0;
static const char *const *volatile shapes = xtermshapes;
static bool echoing = false;

// The person's terminal modes as we found them, and whether we changed them; theirs is
// written before the handlers are armed, and only read after.
static termios theirs;
static volatile sig_atomic_t tookmodes = 0;

// What the handlers need: our modes and colours at a stop, to take back at resumption.
// held is touched only by the stop and continue handlers, which mask every signal.
static termios held;
static volatile sig_atomic_t stopped = 0, resumed = 0, resized = 0;
static volatile sig_atomic_t fgnow = -1, bgnow = -1;
// Set once a handler's write has waited too long: the rest of its writes are dropped.
static volatile sig_atomic_t stuck = 0;

// The row the cursor is on, as we sent it, to be shown again after a resumption.
static char row[1024];
static size_t rowlen = 0;

// The signals that end us, and those that stop us, while we hold the terminal.
static const int fatal[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
static const int stops[] = {SIGTSTP, SIGTTIN, SIGTTOU};

int writeall(int fd, const char *s, size_t n) {
  while (n > 0) {
    ssize_t k = write(fd, s, n);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p = {fd, POLLOUT, 0};
      (void)poll(&p, 1, -1);  // whatever it answers, the write tells
      continue;
    }
    if (k < 0) return errno;
    if (k == 0) return ENOSPC;
    s += k;
    n -= static_cast<size_t>(k);
  }
  return 0;
}

// How long a handler waits for the terminal to take a byte before it gives up its writes.
static const int sigpatience = 100;  // milliseconds

// Only calls that are safe inside a handler. A byte at a time, each once the terminal has
// room for it, so that a terminal that reads nothing cannot hold the handler.
static void sigsay(const char *s) {
  for (; *s && !stuck; ++s) {
    pollfd p = {STDOUT_FILENO, POLLOUT, 0};
    int ready = poll(&p, 1, sigpatience);
    if (ready < 0 && errno == EINTR) ready = poll(&p, 1, sigpatience);
    if (ready <= 0 || !(p.revents & POLLOUT) || write(STDOUT_FILENO, s, 1) != 1) stuck = 1;
  }
}

// Only the process group in the terminal's foreground may touch its modes: a job in the
// background would be changing the shell's.
static bool foreground() { return tcgetpgrp(STDOUT_FILENO) == getpgrp(); }

// The terminal's own cursor, attributes and modes. Output the person paused with Ctrl-S
// is resumed first, or the write would hold us (Linux restarts only output that tcflow
// itself stopped, hence the stop before the start); a sequence cut short by the signal
// is abandoned by the ESC that ours begin with. At the end the window is cleared on the
// terminal's own background too, as the exit line leaves it, with the cursor at the start
// of the top row, so that the shell's words stand on a line of their own.
static void giveback(bool end) {
  if (!onterm) return;
  (void)tcflow(STDOUT_FILENO, TCOOFF);
  (void)tcflow(STDOUT_FILENO, TCOON);
  sigsay(shapes[0]);
  sigsay(plain);
  if (end) sigsay(erase);
  if (tookmodes && foreground()) (void)tcsetattr(STDIN_FILENO, TCSANOW, &theirs);
}

// Nobody is reading: say so, give the terminal back, and end at once.
[[noreturn]] static void conlost(int err) {
  tell("write to standard output", std::strerror(err));
  if (tookmodes && foreground()) (void)tcsetattr(STDIN_FILENO, TCSANOW, &theirs);
  _exit(1);
}

// Keeps what follows the last row break (a line feed, or ours that keeps the column).
static void track(const char *s, size_t n) {
  for (size_t i = n; i > 0; --i) {
    bool lf = s[i - 1] == '\n', ours = s[i - 1] == 'D' && i >= 2 && s[i - 2] == '\033';
    if (lf || ours) {
      rowlen = 0;
      s += i;
      n -= i;
      break;
    }
  }
  if (n > sizeof row - rowlen) n = sizeof row - rowlen;  // a longer row is shown in part
  std::memcpy(row + rowlen, s, n);
  rowlen += n;
}

// A stop in the middle of a write would cut a sequence in half, and the rest would show
// as text; the fatal signals stay open, so that nothing can hold the program up. After a
// resumption the row being written goes out again first, where the shell left the cursor.
static void consolewrite(const char *s, size_t n) {
  if (!onterm) {
    if (int err = writeall(STDOUT_FILENO, s, n)) conlost(err);
    return;
  }
  sigset_t hold, was;
  sigemptyset(&hold);
  for (int sig : stops) sigaddset(&hold, sig);
  sigaddset(&hold, SIGCONT);
  sigprocmask(SIG_BLOCK, &hold, &was);
  if (takeresume()) reshow();
  int err = writeall(STDOUT_FILENO, s, n);
  sigprocmask(SIG_SETMASK, &was, nullptr);
  if (err) conlost(err);
  track(s, n);
}

void reshow() {
  if (!onterm) return;
  int err = writeall(STDOUT_FILENO, "\r", 1);
  if (!err) err = writeall(STDOUT_FILENO, row, rowlen);
  if (err) conlost(err);
}

void (*conout)(const char *s, size_t n) = consolewrite;

void ansi(const char *term, const char *nocolor, bool ownecho) {
  onterm = term && *term && std::strcmp(term, "dumb") != 0;
  colour = onterm && !(nocolor && *nocolor);
  shapes = onterm && std::strncmp(term, "linux", 5) == 0 ? linuxshapes : xtermshapes;
  echoing = onterm && ownecho;
  fgnow = -1;
  bgnow = -1;
  rowlen = 0;
  hold(onterm);
}

void place(const char *s, size_t n) {
  if (!onterm) {
    queue(s, n);
    return;
  }
  // The person's terminal turns LF into CR LF; ours must keep the column.
  const char *end = s + n;
  while (s < end) {
    const char *lf = static_cast<const char *>(std::memchr(s, '\n', static_cast<size_t>(end - s)));
    if (!lf) {
      queue(s, static_cast<size_t>(end - s));
      return;
    }
    queue(s, static_cast<size_t>(lf - s));
    queue(down, sizeof down - 1, true);
    s = lf + 1;
  }
}

static void send(const char *seq) {
  if (onterm) queue(seq, std::strlen(seq));
}

void setfg(int p) {
  if (!colour) return;
  fgnow = p & 15;
  send(fgseq[p & 15]);
}

void setbg(int p) {
  if (!colour) return;
  bgnow = p & 15;
  send(bgseq[p & 15]);
}

void ownfg() {
  if (!colour) return;
  fgnow = -1;
  send(ownfore);
}

void ownbg() {
  if (!colour) return;
  bgnow = -1;
  send(ownback);
}

void cls() {
  send(erase);
  cleared();
}

void rowup() { send(rowback); }

void rowfresh() {
  send(rowclear);
  flush();
}

void setcursor(cursor c) { send(shapes[c == block]); }

void ttyclose() {
  send(plain);
  flush();
  hold(false);
  if (tookmodes) (void)tcsetattr(STDIN_FILENO, TCSADRAIN, &theirs);
}

bool ownecho() { return echoing; }

bool keysraw() {
  if (!echoing) return false;
  termios keys;
  if (tcgetattr(STDIN_FILENO, &keys) != 0) return false;
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  return tcsetattr(STDIN_FILENO, TCSADRAIN, &keys) == 0;
}

void termecho() {
  if (!echoing) return;
  termios shows;
  if (tcgetattr(STDIN_FILENO, &shows) != 0) return;  // then our echo stays: typing shows at Enter
  shows.c_lflag |= theirs.c_lflag & (ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE);
  shows.c_lflag |= ECHO;
  if (tcsetattr(STDIN_FILENO, TCSADRAIN, &shows) == 0) echoing = false;
}

// As the terminal would have shown the typing: control characters as ^X, then the Enter.
void echo(const char *s, size_t n) {
  if (!echoing) return;
  char shown[2 * 256];
  size_t k = 0;
  for (size_t i = 0; i < n && k + 2 <= sizeof shown; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 32 || c == 127) {
      shown[k++] = '^';
      shown[k++] = static_cast<char>(c ^ 64);
    } else {
      shown[k++] = static_cast<char>(c);
    }
  }
  queue(shown, k);
  queue("\r\n", 2, true);
}

size_t zerowidth(const char *s, size_t n, char *out, size_t cap, char mark) {
  size_t k = 0;
  for (size_t i = 0; i < n && k + 3 < cap;) {
    if (s[i] != '\033') {
      out[k++] = s[i++];
      continue;
    }
    // ESC [ ... final byte, or ESC and one byte.
    size_t end = i + 1;
    if (end < n && s[end] == '[') {
      while (++end < n && !(s[end] >= 0x40 && s[end] <= 0x7e)) {
      }
    }
    end = end < n ? end + 1 : n;
    if (k + (end - i) + 3 >= cap) break;
    out[k++] = mark;
    for (; i < end; ++i) out[k++] = s[i];
    out[k++] = mark;
  }
  out[k] = '\0';
  return k;
}

// The signals whose handlers only raise a flag for the reader, and the mask before they
// were held.
static const int wakes[] = {SIGWINCH, SIGCONT};
static sigset_t beforewakes;

void holdwakes() {
  sigset_t s;
  sigemptyset(&s);
  for (int sig : wakes) sigaddset(&s, sig);
  sigprocmask(SIG_BLOCK, &s, &beforewakes);
}

bool waitin(int fd) {
  // A job in the background waits in the read itself, which stops it until it is brought
  // back, as a shell expects; there is nothing to draw meanwhile.
  if (isatty(fd) && tcgetpgrp(fd) != getpgrp()) {
    sigprocmask(SIG_SETMASK, &beforewakes, nullptr);
    return true;
  }
  pollfd p = {fd, POLLIN, 0};
  int got = ppoll(&p, 1, nullptr, &beforewakes);  // the held signals come through only here
  int err = errno;
  sigprocmask(SIG_SETMASK, &beforewakes, nullptr);
  errno = err;
  return got >= 0 || err != EINTR;  // otherwise the read tells what there is
}

// Taken and cleared in one step, so that a signal between the two is not lost.
bool takeresize() { return __atomic_exchange_n(&resized, 0, __ATOMIC_SEQ_CST) != 0; }
bool takeresume() { return __atomic_exchange_n(&resumed, 0, __ATOMIC_SEQ_CST) != 0; }

static void arm(int sig, void (*handler)(int));
static void onresume(int);

static void onfatal(int sig) {
  stuck = 0;
  giveback(true);
  std::signal(sig, SIG_DFL);
  std::raise(sig);  // delivered as the handler returns, by the default action
}

// Give the terminal back, stop, and on the way on arm again; onresume takes it back. A
// stop in the background (a read or a mode change there) leaves the terminal alone: it
// was given back at the stop that sent us there, and the shell has it now.
static void onstop(int sig) {
  int err = errno;
  stuck = 0;
  if (foreground()) {
    if (tookmodes) (void)tcgetattr(STDIN_FILENO, &held);
    giveback(false);
    stopped = 1;
  }
  std::signal(sig, SIG_DFL);
  sigset_t self;
  sigemptyset(&self);
  sigaddset(&self, sig);
  std::raise(sig);
  sigprocmask(SIG_UNBLOCK, &self, nullptr);  // we stop here
  arm(sig, onstop);
  // An orphaned process group is not stopped, and no SIGCONT follows: take it back now.
  sigset_t waiting;
  if (sigpending(&waiting) == 0 && !sigismember(&waiting, SIGCONT)) onresume(0);
  errno = err;
}

// Only in the foreground: a job continued in the background leaves the terminal to the
// shell, and meets SIGTTIN when it reads. Called with 0 when no stop came, and nothing
// on the screen needs showing again.
static void onresume(int sig) {
  int err = errno;
  stuck = 0;
  if (stopped && foreground()) {
    stopped = 0;
    if (tookmodes) (void)tcsetattr(STDIN_FILENO, TCSANOW, &held);
    sigsay(shapes[1]);
    if (colour && fgnow >= 0) sigsay(fgseq[fgnow]);
    if (colour && bgnow >= 0) sigsay(bgseq[bgnow]);
    resumed = sig != 0;
  }
  errno = err;
}

static void onresize(int) { resized = 1; }

// No SA_RESTART: a read is interrupted, so that the reader can redraw.
static void arm(int sig, void (*handler)(int)) {
  struct sigaction sa = {};
  sa.sa_handler = handler;
  sigfillset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

// A signal that was ignored when we started stays ignored, as the caller asked.
static void armunlessignored(int sig, void (*handler)(int)) {
  struct sigaction was;
  if (sigaction(sig, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) return;
  arm(sig, handler);
}

// A closed standard descriptor would be taken by the next open, trans.txt's: hold its
// place with one that every read and write refuses, so the failure is seen and told.
static void holdfds() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int stand = open("/", O_PATH | O_CLOEXEC);
    if (stand >= 0 && stand != fd) {
      dup2(stand, fd);
      close(stand);
    }
  }
}

void ttyopen() {
  holdfds();
  // Past a file-size limit a write fails with EFBIG, which we tell, instead of killing us.
  std::signal(SIGXFSZ, SIG_IGN);
  ansi(isatty(STDOUT_FILENO) ? std::getenv("TERM") : nullptr, std::getenv("NO_COLOR"));
  if (!onterm) return;
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &theirs) == 0) {
    // Nothing typed shows until it is read, so typed-ahead lines wait for their prompts.
    termios quiet = theirs;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    tookmodes = tcsetattr(STDIN_FILENO, TCSADRAIN, &quiet) == 0;
    echoing = tookmodes;
  }
  for (int sig : fatal) armunlessignored(sig, onfatal);
  for (int sig : stops) armunlessignored(sig, onstop);
  armunlessignored(SIGCONT, onresume);
  armunlessignored(SIGWINCH, onresize);
}
