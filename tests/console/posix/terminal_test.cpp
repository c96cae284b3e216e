/*
 * Compares the exact bytes the console's operations send with those wanted for each kind of
 * terminal. onterminal sets the terminal's name and NO_COLOR, the operations write, and shown
 * gives back what came out, with screen cleared between cases so that each is judged alone. The
 * last test sends the console to standard error instead, so that text and warnings fall into one
 * stream and their order can be checked.
 */
#include <unistd.h>

#include <functional>
#include <string>

#include "console/platform.h"
#include "console/posix/terminal.h"
#include "tests/common.h"
#include "tests/fixture.h"

using Tty = Fresh;

TEST_F(Tty, OnATerminalEachOperationSendsItsSequence) {
  // On a terminal each LF goes out as ESC D, which moves down a row and leaves the column alone,
  // so CR LF becomes CR ESC D and still starts a new row at its left.
  const struct {
    const char *name;
    std::function<void()> op;
    const char *want;
  } cases[] = {
      {"the terminal's own text colour", [] { ownfg(); }, "\033[39m"},
      {"the terminal's own background", [] { ownbg(); }, "\033[49m"},
      {"clear", [] { cls(); }, "\033[2J\033[H"},
      {"block cursor", [] { setcursor(block); }, "\033[2 q"},
      {"normal cursor", [] { setcursor(normal); }, "\033[0 q"},
      {"default attributes", [] { ttyclose(); }, "\033[0m"},
      {"a bare LF keeps the column", [] { o("\nCOMPUTER:  Hi.\r\n\r\n"); },
       "\033DCOMPUTER:  Hi.\r\033D\r\033D"},
      {"text without LF passes", [] { o("YOU: "); }, "YOU: "},
      {"LFs in a row", [] { o("\n\n"); }, "\033D\033D"},
      {"up a row", [] { rowup(); }, "\033[A"},
      {"a fresh row", [] { rowfresh(); }, "\r\033[K"},
  };
  onterminal("xterm", nullptr);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    screen.clear();
    c.op();
    EXPECT_EQ(shown(), c.want);
  }
}

TEST_F(Tty, OffATerminalOnlyTextGoesOutAsItStands) {
  // No terminal has been set up in this test, so colours, clearing and cursor shapes must leave no
  // trace and the LFs stay LFs.
  setfg(14);
  setbg(0);
  cls();
  setcursor(block);
  o("\nCOMPUTER:  Hi.\r\n\r\n");
  setcursor(normal);
  ttyclose();
  EXPECT_EQ(shown(), "\nCOMPUTER:  Hi.\r\n\r\n");
}

TEST_F(Tty, TheSequencesSuitTheTerminalAndTheCaller) {
  // Every operation once, as a conversation's start and exit use them.
  auto all = [] {
    setcursor(block);
    setfg(15);
    setbg(0);
    cls();
    o("Hi\n");
    ownfg();
    ownbg();
    cls();
    setcursor(normal);
    ttyclose();
  };
  // An empty NO_COLOR counts as unset. With any of the other values here the colour sequences go,
  // 97, 40, 39 and 49, but the cursor, the clearing and the final reset stay. The linux names get
  // their own cursor sequences, and dumb or no name gets bare text.
  const struct {
    const char *term, *nocolor, *want;
  } cases[] = {
      {"xterm", nullptr, "\033[2 q\033[97m\033[40m\033[2J\033[HHi\033D\033[39m\033[49m\033[2J\033[H\033[0 q\033[0m"},
      {"xterm", "", "\033[2 q\033[97m\033[40m\033[2J\033[HHi\033D\033[39m\033[49m\033[2J\033[H\033[0 q\033[0m"},
      {"xterm", "1", "\033[2 q\033[2J\033[HHi\033D\033[2J\033[H\033[0 q\033[0m"},
      {"linux", nullptr, "\033[?6c\033[97m\033[40m\033[2J\033[HHi\033D\033[39m\033[49m\033[2J\033[H\033[?0c\033[0m"},
      {"linux-16color", "yes", "\033[?6c\033[2J\033[HHi\033D\033[2J\033[H\033[?0c\033[0m"},
      {"dumb", nullptr, "Hi\n"},
      {nullptr, nullptr, "Hi\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.term ? c.term : "no terminal") + ", NO_COLOR " + (c.nocolor ? c.nocolor : "unset"));
    onterminal(c.term, c.nocolor);
    screen.clear();
    all();
    EXPECT_EQ(shown(), c.want);
  }
}

TEST_F(Tty, OurEchoShowsControlCharactersAsTheTerminalWould) {
  // ESC shows as ^[ and DEL as ^?. The pair C2 85 is a control character and shows as its number;
  // a stray byte from 80 to 9F shows as DC00 plus the byte, so 9F gives DC9F. In the cut-short E6
  // 97 the E6 passes and the 97 is shown that way.
  const struct {
    std::string typed, want;
  } cases[] = {
      {"a\033[Db\x7f\x01", "a^[[Db^?^A\r\n"},
      // Characters whose later bytes are in 80 to 9F stay whole; only controls change.
      {"\xe6\x97\xa5\xc3\xa9\xf0\x9f\x98\x80", "\xe6\x97\xa5\xc3\xa9\xf0\x9f\x98\x80\r\n"},
      {"\xc2\x85|\x9f|\xe6\x97", "\\U+0085|\\U+DC9F|\xe6\\U+DC97\r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    onterminal("xterm", nullptr, true);
    echo(c.typed.data(), c.typed.size());
    EXPECT_EQ(shown(), c.want);
  }
  onterminal("xterm", nullptr, false);
  screen.clear();
  echo("hello", 5);
  EXPECT_EQ(shown(), "");
}

// The console into standard error, so that with it caught the order of the two shows.
static void intoerr(const char *s, size_t n) { (void)!write(2, s, n); }

TEST_F(Tty, AWarningStandsBelowWhatWasSaidAndAfterTheFirstClear) {
  auto lost = [] { tell("write trans.txt", "not a regular file", "; the conversation goes on without it"); };
  const std::string told = "palaver: cannot write trans.txt: not a regular file; the conversation goes on without it\n";
  // On a terminal the warning waits until the screen was cleared and a row is finished, so it
  // stands before YOU: even when the prompt was queued first. Never cleared, it comes after
  // ttyclose's reset. Off a terminal it overtakes Hi, which is still waiting for the flush.
  const struct {
    const char *name, *term;
    std::function<void()> run;
    std::string want;
  } cases[] = {
      {"before the first clear", "xterm",
       [&] { setcursor(block); lost(); cls(); o("\nHi\r\n"); flush(); o("YOU: "); flush(); },
       "\033[2 q\033[2J\033[H\033DHi\r\033D" + told + "YOU: "},
      {"before the first clear, with the prompt queued", "xterm", [&] { lost(); cls(); o("\nHi\r\nYOU: "); flush(); },
       "\033[2J\033[H\033DHi\r\033D" + told + "YOU: "},
      {"after it", "xterm", [&] { cls(); flush(); o("Hi\r\nYOU: "); lost(); flush(); },
       "\033[2J\033[HHi\r\033D" + told + "YOU: "},
      {"never cleared: told at the end", "xterm", [&] { lost(); o("Hi"); ttyclose(); }, "Hi\033[0m" + told},
      {"off a terminal: at once", nullptr, [&] { o("Hi\r\n"); lost(); cls(); flush(); }, told + "Hi\r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    conopen(intoerr, c.term, "1");
    EXPECT_EQ(witherr(c.run), c.want);
  }
}
