#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#endif

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "shell/talk.h"
#include "tests/common.h"
#include "tests/engine.h"
#include "tests/fixture.h"
#include "tests/scratch.h"
#include "tests/texts.h"

namespace fs = std::filesystem;

static const std::string you = "YOU:  ";
static const std::string ending = "\r\n\r\n{TERMINATING CONVERSATION}\r\n\r\n";
static const std::string hello = "\nCOMPUTER:  Hello.\r\n\r\n";

// A conversation's state and clock, fresh for every run.
class Talk : public Fresh {
 protected:
  // Runs one whole conversation on these typed bytes and answers its exit status.
  int converse(const std::string &bytes, std::vector<const char *> args = {}) {
    args.insert(args.begin(), "palaver");
    dev->script = {::typed(bytes)};
    return talk(static_cast<int>(args.size()), const_cast<char **>(args.data()), 0, *con, clk, c);
  }
  // A new conversation on a clean console, its clock at these seconds.
  void anew(std::initializer_list<int64_t> seconds = {0}) {
    onterminal(nullptr);
    c = conversation{};
    clk = listclock(seconds);
  }
  conversation c;
  listclock clk;
};

static std::string repeat(const std::string &s, int n) {
  std::string r;
  while (n-- > 0) r += s;
  return r;
}

TEST_F(Talk, ShortConversationWritesExactlyThis) {
  EXPECT_EQ(converse("hello\nx\n"), 0);
  EXPECT_EQ(dev->out, banner + you + hello + you + ending + "Bye.\n\n");
  EXPECT_EQ(c.dia, 2);
}

TEST_F(Talk, OnATerminalColoursAndCursorComeInOrder) {
  onterminal("xterm", nullptr);
  converse("hello\nx\n");
  const std::string prompt = "\033[93mYOU: \033[92m ";
  EXPECT_EQ(dev->out, "\033[2 q\033[97m\033[40m\033[2J\033[H" "\033DPALAVER\r\033D\r\033D\r\033DEnter 'x' to exit."
                    "\r\033D\r\033D\r\033D\r\033D\r\033DCOMPUTER:  Talk to me.\r\033D\r\033D" +
                        prompt + "\033[92m\033DCOMPUTER:  Hello.\r\033D\r\033D" + prompt +
                        "\r\033D\r\033D{TERMINATING CONVERSATION}\r\033D\r\033D"
                        "\033[39m\033[49m\033[2J\033[HBye.\n\n\033[0 q\033[0m");
}

// A count kept on purpose: a turn goes out in one write, so that a terminal shows it whole;
// off a terminal the lines read at once are answered in one write, before the next read.
TEST_F(Talk, EachTurnIsOneWriteOnATerminalAndEachReadOneOffIt) {
  const std::string typed = "hello\nhelp\nhi there\nI am here\nx\n";
  EXPECT_EQ(converse(typed), 0);
  EXPECT_EQ(dev->writes, 1 + 1) << "one before the one read that takes all five lines, and the exit's";
  anew();
  onterminal("xterm", nullptr);
  converse(typed);
  EXPECT_EQ(dev->writes, 5 + 1) << "one a turn, and the exit's";
}

TEST_F(Talk, TheseLinesEndTheConversation) {
  const struct {
    const char *typed;
    int dia;
  } cases[] = {
      {"x\n", 1}, {"X\n", 1}, {"x.\n", 1}, {"x\r\n", 1}, {"", 1}, {"hello", 2}, {"hello\n", 2}, {"\x1a" "hello\n", 1},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(testing::PrintToString(row.typed));
    anew();
    EXPECT_EQ(converse(row.typed), 0);
    EXPECT_EQ(c.dia, row.dia);
    EXPECT_TRUE(dev->out.ends_with(you + ending + "Bye.\n\n")) << dev->out;
  }
}

TEST_F(Talk, NearExitLinesAreAnswered) {
  for (const char *typed : {" x\n", "xx\n", "x..\n", "x \n"}) {
    SCOPED_TRACE(typed);
    anew();
    converse(std::string(typed) + "x\n");
    EXPECT_EQ(c.dia, 2);
    EXPECT_NE(dev->out.find(you + "\nCOMPUTER:  "), std::string::npos) << dev->out;
  }
}

TEST_F(Talk, EmptyLinesWriteALineFeedAndCountForNothing) {
  converse("\n.\nhello\n\nx\n");
  EXPECT_EQ(dev->out, banner + you + "\n" + you + "\n" + you + hello + you + "\n" + you + ending + "Bye.\n\n");
  EXPECT_EQ(c.dia, 2);
  // Nor do they seed: with start-up's seed from 7 alone the farewell after nine fixed
  // answers is index 4; a seed from 8 would make it index 0, from 9 index 9.
  anew({7, 8, 9});
  converse(repeat("\nhello\n.\n", 9) + "x\n");
  EXPECT_TRUE(dev->out.ends_with(you + ending + "\r\n\r\nKeep in touch.\r\n\r\n")) << dev->out;
}

TEST_F(Talk, AFallbackAnswerReseedsAKeywordAnswerDoesNot) {
  // Start-up seeds from 7, the fallback draws at 8 and seeds from 9 after it; the farewell
  // is then index 6. Without that seed it would be index 9, seeded from 8 index 0, and
  // from 7 index 4.
  anew({7, 8, 9});
  converse(repeat("hello\n", 8) + "so what\nx\n");
  EXPECT_TRUE(dev->out.ends_with(you + ending + "\r\n\r\nI really enjoyed our conversation.\r\n\r\n")) << dev->out;
}

TEST_F(Talk, TheLeadInIsOutBeforeTheWait) {
  // Two general prompts in one second: the second waits, its lead-in already on the dev->out.
  struct watched final : listclock {
    explicit watched(const std::string &written) : listclock{1000}, out(written) {}
    int64_t next(int64_t second) override {
      seen = out;
      return listclock::next(second);
    }
    const std::string &out;
    std::string seen;
  } clock(dev->out);
  dev->script = {typed("so what\nand then\nx\n")};
  char name[] = "palaver";
  char *argv[] = {name, nullptr};
  talk(1, argv, 0, *con, clock, c);
  EXPECT_EQ(clock.waits, 1);
  EXPECT_TRUE(clock.seen.ends_with(you + "\nCOMPUTER:  ")) << clock.seen;
  EXPECT_EQ(dev->out.substr(clock.seen.size()), "Have you always felt this way?\r\n\r\n" + you + ending + "Bye.\n\n");
}

TEST_F(Talk, TenCountedLinesEarnAFarewell) {
  // Start-up seeds with 1: the farewell draw is then 346, index 6.
  const std::string farewell = "\r\n\r\nI really enjoyed our conversation.\r\n\r\n";
  const struct {
    std::string typed;
    int dia;
    std::string parting;
  } cases[] = {
      {repeat("hello\n", 9) + "x\n", 10, farewell},
      {repeat("hello\n", 8) + "x\n", 9, "Bye.\n\n"},
      {repeat("hello\n\n", 8) + ".\n\nx\n", 9, "Bye.\n\n"},
      {repeat("hello\n", 9), 10, farewell},  // the end of the input counts like "x"
      {repeat("hello\n", 20) + "x\n", 21, farewell},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.typed);
    anew({1});
    converse(row.typed);
    EXPECT_EQ(c.dia, row.dia);
    EXPECT_TRUE(dev->out.ends_with(you + ending + row.parting)) << dev->out;
  }
}

TEST_F(Talk, EachFarewellAtTheIndexItIsDrawnAtAndByeBeforeTheTenthLine) {
  // Nine fixed answers draw nothing: the farewell's draw is the first after start-up's seed.
  static_assert(std::size(texts::farewell) == 10);
  for (int i = 0; i < 10; ++i) {
    SCOPED_TRACE(testing::Message() << "farewell index " << i);
    anew({secondfor({{10, i}})});
    converse(repeat("hello\n", 9) + "x\n");
    EXPECT_EQ(dev->out, banner + repeat(you + hello, 9) + you + ending + texts::farewell[i]);
    anew({secondfor({{10, i}})});
    converse(repeat("hello\n", 8) + "x\n");
    EXPECT_EQ(dev->out, banner + repeat(you + hello, 8) + you + ending + texts::shortbye);
  }
}

TEST_F(Talk, AScriptedConversationFollowsTheGenerator) {
  // Second 179 starts a sequence in which "i cannot" fails the gate of wont and passes that of
  // dont, "i'd like" fails feel's and passes want's, and then "i cannot" fails both. The
  // fallback seeds from 179 again and the turn cycle then from 310, whose first two leave
  // picks and the farewell draw all come out at index 0.
  anew({179, 179, 310});
  converse("i cannot swim\ni'd like tea\ni cannot swim\nbye\n" + repeat("hello\n", 15) + "bye\nWait,.\nx\n");
  const std::string answers = you + "\nCOMPUTER:  I don't know why.\r\n\r\n" +  //
                              you + "\nCOMPUTER:  What else do you want?\r\n\r\n" +
                              you + "\nCOMPUTER:  Why do you think this is so?\r\n\r\n" +
                              you + "\nCOMPUTER:  Leaving so soon?\r\n\r\n" + repeat(you + hello, 15) +
                              you + "\nCOMPUTER:  If you must leave, enter X to end this session.\r\n\r\n" +
                              you + "\nCOMPUTER:  Did you want to add something to that?\r\n\r\n";
  EXPECT_EQ(dev->out, banner + answers + you + ending + "\r\n\r\nIt was nice speaking with you.\r\n\r\n");
  EXPECT_EQ(c.dia, 22);
  EXPECT_EQ(c.engine.lastgen, 4);
  EXPECT_EQ(clk.waits, 0);
}

TEST_F(Talk, LongLinesAreReadInPieces) {
  // 300 bytes: two inputs, each answered. 254 bytes: one, then an empty one.
  converse(std::string(300, 'a') + "\n" + std::string(254, 'b') + "\nx\n");
  EXPECT_EQ(c.dia, 4);
  EXPECT_EQ(answers(dev->out), 3u);
  EXPECT_NE(dev->out.find("\r\n\r\n" + you + "\n" + you + ending), std::string::npos);
}

// The Windows console keeps trans.txt in text mode and locks it in its own way: its
// transcript has tests of its own.
#ifndef _WIN32

// Each test runs in a fresh directory of its own, where trans.txt may be made.
class Transcript : public Talk {
 protected:
  void SetUp() override {
    Talk::SetUp();
    here.emplace();
  }
  void TearDown() override {
    here.reset();
    Talk::TearDown();
  }
  // A whole conversation with standard error caught; answers what reached it.
  std::string witherr(const std::string &typed, std::vector<const char *> args) {
    return ::witherr([&] { converse(typed, args); });
  }
  std::optional<Within> here;
};

TEST_F(Transcript, HoldsEveryTextAndTheLinesButTheExit) {
  std::ofstream("trans.txt") << "an old conversation\n";
  converse("hello\nI see.\nx\n", {"/t"});
  // The clock stands at 0: the fallback's general index is 0.
  EXPECT_EQ(slurp("trans.txt"), "\n" + banner + "YOU: " + " " + "hello" + "\n" + hello + "YOU: " + " " + "I see" +
                                    "\n" + "\nCOMPUTER:  " + "Why?\r\n\r\n" + "YOU: " + " " + ending);
}

TEST_F(Transcript, TheSpokenExampleIsRecordedExactly) {
  converse("hello\nx\n", {"/t"});
  EXPECT_EQ(slurp("trans.txt"), "\n" + banner + "YOU:  hello\n" + hello + "YOU:  " + ending);
}

TEST_F(Transcript, AFarewellIsRecordedAByeIsNot) {
  converse(repeat("hello\n", 9) + "x\n", {"/t"});
  EXPECT_TRUE(slurp("trans.txt").ends_with("YOU:  " + ending + "\r\n\r\nIt was nice speaking with you.\r\n\r\n"));
  anew();
  converse("hello\nx\n", {"/t"});
  EXPECT_TRUE(slurp("trans.txt").ends_with("YOU:  " + ending));
}

TEST_F(Transcript, OnlyAnExactSlashTTurnsItOn) {
  const struct {
    std::vector<const char *> args;
    const char *told;
  } cases[] = {
      {{}, ""},
      {{"/T"}, "palaver: ignoring '/T': the transcript switch is /t\n"},
      {{"t"}, "palaver: ignoring 't': the transcript switch is /t\n"},
      {{"/t "}, "palaver: ignoring '/t ': palaver takes only /t\n"},
      {{"x", "/t"}, "palaver: ignoring 'x', '/t': /t must come first\n"},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(testing::PrintToString(row.args));
    anew();
    EXPECT_EQ(witherr("hello\nx\n", row.args), row.told);
    EXPECT_EQ(dev->out, banner + you + hello + you + ending + "Bye.\n\n");
    EXPECT_FALSE(fs::exists("trans.txt"));
  }
  std::ofstream("trans.txt") << "kept";
  converse("hello\nx\n");
  EXPECT_EQ(slurp("trans.txt"), "kept");
  EXPECT_FALSE(trxon(*con));
  EXPECT_EQ(witherr("x\n", {"/t", "more"}), "palaver: ignoring 'more': palaver takes only /t\n");
  EXPECT_TRUE(trxon(*con));
}

static int fiforeader = -1;  // the other end of a FIFO that is read while we talk, or a socket's

TEST_F(Transcript, OnlyARegularFileWillDoAndItsLossIsToldOnce) {
  std::ofstream("theirs") << "someone's words";
  const struct {
    const char *name;
    void (*make)();
    const char *why;
  } cases[] = {
      {"a directory", [] { fs::create_directory("trans.txt"); }, "Is a directory"},
      {"a FIFO nobody reads", [] { mkfifo("trans.txt", 0600); }, "a FIFO"},
      {"a FIFO that someone reads", [] {
         mkfifo("trans.txt", 0600);
         fiforeader = open("trans.txt", O_RDONLY | O_NONBLOCK);
       }, "a FIFO"},
      {"a socket", [] {
         sockaddr_un at = {};
         at.sun_family = AF_UNIX;
         std::strcpy(at.sun_path, "trans.txt");
         fiforeader = socket(AF_UNIX, SOCK_STREAM, 0);
         bind(fiforeader, reinterpret_cast<sockaddr *>(&at), sizeof at);
       }, "a socket"},
      {"a link to another file", [] { fs::create_symlink("theirs", "trans.txt"); }, "a symbolic link"},
      {"a link to nowhere", [] { fs::create_symlink("nowhere", "trans.txt"); }, "a symbolic link"},
      {"a hard link to another file", [] { fs::create_hard_link("theirs", "trans.txt"); }, "has another name"},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    anew();
    fs::remove_all("trans.txt");
    row.make();
    std::string err = witherr("hello\nso\nx\n", {"/t"});
    EXPECT_EQ(err, std::string("palaver: cannot write trans.txt: ") + row.why + "; the conversation goes on without it\n");
    EXPECT_TRUE(dev->out.starts_with(banner + you + hello + you + "\nCOMPUTER:  ")) << dev->out;
    EXPECT_TRUE(dev->out.ends_with(you + ending + "Bye.\n\n"));
    if (fiforeader >= 0) {
      char b;
      EXPECT_LE(read(fiforeader, &b, 1), 0) << "nothing of the conversation reached it";
      close(fiforeader);
      fiforeader = -1;
    }
  }
  EXPECT_EQ(slurp("theirs"), "someone's words");
  EXPECT_FALSE(fs::exists("nowhere"));
  // A device can be made only with the right to make one (root's, in most containers).
  anew();
  fs::remove_all("trans.txt");
  if (mknod("trans.txt", S_IFCHR | 0600, makedev(1, 3)) == 0) {  // /dev/null's numbers
    EXPECT_EQ(witherr("hello\nx\n", {"/t"}),
              "palaver: cannot write trans.txt: a device; the conversation goes on without it\n");
  }
}

TEST_F(Transcript, AnotherPalaversTranscriptIsLeftWhole) {
  // The other palaver holds its transcript's lock for as long as its conversation lasts.
  std::ofstream("trans.txt") << "\nYOU:  i am A\n";
  int other = open("trans.txt", O_RDONLY);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  std::string err = witherr("hello\nso\nx\n", {"/t"});
  EXPECT_EQ(err, "palaver: cannot write trans.txt: in use by another palaver; the conversation goes on without it\n");
  EXPECT_EQ(slurp("trans.txt"), "\nYOU:  i am A\n");
  EXPECT_TRUE(dev->out.ends_with(you + ending + "Bye.\n\n"));
  close(other);
  onterminal(nullptr);
  EXPECT_EQ(witherr("hello\nx\n", {"/t"}), "") << "once it is let go, the file is ours";
  EXPECT_EQ(slurp("trans.txt"), "\n" + banner + "YOU:  hello\n" + hello + "YOU:  " + ending);
}

TEST_F(Transcript, MovedOrRemovedTheRestGoesToANewOne) {
  const struct {
    const char *name;
    void (*change)();
    const char *now, *kept;
  } cases[] = {
      {"renamed", [] { fs::rename("trans.txt", "kept"); }, "after", "\nbefore"},
      {"removed", [] { fs::remove("trans.txt"); }, "after", nullptr},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    onterminal(nullptr);
    fs::remove_all("trans.txt");
    fs::remove_all("kept");
    std::string err = ::witherr([&] {
      trxstart(*con);
      of(*con, "before");
      row.change();
      of(*con, "after");
    });
    EXPECT_EQ(err, "");
    EXPECT_EQ(slurp("trans.txt"), row.now);
    if (row.kept) {
      EXPECT_EQ(slurp("kept"), row.kept);
    }
  }
}

TEST_F(Transcript, ANewOneIsLockedToo) {
  trxstart(*con);
  of(*con, "before");
  fs::rename("trans.txt", "kept");
  of(*con, "after");
  // Our lock moved to the new file: a second palaver is kept off it as off the first.
  int other = open("trans.txt", O_RDONLY);
  EXPECT_NE(flock(other, LOCK_EX | LOCK_NB), 0);
  close(other);
  // A new one that another palaver holds is not ours.
  onterminal(nullptr);
  trxstart(*con);
  of(*con, "before");
  fs::rename("trans.txt", "kept");
  std::ofstream("trans.txt") << "\nYOU:  i am B\n";
  other = open("trans.txt", O_RDONLY);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  std::string err = ::witherr([&] {
    of(*con, "lost");
    of(*con, "lost again");
  });
  close(other);
  EXPECT_EQ(err, "palaver: cannot write trans.txt: in use by another palaver; the conversation goes on without it\n");
  EXPECT_EQ(slurp("trans.txt"), "\nYOU:  i am B\n");
}

TEST_F(Transcript, OnceLostNothingMoreIsWrittenThere) {
  const struct {
    const char *name;
    void (*spoil)();
    void (*mend)();
    const char *why;
  } cases[] = {
      {"made a directory", [] { fs::rename("trans.txt", "kept"); fs::create_directory("trans.txt"); },
       [] { fs::remove("trans.txt"); fs::rename("kept", "trans.txt"); }, "Is a directory"},
      {"made a link", [] { fs::rename("trans.txt", "kept"); fs::create_symlink("kept", "trans.txt"); },
       [] { fs::remove("trans.txt"); fs::rename("kept", "trans.txt"); }, "a symbolic link"},
      // which might be someone else's file, linked there for a moment as we looked
      {"saved over by an editor", [] { fs::rename("trans.txt", "kept"); std::ofstream("trans.txt") << "edited "; },
       [] { fs::remove("trans.txt"); fs::rename("kept", "trans.txt"); }, "another file put in its place"},
      {"given a second name", [] { fs::create_hard_link("trans.txt", "kept"); }, [] { fs::remove("kept"); },
       "has another name"},
  };
  for (const auto &row : cases) {
    SCOPED_TRACE(row.name);
    onterminal(nullptr);
    fs::remove_all("trans.txt");
    fs::remove_all("kept");
    std::string err = ::witherr([&] {
      trxstart(*con);
      of(*con, "before");
      row.spoil();
      of(*con, "lost");
      row.mend();
      of(*con, "after");  // the file is back and would take it, but the transcript would have a hole
    });
    EXPECT_EQ(err, std::string("palaver: cannot write trans.txt: ") + row.why + "; the conversation goes on without it\n");
    EXPECT_EQ(slurp("trans.txt"), "\nbefore");
  }
}

#endif  // _WIN32
