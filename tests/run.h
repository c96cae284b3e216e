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
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common.h"
#include "tests/scratch.h"
#include "tests/texts.h"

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

// Each case's waits, added up, stay under CTest's timeout for it, so that a case whose steps
// slip fails with what it saw rather than being killed with nothing told: every wait ends by
// the case's end, and once one wait has run out, the case's later waits end at once.
inline std::chrono::steady_clock::duration budget = std::chrono::seconds(45);
inline std::chrono::steady_clock::time_point caseends = std::chrono::steady_clock::now() + budget;
inline std::chrono::steady_clock::time_point runends = std::chrono::steady_clock::time_point::max();
inline std::string slipped;  // what the case's first wait that ran out waited for

// The deadline of a wait of so long, within the case's.
inline std::chrono::steady_clock::time_point within(std::chrono::steady_clock::duration d) {
  return std::min(std::chrono::steady_clock::now() + d, caseends);
}
inline std::chrono::steady_clock::time_point within(int seconds) { return within(std::chrono::seconds(seconds)); }

// A wait that ran out: what it waited for is kept to be told, and the case waits no more.
inline bool slip(const std::string &what, int seconds) {
  bool spent = std::chrono::steady_clock::now() >= caseends;
  if (slipped.empty())
    slipped = what + (spent ? ", the case's time spent" : ", not in " + std::to_string(seconds) + " s");
  caseends = std::chrono::steady_clock::now();
  return false;
}

// What a case has open that shows what the program did: told with each failure.
class Seen {
 public:
  Seen() { all.push_back(this); }
  virtual ~Seen() { std::erase(all, this); }
  Seen(const Seen &) = delete;
  Seen &operator=(const Seen &) = delete;
  virtual std::string seen() const = 0;
  static inline std::vector<const Seen *> all;
};

// Gives each case its budget from its start, and tells after each of its failures the wait
// that ran out and what the program had shown, where that has changed since it was told.
class Budget : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo &) override {
    caseends = std::min(std::chrono::steady_clock::now() + budget, runends);
    slipped.clear();
    told.clear();
  }
  void OnTestPartResult(const testing::TestPartResult &result) override {
    if (!result.failed()) return;
    std::string now = slipped.empty() ? "" : "the first wait that ran out: " + slipped + "\n";
    for (const Seen *s : Seen::all) now += s->seen();
    if (now == told) return;
    told = now;
    std::printf("%s", now.c_str());
    std::fflush(stdout);
  }
  std::string told;
};

// Each case given so long for all its waits (under its CTest timeout), told with its failures.
inline void budgeted(std::chrono::seconds b) {
  budget = b;
  caseends = std::chrono::steady_clock::now() + budget;
  testing::UnitTest::GetInstance()->listeners().Append(new Budget);
}

// What the program is doing, as the kernel tells: its system call's number and arguments,
// or "running".
inline std::string syscallof(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/syscall");
  std::string s;
  std::getline(f, s);
  return s;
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
class Running : public Seen {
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
  void type(const std::string &s) { (void)!write(feed, s.data(), s.size()); }

  // Reads until standard output (0) or error (1) holds the mark; false on a timeout.
  bool waitfor(int stream, const std::string &mark, int seconds = 20) {
    auto deadline = within(seconds);
    std::string &got = stream ? r.err : r.out;
    while (got.find(mark) == std::string::npos) {
      if (!pump(deadline))
        return got.find(mark) != std::string::npos ||
               slip("no " + testing::PrintToString(mark) + (stream ? " on standard error" : " on standard output"), seconds);
    }
    return true;
  }

  // Waits until the program sleeps, as it does waiting for a descriptor (or node in its
  // event loop), its output left unread meanwhile; full: with its output pipe filled but
  // for less than the pages a write may need. False if it does not in time.
  bool asleep(bool full = false, int seconds = 10) {
    auto deadline = within(seconds);
    int room = fcntl(from[0], F_GETPIPE_SZ), held = -1;
    while (std::chrono::steady_clock::now() < deadline) {
      std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
      std::string stat((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
      size_t named = stat.rfind(')');  // the state follows the program's name, which may hold anything
      bool sleeps = named != std::string::npos && stat.compare(named, 3, ") S") == 0;
      if (sleeps && (!full || (ioctl(from[0], FIONREAD, &held) == 0 && held > room / 2))) return true;
      usleep(10000);
    }
    return slip(full ? "palaver never slept with its output pipe full, " + std::to_string(held) + " bytes of " +
                           std::to_string(room)
                     : "palaver never slept",
                seconds);
  }

  // Ends the input, reads both streams to their end and answers the whole run. A program
  // that has not let go of its output a minute on is waited for no further than its end;
  // one that has not ended by then is killed.
  Outcome finish() {
    if (feed >= 0) close(feed);
    feed = -1;
    auto deadline = within(60);
    while (pump(deadline)) {
    }
    if (pid > 0) {
      while (waitpid(pid, &r.status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
          slip("palaver still running at its end", 60);
          kill(pid, SIGKILL);
          waitpid(pid, &r.status, 0);
          break;
        }
        usleep(10000);
      }
    }
    pid = -1;
    return r;
  }

  // What the program wrote so far, told with a failure.
  std::string seen() const override {
    auto tail = [](const std::string &s) { return testing::PrintToString(s.size() > 600 ? "..." + s.substr(s.size() - 600) : s); };
    return "standard output so far: " + tail(r.out) + "\nstandard error so far: " + tail(r.err) + "\n" +
           (pid > 0 ? "palaver in system call " + syscallof(pid) + "\n" : "");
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
    {"--help", texts::usage},
    {"-h", texts::usage},
    {"--version", "palaver 1.0.0\n"},
    {"-V", "palaver 1.0.0\n"},
};

// The end-to-end cases' main: the program under test, and where the cases are run together
// under one timeout, the seconds they may take in all. CTest gives each case alone 60 s.
inline int runcases(int argc, char **argv, const char *name) {
  testing::InitGoogleTest(&argc, argv);
  if ((argc < 2 && !GTEST_FLAG_GET(list_tests)) || argc > 3) {  // the cases are listed without a program
    std::fprintf(stderr, "usage: %s PATH-TO-PALAVER [SECONDS-FOR-ALL]\n", name);
    return 2;
  }
  if (argc >= 2) program = fs::absolute(argv[1]).string();
  if (argc == 3) runends = std::chrono::steady_clock::now() + std::chrono::seconds(std::strtol(argv[2], nullptr, 10));
  budgeted(std::chrono::seconds(45));
  asfromaterminal();
  std::signal(SIGPIPE, SIG_IGN);  // a program that ends early must not take the test with it
  return RUN_ALL_TESTS();
}

#ifdef HAVE_VTERM

// A person at a terminal: the program on a pseudo-terminal, its output fed to libvterm.
class Terminal : public Seen {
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
  std::string doing() const { return "in system call " + syscallof(pid); }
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
    return (poll(&p, 1, left(within(seconds))) == 1 && read(stops[0], &c, 1) == 1) || slip("no stop", seconds);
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
    auto deadline = within(seconds);
    while (unread.find(mark) == std::string::npos) {
      if (!pump(deadline))
        return unread.find(mark) != std::string::npos || slip("no " + testing::PrintToString(mark) + " came", seconds);
    }
    unread.erase(0, unread.find(mark) + mark.size());
    return true;
  }

  // Reads until the screen shows what ok looks for; false if it does not in time.
  bool until(const std::function<bool()> &ok, int seconds = 10) {
    auto deadline = within(seconds);
    while (!ok()) {
      if (!pump(deadline)) return ok() || slip("the screen looked for never came", seconds);
    }
    unread.clear();
    return true;
  }

  // Reads up to the next prompt: its label, then the green blank after it.
  bool prompt() { return waitfor("YOU: ") && waitfor(" "); }

  // Reads to the program's end and answers its wait status, or -1 if it is not gone in time.
  int finish(int seconds = 10) {
    auto deadline = within(seconds);
    while (pump(deadline)) {
    }
    int status = reap(deadline);
    if (status == -1) slip("palaver did not end", seconds);
    return status;
  }

  // Reads what comes for ms milliseconds, as a person types on without waiting.
  void pause(int ms) {
    auto deadline = within(std::chrono::milliseconds(ms));
    while (pump(deadline)) {
    }
  }
  // Waits, reading nothing, for the program to be held in a write; false if it is not in time.
  bool blocked(int seconds = 10) {
    auto deadline = within(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      std::istringstream in(syscallof(pid));
      long call = -1;
      if (in >> call && call == SYS_write) return true;
      usleep(10000);
    }
    return slip("palaver never held in a write", seconds);
  }
  // Reads until ok holds and the program waits for a key with no time set, with nothing
  // typed left for it to read and nothing it wrote left unread here, as a person waits for
  // the keys to take effect; false if not in time. The terminal hands bytes on a moment
  // after their write; a look with poll hands on at once what it still holds.
  bool idle(const std::function<bool()> &ok, int seconds = 10) {
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    auto deadline = within(seconds);
    auto waiting = [&] {
      pollfd typed = {slave, POLLIN, 0}, shown = {master, POLLIN, 0};
      int queued = -1;
      if (poll(&typed, 1, 0) < 0 || ioctl(slave, FIONREAD, &queued) != 0 || queued != 0) return false;
      std::istringstream in(syscallof(pid));
      long call = -1;
      std::string fd, fds, timeout;
      // In a read of standard input, or in the wait before one (the only wait it polls in).
      bool reading = in >> call >> fd >> fds >> timeout &&
                     ((call == SYS_read && fd == "0x0") || (call == SYS_ppoll && timeout == "0x0"));
      return reading && poll(&shown, 1, 0) == 0 && ok();
    };
    bool there = false;
    while (!(there = waiting()) && std::chrono::steady_clock::now() < deadline)
      pump(std::min(deadline, std::chrono::steady_clock::now() + std::chrono::milliseconds(10)));
    close(slave);
    if (there) unread.clear();
    return there || slip("palaver never waited for a key with all it wrote read and the screen as looked for", seconds);
  }

  // Waits, reading nothing, for the program's end; its wait status, or -1 if not in time.
  int reaped(int seconds) {
    int status = reap(within(seconds));
    if (status == -1) slip("palaver did not end", seconds);
    return status;
  }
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
  // The screen as the case saw it, row by row, with the cursor and what the program was
  // doing, told with a failure.
  std::string seen() const override {
    VTermPos at = cursor();
    std::string s = "the screen, " + std::to_string(height) + " by " + std::to_string(width) + ", the cursor at row " +
                    std::to_string(at.row) + " column " + std::to_string(at.col) + ", palaver " +
                    (done ? "ended" : doing()) + ":\n";
    for (int r = 0; r < height; ++r) s += (r < 10 ? " " : "") + std::to_string(r) + "|" + row(r) + "\n";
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
  // The milliseconds left to a deadline, for poll.
  static int left(std::chrono::steady_clock::time_point deadline) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return static_cast<int>(std::clamp<long long>(ms, 0, 1 << 30));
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
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, left(deadline)) <= 0) return false;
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
