// The POSIX terminal's device: its modes, its signals and its descriptors. What it sends is
// the console's, and what the keys send is the editors' to read; libedit (libedit.cpp) sets
// the modes it edits a line in itself.
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <langinfo.h>
#include <new>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "console/posix/device.h"

// What the signal handlers read and write, and nothing else is program-wide: what the
// console has them send; the person's modes as we found them (written before the handlers
// are armed, and only read after) and whether we changed them; at a stop, our modes, to
// take back at resumption (atstop is touched only by the stop and continue handlers, which
// mask every signal); the flags for the reader; and stuck, set once a handler's write has
// waited too long, so that the rest of its writes are dropped.
static struct handlers {
  const handover *volatile say;
  volatile sig_atomic_t tookmodes;
  termios theirs, atstop;
  volatile sig_atomic_t stopped, resumed, resized, givenback;
  volatile sig_atomic_t stuck;
} sig;

// The signals that end us, and those that stop us, while we hold the terminal: every one
// that another process or a limit can send and whose default is to end the process (a
// standard error whose reader has gone among them), but SIGXFSZ, which devmake ignores.
static const int fatal[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGPIPE, SIGALRM,
                            SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF, SIGABRT};
static const int stops[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// Writes all n bytes to fd, through interruptions and short writes; answers 0 or the errno.
static int writeall(int fd, const char *s, size_t n) {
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

void deverror(const char *s, size_t n) { (void)writeall(STDERR_FILENO, s, n); }

// How long a handler waits for the terminal to take a byte before it gives up its writes.
static const int sigpatience = 100;  // milliseconds

// Only calls that are safe inside a handler. A byte at a time, each once the terminal has
// room for it, so that a terminal that reads nothing cannot hold the handler.
static void sigsay(const char *s) {
  for (; s && *s && !sig.stuck; ++s) {
    pollfd p = {STDOUT_FILENO, POLLOUT, 0};
    int ready = poll(&p, 1, sigpatience);
    if (ready < 0 && errno == EINTR) ready = poll(&p, 1, sigpatience);
    if (ready <= 0 || !(p.revents & POLLOUT) || write(STDOUT_FILENO, s, 1) != 1) sig.stuck = 1;
  }
}

// Only the process group in the terminal's foreground may touch its modes: a job in the
// background would be changing the shell's.
static bool foreground() { return tcgetpgrp(STDOUT_FILENO) == getpgrp(); }

// The terminal's own cursor, attributes and modes. Output the person paused with Ctrl-S
// is resumed first, or the write would hold us (Linux restarts only output that tcflow
// itself stopped, hence the stop before the start); a sequence cut short by the signal
// is abandoned by the ESC that ours begin with. At the end the window is cleared too.
static void leave(bool end) {
  const handover *say = sig.say;
  if (!say) return;
  (void)tcflow(STDOUT_FILENO, TCOOFF);
  (void)tcflow(STDOUT_FILENO, TCOON);
  for (const char *seq : say->leave) sigsay(seq);
  if (end) sigsay(say->end);
  if (sig.tookmodes && foreground()) (void)tcsetattr(STDIN_FILENO, TCSANOW, &sig.theirs);
}

[[noreturn]] void devquit(device &, int status) {
  if (sig.tookmodes && foreground()) (void)tcsetattr(STDIN_FILENO, TCSANOW, &sig.theirs);
  _exit(status);
}

// Holds the stop signals and SIGCONT, and the resize's too with wakes; was: the mask before.
static void holdstops(bool withwakes, sigset_t *was) {
  sigset_t s;
  sigemptyset(&s);
  for (int k : stops) sigaddset(&s, k);
  sigaddset(&s, SIGCONT);
  if (withwakes) sigaddset(&s, SIGWINCH);
  sigprocmask(SIG_BLOCK, &s, was);
}

static const char *failed(int err) { return err ? std::strerror(err) : nullptr; }

// A stop in the middle of a write would cut a sequence in half, and the rest would show
// as text; the fatal signals stay open, so that nothing can hold the program up. While a
// line is read the stops are held already, and its reader shows the row again after a
// resumption; otherwise the row being written goes out again first, where the shell left
// the cursor.
const char *devwrite(device &d, const char *s, size_t n, const char *again, size_t nagain) {
  if (!d.taken || d.holding) return failed(writeall(STDOUT_FILENO, s, n));
  sigset_t was;
  holdstops(false, &was);
  int err = 0;
  if (devheard(d, devnews::resumed)) {
    err = writeall(STDOUT_FILENO, "\r", 1);
    if (!err) err = writeall(STDOUT_FILENO, again, nagain);
  }
  if (!err) err = writeall(STDOUT_FILENO, s, n);
  sigprocmask(SIG_SETMASK, &was, nullptr);
  return failed(err);
}

// The person's characters as the terminal encodes them; where that is not UTF-8, UTF-8
// anyway, so that text in it is edited by character, and every other byte is carried.
void pickcharset() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

int devcells(char32_t ch) { return wcwidth(static_cast<wchar_t>(ch)); }

bool devmode(device &d, devmodes m) {
  if (m == devmodes::found) {
    if (sig.tookmodes) (void)tcsetattr(STDIN_FILENO, TCSADRAIN, &sig.theirs);  // nothing more to be done
    return sig.tookmodes;
  }
  if (!d.taken) return false;
  termios t;
  if (tcgetattr(STDIN_FILENO, &t) != 0) return false;
  if (m == devmodes::keys) {
    t.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    t.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);  // a pasted CR LF is one line's end
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSADRAIN, &t) != 0) return false;
    pickcharset();  // for the width of what is erased
    return true;
  }
  t.c_lflag |= sig.theirs.c_lflag & (ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE);
  t.c_lflag |= ECHO;
  return tcsetattr(STDIN_FILENO, TCSADRAIN, &t) == 0;
}

void devinput(device &d, int fd) { d.in = fd; }

void devhold(device &d, bool on) {
  if (on && d.taken && !d.holding) {
    holdstops(true, &d.before);
    d.holding = true;
    d.foreground = !d.interm || foreground();
  } else if (!on && d.holding) {
    d.holding = false;
    sigprocmask(SIG_SETMASK, &d.before, nullptr);
  }
}

static long readsome(int fd, char *buf, size_t cap) {
  ssize_t k = read(fd, buf, cap);
  if (k >= 0) return k;
  return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK ? devwoken : -1;
}

long devread(device &d, char *buf, size_t cap, int patience) {
  if (!d.holding) {
    // Off a terminal: no signal of ours to wait for, only a descriptor that would block.
    long k = readsome(d.in, buf, cap);
    if (k == devwoken && errno != EINTR) {
      pollfd p = {d.in, POLLIN, 0};
      (void)poll(&p, 1, -1);  // whatever it answers, the read tells
    }
    return k;
  }
  if (!d.foreground) {
    // A job in the background waits in the read itself, which stops it until it is brought
    // back, as a shell expects; there is nothing to draw meanwhile.
    sigprocmask(SIG_SETMASK, &d.before, nullptr);
    long k = readsome(d.in, buf, cap);
    int err = errno;
    holdstops(true, nullptr);
    d.foreground = foreground();
    errno = err;
    return k;
  }
  pollfd p = {d.in, POLLIN, 0};
  timespec wait = {patience / 1000, patience % 1000 * 1000000L};
  int ready = ppoll(&p, 1, patience < 0 ? nullptr : &wait, &d.before);  // the held signals come through only here
  if (ready < 0) {
    if (errno != EINTR) return -1;
    d.foreground = foreground();
    return devwoken;
  }
  if (ready == 0) return devlull;
  return readsome(d.in, buf, cap);
}

// Taken and cleared in one step, so that a signal between the two is not lost.
bool devheard(device &, devnews what) {
  volatile sig_atomic_t &flag = what == devnews::resized ? sig.resized : what == devnews::resumed ? sig.resumed : sig.givenback;
  return __atomic_exchange_n(&flag, 0, __ATOMIC_SEQ_CST) != 0;
}

void devsize(device &, int &rows, int &cols) {
  winsize ws = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0) ws = {};
  rows = ws.ws_row;
  cols = ws.ws_col;
}

static void arm(int k, void (*handler)(int));
static void onresume(int);

static void onfatal(int k) {
  sig.stuck = 0;
  leave(true);
  std::signal(k, SIG_DFL);
  std::raise(k);  // delivered as the handler returns, by the default action
}

// Give the terminal back, stop, and on the way on arm again; onresume takes it back. A
// stop in the background (a read or a mode change there) leaves the terminal alone: it
// was given back at the stop that sent us there, and the shell has it now.
static void onstop(int k) {
  int err = errno;
  sig.stuck = 0;
  if (foreground()) {
    if (sig.tookmodes) (void)tcgetattr(STDIN_FILENO, &sig.atstop);
    leave(false);
    sig.stopped = 1;
  }
  std::signal(k, SIG_DFL);
  sigset_t self;
  sigemptyset(&self);
  sigaddset(&self, k);
  std::raise(k);
  sigprocmask(SIG_UNBLOCK, &self, nullptr);  // we stop here
  arm(k, onstop);
  // An orphaned process group is not stopped, and no SIGCONT follows: take it back now.
  sigset_t waiting;
  if (sigpending(&waiting) == 0 && !sigismember(&waiting, SIGCONT)) onresume(0);
  errno = err;
}

// Only in the foreground: a job continued in the background leaves the terminal to the
// shell, and meets SIGTTIN when it reads. Called with 0 when no stop came, and nothing
// on the screen needs showing again.
static void onresume(int k) {
  int err = errno;
  sig.stuck = 0;
  const handover *say = sig.say;
  if (sig.stopped && foreground() && say) {
    sig.stopped = 0;
    if (sig.tookmodes) (void)tcsetattr(STDIN_FILENO, TCSANOW, &sig.atstop);
    for (const char *seq : say->retake) sigsay(seq);
    sig.resumed = k != 0;
    sig.givenback = 1;
  }
  errno = err;
}

static void onresize(int) { sig.resized = 1; }

// No SA_RESTART: a read is interrupted, so that the reader can redraw.
static void arm(int k, void (*handler)(int)) {
  struct sigaction sa = {};
  sa.sa_handler = handler;
  sigfillset(&sa.sa_mask);
  sigaction(k, &sa, nullptr);
}

// A signal that was ignored when we started stays ignored, as the caller asked.
static void armunlessignored(int k, void (*handler)(int)) {
  struct sigaction was;
  if (sigaction(k, nullptr, &was) == 0 && was.sa_handler == SIG_IGN) return;
  arm(k, handler);
}

// A closed standard descriptor would be taken by the next open, trans.txt's: fill its
// place with one that every read and write refuses, so the failure is seen and told.
static void fillfds() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    int stand = open("/", O_PATH | O_CLOEXEC);
    if (stand >= 0 && stand != fd) {
      dup2(stand, fd);
      close(stand);
    }
  }
}

device *devmake() {
  fillfds();
  // Past a file-size limit a write fails with EFBIG, which we tell, instead of killing us.
  std::signal(SIGXFSZ, SIG_IGN);
  void *at = std::malloc(sizeof(device));
  return at ? new (at) device : nullptr;
}

void devfree(device *d) { std::free(d); }

const char *devnocolor(device &) { return std::getenv("NO_COLOR"); }

// A terminal turns a bare LF into CR LF; and its window can be resized under us.
bool devlfkeeps(device &) { return false; }
bool devresizes(device &) { return true; }

const char *devterm(device &) {
  return isatty(STDOUT_FILENO) ? std::getenv("TERM") : nullptr;
}

bool devtake(device &d, const handover &say) {
  d.taken = true;
  d.interm = isatty(STDIN_FILENO);
  if (d.interm && tcgetattr(STDIN_FILENO, &sig.theirs) == 0) {
    // Nothing typed shows until it is read, so typed-ahead lines wait for their prompts.
    termios quiet = sig.theirs;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    sig.tookmodes = tcsetattr(STDIN_FILENO, TCSADRAIN, &quiet) == 0;
  }
  sig.say = &say;
  for (int k : fatal) armunlessignored(k, onfatal);
  for (int k : stops) armunlessignored(k, onstop);
  armunlessignored(SIGCONT, onresume);
  armunlessignored(SIGWINCH, onresize);
  return sig.tookmodes;
}
