// The real program on pipes, and on a pseudo-terminal read back through a terminal
// emulator: the drivers that the end-to-end tests share, on Linux and under wine.
#pragma once

#include <poll.h>
#include <pty.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common.h"
#include "tests/scratch.h"

#ifdef HAVE_VTERM
#include <vterm.h>
#endif

namespace fs = std::filesystem;

inline std::string program;  // the palaver under test, from the command line; or wine64
inline std::string leading;  // under wine, palaver.exe: the argument that comes before a run's own

// Every signal as a terminal's new shell has it: its default action, and none blocked. A
// test started from nohup or a job in the background inherits signals ignored, and an
// ignored signal stays so across exec; tests that want one ignored set it after this.
inline void asfromaterminal() {
  for (int sig = 1; sig < NSIG; ++sig) std::signal(sig, SIG_DFL);  // SIGKILL and SIGSTOP refuse, as they may
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

// What the program's environment differs in: "NAME=value" sets, a bare "NAME" unsets.
using Env = std::vector<std::string>;

// In the child: run the program in dir with TERM set as asked, and the locale unset
// unless env sets it; prep, if given, readies the child's streams last.
[[noreturn]] inline void runprogram(const fs::path &dir, const char *term, std::vector<const char *> args,
                                    const Env &env = {}, void (*prep)() = nullptr) {
  if (chdir(dir.c_str()) != 0) _exit(126);
  std::signal(SIGPIPE, SIG_DFL);  // ours is ignored, and an ignored signal stays so across exec
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);  // and a blocked one stays blocked
  if (term)
    setenv("TERM", term, 1);
  else
    unsetenv("TERM");
  for (const char *name : {"LANG", "LC_ALL", "LC_CTYPE", "LANGUAGE"}) unsetenv(name);
  for (const std::string &e : env) {
    size_t eq = e.find('=');
    if (eq == std::string::npos)
      unsetenv(e.c_str());
    else
      setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
  }
  if (!leading.empty()) args.insert(args.begin(), leading.c_str());
  args.insert(args.begin(), program.c_str());
  args.push_back(nullptr);
  if (prep) prep();
  execv(program.c_str(), const_cast<char *const *>(args.data()));
  _exit(127);
}

// A run with standard error caught, after prep has set up the child's streams or limits.
struct Outcome {
  std::string out, err;
  int status;
};

// The program on pipes, fed and read while it runs, in dir, with TERM as asked (none:
// unset) and env; prep readies the child's own streams or limits before the program starts.
class Running {
 public:
  Running(std::vector<const char *> args, const Scratch &dir, const Env &env = {}, void (*prep)() = [] {},
          const char *term = "xterm") {
    int in[2], out[2], err[2];
    EXPECT_EQ(pipe(in), 0);
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
      prep();
      runprogram(dir.path, term, args, env);
    }
    close(in[0]);
    close(out[1]);
    close(err[1]);
    feed = in[1];
    from[0] = out[0];
    from[1] = err[0];
  }
  ~Running() {
    if (pid > 0) finish();
  }
  Running(const Running &) = delete;
  Running &operator=(const Running &) = delete;

  void type(const std::string &s) { (void)!write(feed, s.data(), s.size()); }

  // Reads until standard output (0) or error (1) holds the mark; false on a timeout.
  bool waitfor(int stream, const std::string &mark, int seconds = 20) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::string &got = stream ? r.err : r.out;
    while (got.find(mark) == std::string::npos) {
      if (!pump(deadline)) return got.find(mark) != std::string::npos;
    }
    return true;
  }

  // Ends the input, reads both streams to their end and answers the whole run. A program
  // that has not let go of its output a minute on is not waited for further than its end.
  Outcome finish() {
    if (feed >= 0) close(feed);
    feed = -1;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pump(deadline)) {
    }
    if (pid > 0) waitpid(pid, &r.status, 0);
    pid = -1;
    return r;
  }

  pid_t pid = -1;

 private:
  // One read from whichever stream has something; false once both have ended or the time is up.
  bool pump(std::chrono::steady_clock::time_point deadline) {
    pollfd p[2] = {{from[0], POLLIN, 0}, {from[1], POLLIN, 0}};
    if (from[0] < 0 && from[1] < 0) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || poll(p, 2, static_cast<int>(std::min<long long>(left.count(), 1 << 30))) <= 0) return false;
    for (int i = 0; i < 2; ++i) {
      if (!p[i].revents) continue;
      char buf[4096];
      ssize_t n = read(from[i], buf, sizeof buf);
      if (n > 0) (i ? r.err : r.out).append(buf, static_cast<size_t>(n));
      if (n <= 0) {
        close(from[i]);
        from[i] = -1;
      }
    }
    return true;
  }

  int feed = -1, from[2] = {-1, -1};
  Outcome r{"", "", -1};
};

// A libedit.so.2 that is no library, first on the search path of the program given env():
// palaver then edits the line itself.
class NoLibedit {
 public:
  NoLibedit() { std::ofstream(libs.path / "libedit.so.2") << "not a library\n"; }
  std::string env() const { return "LD_LIBRARY_PATH=" + libs.path.string(); }

 private:
  Scratch libs;
};

// Text as a line editor shows it: each control byte as ^ and a letter.
inline std::string asshown(const std::string &s) {
  std::string shown;
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u < 32 || u == 127) {
      shown += '^';
      shown += static_cast<char>(u ^ 64);
    } else {
      shown += c;
    }
  }
  return shown;
}

// The lines of a trans.txt that the person typed and that were answered, without their
// prompt; the exit line is not recorded.
inline std::vector<std::string> typed(const std::string &trans) {
  std::vector<std::string> got;
  for (size_t at = 0; (at = trans.find("YOU:  ", at)) != std::string::npos;) {
    at += 6;
    size_t end = trans.find('\n', at);
    if (end == std::string::npos || trans.compare(at, 2, "\r\n") == 0) break;
    got.push_back(trans.substr(at, end - at));
    at = end;
  }
  return got;
}

// What palaver writes after the last prompt as it parts, before its farewell.
inline const std::string ending = "\r\n\r\n{TERMINATING CONVERSATION}\r\n\r\n";

// What the two flags show, in place of a conversation.
inline const struct {
  const char *flag, *shows;
} helpandversion[] = {
    {"--help", "Usage: palaver [/t]\n"},
    {"-h", "Usage: palaver [/t]\n"},
    {"--version", "palaver 1.0.0\n"},
    {"-V", "palaver 1.0.0\n"},
};

// The end-to-end cases' main: the program under test first, then GoogleTest's flags.
inline int runcases(int argc, char **argv, const char *name) {
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2 && !GTEST_FLAG_GET(list_tests)) {  // the cases are listed without a program
    std::fprintf(stderr, "usage: %s PATH-TO-PALAVER\n", name);
    return 2;
  }
  if (argc >= 2) program = fs::absolute(argv[1]).string();
  asfromaterminal();
  std::signal(SIGPIPE, SIG_IGN);  // a program that ends early must not take the test with it
  return RUN_ALL_TESTS();
}

#ifdef HAVE_VTERM

// A person at a terminal: the program on a pseudo-terminal, its output fed to libvterm.
class Terminal {
 public:
  static const int rows = 24, cols = 80;

  // plant, if given, readies the program's directory before it starts, and prep its
  // streams.
  explicit Terminal(std::vector<const char *> args = {}, const char *term = "xterm-256color", const Env &env = {},
                    void (*plant)(const fs::path &) = nullptr, void (*prep)() = nullptr) {
    if (plant) plant(dir.path);
    vt = vterm_new(rows, cols);
    vterm_set_utf8(vt, 1);
    screen = vterm_obtain_screen(vt);
    callbacks.settermprop = onprop;
    vterm_screen_set_callbacks(screen, &callbacks, this);
    vterm_screen_reset(screen, 1);
    // The modes a new terminal has, to compare with those the program leaves.
    int m, s;
    if (openpty(&m, &s, nullptr, nullptr, nullptr) == 0) {
      tcgetattr(s, &fresh);
      close(m);
      close(s);
    }
    winsize size = {rows, cols, 0, 0};
    int job[2];
    if (pipe(job) != 0 || pipe(stops) != 0) return;
    shell = forkpty(&master, nullptr, &fresh, &size);
    if (shell == 0) {
      close(stops[0]);
      jobcontrol(job[1], stops[1], dir.path, term, args, env, prep);
    }
    close(job[1]);
    close(stops[1]);
    if (read(job[0], &pid, sizeof pid) != sizeof pid) pid = -1;
    close(job[0]);
  }
  ~Terminal() {
    if (shell > 0 && !done) {
      kill(pid, SIGKILL);
      kill(shell, SIGKILL);
      waitpid(shell, nullptr, 0);
    }
    close(master);
    close(stops[0]);
    vterm_free(vt);
  }

  void signal(int sig) { kill(pid, sig); }
  // What the program is doing: its system call and its arguments, as the kernel tells.
  std::string doing() const {
    std::ifstream f("/proc/" + std::to_string(pid) + "/syscall");
    std::string s;
    std::getline(f, s);
    return "in system call " + s;
  }
  // Whether the program is still there; its end is left to be reaped by finish.
  bool alive() {
    siginfo_t info{};
    return !done && waitid(P_PID, static_cast<id_t>(shell), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
  }
  // As a shell's bg and fg: the shell keeps the terminal, or hands it to the program; the
  // program goes on either way.
  void bg() { kill(shell, SIGUSR1); }
  void fg() { kill(shell, SIGUSR2); }
  // Waits for the program to be stopped (once for each stop); false if it is not in time.
  bool stopped(int seconds = 10) {
    pollfd p = {stops[0], POLLIN, 0};
    char c;
    return poll(&p, 1, seconds * 1000) == 1 && read(stops[0], &c, 1) == 1;
  }
  // The window takes a new size, as when the person drags its corner.
  void resize(int r, int c) {
    winsize size = {static_cast<unsigned short>(r), static_cast<unsigned short>(c), 0, 0};
    vterm_set_size(vt, r, c);
    ioctl(master, TIOCSWINSZ, &size);
    height = r;
    width = c;
  }
  // Text the shell writes while it has the terminal, as bash tells of a stopped job.
  void shellsays(const char *text) { vterm_input_write(vt, text, std::strlen(text)); }
  void type(const std::string &keys) { ASSERT_EQ(write(master, keys.data(), keys.size()), ssize_t(keys.size())); }

  // Reads until what has come since the last wait holds the mark; false on a timeout.
  bool waitfor(const std::string &mark, int seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (unread.find(mark) == std::string::npos) {
      if (!pump(deadline)) return unread.find(mark) != std::string::npos;
    }
    unread.erase(0, unread.find(mark) + mark.size());
    return true;
  }

  // Reads until the screen shows what ok looks for; false if it does not in time.
  bool until(const std::function<bool()> &ok, int seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!ok()) {
      if (!pump(deadline)) return ok();
    }
    unread.clear();
    return true;
  }

  // Reads up to the next prompt: its label, then the green blank after it.
  bool prompt() { return waitfor("YOU: ") && waitfor(" "); }

  // Reads to the program's end and answers its wait status, or -1 if it is not gone in time.
  int finish(int seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (pump(deadline)) {
    }
    return reap(deadline);
  }

  // Reads what comes for ms milliseconds, as a person types on without waiting.
  void pause(int ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (pump(deadline)) {
    }
  }
  // Waits, reading nothing, for the program to be held in a write; false if it is not in time.
  bool blocked(int seconds = 10) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::string at = "/proc/" + std::to_string(pid) + "/syscall";
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream f(at);
      long call = -1;
      if (f >> call && call == SYS_write) return true;
      usleep(10000);
    }
    return false;
  }
  // Reads until ok holds and the program waits to read what is typed, with nothing typed
  // left unread, as a person waits for the keys to take effect; false if not in time.
  bool idle(const std::function<bool()> &ok, int seconds = 10) {
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    auto waiting = [&] {
      int queued = -1;
      std::ifstream f("/proc/" + std::to_string(pid) + "/syscall");
      long call = -1;
      std::string fd;
      // In a read of standard input, or in the wait before one (the only wait it polls in).
      return ok() && ioctl(slave, FIONREAD, &queued) == 0 && queued == 0 && f >> call >> fd &&
             ((call == SYS_read && fd == "0x0") || call == SYS_ppoll);
    };
    // What ok looks for may be there before the keys are read, where they show nothing: the
    // terminal hands what is typed on to the program's side a moment after the write, and
    // until then nothing is queued there. So a first look that finds all done looks again.
    bool settled = !ok(), there = false;
    while (!there && std::chrono::steady_clock::now() < deadline) {
      there = waiting();
      if (there && !settled) {
        pump(std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(30)));
        settled = true;
        there = waiting();
      }
      if (!there) pump(std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(10)));
    }
    close(slave);
    return there;
  }

  // Waits, reading nothing, for the program's end; its wait status, or -1 if not in time.
  int reaped(int seconds) { return reap(std::chrono::steady_clock::now() + std::chrono::seconds(seconds)); }
  int setmodes(const termios &t) { return tcsetattr(master, TCSANOW, &t); }

  // The terminal's modes as the program has them now.
  termios modes() const {
    termios t{};
    tcgetattr(master, &t);
    return t;
  }
  bool asfound() const {
    termios now = modes();
    return std::memcmp(&now, &fresh, sizeof now) == 0;
  }

  // A row's text, in UTF-8; a wide character's second cell adds nothing.
  std::string row(int r) const {
    std::string s;
    for (int c = 0; c < width; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen, {r, c}, &cell);
      if (cell.chars[0] == static_cast<uint32_t>(-1)) continue;
      if (!cell.chars[0]) s += ' ';
      for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i]; ++i) s += utf8(cell.chars[i]);
    }
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  // The whole window's text, row after row, each as wide as the window, so that a line
  // the window wraps reads on unbroken.
  std::string cells() const {
    std::string s;
    for (int r = 0; r < height; ++r) {
      std::string one = row(r);
      s += one + std::string(one.size() < static_cast<size_t>(width) ? static_cast<size_t>(width) - one.size() : 0, ' ');
    }
    return s;
  }
  VTermScreenCell cell(int r, int c) const {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen, {r, c}, &cell);
    return cell;
  }
  VTermPos cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
    return pos;
  }
  // What a program started after ours would write in: the pen the terminal was left with.
  VTermScreenCell leftpen() {
    VTermPos at = cursor();
    vterm_input_write(vt, "Z", 1);
    return cell(at.row, at.col);
  }

  int shape = 0;
  bool blink = false;
  int height = rows, width = cols;
  std::string raw;  // everything the program wrote
  Scratch dir;

 private:
  static int onprop(VTermProp prop, VTermValue *val, void *user) {
    auto *t = static_cast<Terminal *>(user);
    if (prop == VTERM_PROP_CURSORSHAPE) t->shape = val->number;
    if (prop == VTERM_PROP_CURSORBLINK) t->blink = val->boolean;
    return 1;
  }
  // The program's wait status once it has gone, or -1 if it is not gone by the deadline.
  int reap(std::chrono::steady_clock::time_point deadline) {
    int status = -1;
    while (waitpid(shell, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return -1;
      usleep(10000);
    }
    done = true;
    return status;
  }
  // One read into the emulator; false once the program has gone or the time is up.
  bool pump(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char buf[4096];
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) return false;  // EIO: the program's side is closed
    vterm_input_write(vt, buf, static_cast<size_t>(n));
    raw.append(buf, static_cast<size_t>(n));
    unread.append(buf, static_cast<size_t>(n));
    return true;
  }

  static inline volatile pid_t thejob = 0;
  // bg: the shell takes the terminal back; fg: hands it to the job. Either way the job goes on.
  static void onbg(int) {
    tcsetpgrp(0, getpgrp());
    kill(-thejob, SIGCONT);
  }
  static void onfg(int) {
    tcsetpgrp(0, thejob);
    kill(-thejob, SIGCONT);
  }

  // A shell's part: the program in a process group of its own, in the terminal's foreground,
  // so that a stop really stops it; each stop is told on stopfd, and this process then ends
  // as the program did.
  [[noreturn]] static void jobcontrol(int tell, int stopfd, const fs::path &dir, const char *term,
                                      std::vector<const char *> args, const Env &env, void (*prep)()) {
    std::signal(SIGTTOU, SIG_IGN);
    pid_t job = fork();
    if (job == 0) {
      close(stopfd);
      setpgid(0, 0);
      tcsetpgrp(0, getpid());
      std::signal(SIGTTOU, SIG_DFL);
      runprogram(dir, term, args, env, prep);
    }
    setpgid(job, job);
    thejob = job;
    std::signal(SIGUSR1, onbg);
    std::signal(SIGUSR2, onfg);
    (void)!write(tell, &job, sizeof job);
    close(tell);
    int status = 0;
    for (;;) {
      pid_t got = waitpid(job, &status, WUNTRACED);
      if (got == job && WIFSTOPPED(status)) {
        char sig = static_cast<char>('A' + WSTOPSIG(status));
        (void)!write(stopfd, &sig, 1);
        continue;
      }
      if (got == job) break;
    }
    if (WIFSIGNALED(status)) {
      std::signal(WTERMSIG(status), SIG_DFL);
      kill(getpid(), WTERMSIG(status));
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
  }

  VTermScreenCallbacks callbacks{};
  VTerm *vt;
  VTermScreen *screen;
  termios fresh{};
  int master = -1, stops[2] = {-1, -1};
  pid_t shell = -1, pid = -1;
  bool done = false;
  std::string unread;
};

// The palette index of a cell's colour, as the terminal holds it.
inline int fg(const VTermScreenCell &c) { return VTERM_COLOR_IS_INDEXED(&c.fg) ? c.fg.indexed.idx : -1; }
inline int bg(const VTermScreenCell &c) { return VTERM_COLOR_IS_INDEXED(&c.bg) ? c.bg.indexed.idx : -1; }

// The terminal's own numbering of the colours we use.
enum { black = 0, green = 10, yellow = 11, white = 15 };

// Two general prompts in one second: the second waits for the next second, its lead-in
// already shown. Answers whether the program got that far.
inline bool intowait(Terminal &t) {
  t.type("so what\r");
  if (!t.prompt()) return false;
  t.type("so what\r");
  return t.waitfor("COMPUTER:  ");
}

#endif  // HAVE_VTERM
