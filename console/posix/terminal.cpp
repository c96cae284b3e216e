// The terminal: every control sequence we send is in its table, and it alone sets the
// terminal's modes and takes its signals. What the keys send is the editors' to read, and
// libedit keeps its own modes while it reads a line.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "console/platform.h"
#include "console/posix/terminal.h"
#include "console/posix/window.h"
#include "console/utf8.h"

// Every control sequence we send.
extern const char erase[] = "\033[2J\033[H";  // blank the display, then home the cursor
static const char plain[] = "\033[0m";         // default attributes
extern const char down[] = "\033D";            // down one row, same column, scroll at the bottom
static const char ownfore[] = "\033[39m";      // the terminal's own text colour
static const char ownback[] = "\033[49m";      // the terminal's own background
static const char rowback[] = "\033[A";        // up one row, same column
static const char rowclear[] = "\r\033[K";     // to the row's start, and blank it
#define COLUMN "\033[%dG"                        // to this column of the row, from 1
#define SGR "\033[%dm"                           // the attribute of this SGR number
extern const char rubout[] = "\b \b";          // the character before the cursor blanked
// A paste comes between markers, so that none of it is taken for a key: asked for while we
// hold a terminal we read the keys of, and given up with it.
static const char pasteon[] = "\033[?2004h";
static const char pasteoff[] = "\033[?2004l";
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

// What the signal handlers read and write, decided at start-up or by a test: the control-
// sequence path, colour on it, the cursor's sequences; the person's modes as we found them
// (written before the handlers are armed, and only read after) and whether we changed them;
// at a stop, our modes and colours, to take back at resumption (held is touched only by the
// stop and continue handlers, which mask every signal); the flags for the reader; and stuck,
// set once a handler's write has waited too long, so that the rest of its writes are dropped;
// pastes, set while the paste's markers are asked for.
static struct handlers {
  volatile sig_atomic_t onterm, colour, tookmodes, pastes;
  const char *const *volatile shapes;
  termios theirs, held;
  volatile sig_atomic_t stopped, resumed, resized, flushed;
  volatile sig_atomic_t fgnow, bgnow;
  volatile sig_atomic_t stuck;
} sig = {0, 0, 0, 0, xtermshapes, {}, {}, 0, 0, 0, 0, -1, -1, 0};

// The terminal as the reader and the writer see it: whether the typing is ours to show;
// while a line is read, the signals held and the mask before, and whether we were in the
// foreground when last looked; and the row the cursor is on, as we sent it, to be shown
// again after a resumption.
static struct terminal {
  bool echoing;
  bool holding;
  sigset_t before;
  bool foreground;
  char row[1024];
  size_t rowlen;
} term;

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

int errwrite(const char *s, size_t n) { return writeall(STDERR_FILENO, s, n); }

// How long a handler waits for the terminal to take a byte before it gives up its writes.
static const int sigpatience = 100;  // milliseconds

// Only calls that are safe inside a handler. A byte at a time, each once the terminal has
// room for it, so that a terminal that reads nothing cannot hold the handler.
static void sigsay(const char *s) {
  for (; *s && !sig.stuck; ++s) {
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
// is abandoned by the ESC that ours begin with. At the end the window is cleared on the
// terminal's own background too, as the exit line leaves it, with the cursor at the start
// of the top row, so that the shell's words stand on a line of their own.
static void giveback(bool end) {
  if (!sig.onterm) return;
  (void)tcflow(STDOUT_FILENO, TCOOFF);
  (void)tcflow(STDOUT_FILENO, TCOON);
  if (sig.pastes) sigsay(pasteoff);
  sigsay(sig.shapes[0]);
  sigsay(plain);
  if (end) sigsay(erase);
  if (sig.tookmodes && foreground()) (void)tcsetattr(STDIN_FILENO, TCSANOW, &sig.theirs);
}

// Nobody is reading: say so, give the terminal back, and end at once.
[[noreturn]] static void conlost(int err) {
  tell("write to standard output", std::strerror(err));
  if (sig.tookmodes && foreground()) (void)tcsetattr(STDIN_FILENO, TCSANOW, &sig.theirs);
  _exit(1);
}

// Keeps what follows the last row break (a line feed, or ours that keeps the column).
static void track(const char *s, size_t n) {
  for (size_t i = n; i > 0; --i) {
    bool lf = s[i - 1] == '\n', isdown = s[i - 1] == 'D' && i >= 2 && s[i - 2] == '\033';
    if (lf || isdown) {
      term.rowlen = 0;
      s += i;
      n -= i;
      break;
    }
  }
  if (n > sizeof term.row - term.rowlen) n = sizeof term.row - term.rowlen;  // a longer row is shown in part
  std::memcpy(term.row + term.rowlen, s, n);
  term.rowlen += n;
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

// A stop in the middle of a write would cut a sequence in half, and the rest would show
// as text; the fatal signals stay open, so that nothing can hold the program up. While a
// line is read the stops are held already, and its reader shows the row again after a
// resumption; otherwise the row being written goes out again first, where the shell left
// the cursor.
static void consolewrite(const char *s, size_t n) {
  if (!sig.onterm) {
    if (int err = writeall(STDOUT_FILENO, s, n)) conlost(err);
    return;
  }
  if (term.holding) {
    if (int err = writeall(STDOUT_FILENO, s, n)) conlost(err);
    track(s, n);
    return;
  }
  sigset_t was;
  holdstops(false, &was);
  if (takeresume()) reshow();
  int err = writeall(STDOUT_FILENO, s, n);
  sigprocmask(SIG_SETMASK, &was, nullptr);
  if (err) conlost(err);
  track(s, n);
}

void reshow() {
  if (!sig.onterm) return;
  int err = writeall(STDOUT_FILENO, "\r", 1);
  if (!err) err = writeall(STDOUT_FILENO, term.row, term.rowlen);
  if (err) conlost(err);
}

void conopen(writer out, const char *name, const char *nocolor, bool ownecho) {
  bool on = name && *name && std::strcmp(name, "dumb") != 0;
  sig.onterm = on;
  sig.colour = on && !(nocolor && *nocolor);
  sig.shapes = on && std::strncmp(name, "linux", 5) == 0 ? linuxshapes : xtermshapes;
  sig.fgnow = -1;
  sig.bgnow = -1;
  sig.pastes = 0;
  term.echoing = on && ownecho;
  term.holding = false;
  term.rowlen = 0;
  freshscreen(out, on);
  freshtranscript();
  freshreader();
  freshwindow();
}

// Queued, and kept for the window's record.
static void show(const char *s, size_t n, bool newrow = false) {
  queue(s, n, newrow);
  if (sig.onterm) remember(s, n);
}

void place(const char *s, size_t n) {
  if (!sig.onterm) {
    queue(s, n);
    return;
  }
  // The person's terminal turns LF into CR LF; ours must keep the column.
  const char *end = s + n;
  while (s < end) {
    const char *lf = static_cast<const char *>(std::memchr(s, '\n', static_cast<size_t>(end - s)));
    if (!lf) {
      show(s, static_cast<size_t>(end - s));
      return;
    }
    show(s, static_cast<size_t>(lf - s));
    show(down, sizeof down - 1, true);
    s = lf + 1;
  }
}

static void send(const char *seq) {
  if (sig.onterm) show(seq, std::strlen(seq));
}

void setfg(int p) {
  if (!sig.colour) return;
  sig.fgnow = p & 15;
  send(fgseq[p & 15]);
}

void setbg(int p) {
  if (!sig.colour) return;
  sig.bgnow = p & 15;
  send(bgseq[p & 15]);
}

void ownfg() {
  if (!sig.colour) return;
  sig.fgnow = -1;
  send(ownfore);
}

void ownbg() {
  if (!sig.colour) return;
  sig.bgnow = -1;
  send(ownback);
}

void cls() {
  send(erase);
  if (sig.onterm) restart();
  cleared();
}

void rowup() { send(rowback); }

void rowfresh() {
  if (sig.onterm) queue(rowclear, sizeof rowclear - 1);
  flush();
}

void setcursor(cursor c) { send(sig.shapes[c == block]); }

void ttyclose() {
  if (sig.pastes) queue(pasteoff, sizeof pasteoff - 1);
  sig.pastes = 0;
  send(plain);
  flush();
  hold(false);
  if (sig.tookmodes) (void)tcsetattr(STDIN_FILENO, TCSADRAIN, &sig.theirs);
}

size_t columnseq(char *out, size_t cap, int col) {
  int n = std::snprintf(out, cap, COLUMN, col + 1);
  return n < 0 ? 0 : static_cast<size_t>(n);
}

size_t sgrseq(char *out, size_t cap, int k) {
  int n = std::snprintf(out, cap, SGR, k);
  return n < 0 ? 0 : static_cast<size_t>(n);
}

void showprompt(const promptpart *prompt, size_t parts) {
  for (size_t i = 0; i < parts; ++i) {
    setfg(prompt[i].colour);
    place(prompt[i].text, std::strlen(prompt[i].text));
  }
}

size_t promptseq(const promptpart *prompt, size_t parts, char *out, size_t cap, char mark) {
  size_t k = 0;
  auto put = [&](const char *s, bool marked) {
    size_t n = std::strlen(s);
    if (k + n + 3 > cap) return;
    if (marked && mark) out[k++] = mark;
    std::memcpy(out + k, s, n);
    k += n;
    if (marked && mark) out[k++] = mark;
  };
  for (size_t i = 0; i < parts; ++i) {
    if (sig.colour) {
      sig.fgnow = prompt[i].colour & 15;
      put(fgseq[prompt[i].colour & 15], true);
    }
    put(prompt[i].text, false);
  }
  out[k] = '\0';
  return k;
}

size_t safeform(const char *s, size_t n, char *out, size_t *shown) {
  static const char hex[] = "0123456789ABCDEF";
  auto p = reinterpret_cast<const unsigned char *>(s);
  auto number = [&](const char *lead, unsigned char b) {
    std::memcpy(out, lead, 5);
    out[5] = hex[b >> 4];
    out[6] = hex[b & 15];
    *shown = 7;
  };
  if (p[0] < 32 || p[0] == 127) {
    out[0] = '^';
    out[1] = static_cast<char>(p[0] ^ 64);
    *shown = 2;
    return 1;
  }
  int len = utf8len(p, n);
  if (len == 2 && p[0] == 0xc2 && p[1] < 0xa0) {
    number("\\U+00", p[1]);
    return 2;
  }
  if (len < 0 && p[0] >= 0x80 && p[0] < 0xa0) {
    number("\\U+DC", p[0]);
    return 1;
  }
  return 0;
}

void showsafe(const char *s, size_t n, void (*put)(const char *, size_t)) {
  char out[1024];
  size_t k = 0;
  for (size_t i = 0; i < n;) {
    if (k + 8 > sizeof out) {
      put(out, k);
      k = 0;
    }
    size_t m, took = safeform(s + i, n - i, out + k, &m);
    if (took > 0) {
      k += m;
      i += took;
      continue;
    }
    // A character that shows as itself goes whole: its later bytes are no controls.
    int len = utf8len(reinterpret_cast<const unsigned char *>(s + i), n - i);
    for (int j = 0; j < (len > 0 ? len : 1); ++j) out[k++] = s[i++];
  }
  if (k > 0) put(out, k);
}

void echo(const char *s, size_t n) {
  if (!term.echoing) return;
  showsafe(s, n, [](const char *p, size_t k) { show(p, k); });
  show("\r\n", 2, true);
}

void recordline(const promptpart *prompt, size_t parts, const char *line, size_t n) {
  char p[256];
  remember(p, promptseq(prompt, parts, p, sizeof p, 0));
  showsafe(line, n, remember);
  remember("\r\n", 2);
}

bool ownecho() { return term.echoing; }

bool keysraw() {
  if (!term.echoing) return false;
  termios keys;
  if (tcgetattr(STDIN_FILENO, &keys) != 0) return false;
  keys.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  keys.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);  // a pasted CR LF is one line's end
  keys.c_cc[VMIN] = 1;
  keys.c_cc[VTIME] = 0;
  return tcsetattr(STDIN_FILENO, TCSADRAIN, &keys) == 0;
}

void termecho() {
  if (!term.echoing) return;
  termios shows;
  if (tcgetattr(STDIN_FILENO, &shows) != 0) return;  // then our echo stays: typing shows at Enter
  shows.c_lflag |= sig.theirs.c_lflag & (ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE);
  shows.c_lflag |= ECHO;
  if (tcsetattr(STDIN_FILENO, TCSADRAIN, &shows) == 0) term.echoing = false;
  // The terminal's own line editing would keep a paste's markers in the line.
  if (sig.pastes) queue(pasteoff, sizeof pasteoff - 1);
  sig.pastes = 0;
}

void linebegin() {
  if (!sig.onterm || term.holding) return;
  holdstops(true, &term.before);
  term.holding = true;
  term.foreground = !isatty(STDIN_FILENO) || foreground();
}

void lineend() {
  if (!term.holding) return;
  term.holding = false;
  sigprocmask(SIG_SETMASK, &term.before, nullptr);
}

static long readsome(int fd, char *buf, size_t cap) {
  ssize_t k = read(fd, buf, cap);
  if (k >= 0) return k;
  return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK ? woken : -1;
}

long keyread(int fd, char *buf, size_t cap, int patience) {
  flush();
  if (!term.holding) {
    // Off a terminal: no signal of ours to wait for, only a descriptor that would block.
    long k = readsome(fd, buf, cap);
    if (k == woken && errno != EINTR) {
      pollfd p = {fd, POLLIN, 0};
      (void)poll(&p, 1, -1);  // whatever it answers, the read tells
    }
    return k;
  }
  if (!term.foreground) {
    // A job in the background waits in the read itself, which stops it until it is brought
    // back, as a shell expects; there is nothing to draw meanwhile.
    sigprocmask(SIG_SETMASK, &term.before, nullptr);
    long k = readsome(fd, buf, cap);
    int err = errno;
    holdstops(true, nullptr);
    term.foreground = foreground();
    errno = err;
    return k;
  }
  pollfd p = {fd, POLLIN, 0};
  timespec wait = {patience / 1000, patience % 1000 * 1000000L};
  int ready = ppoll(&p, 1, patience < 0 ? nullptr : &wait, &term.before);  // the held signals come through only here
  if (ready < 0) {
    if (errno != EINTR) return -1;
    term.foreground = foreground();
    return woken;
  }
  if (ready == 0) return lull;
  return readsome(fd, buf, cap);
}

// Taken and cleared in one step, so that a signal between the two is not lost.
bool takeresize() { return __atomic_exchange_n(&sig.resized, 0, __ATOMIC_SEQ_CST) != 0; }
bool takeresume() { return __atomic_exchange_n(&sig.resumed, 0, __ATOMIC_SEQ_CST) != 0; }
bool takeflushed() { return __atomic_exchange_n(&sig.flushed, 0, __ATOMIC_SEQ_CST) != 0; }

static void arm(int k, void (*handler)(int));
static void onresume(int);

static void onfatal(int k) {
  sig.stuck = 0;
  giveback(true);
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
    if (sig.tookmodes) (void)tcgetattr(STDIN_FILENO, &sig.held);
    giveback(false);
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
  if (sig.stopped && foreground()) {
    sig.stopped = 0;
    if (sig.tookmodes) (void)tcsetattr(STDIN_FILENO, TCSANOW, &sig.held);
    sigsay(sig.shapes[1]);
    if (sig.pastes) sigsay(pasteon);
    if (sig.colour && sig.fgnow >= 0) sigsay(fgseq[sig.fgnow]);
    if (sig.colour && sig.bgnow >= 0) sigsay(bgseq[sig.bgnow]);
    sig.resumed = k != 0;
    sig.flushed = 1;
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
  conopen(consolewrite, isatty(STDOUT_FILENO) ? std::getenv("TERM") : nullptr, std::getenv("NO_COLOR"));
  if (!sig.onterm) return;
  if (isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &sig.theirs) == 0) {
    // Nothing typed shows until it is read, so typed-ahead lines wait for their prompts.
    termios quiet = sig.theirs;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
    sig.tookmodes = tcsetattr(STDIN_FILENO, TCSADRAIN, &quiet) == 0;
    term.echoing = sig.tookmodes;
  }
  if (term.echoing) {
    queue(pasteon, sizeof pasteon - 1);  // not for the window's record: asked for once
    sig.pastes = 1;
  }
  for (int k : fatal) armunlessignored(k, onfatal);
  for (int k : stops) armunlessignored(k, onstop);
  armunlessignored(SIGCONT, onresume);
  armunlessignored(SIGWINCH, onresize);
}
