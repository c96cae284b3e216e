// palaver.exe under wine, driven from Linux: through pipes, where its bytes are the Linux
// build's with every LF as CR LF, and on a pseudo-terminal that wine makes its console,
// read back through libvterm. Its arguments: wine64, then palaver.exe.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/run.h"

// program is wine64, which runs palaver.exe: the first argument of every run.
static std::string linuxexe;  // the Linux build of the same sources, to answer beside it
static std::string winexe, feedexe;  // palaver.exe, and the Windows program that starts it

// What a text stream on Windows makes of bytes: every LF as CR LF.
static std::string crlf(const std::string &s) {
  std::string r;
  for (char c : s) {
    if (c == '\n') r += '\r';
    r += c;
  }
  return r;
}

static const std::string you = "YOU:  ";
static const std::string hello = "\nCOMPUTER:  Hello.\r\n\r\n";
static const std::string bye = "Bye.\n\n";

// The clock that libfaketime gives wine: a wall clock from this time on (with "@": it runs
// from there; without: it stands still), the steady one left alone, for wine's waits are
// deadlines on the steady clock that its server, which is not preloaded, keeps too; file
// times left alone, or wine would take its prefix for out of date.
static Env clockat(const char *when) {
  return {std::string("LD_PRELOAD=") + PALAVER_FAKETIME, std::string("FAKETIME=") + when,
          "FAKETIME_DONT_FAKE_MONOTONIC=1", "NO_FAKE_STAT=1", "TZ=UTC0"};
}

static Outcome piped(const std::string &input, std::vector<const char *> args = {}, const Scratch &dir = Scratch(),
                     const Env &env = {}, void (*prep)() = [] {}) {
  Running run(args, dir, env, prep, nullptr);
  run.type(input);
  return run.finish();
}

static bool exited(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

TEST(WinePipes, ConversationsAreLinuxsBytesWithEveryLfAsCrLf) {
  const struct {
    const char *name;
    std::string typed, linux;
  } cases[] = {
      {"a short one", "hello\nhelp\nx\n",
       banner + you + hello + you + "\nCOMPUTER:  To terminate our conversation, enter X.\r\n\r\n" + you + ending + bye},
      {"empty lines", "\n.\nhello\n\nx\n", banner + you + "\n" + you + "\n" + you + hello + you + "\n" + you + ending + bye},
      {"lines ending in CR LF", "hello\r\nx\r\n", banner + you + hello + you + ending + bye},
      {"the end of input, no last LF", "hello", banner + you + hello + you + ending + bye},
      {"byte 26 ends the input", "\x1a" "hello\n", banner + you + ending + bye},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = piped(c.typed);
    EXPECT_EQ(r.out, crlf(c.linux));
    EXPECT_EQ(r.out.find('\033'), std::string::npos) << "no sequence reaches a pipe";
    EXPECT_TRUE(r.out.ends_with("Bye.\r\n\r\n")) << testing::PrintToString(r.out);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(exited(r.status, 0));
  }
}

// A Windows program gives palaver.exe a pipe of Windows' own: when its writer closes it, a
// read fails as ERROR_BROKEN_PIPE, and that is the end of the input, as a file's end is.
TEST(WinePipes, InputFromAWindowsPipeOrFileEndsAsInputEnds) {
  ASSERT_FALSE(feedexe.empty()) << "feed.exe was not given";
  const struct {
    const char *how;
    std::string typed, linux;
  } cases[] = {
      {"pipe", "hello\nhelp\n",
       banner + you + hello + you + "\nCOMPUTER:  To terminate our conversation, enter X.\r\n\r\n" + you + ending + bye},
      {"file", "hello\nhelp\n",
       banner + you + hello + you + "\nCOMPUTER:  To terminate our conversation, enter X.\r\n\r\n" + you + ending + bye},
      {"closed", "hello\n", banner + you + ending + bye},  // closed before a byte was written
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.how);
    Scratch dir;
    Running run({c.how, winexe.c_str()}, dir, {}, [] { leading = feedexe; }, nullptr);
    run.type(c.typed);
    Outcome r = run.finish();
    EXPECT_EQ(r.out, crlf(c.linux));
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(exited(r.status, 0)) << r.status;
  }
}

TEST(WinePipes, AScriptedConversationAtAClockThatStandsStill) {
  // 13:07:00 UTC is second 1798117620, whose low 16 bits, 6388, seed the draws: the Linux
  // build at the same clock answers just so. The two fallback answers fall in one second:
  // the second waits a whole second of the steady clock for a wall clock that never moves,
  // and goes on as if it had ticked.
  Outcome r = piped("What time is it?\nWhat is the date?\nso what\nso what\nx\n", {}, Scratch(),
                    clockat("2026-12-24 13:07:00"));
  const std::string linux = banner + you + "\nCOMPUTER:  It is now 1:07 PM\r\n\r\n" + you +
                            "\nCOMPUTER:  Today is December 24, 2026.\r\n\r\n" + you +
                            "\nCOMPUTER:  Tell me a little more about that.\r\n\r\n" + you +
                            "\nCOMPUTER:  How did you arrive at that?\r\n\r\n" + you + ending + bye;
  EXPECT_EQ(r.out, crlf(linux));
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(exited(r.status, 0));
}

TEST(WinePipes, TheClockRepliesFollowAClockThatRuns) {
  Outcome r = piped("time\ndate\nx\n", {}, Scratch(), clockat("@2026-12-31 23:58:30"));
  EXPECT_EQ(r.out, crlf(banner + you + "\nCOMPUTER:  It is now 11:58 PM\r\n\r\n" + you +
                        "\nCOMPUTER:  Today is December 31, 2026.\r\n\r\n" + you + ending + bye));
}

TEST(WinePipes, TheTranscriptIsLinuxsWithEveryLfAsCrLf) {
  Scratch dir;
  std::ofstream(dir.path / "trans.txt") << "yesterday's words\n";
  Outcome r = piped("hello\nx\n", {"/t"}, dir);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(dir.read("trans.txt"), crlf("\n" + banner + "YOU: " + " " + "hello" + "\n" + hello + "YOU: " + " " + ending));
}

TEST(WinePipes, TheWholeTranscriptOfEveryKindOfLineIsLinuxsInTextMode) {
  // Empty lines, a line cut at 254 bytes (after its comma), the clock's reply at a clock
  // that stands still, and byte 26, after which nothing is read: every LF stored as CR LF,
  // so that the texts' own CR LF pairs are CR CR LF.
  Scratch dir;
  const std::string cut = std::string(253, 'a') + ",", rest = std::string(45, 'b') + "!";
  Outcome r = piped("hello\n\nWhat time is it?\n" + cut + rest + "\n\n\x1a" "hello\n", {"/t"}, dir,
                    clockat("2026-12-24 13:07:00"));
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(exited(r.status, 0));
  EXPECT_EQ(dir.read("trans.txt"),
            "\r\n" + crlf(banner) +
                "YOU:  hello\r\n" + "\r\nCOMPUTER:  Hello.\r\r\n\r\r\n" +
                "YOU:  \r\n" +
                "YOU:  What time is it?\r\n" + "\r\nCOMPUTER:  It is now 1:07 PM\r\r\n\r\r\n" +
                "YOU:  " + cut + "\r\n" + "\r\nCOMPUTER:  Did you want to add something to that?\r\r\n\r\r\n" +
                "YOU:  " + rest + "\r\n" + "\r\nCOMPUTER:  Should we talk about something else?\r\r\n\r\r\n" +
                "YOU:  \r\n" +
                "YOU:  \r\r\n\r\r\n{TERMINATING CONVERSATION}\r\r\n\r\r\n");
}

TEST(WinePipes, ARefusedTranscriptIsToldOnce) {
  // Wine shows a Unix symbolic link as the file it leads to: only where that file stands
  // tells it from the folder's own.
  Scratch outside;
  std::ofstream(outside.path / "f") << "someone's words";
  const struct {
    const char *name;
    void (*make)(const fs::path &trans, const fs::path &outside);
    const char *why;
  } cases[] = {
      {"a directory", [](const fs::path &t, const fs::path &) { fs::create_directory(t); }, "Is a directory"},
      {"a hard link to a file outside", [](const fs::path &t, const fs::path &o) { fs::create_hard_link(o / "f", t); },
       "has another name"},
      {"a symbolic link to it", [](const fs::path &t, const fs::path &o) { fs::create_symlink(o / "f", t); },
       "a symbolic link"},
      {"a symbolic link to nowhere", [](const fs::path &t, const fs::path &o) { fs::create_symlink(o / "nowhere", t); },
       "a symbolic link"},
      {"a FIFO", [](const fs::path &t, const fs::path &) { mkfifo(t.c_str(), 0600); }, "a FIFO"},
      {"a socket", [](const fs::path &t, const fs::path &) {  // a name that wine can open as no file
         sockaddr_un at = {};
         at.sun_family = AF_UNIX;
         std::strcpy(at.sun_path, t.c_str());
         int s = socket(AF_UNIX, SOCK_STREAM, 0);
         bind(s, reinterpret_cast<sockaddr *>(&at), sizeof at);
         close(s);  // the name stays
       }, "not a regular file"},
      // only where a device may be made (root's right, in most containers); else nothing
      // is there, and the row is left out
      {"a device", [](const fs::path &t, const fs::path &) { mknod(t.c_str(), S_IFCHR | 0600, makedev(1, 3)); },
       "a device"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Scratch dir;
    c.make(dir.path / "trans.txt", outside.path);
    if (!fs::exists(fs::symlink_status(dir.path / "trans.txt"))) continue;
    Outcome r = piped("hello\nso\nx\n", {"/t"}, dir);
    EXPECT_EQ(r.err, std::string("palaver: cannot write trans.txt: ") + c.why +
                         "; the conversation goes on without it\r\n");
    EXPECT_TRUE(r.out.ends_with(crlf(you + ending + bye)));
    EXPECT_TRUE(exited(r.status, 0));
  }
  EXPECT_EQ(outside.read("f"), "someone's words");
  EXPECT_FALSE(fs::exists(fs::symlink_status(outside.path / "nowhere"))) << "nothing is made through a link";
}

TEST(WinePipes, ALinkMadeMeanwhileIsToldAndNothingMoreIsWritten) {
  Scratch outside;
  std::ofstream(outside.path / "f") << "someone's words";
  const struct {
    const char *name;
    void (*make)(const fs::path &trans, const fs::path &outside);
    const char *why;
  } cases[] = {
      {"ours given a second name", [](const fs::path &t, const fs::path &) { fs::create_hard_link(t, t.parent_path() / "kept"); },
       "has another name"},
      {"ours put aside for a symbolic link to a file outside", [](const fs::path &t, const fs::path &o) {
         fs::rename(t, t.parent_path() / "kept");
         fs::create_symlink(o / "f", t);
       }, "a symbolic link"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Scratch dir;
    Running run({"/t"}, dir, {}, [] {}, nullptr);
    run.type("hello\n");
    ASSERT_TRUE(run.waitfor(0, "Hello.\r\r\n\r\r\nYOU:  "));
    c.make(dir.path / "trans.txt", outside.path);
    run.type("hello\nx\n");
    Outcome r = run.finish();
    EXPECT_EQ(r.err, std::string("palaver: cannot write trans.txt: ") + c.why +
                         "; the conversation goes on without it\r\n");
    EXPECT_EQ(dir.read("kept"), crlf("\n" + banner + "YOU:  hello\n" + hello + "YOU:  "));
    EXPECT_TRUE(exited(r.status, 0));
  }
  EXPECT_EQ(outside.read("f"), "someone's words");
}

// The wineserver of this prefix: the one started with it in its environment; 0 if none.
static pid_t serverof(const std::string &prefix) {
  for (const auto &p : fs::directory_iterator("/proc")) {
    std::string name = p.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string exe = slurp(p.path() / "cmdline"), env = slurp(p.path() / "environ");
    if (exe.find("wineserver") == std::string::npos) continue;
    if (env.find(std::string("WINEPREFIX=") + prefix + '\0') != std::string::npos) return std::stoi(name);
  }
  return 0;
}

static size_t descriptors(pid_t pid) {
  std::error_code e;
  auto open = fs::directory_iterator(fs::path("/proc") / std::to_string(pid) / "fd", e);
  return static_cast<size_t>(std::distance(open, fs::directory_iterator()));
}

// Wine's server holds a descriptor for each handle open on a file; a transcript opened and
// closed for each text must leave none of them behind, or a long conversation runs out.
TEST(WinePipes, ALongConversationLeavesWinesServerAsItWas) {
  const char *prefix = std::getenv("WINEPREFIX");
  ASSERT_TRUE(prefix) << "the tests run in a prefix of their own";
  pid_t server = serverof(prefix);
  ASSERT_GT(server, 0) << "no wineserver runs for " << prefix;
  Scratch dir;
  const int turns = 2000;  // six texts each
  Running run({"/t"}, dir, {}, [] {}, nullptr);
  ASSERT_TRUE(run.waitfor(0, "YOU:  "));
  size_t before = descriptors(server);
  std::string lines;
  for (int i = 0; i < turns; ++i) lines += "hello\n";
  const std::string help = "\nCOMPUTER:  To terminate our conversation, enter X.\r\n\r\n";
  run.type(lines + "help\n");
  ASSERT_TRUE(run.waitfor(0, crlf(help), 120));  // by then every text before it is in trans.txt
  size_t during = descriptors(server);
  run.type("x\n");
  Outcome r = run.finish();
  EXPECT_EQ(r.err, "");
  // The other tests that run meanwhile in the same prefix come and go with a few each.
  EXPECT_LT(during, before + 300) << before << " descriptors before " << turns << " turns, " << during << " after";
  std::string turn = "YOU:  hello\n" + hello, all = "\n" + banner;
  for (int i = 0; i < turns; ++i) all += turn;
  all = crlf(all + "YOU:  help\n" + help + "YOU:  " + ending);  // and the farewell, drawn
  std::string trans = dir.read("trans.txt");
  EXPECT_TRUE(trans.starts_with(all)) << "the whole transcript: " << all.size() << " bytes and its farewell; "
                                      << trans.size() << " written";
}

TEST(WinePipes, ASecondPalaverLeavesTheFirstOnesTranscriptWhole) {
  Scratch dir;
  Running first({"/t"}, dir, {}, [] {}, nullptr);
  first.type("hello\n");
  ASSERT_TRUE(first.waitfor(0, "Hello.\r\r\n\r\r\nYOU:  "));
  Outcome second = piped("hello\ni am B\nx\n", {"/t"}, dir);
  EXPECT_EQ(second.err,
            "palaver: cannot write trans.txt: in use by another palaver; the conversation goes on without it\r\n");
  EXPECT_TRUE(exited(second.status, 0));
  first.type("hello\nx\n");
  Outcome r = first.finish();
  EXPECT_EQ(r.err, "");
  const std::string turn = "YOU:  hello\n" + hello;
  EXPECT_EQ(dir.read("trans.txt"), crlf("\n" + banner + turn + turn + "YOU:  " + ending));
}

TEST(WinePipes, OutputThatCannotBeWrittenIsAFailure) {
  const struct {
    const char *name;
    void (*prep)();
    const char *why;
  } cases[] = {
      {"standard output full", [] { dup2(open("/dev/full", O_WRONLY), 1); }, "No space left on device"},
      {"standard output closed", [] { close(1); }, "Bad file descriptor"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = piped("hello\nx\n", {}, Scratch(), {}, c.prep);
    EXPECT_TRUE(exited(r.status, 1)) << r.status;
    EXPECT_EQ(r.err, std::string("palaver: cannot write to standard output: ") + c.why + "\r\n");
  }
}

TEST(WinePipes, InputThatCannotBeReadIsAFailureNotAnEnd) {
  Outcome r = piped("", {}, Scratch(), {}, [] { close(0); });
  EXPECT_TRUE(exited(r.status, 1)) << r.status;
  EXPECT_EQ(r.err, "palaver: cannot read standard input: Bad file descriptor\r\n");
  EXPECT_EQ(r.out, crlf(banner + you + ending + bye)) << "it parts as at the end of input";
}

TEST(WinePipes, HelpAndVersionAnswerAndEnd) {
  const struct {
    const char *flag, *shows;
  } flags[] = {
      {"--help", "Usage: palaver [/t]\r\n"},
      {"-h", "Usage: palaver [/t]\r\n"},
      {"--version", "palaver 1.0.0\r\n"},
      {"-V", "palaver 1.0.0\r\n"},
  };
  for (const auto &f : flags) {
    SCOPED_TRACE(f.flag);
    Scratch dir;
    Outcome r = piped("hello\nx\n", {f.flag, "/t"}, dir);
    EXPECT_TRUE(exited(r.status, 0));
    EXPECT_TRUE(r.out.starts_with(f.shows)) << r.out;
    EXPECT_EQ(r.out.find("COMPUTER:"), std::string::npos) << "no conversation";
    EXPECT_EQ(r.out.find("\n\n"), std::string::npos) << "every LF as CR LF";
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(fs::exists(dir.path / "trans.txt"));
    if (f.shows[0] == 'U') {
      EXPECT_NE(r.out.find("Ctrl-Z and then Enter"), std::string::npos) << "Windows' own end of input";
      EXPECT_NE(r.out.find("The manual: palaver.txt"), std::string::npos);
    }
  }
  Outcome full = piped("", {"--version"}, Scratch(), {}, [] { dup2(open("/dev/full", O_WRONLY), 1); });
  EXPECT_TRUE(exited(full.status, 1));
  EXPECT_EQ(full.err, "palaver: cannot write to standard output: No space left on device\r\n");
}

TEST(WinePipes, TheAnswersAreLinuxsOverManyWaitsAtTheSameRunningClock) {
  if (linuxexe.empty() || !fs::exists(linuxexe)) GTEST_SKIP() << "the Linux build was not built beside palaver.exe";
  // Each general prompt after the first in a second waits for the next one, and the lines
  // after it are answered in that second; the ten in a row at the end each wait from just
  // after a whole second. A wait that ended at another moment than the Linux build's, or
  // answered another second, shows as another answer further on. The
  // first line seeds from its own second before any draw, so that the two starts, some
  // way apart, do not count; the lines go to both at once, just after a whole second.
  const std::string lines = "so what\nWhat iS the date?..\ni amgo\n  I WILL yes??\nnot ?.\ni Should noTraIn sAd\n"
                            "becauseswim\r\nthe rain\nmy cat\nthe sea\nwell well\nmy dog\nthe moon\nsome day\n"
                            "the end\nmy car\nthe sky\nx\n";
  Scratch windir, linuxdir;
  Running win({"/t"}, windir, {"TZ=UTC0"}, [] {}, nullptr);
  ASSERT_TRUE(win.waitfor(0, "YOU:  "));
  Running lin({"/t"}, linuxdir, {"TZ=UTC0"}, [] {
    program = linuxexe;  // in the child: the Linux build in place of wine and palaver.exe
    leading.clear();
  }, nullptr);
  ASSERT_TRUE(lin.waitfor(0, "YOU:  "));
  using namespace std::chrono;
  auto began = system_clock::now();
  std::this_thread::sleep_until(ceil<seconds>(began) + milliseconds(20));
  began = system_clock::now();
  win.type(lines);
  lin.type(lines);
  Outcome w = win.finish(), l = lin.finish();
  EXPECT_GE(system_clock::now() - began, seconds(9)) << "the conversation waits for the next second nine times";
  EXPECT_EQ(w.out, crlf(l.out));
  EXPECT_EQ(windir.read("trans.txt"), crlf(linuxdir.read("trans.txt")));
  EXPECT_EQ(w.err + l.err, "");
  EXPECT_TRUE(exited(w.status, 0) && exited(l.status, 0));
}

#ifdef HAVE_VTERM

// wine's console on a pseudo-terminal, palaver.exe in it.
class Console : public Terminal {
 public:
  explicit Console(std::vector<const char *> args = {}, const Env &env = {}) : Terminal(args, "xterm-256color", env) {}
  // Reads until the prompt waits for the typing: "YOU:", the cursor two columns on, and
  // wine's console reading the keys one by one (until it does, the terminal would hold a
  // line typed at it as its own).
  bool prompted(int seconds = 20) {
    if (!waitfor("YOU:", seconds) || !until([this] {  // the blanks after it come as a move
          VTermPos at = cursor();
          return at.col == 6 && row(at.row) == "YOU:";
        }, seconds))
      return false;
    for (auto deadline = within(seconds); std::chrono::steady_clock::now() < deadline;) {
      if (!(modes().c_lflag & ICANON)) return true;
      usleep(10000);  // the change of mode comes with nothing on the screen to wait for
    }
    return slip("wine's console never took the keys one by one", seconds);
  }
};

TEST(WineConsole, TheBannerAndPromptInTheirColours) {
  Console t;
  ASSERT_TRUE(t.prompted());
  EXPECT_EQ(t.row(0), "");
  EXPECT_EQ(t.row(1), "PALAVER");
  EXPECT_EQ(t.row(4), "Enter 'x' to exit.");
  EXPECT_EQ(t.row(9), "COMPUTER:  Talk to me.");
  EXPECT_EQ(t.row(11), "YOU:");
  EXPECT_EQ(fg(t.cell(1, 0)), white);
  EXPECT_EQ(bg(t.cell(1, 0)), black);
  EXPECT_EQ(bg(t.cell(23, 79)), black) << "the clear paints the whole screen black";
  for (int c = 0; c < 4; ++c) EXPECT_EQ(fg(t.cell(11, c)), yellow) << c;
  EXPECT_EQ(t.cursor().row, 11);
  EXPECT_EQ(t.cursor().col, 6);
  EXPECT_EQ(t.shape, VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_FALSE(t.blink);
}

TEST(WineConsole, AKeywordAnswerLeavesABlankRowAndComesInGreen) {
  Console t;
  ASSERT_TRUE(t.prompted());
  t.type("hello\r");
  ASSERT_TRUE(t.prompted());
  EXPECT_EQ(t.row(11), "YOU:  hello") << "the console's own echo, after the prompt";
  EXPECT_EQ(t.row(12), "");
  EXPECT_EQ(t.row(13), "COMPUTER:  Hello.");
  EXPECT_EQ(fg(t.cell(13, 0)), green);
  EXPECT_EQ(fg(t.cell(11, 6)), green) << "the typing in the colour of the blank";
  EXPECT_EQ(t.row(15), "YOU:");
}

TEST(WineConsole, AFallbackAnswerWaitsForItsSecond) {
  // Two general prompts, the second typed at once: it is not given in the second the first
  // was, for it would be the same one; it waits for the next, its lead-in on the screen.
  using std::chrono::duration_cast;
  using std::chrono::seconds;
  auto second = [] { return duration_cast<seconds>(std::chrono::system_clock::now().time_since_epoch()); };
  Console t;
  ASSERT_TRUE(t.prompted());
  t.type("so what\r");
  ASSERT_TRUE(t.prompted());
  auto first = second();
  t.type("so what\r");
  ASSERT_TRUE(t.waitfor("COMPUTER:"));  // wine's console sends the blanks after it as a move
  ASSERT_TRUE(t.prompted());
  EXPECT_GT(second(), first);
  std::string one = t.row(13), two = t.row(17);
  EXPECT_TRUE(one.starts_with("COMPUTER:  ") && two.starts_with("COMPUTER:  ")) << one << "|" << two;
  EXPECT_NE(one, two) << "a general prompt never follows itself";
  EXPECT_EQ(fg(t.cell(17, 11)), green);
}

TEST(WineConsole, NoColorLeavesTheConsolesOwnColours) {
  Console t({}, {"NO_COLOR=1"});
  ASSERT_TRUE(t.prompted());
  t.type("hello\r");
  ASSERT_TRUE(t.prompted());
  EXPECT_EQ(t.row(13), "COMPUTER:  Hello.");
  for (VTermPos at : {VTermPos{1, 0}, VTermPos{11, 0}, VTermPos{13, 0}}) {
    VTermScreenCell cell = t.cell(at.row, at.col);
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&cell.fg) && VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << at.row;
  }
  EXPECT_EQ(t.shape, VTERM_PROP_CURSORSHAPE_BLOCK) << "the cursor is not a colour";
}

TEST(WineConsole, TheExitLineGivesTheConsoleBackAndParts) {
  Console t;
  ASSERT_TRUE(t.prompted());
  t.type("x\r");
  int status = t.finish(30);
  EXPECT_TRUE(exited(status, 0)) << status;
  EXPECT_EQ(t.row(0), "Bye.");
  VTermScreenCell pen = t.leftpen();
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&pen.fg));
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&pen.bg));
  EXPECT_TRUE(t.blink) << "the cursor as the console had it";
}

TEST(WineConsole, CtrlCGivesTheConsoleBackAndEndsAsWindowsEndsOnIt) {
  Console t;
  ASSERT_TRUE(t.prompted());
  t.type("hello\r");
  ASSERT_TRUE(t.prompted());
  t.type("\x03");  // as the person presses it
  int status = t.finish(30);
  // STATUS_CONTROL_C_EXIT, 0xC000013A: wine hands Linux its lowest byte.
  EXPECT_TRUE(exited(status, 0x3a)) << status;
  EXPECT_NE(t.raw.find("\033[0 q\033[0m\033[2J\033[H"), std::string::npos) << testing::PrintToString(t.raw.substr(t.raw.size() - 40));
  int painted = 0;
  for (int r = 0; r < Terminal::rows; ++r) {
    for (int c = 0; c < Terminal::cols; ++c) {
      VTermScreenCell cell = t.cell(r, c);
      painted += !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) || cell.chars[0];
    }
  }
  EXPECT_EQ(painted, 0) << "the window is cleared on the console's own background";
  VTermScreenCell pen = t.leftpen();
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&pen.fg));
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&pen.bg));
  EXPECT_TRUE(t.blink);
}

#else
TEST(WineConsole, NeedsLibvterm) { GTEST_SKIP() << "libvterm is not installed: apt-get install libvterm-dev"; }
#endif

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s wine64 palaver.exe [the Linux palaver [feed.exe]] [gtest flags]\n", argv[0]);
    return 2;
  }
  program = argv[1];
  leading = winexe = argv[2];
  if (argc > 3) linuxexe = argv[3];
  if (argc > 4) feedexe = argv[4];
  budgeted(std::chrono::seconds(100));  // of the 120 s CTest gives each case
  return RUN_ALL_TESTS();
}
