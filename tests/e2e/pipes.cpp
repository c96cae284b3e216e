// The real program on plain pipes, as a script drives it: what it writes, what it reads,
// its transcript, and each failure it must tell.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common.h"
#include "tests/run.h"

// When the other end of a pipe comes: at once, or only once the program waits for it.
enum class late { none, typing, reader };

// Starts the program with prep's changes to its descriptors, limits or environment, sends the
// input at the moment comes asks for, and gathers output, errors and wait status. prep is a plain
// function pointer, so a lambda passed here cannot capture; what it needs must have static
// storage, as lib and stdinfile do. The default Scratch is a temporary that lives until the call
// returns, which is long enough because Running ends inside.
static Outcome hostile(const std::string &input, void (*prep)(), std::vector<const char *> args = {},
                       const Scratch &dir = Scratch(), late comes = late::none, const char *term = "xterm") {
  Running run(args, dir, {}, prep, term);
  if (comes == late::typing) {
    // The prompt comes first, then sleep: a program asleep before its prompt might be waiting for
    // something else. EXPECT rather than ASSERT lets the run go on to finish() after a miss.
    EXPECT_TRUE(run.waitfor(0, "YOU:  ") && run.asleep()) << "palaver never waited for its input";
  }
  run.type(input);
  if (comes == late::reader) {
    // Nothing has been collected by finish() yet, so a program that writes more than the pipe
    // holds comes to rest in its write. Input too short to fill the pipe would make this wait
    // fail.
    EXPECT_TRUE(run.asleep(true)) << "palaver's output never met a full pipe";
  }
  return run.finish();
}

// Runs the program in dir on pipes with this input; answers what it wrote and its wait status.
static std::pair<std::string, int> piped(const std::string &input, const char *term = "xterm",
                                         std::vector<const char *> args = {}, const Scratch &dir = Scratch()) {
  // The status is the raw wait status, so callers must test WIFEXITED before they trust
  // WEXITSTATUS. Standard error is dropped here; a test that cares about it calls hostile itself.
  Outcome r = hostile(input, [] {}, args, dir, late::none, term);
  return {r.out, r.status};
}

// The terminal type is xterm, so the pipe alone must keep colours and cursor movements out.
// Comparing the whole output catches a stray byte anywhere. The input is not echoed, which is why
// the reply's newline follows the prompt directly.
TEST(Pipes, NoControlSequenceReachesAPipe) {
  auto [out, status] = piped("hello\nx\n");
  EXPECT_EQ(out, std::string(banner) + "YOU:  " + "\nCOMPUTER:  Hello.\r\n\r\n" + "YOU:  " + ending + "Bye.\n\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The last hello has no newline and there is no x: an unfinished line must still be answered, and
// the end of input must then bring one more prompt and the farewell. That makes five answers for
// five lines.
TEST(Pipes, EveryLineIsAnsweredAndTheEndOfInputParts) {
  // Clock-seeded answers: only their shape is fixed.
  auto [out, status] = piped("so what\nIs it raining?\nStop it!\ni am here\nhello");
  EXPECT_EQ(out.find('\033'), std::string::npos);
  EXPECT_EQ(answers(out), 5u);
  EXPECT_TRUE(out.ends_with(std::string("\nCOMPUTER:  Hello.\r\n\r\nYOU:  ") + ending + "Bye.\n\n")) << out;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(Pipes, ADumbTerminalGetsPlainText) {
  // The cast gives the braced list a single element type; a bare nullptr beside string literals
  // would not let the loop deduce one.
  for (const char *term : {"dumb", "", static_cast<const char *>(nullptr)}) {
    SCOPED_TRACE(term ? term : "unset");
    auto [out, status] = piped("x\n", term);
    EXPECT_EQ(out, std::string(banner) + "YOU:  " + ending + "Bye.\n\n");
  }
}

TEST(Pipes, TheTranscriptOfAShortConversation) {
  Scratch dir;
  // Old contents that the comparison below does not expect, so the test also fails if the
  // transcript is appended to instead of begun anew.
  std::ofstream(dir.path / "trans.txt") << "yesterday's words\n";
  piped("hello\nx\n", "xterm", {"/t"}, dir);
  // Unlike the piped output, the transcript holds the line that was typed, since no terminal echo
  // would otherwise show it. It stops at the ending, without the Bye. that goes to standard
  // output.
  EXPECT_EQ(dir.read("trans.txt"),
            std::string("\n") + banner + "YOU: " + " " + "hello" + "\n" + "\nCOMPUTER:  Hello.\r\n\r\n" + "YOU: " +
                " " + ending);
}

TEST(Pipes, TheWholeTranscriptOfEveryKindOfLine) {
  // Empty lines, a line cut at 254 bytes (the cut falls after its comma), the clock's reply
  // at a wall clock that stands still, and byte 26, after which nothing is read.
  static const char lib[] = PALAVER_FROZEN;
  Scratch dir;
  // The typed line is 254 + 46 = 300 bytes. The first 254 become one turn and the 46 left over
  // become the next, with an answer for both halves, so nothing of a long line is lost.
  const std::string cut = std::string(253, 'a') + ",", rest = std::string(45, 'b') + "!";
  Running run({"/t"}, dir, {std::string("LD_PRELOAD=") + lib, "TZ=UTC0",
                            "ASAN_OPTIONS=verify_asan_link_order=0"});  // a sanitized build takes the preload too
  // After the long line comes an empty one, which gets a bare prompt and no reply. Byte 26 then
  // ends the conversation, and the hello behind it must not appear in the transcript.
  run.type("hello\n\nWhat time is it?\n" + cut + rest + "\n\n\x1a" "hello\n");
  Outcome r = run.finish();
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0);
  EXPECT_EQ(dir.read("trans.txt"), std::string("\n") + banner +
                                       "YOU:  hello\n" + "\nCOMPUTER:  Hello.\r\n\r\n" +
                                       "YOU:  \n" +
                                       "YOU:  What time is it?\n" + "\nCOMPUTER:  It is now 1:07 PM\r\n\r\n" +
                                       "YOU:  " + cut + "\n" + "\nCOMPUTER:  Did you want to add something to that?\r\n\r\n" +
                                       "YOU:  " + rest + "\n" + "\nCOMPUTER:  Should we talk about something else?\r\n\r\n" +
                                       "YOU:  \n" +
                                       "YOU:  " + ending);
}

// A refused transcript tells why, in its own words, once; the conversation is the same.
TEST(Pipes, ARefusedTranscriptSaysWhy) {
  // The file the links lead to lives in a directory of its own, so that the last check can tell
  // whether a refused transcript was written through a link after all.
  Scratch outside;
  std::ofstream(outside.path / "f") << "someone's words";
  const struct {
    const char *name;
    void (*make)(const fs::path &trans, const fs::path &theirs);
    const char *why;
  } cases[] = {
      {"a second name of a file outside", [](const fs::path &t, const fs::path &f) { fs::create_hard_link(f, t); },
       "has another name"},
      {"a symbolic link to it", [](const fs::path &t, const fs::path &f) { fs::create_symlink(f, t); },
       "a symbolic link"},
      {"a FIFO", [](const fs::path &t, const fs::path &) { mkfifo(t.c_str(), 0600); }, "a FIFO"},
      {"a directory", [](const fs::path &t, const fs::path &) { fs::create_directory(t); }, "Is a directory"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Scratch dir;
    // The obstacle must stand before the program starts, as the transcript is refused at the
    // outset. A fresh directory for each case keeps one obstacle from meeting the next.
    c.make(dir.path / "trans.txt", outside.path / "f");
    Outcome r = hostile("hello\nx\n", [] {}, {"/t"}, dir);
    EXPECT_EQ(r.err, std::string("palaver: cannot write trans.txt: ") + c.why + "; the conversation goes on without it\n");
    EXPECT_EQ(r.out, std::string(banner) + "YOU:  " + "\nCOMPUTER:  Hello.\r\n\r\n" + "YOU:  " + ending + "Bye.\n\n");
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0);
  }
  EXPECT_EQ(outside.read("f"), "someone's words");
}

TEST(Pipes, ASecondNameGivenMeanwhileIsToldAndNothingMoreIsWritten) {
  Scratch dir;
  Running run({"/t"}, dir);
  run.type("hello\n");
  // Waiting for the second prompt makes sure the first turn is finished before the link is made;
  // otherwise the point where the transcript stops would depend on timing.
  ASSERT_TRUE(run.waitfor(0, "Hello.\r\n\r\nYOU:  "));
  fs::create_hard_link(dir.path / "trans.txt", dir.path / "kept");
  run.type("hello\nx\n");
  Outcome r = run.finish();
  EXPECT_EQ(r.err, "palaver: cannot write trans.txt: has another name; the conversation goes on without it\n");
  // The transcript breaks off right after the second prompt: the hello typed once the link existed
  // is missing, though the conversation itself runs to its end.
  EXPECT_EQ(dir.read("trans.txt"), std::string("\n") + banner + "YOU:  hello\n" + "\nCOMPUTER:  Hello.\r\n\r\n" + "YOU:  ");
  EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0);
}

TEST(Pipes, OutputThatCannotBeWrittenIsAFailure) {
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
    // The input never ends: only the failed write can end the program.
    std::string endless(1 << 16, '\n');
    // 65536 is not a multiple of 6: the last step, at 65532, finds four bytes left and puts six in
    // their place. The string grows to 65538 bytes, which is 10923 whole lines, and has no x to
    // end the conversation.
    for (size_t i = 0; i < endless.size(); i += 6) endless.replace(i, 6, "hello\n");
    Outcome r = hostile(endless, c.prep);
    // The exit code means something only after a normal exit, so a death by signal stops the test
    // here instead of showing a misleading number.
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 1);
    EXPECT_EQ(r.err, std::string("palaver: cannot write to standard output: ") + c.why + "\n");
  }
}

// A read error and the end of input look alike on standard output, farewell included. What tells
// them apart for a calling script is exit status 1 and the message on standard error.
TEST(Pipes, InputThatCannotBeReadIsAFailureNotAnEnd) {
  const struct {
    const char *name;
    void (*prep)();
    const char *why;
  } cases[] = {
      {"a directory", [] { dup2(open("/", O_RDONLY | O_DIRECTORY), 0); }, "Is a directory"},
      {"closed", [] { close(0); }, "Bad file descriptor"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Outcome r = hostile("", c.prep);
    ASSERT_TRUE(WIFEXITED(r.status));
    EXPECT_EQ(WEXITSTATUS(r.status), 1);
    EXPECT_EQ(r.err, std::string("palaver: cannot read standard input: ") + c.why + "\n");
    EXPECT_EQ(r.out, std::string(banner) + "YOU:  " + ending + "Bye.\n\n") << "it parts as at the end of input";
  }
}

// Reading an empty pipe with O_NONBLOCK set fails with EAGAIN instead of waiting. The program must
// take that neither for an error nor for the end of input, hence the empty standard error and the
// complete conversation. Or-ing with F_GETFL keeps the flags already set.
TEST(Pipes, InputThatWouldBlockIsWaitedFor) {
  // The lines arrive after the program has first found nothing there.
  Outcome r = hostile("hello\nx\n", [] { fcntl(0, F_SETFL, fcntl(0, F_GETFL) | O_NONBLOCK); }, {}, Scratch(), late::typing);
  EXPECT_EQ(r.out, std::string(banner) + "YOU:  " + "\nCOMPUTER:  Hello.\r\n\r\n" + "YOU:  " + ending + "Bye.\n\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0);
}

TEST(Pipes, ACallerThatWaitsForEachAnswerGetsItBeforeTheNextLineIsRead) {
  // A coprocess, as expect drives one: each line written only once the answer to the one
  // before it has come, so an answer kept back until more input came would never come.
  Scratch dir;
  Running run({}, dir);
  // Grows by one turn at a time and holds everything expected so far. Waiting for the answer alone
  // would not do: hello and hi both get Hello., so an earlier answer could satisfy the wait for a
  // later one.
  std::string want = std::string(banner) + "YOU:  ";
  ASSERT_TRUE(run.waitfor(0, want));
  const struct {
    const char *line, *answer;
  } turns[] = {
      {"hello", "Hello."}, {"help", "To terminate our conversation, enter X."}, {"k", "I did not understand that."},
      {"Let me think", "Go on"}, {"hi", "Hello."},
  };
  for (const auto &t : turns) {
    SCOPED_TRACE(t.line);
    run.type(std::string(t.line) + "\n");
    want += std::string("\nCOMPUTER:  ") + t.answer + "\r\n\r\nYOU:  ";
    ASSERT_TRUE(run.waitfor(0, want)) << "no answer while palaver waits for the next line";
  }
  run.type("x\n");
  Outcome r = run.finish();
  EXPECT_EQ(r.out, want + ending + "Bye.\n\n");
  EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0);
}

TEST(Pipes, AClockThatStandsStillStillGetsEveryAnswer) {
  // libfaketime stops the wall clock and the steady one alike: two general prompts in a row
  // must not wait for a second that never comes (were it endless, the run would time out).
  static const char lib[] = PALAVER_FAKETIME;  // the build will not configure without it
  // A new second would normally let the program choose again; here two equal prompts follow one
  // another under a stopped clock. The answers themselves are left open, and their number and the
  // farewell are checked.
  Outcome r = hostile("so what\nso what\nx\n", [] {
    setenv("LD_PRELOAD", lib, 1);
    setenv("FAKETIME", "2020-01-01 00:00:00", 1);
    setenv("ASAN_OPTIONS", "verify_asan_link_order=0", 1);  // a sanitized build takes the preload too
  });
  ASSERT_TRUE(WIFEXITED(r.status)) << r.err;
  EXPECT_EQ(answers(r.out), 2u);
  EXPECT_TRUE(r.out.ends_with(std::string("YOU:  ") + ending + "Bye.\n\n")) << r.out;
}

TEST(Pipes, OutputThatWouldBlockIsWaitedFor) {
  // Far more than a pipe holds, so that the writes meet a full pipe.
  std::string lines;
  // A turn writes 28 bytes, 6 for the prompt and 22 for the reply, so 6000 turns make 168000
  // bytes, well above the 65536 a Linux pipe holds by default.
  for (int i = 0; i < 6000; ++i) lines += "hello\n";
  // The reader comes late: by then the program has met a full pipe.
  Outcome r = hostile(lines + "x\n", [] { fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK); }, {}, Scratch(),
                      late::reader);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0);
  // The exact count shows that no turn was dropped or written twice when a write was cut short and
  // had to be resumed.
  EXPECT_EQ(count(r.out, "YOU:  \nCOMPUTER:  Hello.\r\n\r\n"), 6000u);
  // In the short conversations Bye. follows the ending directly; after this many turns an empty
  // line comes first, so the search goes no further than that.
  EXPECT_NE(r.out.find(std::string("YOU:  ") + ending + "\r\n\r\n"), std::string::npos) << "the conversation reached its end";
}

TEST(Pipes, AFileSizeLimitLosesTheTranscriptNotTheConversation) {
  Scratch dir;
  std::string lines;
  for (int i = 0; i < 200; ++i) lines += "hello\n";
  Outcome r = hostile(lines + "x\n", [] {
    // A turn takes 34 bytes in the transcript, so 200 of them need 6800 and pass the limit early.
    // The limit governs files, not pipes, so standard output is unaffected.
    rlimit small = {1024, 1024};
    setrlimit(RLIMIT_FSIZE, &small);
  }, {"/t"}, dir);
  // Passing the limit raises SIGXFSZ, which kills a process by default. A normal exit shows that
  // the program survives it and sees the failed write instead.
  ASSERT_TRUE(WIFEXITED(r.status)) << "killed by signal " << WTERMSIG(r.status);
  EXPECT_EQ(WEXITSTATUS(r.status), 0);
  EXPECT_EQ(r.err, "palaver: cannot write trans.txt: File too large; the conversation goes on without it\n");
  EXPECT_NE(r.out.find(std::string("YOU:  ") + ending + "\r\n\r\n"), std::string::npos) << "the conversation reached its end";
  // The write that crosses the limit is carried out up to it, so the file ends at exactly 1024
  // bytes, possibly in the middle of a line.
  EXPECT_EQ(fs::file_size(dir.path / "trans.txt"), 1024u);
}

TEST(Pipes, ATranscriptLostToAFullDiskStaysLostWhenSpaceReturns) {
  Scratch dir;
  Running run({"/t"}, dir, {}, [] {
    // Only the soft limit is small. With the hard limit left open, the soft one can be raised
    // again while the program runs.
    rlimit small = {1024, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &small);
  });
  for (int i = 0; i < 40; ++i) run.type("hello\n");
  // Stream 1 is standard error. The limit must not be lifted before the loss has been told, or the
  // transcript might never meet it: 40 turns are 1360 bytes, not far above 1024.
  ASSERT_TRUE(run.waitfor(1, "goes on without it\n"));
  rlimit large = {RLIM_INFINITY, RLIM_INFINITY};
  ASSERT_EQ(prlimit(run.pid, RLIMIT_FSIZE, &large, nullptr), 0);  // the space is back
  // Another 1360 bytes would fit now, so a transcript that resumed would show in the file size,
  // and a second complaint would show in the comparison of standard error.
  for (int i = 0; i < 40; ++i) run.type("hello\n");
  run.type("x\n");
  Outcome r = run.finish();
  EXPECT_EQ(r.err, "palaver: cannot write trans.txt: File too large; the conversation goes on without it\n");
  EXPECT_NE(r.out.find(std::string("YOU:  ") + ending + "\r\n\r\n"), std::string::npos) << "it went on to its farewell";
  EXPECT_EQ(fs::file_size(dir.path / "trans.txt"), 1024u) << "nothing more was written once it was lost";
}

TEST(Pipes, ASecondPalaverLeavesTheFirstOnesTranscriptWhole) {
  Scratch dir;
  Running first({"/t"}, dir);
  first.type("hello\n");
  // The first program must have its transcript in hand before the second starts, or the two would
  // race for it and either could be refused.
  ASSERT_TRUE(first.waitfor(0, "Hello.\r\n\r\nYOU:  "));
  // This one runs from start to finish in the same directory while the first waits at its prompt.
  // Its i am B would stand out in the first one's transcript.
  Outcome second = hostile("hello\ni am B\nx\n", [] {}, {"/t"}, dir);
  EXPECT_EQ(second.err,
            "palaver: cannot write trans.txt: in use by another palaver; the conversation goes on without it\n");
  EXPECT_TRUE(WIFEXITED(second.status) && WEXITSTATUS(second.status) == 0);
  EXPECT_TRUE(second.out.ends_with(std::string("YOU:  ") + ending + "Bye.\n\n")) << second.out;
  first.type("hello\nx\n");
  Outcome r = first.finish();
  EXPECT_EQ(r.err, "");
  const std::string turn = std::string("YOU:  hello\n") + "\nCOMPUTER:  Hello.\r\n\r\n";
  EXPECT_EQ(dir.read("trans.txt"), std::string("\n") + banner + turn + turn + "YOU:  " + ending);
}

static int stdinfile = -1;  // the child's standard input: a file, whose offset shows what was read

TEST(Pipes, HelpAndVersionAnswerAndEnd) {
  for (const auto &f : helpandversion) {
    SCOPED_TRACE(f.flag);
    Scratch dir;
    // O_TMPFILE makes a file without a name in the directory, so nothing needs removing and it
    // vanishes when closed.
    stdinfile = open(dir.path.c_str(), O_RDWR | O_TMPFILE, 0600);
    ASSERT_GE(stdinfile, 0);
    ASSERT_EQ(write(stdinfile, "hello\nx\n", 8), 8);
    // The write left the offset at 8, the end of the file; without going back, a program that did
    // read would find nothing and the check below would pass for the wrong reason.
    lseek(stdinfile, 0, SEEK_SET);
    Outcome r = hostile("", [] { dup2(stdinfile, 0); }, {f.flag, "/t"}, dir);
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0);
    EXPECT_EQ(r.out, f.shows);
    EXPECT_EQ(r.err, "");
    // A descriptor made by dup2 shares its offset with the original, even across processes, so any
    // reading by the child would have moved this one from 0.
    EXPECT_EQ(lseek(stdinfile, 0, SEEK_CUR), 0) << "standard input is not read";
    EXPECT_FALSE(fs::exists(dir.path / "trans.txt"));
    close(stdinfile);
  }
  // Help and version text that cannot be written must also end in status 1, not in a silent
  // success.
  Outcome full = hostile("", [] { dup2(open("/dev/full", O_WRONLY), 1); }, {"--version"});
  EXPECT_TRUE(WIFEXITED(full.status) && WEXITSTATUS(full.status) == 1);
  EXPECT_EQ(full.err, "palaver: cannot write to standard output: No space left on device\n");
}

TEST(Pipes, IgnoredArgumentsAreToldInOneLine) {
  const std::string spoken = std::string(banner) + "YOU:  " + "\nCOMPUTER:  Hello.\r\n\r\n" + "YOU:  " + ending + "Bye.\n\n";
  // The table keeps a pointer into this string, so it must outlive the cases.
  const std::string longone(60, 'a');
  const struct {
    std::vector<const char *> args;
    const char *told;  // on standard error, the whole of it
    bool transcript;
  } cases[] = {
      {{}, "", false},
      {{"/t"}, "", true},
      {{"-t"}, "palaver: ignoring '-t': the transcript switch is /t\n", false},
      {{"/T"}, "palaver: ignoring '/T': the transcript switch is /t\n", false},
      {{"t"}, "palaver: ignoring 't': the transcript switch is /t\n", false},
      {{"--transcript"}, "palaver: ignoring '--transcript': the transcript switch is /t\n", false},
      {{"foo"}, "palaver: ignoring 'foo': palaver takes only /t\n", false},
      {{"/t "}, "palaver: ignoring '/t ': palaver takes only /t\n", false},
      {{""}, "palaver: ignoring '': palaver takes only /t\n", false},
      {{"/t", "foo"}, "palaver: ignoring 'foo': palaver takes only /t\n", true},
      {{"/t", "/t"}, "palaver: ignoring '/t': /t must come first\n", true},
      {{"foo", "/t"}, "palaver: ignoring 'foo', '/t': /t must come first\n", false},
      {{"foo", "-t"}, "palaver: ignoring 'foo', '-t': the transcript switch is /t\n", false},
      {{"a", "b", "c", "d", "e", "f"}, "palaver: ignoring 'a', 'b', 'c', 'd' and 2 more: palaver takes only /t\n", false},
      {{"x\033[2Jy\n\x7f"}, "palaver: ignoring 'x?[2Jy?" "?': palaver takes only /t\n", false},
      {{longone.c_str()}, "palaver: ignoring 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...': palaver takes only /t\n", false},
      {{"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9"
        "\xc3\xa9"},
       "palaver: ignoring '\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9...': "
       "palaver takes only /t\n",
       false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Scratch dir;
    Outcome r = hostile("hello\nx\n", [] {}, c.args, dir);
    EXPECT_EQ(r.err, c.told);
    EXPECT_EQ(r.out, spoken) << "the conversation is as without them";
    EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0);
    // The transcript depends on /t being the first argument: with foo before it no file appears,
    // while a foo after it does no harm.
    EXPECT_EQ(fs::exists(dir.path / "trans.txt"), c.transcript);
  }
}

int main(int argc, char **argv) { return runcases(argc, argv, "e2e_pipes"); }
