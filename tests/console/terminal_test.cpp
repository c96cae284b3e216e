/*
 * Checks, byte for byte, what the console sends for colours, clears, cursor shapes, line feeds,
 * echoed typing and warnings, and what its signal handlers would send. A test picks the terminal
 * with onterminal, runs operations on the shared con, and compares what shown() or witherr gives
 * with the sequences wanted. Output gathers in dev->out, so a test that wants one operation's
 * bytes empties it first. Where the start has queued bytes, a flush must come before that, or they
 * would turn up in the answer.
 */
#include <functional>
#include <string>

#include "console/inner.h"
#include "tests/common.h"
#include "tests/fixture.h"

using Tty = Fresh;

// On a terminal an LF goes out as ESC D, which moves down a row and leaves the column alone. So
// "\r\n" becomes "\r\033D", and a bare "\n" is "\033D" with no return to the first column.
TEST_F(Tty, OnATerminalEachOperationSendsItsSequence) {
  const struct {
    const char *name;
    std::function<void()> op;
    const char *want;
  } cases[] = {
      {"the terminal's own text colour", [&] { ownfg(*con); }, "\033[39m"},
      {"the terminal's own background", [&] { ownbg(*con); }, "\033[49m"},
      {"clear", [&] { cls(*con); }, "\033[2J\033[H"},
      {"block cursor", [&] { setcursor(*con, block); }, "\033[2 q"},
      {"normal cursor", [&] { setcursor(*con, normal); }, "\033[0 q"},
      {"default attributes", [&] { ttyclose(*con); }, "\033[0m"},
      {"a bare LF keeps the column", [&] { o(*con, "\nCOMPUTER:  Hi.\r\n\r\n"); },
       "\033DCOMPUTER:  Hi.\r\033D\r\033D"},
      {"text without LF passes", [&] { o(*con, "YOU: "); }, "YOU: "},
      {"LFs in a row", [&] { o(*con, "\n\n"); }, "\033D\033D"},
      {"up a row", [&] { rowup(*con); }, "\033[A"},
      {"a fresh row", [&] { rowfresh(*con); }, "\r\033[K"},
  };
  // All rows share this one console and run in order, so the rows after ttyclose also check that
  // sequences still go out once it has been called.
  onterminal("xterm", nullptr);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    dev->out.clear();
    c.op();
    EXPECT_EQ(shown(), c.want);
  }
}

// No onterminal call comes first: the fixture's console counts as no terminal. The colour, clear,
// cursor and closing calls must then add nothing, and the LFs stay LFs.
TEST_F(Tty, OffATerminalOnlyTextGoesOutAsItStands) {
  setfg(*con, 14);
  setbg(*con, 0);
  cls(*con);
  setcursor(*con, block);
  o(*con, "\nCOMPUTER:  Hi.\r\n\r\n");
  setcursor(*con, normal);
  ttyclose(*con);
  EXPECT_EQ(shown(), "\nCOMPUTER:  Hi.\r\n\r\n");
}

TEST_F(Tty, TheSequencesSuitTheTerminalAndTheCaller) {
  // Every operation once, as a conversation's start and exit use them.
  auto all = [&] {
    setcursor(*con, block);
    setfg(*con, 15);
    setbg(*con, 0);
    cls(*con);
    o(*con, "Hi\n");
    ownfg(*con);
    ownbg(*con);
    cls(*con);
    setcursor(*con, normal);
    ttyclose(*con);
  };
  // An empty NO_COLOR counts as unset, so the second row wants what the first does. With "1" or
  // "yes" the four colour sequences go, but the cursor, the clears and the last reset stay. A name
  // such as "linux-16color" gets the Linux console's cursor sequences too, and "dumb" is treated
  // like no terminal at all.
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
    // Both pointers may be null, which a std::string cannot be built from, hence the words put in
    // their place.
    SCOPED_TRACE(std::string(c.term ? c.term : "no terminal") + ", NO_COLOR " + (c.nocolor ? c.nocolor : "unset"));
    onterminal(c.term, c.nocolor);
    dev->out.clear();
    all();
    EXPECT_EQ(shown(), c.want);
  }
}

// A terminal that keeps the column at a bare LF itself, as the Windows console does as we
// set it: the LF goes out as it stands, and at the end the shell's words begin their own row.
TEST_F(Tty, WhereTheTerminalKeepsTheColumnABareLfGoesOutAsItStands) {
  // The fixture's console is closed and replaced, with term and lfkeeps set before conon is given
  // the new device.
  conclose(con);
  dev = new device;
  dev->term = "xterm";
  dev->lfkeeps = true;
  con = conon(dev);
  setcursor(*con, block);
  setfg(*con, 15);
  setbg(*con, 0);
  cls(*con);
  o(*con, "\nCOMPUTER:  Hi.\r\n\r\n");
  ownfg(*con);
  ownbg(*con);
  cls(*con);
  setcursor(*con, normal);
  ttyclose(*con);
  // The last "\r" comes from ttyclose and is wanted only here: the closes on terminals that get
  // ESC D end at "\033[0m".
  EXPECT_EQ(shown(), "\033[2 q\033[97m\033[40m\033[2J\033[H\nCOMPUTER:  Hi.\r\n\r\n\033[39m\033[49m\033[2J\033[H\033[0 q\033[0m\r");
}

// A control byte shows as ^ and the byte with bit 0x40 flipped: 0x1b gives ^[, 0x7f gives ^?, 0x01
// gives ^A. C2 85 is a whole character, U+0085, and shows by its code point, while a stray byte
// shows as DC00 plus its value, so 0x9f gives \U+DC9F. The "\r\n" is echo's own, as no row types a
// line end.
TEST_F(Tty, OurEchoShowsControlCharactersAsTheTerminalWould) {
  const struct {
    std::string typed, want;
  } cases[] = {
      {"a\033[Db\x7f\x01", "a^[[Db^?^A\r\n"},
      // Characters whose later bytes are in 80 to 9F stay whole; only controls change.
      {"\xe6\x97\xa5\xc3\xa9\xf0\x9f\x98\x80", "\xe6\x97\xa5\xc3\xa9\xf0\x9f\x98\x80\r\n"},
      // Every byte that begins no character shows by its number, a lead cut short too.
      {"\xc2\x85|\x9f|\xe6\x97", "\\U+0085|\\U+DC9F|\\U+DCE6\\U+DC97\r\n"},
      {"\xa0|\xff|\xc3(|\xf0", "\\U+DCA0|\\U+DCFF|\\U+DCC3(|\\U+DCF0\r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.typed);
    onterminal("xterm", nullptr, true);
    flush(*con);
    dev->out.clear();  // the paste's markers asked for
    echo(*con, c.typed.data(), c.typed.size());
    EXPECT_EQ(shown(), c.want);
  }
  // Without our editor the terminal has shown the typing itself, so echo must send nothing, not
  // even the line end.
  onterminal("xterm", nullptr, false);
  dev->out.clear();
  echo(*con, "hello", 5);
  EXPECT_EQ(shown(), "");
}

TEST_F(Tty, OurEditorShowsEachByteThatBeginsNoCharacterByItsNumberAndErasesItWhole) {
  // Each byte alone, then Backspace and text: the line answered is the one the screen
  // shows, as the terminal draws nothing for a bare byte and the editor counted a column.
  static const char hex[] = "0123456789ABCDEF";
  const promptpart prompt[] = {{7, "> "}};
  // No byte from 0x80 up is a character alone, and the Backspace after it cannot continue one, so
  // lead bytes fail here too.
  for (int b = 0x80; b <= 0xff; ++b) {
    SCOPED_TRACE(b);
    onterminal("xterm", nullptr, true);
    // Backspace is written in octal because \177 stops after three digits, while \x7f would take
    // the c and d after it as more hex digits.
    dev->script = {typed("ab" + std::string(1, static_cast<char>(b)) + "\177cd\r")};
    lnopen(*con, 0);
    flush(*con);
    dev->out.clear();  // the paste's markers asked for
    char buf[255];
    ASSERT_EQ(getln(*con, buf, prompt), 1);
    EXPECT_STREQ(buf, "abcd");
    std::string rubbed;
    // "\U+DCE9", shown for byte 0xe9, is seven columns wide, so one Backspace must send seven
    // rub-outs, each a step back, a space and a step back. Fewer would leave part of the number on
    // the screen.
    for (int i = 0; i < 7; ++i) rubbed += "\b \b";
    EXPECT_EQ(shown(), std::string("\033[37m> ab\\U+DC") + hex[b >> 4] + hex[b & 15] + rubbed + "cd\r\n");
  }
}

// A warning told before the first clear would be wiped by it, so it is held until text after the
// clear has gone out. It then stands after the last finished row: with "\nHi\r\nYOU: " queued in
// one piece, it goes between "\r\n" and "YOU: ". Off a terminal nothing is held, so it even
// precedes "Hi", which was queued earlier but still waits for its flush.
TEST_F(Tty, AWarningStandsBelowWhatWasSaidAndAfterTheFirstClear) {
  auto lost = [&] { tell(*con, "write trans.txt", "not a regular file", "; the conversation goes on without it"); };
  const std::string told = "palaver: cannot write trans.txt: not a regular file; the conversation goes on without it\n";
  const struct {
    const char *name, *term;
    std::function<void()> run;
    std::string want;
  } cases[] = {
      {"before the first clear", "xterm",
       [&] { setcursor(*con, block); lost(); cls(*con); o(*con, "\nHi\r\n"); flush(*con); o(*con, "YOU: "); flush(*con); },
       "\033[2 q\033[2J\033[H\033DHi\r\033D" + told + "YOU: "},
      {"before the first clear, with the prompt queued", "xterm", [&] { lost(); cls(*con); o(*con, "\nHi\r\nYOU: "); flush(*con); },
       "\033[2J\033[H\033DHi\r\033D" + told + "YOU: "},
      {"after it", "xterm", [&] { cls(*con); flush(*con); o(*con, "Hi\r\nYOU: "); lost(); flush(*con); },
       "\033[2J\033[HHi\r\033D" + told + "YOU: "},
      {"never cleared: told at the end", "xterm", [&] { lost(); o(*con, "Hi"); ttyclose(*con); }, "Hi\033[0m" + told},
      {"off a terminal: at once", nullptr, [&] { o(*con, "Hi\r\n"); lost(); cls(*con); flush(*con); }, told + "Hi\r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    onterminal(c.term, "1");
    // Sends the device's output where the warnings go, so that witherr catches both in the order
    // they went out.
    dev->intoerr = true;
    EXPECT_EQ(witherr(c.run), c.want);
  }
}

// What a handler sends, joined: at a stop (and at the end, the clear after it), and at a
// resumption.
static std::string joined(const char *const volatile *seqs, size_t n) {
  std::string s;
  // Null slots are skipped, as appending a null pointer to a string is undefined.
  for (size_t i = 0; i < n; ++i)
    if (seqs[i]) s += seqs[i];
  return s;
}

// No handler runs here: the test reads the strings kept ready in con->say, which must be right
// after each operation. Leaving gives back the cursor and attributes whatever the colours are.
// Retaking sends the block cursor, then only the colours now in force: after the prompt, 92 for
// its last part's colour 10, and 40 for background 0.
TEST_F(Tty, AHandlerSendsWhatTheTerminalLooksLikeNow) {
  const struct {
    const char *name, *term, *nocolor;
    std::function<void()> ops;
    const char *stop, *resume;
  } cases[] = {
      {"the start's colours", "xterm", nullptr, [&] { setfg(*con, 15); setbg(*con, 0); },
       "\033[0 q\033[0m", "\033[2 q\033[97m\033[40m"},
      {"the prompt's last colour", "xterm", nullptr,
       [&] {
         const promptpart you[] = {{14, "YOU: "}, {10, " "}};
         setbg(*con, 0);
         showprompt(*con, you, 2);
       },
       "\033[0 q\033[0m", "\033[2 q\033[92m\033[40m"},
      {"the colours given back", "xterm", nullptr, [&] { setfg(*con, 15); setbg(*con, 0); ownfg(*con); ownbg(*con); },
       "\033[0 q\033[0m", "\033[2 q"},
      {"no colour", "xterm", "1", [&] { setfg(*con, 15); setbg(*con, 0); }, "\033[0 q\033[0m", "\033[2 q"},
      {"the Linux console's cursor", "linux", nullptr, [&] { setfg(*con, 10); }, "\033[?0c\033[0m", "\033[?6c\033[92m"},
      {"off a terminal: nothing", nullptr, nullptr, [&] { setfg(*con, 15); }, "", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    onterminal(c.term, c.nocolor);
    c.ops();
    const handover &say = con->say;
    EXPECT_EQ(joined(say.leave, 3), c.stop);
    // The clear is kept ready even though none of these operations cleared the screen. Off a
    // terminal end may be null, which is compared as empty text.
    EXPECT_EQ(say.end ? say.end : "", std::string(c.term ? "\033[2J\033[H" : ""));
    EXPECT_EQ(joined(say.retake, 4), c.resume);
  }
}
