// The real program on a pseudo-terminal, typed at: the keys of both line editors, what they
// show and what reaches the line, pastes, the history, and the line redrawn as the window
// changes.
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common.h"
#include "tests/keys.h"
#include "tests/run.h"

#ifdef HAVE_VTERM

TEST(Keys, KeysTypedDuringAnAnswerWaitForThePrompt) {
  const struct {
    const char *name, *ahead;
    bool ends;
  } cases[] = {
      {"Ctrl-D", "\004", true},
      {"a line and its editing", "helo\033[Dl\r", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t({"/t"});
    ASSERT_TRUE(t.prompt());
    ASSERT_TRUE(intowait(t));  // the keys come during the wait
    t.type(c.ahead);
    if (c.ends) {
      int status = t.finish();
      ASSERT_TRUE(WIFEXITED(status)) << "not ended";
      EXPECT_EQ(WEXITSTATUS(status), 0);
      continue;
    }
    ASSERT_TRUE(t.prompt());
    ASSERT_TRUE(t.prompt());
    t.type("x\r");
    t.finish();
    EXPECT_EQ(typed(t.dir.read("trans.txt")), (std::vector<std::string>{"so what", "so what", "hello"}));
  }
}

TEST(Keys, ALineCanBeEditedAndRecalled) {
  Terminal t({"/t"});
  ASSERT_TRUE(t.prompt());
  t.type("helo\004\033[Dl\r");  // Ctrl-D, which in a line that is not empty ends nothing; Left, the missing letter
  ASSERT_TRUE(t.prompt());
  EXPECT_EQ(t.row(11), "YOU:  hello");
  EXPECT_EQ(t.row(13), "COMPUTER:  Hello.");
  t.type("\033[A\r");  // Up brings the line back
  ASSERT_TRUE(t.prompt());
  EXPECT_EQ(t.row(15), "YOU:  hello");
  EXPECT_EQ(t.row(17), "COMPUTER:  Hello.");
  t.type("hlp\001\033[Ce\005\014");  // Ctrl-A, Right, the letter, Ctrl-E, Ctrl-L
  ASSERT_TRUE(t.waitfor("\033[92m help"));
  EXPECT_EQ(t.row(0), "YOU:  help") << "Ctrl-L clears and redraws the prompt and the line";
  for (int c = 0; c < 5; ++c) EXPECT_EQ(fg(t.cell(0, c)), yellow) << c;
  EXPECT_EQ(fg(t.cell(0, 6)), green);
  t.type("\001");  // Ctrl-A: the prompt's colour sequences take no room in the editor's count
  EXPECT_TRUE(t.until([&] { return t.cursor().row == 0 && t.cursor().col == 6; })) << t.cursor().col;
  t.type("\r");
  ASSERT_TRUE(t.prompt());
  EXPECT_EQ(t.row(2), "COMPUTER:  To terminate our conversation, enter X.");
  t.type("x\r");
  t.finish();
  std::string trans = t.dir.read("trans.txt");
  EXPECT_EQ(trans.find('\033'), std::string::npos) << trans;
  EXPECT_NE(trans.find("YOU:  hello\n\nCOMPUTER:  Hello.\r\n\r\nYOU:  hello\n"), std::string::npos) << trans;
  EXPECT_NE(trans.find("YOU:  help\n"), std::string::npos) << trans;
}

TEST(Keys, PastedLinesEachGetTheirPromptAndAnswer) {
  Terminal t;
  ASSERT_TRUE(t.prompt());
  t.type("hello\rhelp\rhi\r");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.prompt()) << i;
  const char *want[] = {"YOU:  hello", "", "COMPUTER:  Hello.", "", "YOU:  help", "",
                        "COMPUTER:  To terminate our conversation, enter X.", "", "YOU:  hi", "",
                        "COMPUTER:  Hello.", "", "YOU:"};
  for (int r = 0; r < 13; ++r) EXPECT_EQ(t.row(11 + r), want[r]) << 11 + r;
}

TEST(Keys, ALineTypedDuringAWaitShowsAfterTheNextPrompt) {
  Terminal t;
  ASSERT_TRUE(t.prompt());
  ASSERT_TRUE(intowait(t));
  t.type("hello\r");
  ASSERT_TRUE(t.prompt());
  ASSERT_TRUE(t.prompt());
  EXPECT_EQ(t.row(15), "YOU:  so what");
  EXPECT_EQ(t.row(17).rfind("COMPUTER:  ", 0), 0u);
  EXPECT_EQ(t.row(17).find("hello"), std::string::npos) << t.row(17);
  EXPECT_EQ(t.row(19), "YOU:  hello");
  EXPECT_EQ(t.row(21), "COMPUTER:  Hello.");
}

TEST(Keys, EveryTypedByteReachesTheLineInEveryLocale) {
  const std::string words = "I want caf\xc3\xa9 cr\xc3\xa8me \xe6\x97\xa5\xe6\x9c\xac";
  const std::string latin = "caf\xe9 cr\xe8me";
  const struct {
    const char *name;
    Env env;
  } locales[] = {
      {"unset", {}},
      {"C", {"LANG=C"}},
      {"C.UTF-8", {"LANG=C.UTF-8"}},
      {"a locale that is not there", {"LANG=xx_YY.UTF-8"}},
  };
  NoLibedit none;
  for (const auto &l : locales) {
    for (bool own : {false, true}) {
    SCOPED_TRACE(std::string(l.name) + (own ? ", our own editor" : ", libedit"));
    Env env = l.env;
    if (own) env.push_back(none.env());
    Terminal t({"/t"}, "xterm-256color", env);
    ASSERT_TRUE(t.prompt());
    t.type(words);
    EXPECT_TRUE(t.until([&] { return t.row(11) == "YOU:  " + words; })) << "UTF-8 text is shown as it is typed: " << t.row(11);
    t.type("\r");
    ASSERT_TRUE(t.prompt());
    EXPECT_EQ(t.row(11), "YOU:  " + words) << "and stays so";
    t.type(latin + "\r");
    ASSERT_TRUE(t.prompt());
    t.type("x\r");
    EXPECT_EQ(WEXITSTATUS(t.finish()), 0);
    EXPECT_EQ(typed(t.dir.read("trans.txt")), (std::vector<std::string>{words, latin}));
    }
  }
}

TEST(Keys, APieceEndsBetweenCharacters) {
  std::string e150, e126, e24;
  for (int i = 0; i < 150; ++i) e150 += "\xc3\xa9";
  for (int i = 0; i < 126; ++i) e126 += "\xc3\xa9";
  for (int i = 0; i < 24; ++i) e24 += "\xc3\xa9";
  Terminal t({"/t"}, "xterm-256color", {"LANG=C.UTF-8"});
  ASSERT_TRUE(t.prompt());
  t.type("a" + e150 + "\r");
  ASSERT_TRUE(t.prompt());
  ASSERT_TRUE(t.prompt());
  t.type("x\r");
  EXPECT_EQ(WEXITSTATUS(t.finish()), 0);
  EXPECT_EQ(typed(t.dir.read("trans.txt")), (std::vector<std::string>{"a" + e126, e24}));
}

TEST(Keys, HomeEndDeleteAndWordMovesInTheirUsualForms) {
  const struct {
    const char *name, *keys, *want;
  } cases[] = {
      {"Home as ESC [ 1 ~", "abcdef\033[1~X", "Xabcdef"},
      {"Home as ESC [ 7 ~", "abcdef\033[7~X", "Xabcdef"},
      {"Home as ESC [ H", "abcdef\033[HX", "Xabcdef"},
      {"Home as ESC O H", "abcdef\033OHX", "Xabcdef"},
      {"End as ESC [ 4 ~", "abcdef\001\033[4~X", "abcdefX"},
      {"End as ESC [ 8 ~", "abcdef\001\033[8~X", "abcdefX"},
      {"End as ESC [ F", "abcdef\001\033[FX", "abcdefX"},
      {"End as ESC O F", "abcdef\001\033OFX", "abcdefX"},
      {"Delete", "abcdef\001\033[3~", "bcdef"},
      {"Ctrl-Left", "ab cd\033[1;5DX", "ab Xcd"},
      {"Ctrl-Right", "ab cd\001\033[1;5CX", "abX cd"},
      {"Ctrl-Left, rxvt", "ab cd\033OdX", "ab Xcd"},
      {"Ctrl-Right, rxvt", "ab cd\001\033OcX", "abX cd"},
      {"Alt-B", "ab cd\033bX", "ab Xcd"},
      {"Alt-F", "ab cd\001\033fX", "abX cd"},
  };
  // Each line is wiped with Ctrl-U once it shows as it should: a turn would cost a wait.
  for (const char *term : {"xterm-256color", "xterm", "rxvt", "screen", "linux", "vt100"}) {
    SCOPED_TRACE(term);
    Terminal t({}, term);
    ASSERT_TRUE(t.prompt());
    for (const auto &c : cases) {
      t.type(c.keys);
      EXPECT_TRUE(t.until([&] { return t.row(11) == std::string("YOU:  ") + c.want; })) << c.name << ": " << t.row(11);
      t.type("\025");
      ASSERT_TRUE(t.until([&] { return t.row(11) == "YOU:"; })) << c.name;
    }
  }
}

// Lines that begin "let me " are answered at once, with no wait for the clock.
static const std::string letme = "let me ";

// Types each line after "let me " and Enter, and checks what each prompt's row shows once
// it is answered; the trans.txt lines are checked by the caller.
static void sayeach(Terminal &t, const std::vector<std::string> &lines, const std::vector<std::string> &shown) {
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(testing::PrintToString(lines[i]));
    t.type(letme + lines[i] + "\r");
    // The answer first: an editor may draw the prompt again while the line is edited.
    ASSERT_TRUE(t.waitfor("COMPUTER:  "));
    ASSERT_TRUE(t.prompt());
    VTermPos at = t.cursor();
    std::string row = "YOU:  " + letme + shown[i];
    EXPECT_EQ(t.row(at.row - 4), row.substr(0, row.find_last_not_of(' ') + 1));
    EXPECT_EQ(t.row(at.row - 2), "COMPUTER:  Go on");
  }
}

// What a key does between typed letters, in libedit's line, where it differs from our own
// editor's or is typed otherwise; the keys both take alike are in tests/keys.h.
static const struct keyrow {
  const char *name, *keys, *edited;
} keytable[] = {
    {"Ctrl-Delete deletes the word after", "ab cd\033b\033[3;5~", "ab "},
    {"Alt and a character", "ab\033\xc3\xa9" "cd", "abcd"},
    {"Alt-B", "ab cd\033bX", "ab Xcd"},
    {"Alt-F", "ab cd\033b\033b\033fX", "abX cd"},
    {"Alt-D", "ab cd\033b\033b\033d", " cd"},
    {"Alt-Backspace", "ab cd\033\177", "ab "},
    {"Alt-Backspace as Alt-Ctrl-H", "ab cd\033\010", "ab "},
    {"Alt-U", "ab cd\033b\033u", "ab CD"},
    {"Alt-L", "ab CD\033b\033l", "ab cd"},
    {"Alt-C", "ab cd\033b\033c", "ab Cd"},
    {"rxvt's Alt-Left", "ab cd\033\033[DX", "ab Xcd"},
    {"Left", "ab\033[Dcd", "acdb"},
    {"Left, SS3", "ab\033ODcd", "acdb"},
    {"Ctrl-B", "ab\002cd", "acdb"},
    {"Left at the start", "ab\001\002\033[D\006\006\006\006\006\006\006cd", "cdab"},
    {"Right", "abd\033[D\033[D\033[Cc", "abcd"},
    {"Right, SS3", "abd\033[D\033[D\033OCc", "abcd"},
    {"Ctrl-F", "abd\002\002\006c", "abcd"},
    {"Home", "cd\033[H\033[C\033[C\033[C\033[C\033[C\033[C\033[Cab", "abcd"},
    {"Home as ESC [ 1 ~", "cd\033[1~\033[C\033[C\033[C\033[C\033[C\033[C\033[Cab", "abcd"},
    {"Ctrl-A", "cd\001\006\006\006\006\006\006\006ab", "abcd"},
    {"End", "ab\001\033[Fcd", "abcd"},
    {"End as ESC [ 4 ~", "ab\001\033[4~cd", "abcd"},
    {"Ctrl-E", "ab\001\005cd", "abcd"},
    {"A character typed before the cursor's", "acd\002\002b", "abcd"},
    {"Delete", "abXcd\002\002\002\033[3~", "abcd"},
    {"Ctrl-D deletes the character under the cursor", "abXcd\002\002\002\004", "abcd"},
    {"Backspace before the cursor", "abXcd\002\002\177", "abcd"},
    {"Backspace at the start", "ab\001\177\006\006\006\006\006\006\006cd", "cdab"},
    {"Ctrl-K kills to the end", "abcdXY\002\002\013", "abcd"},
    {"Ctrl-U kills the whole line", "xy\002\025let me abcd", "abcd"},
    {"Ctrl-W erases the word before the cursor", "ab cdXY\002\002\027", "ab XY"},
    {"Ctrl-W over blanks", "ab cd  \027", "ab "},
    {"Ctrl-X and a letter", "ab\030xcd", "abxcd"},
    {"Ctrl-R", "ab\022cd", "abcd"},
    {"Ctrl-V", "ab\026\027cd", "cd"},
    {"Ctrl-T swaps the two before the cursor", "abdc\024", "abcd"},
    {"an X10 mouse report in UTF-8, mode 1005", "ab\033[M#\xc3\xa8!cd", "abcd"},
};

// libedit's: our own editor takes the same keys on the test device, byte for byte
// (tests/console/editor_test.cpp).
TEST(Keys, EveryKeyATerminalSendsIsTakenWholeOrNotAtAll) {
  for (const char *term : {"xterm-256color", "vt100"}) {
    SCOPED_TRACE(std::string("libedit, TERM ") + term);
    Terminal t({"/t"}, term);
    ASSERT_TRUE(t.prompt());
    std::vector<std::string> lines, want, shown;
    std::vector<keyrow> rows(std::begin(keytable), std::end(keytable));
    for (const keyalike &k : keysalike) rows.push_back({k.name, k.keys, k.line});
    for (const keyrow &k : rows) {
      lines.push_back(k.keys);
      want.push_back(letme + k.edited);
      shown.push_back(asshown(k.edited));
    }
    sayeach(t, lines, shown);
    t.type("x\r");
    EXPECT_EQ(WEXITSTATUS(t.finish()), 0);
    std::vector<std::string> got = typed(t.dir.read("trans.txt"));
    for (size_t i = 0; i < rows.size() && i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << rows[i].name;
    EXPECT_EQ(got.size(), want.size());
  }
}

// Waits until the program has shown what was typed before a key that a pause decides, and
// then waits for a key with no time set, so that the key is decided; false if not in time.
static bool waitsforakey(Terminal &t, const std::string &shown) {
  return t.idle([&] { return t.row(t.cursor().row).starts_with("YOU:  " + shown); });
}

TEST(Keys, APauseEndsAKeyAndTheKeyAfterItStaysAKey) {
  // Each: what is typed, a pause, what is typed after it, and the line on each editor.
  struct pausecase {
    std::string name, before, after, edited, own;
  };
  std::vector<pausecase> cases = {
      {"Alt-Shift-O", "ab\033O", "cd", "abcd", "abcd"},
      {"Alt-[", "ab\033[", "Acd", "abAcd", "abAcd"},
      {"Alt-Shift-X", "ab\033Xcd", "ef", "abcdef", "abcdef"},
  };
  // Alt and every printable key, then what would go on a string or a sequence that the same
  // bytes begin: only the Alt keys that move by words do anything at the line's end.
  for (char b = ' '; b <= '~'; ++b) {
    bool back = b == 'b' || b == 'B';
    cases.push_back({std::string("Alt and ") + b, std::string("ab\033") + b, "25 years old",
                     back ? "25 years oldab" : "ab25 years old", "ab25 years old"});
  }
  for (const char *body : {"?", "!", ";", "<", "=", ">"})
    cases.push_back({std::string("Alt-Shift-P, then ") + body, "ab\033P", body + std::string("5 y"),
                     "ab" + std::string(body) + "5 y", "ab" + std::string(body) + "5 y"});
  NoLibedit none;
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "our own editor" : "libedit");
    Terminal t({"/t"}, "xterm-256color", own ? Env{none.env()} : Env{});
    ASSERT_TRUE(t.prompt());
    std::vector<std::string> want;
    for (const auto &c : cases) {
      SCOPED_TRACE(c.name);
      t.type(letme + c.before);
      ASSERT_TRUE(waitsforakey(t, letme + "ab"));
      t.type(c.after + "\r");
      ASSERT_TRUE(t.waitfor("COMPUTER:  "));
      ASSERT_TRUE(t.prompt());
      want.push_back(letme + (own ? c.own : c.edited));
    }
    t.type("x\r");
    EXPECT_EQ(WEXITSTATUS(t.finish()), 0);
    std::vector<std::string> got = typed(t.dir.read("trans.txt"));
    for (size_t i = 0; i < cases.size() && i < got.size(); ++i) EXPECT_EQ(got[i], want[i]) << cases[i].name;
    EXPECT_EQ(got.size(), want.size());
  }
}

TEST(Keys, DownAtTheNewestLineKeepsTheLineTyped) {
  NoLibedit none;
  for (bool own : {false, true}) {
  SCOPED_TRACE(own ? "our own editor" : "libedit");
  Terminal t({"/t"}, "xterm-256color", own ? Env{none.env()} : Env{});
  ASSERT_TRUE(t.prompt());
  t.type("hello\r");
  ASSERT_TRUE(t.prompt());
  // Up and back down, then more typed, and Down and Ctrl-N once at the newest line.
  t.type("ab\033[A\033[B cd\033[B\016Z\r");
  ASSERT_TRUE(t.prompt());
  // Up past the oldest line, down again, more typed, and Down once more.
  t.type("dr\033[A\033[A\033[A\033[A\033[B\033[B\033[Baft\033[BZ\r");
  ASSERT_TRUE(t.prompt());
  t.type("x\r");
  EXPECT_EQ(WEXITSTATUS(t.finish()), 0);
  EXPECT_EQ(typed(t.dir.read("trans.txt")), (std::vector<std::string>{"hello", "ab cdZ", "draftZ"}));
  }
}

// The row the cursor is on, once it shows this.
static bool shows(Terminal &t, const std::string &row) {
  return t.until([&] { return t.row(t.cursor().row) == row; });
}

TEST(Keys, UpAndDownWalkTheLinesSaidWithTheLineTypedKept) {
  NoLibedit none;
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "our own editor" : "libedit");
    Terminal t({"/t"}, "xterm-256color", own ? Env{none.env()} : Env{});
    ASSERT_TRUE(t.prompt());
    for (const char *l : {"one", "two"}) {
      t.type(letme + l + "\r");
      ASSERT_TRUE(t.prompt());
    }
    t.type(letme + "dr\033[A");
    EXPECT_TRUE(shows(t, "YOU:  let me two"));
    t.type("\033[A");
    EXPECT_TRUE(shows(t, "YOU:  let me one"));
    t.type("\033[A\020");  // no older line: it stays
    t.type("\177\177\177XYZ");  // an older line changed and left
    EXPECT_TRUE(shows(t, "YOU:  let me XYZ"));
    t.type("\033[B");
    EXPECT_TRUE(shows(t, "YOU:  let me two"));
    t.type("\033[A");
    EXPECT_TRUE(shows(t, "YOU:  let me one")) << "an older line is shown again as it was said";
    t.type("\016\033[B");
    EXPECT_TRUE(shows(t, "YOU:  let me dr")) << "the line typed is kept as the newest";
    t.type("aft\r");
    ASSERT_TRUE(t.prompt());
    t.type("\033[A\r");  // the line just said is the newest before
    ASSERT_TRUE(t.prompt());
    t.type("x\r");
    EXPECT_EQ(WEXITSTATUS(t.finish()), 0);
    EXPECT_EQ(typed(t.dir.read("trans.txt")),
              (std::vector<std::string>{letme + "one", letme + "two", letme + "draft", letme + "draft"}));
  }
}

// libedit's history: our own editor's ring is tested on the test device.
TEST(Keys, TheLinesBeforeAreTheLastThousand) {
  Terminal t({"/t"});
  ASSERT_TRUE(t.prompt());
  std::vector<std::string> want;
  for (int i = 1; i <= 1001; ++i) {
    want.push_back(letme + std::to_string(i));
    t.type(want.back() + "\r");
    ASSERT_TRUE(t.prompt()) << i;
  }
  std::string up;
  for (int i = 0; i < 1005; ++i) up += "\033[A";
  t.type(up + "\r");  // past the oldest kept: the first line gave way
  ASSERT_TRUE(t.prompt());
  want.push_back(letme + "2");
  t.type("x\r");
  EXPECT_EQ(WEXITSTATUS(t.finish()), 0);
  EXPECT_EQ(typed(t.dir.read("trans.txt")), want);
}

// A line over two rows of a narrow window, edited on both of them: each step shows the rows
// and where the cursor stands, the same on either editor.
// A step of our own editor on a window of 20 columns: the keys, then the prompt's row and
// the one below it, and the cursor, counted from the prompt's row.
struct editstep {
  const char *name;
  std::string keys, first, second;
  int row, col;
};

// Narrows the window to 20 columns, then takes the steps one by one, each checked once the
// program waits for the next key; the first step that is not as it should be ends the walk.
template <size_t n>
static void editinatwentycolumnwindow(Terminal &t, const editstep (&steps)[n]) {
  // The prompt drawn, and the program waiting for a key, before the window changes.
  ASSERT_TRUE(t.idle([&] { return t.row(t.cursor().row) == "YOU:"; }));
  t.resize(Terminal::rows, 20);
  t.type("z");  // the window drawn again at its new size, then the key shown
  ASSERT_TRUE(t.idle([&] { return t.row(t.cursor().row) == "YOU:  z"; }));
  t.type("\177");
  ASSERT_TRUE(t.idle([&] { return t.row(t.cursor().row) == "YOU:"; }));
  int top = t.cursor().row;
  for (const auto &s : steps) {
    SCOPED_TRACE(s.name);
    t.type(s.keys);
    ASSERT_TRUE(t.idle([&] {
      return t.row(top) == s.first && t.row(top + 1) == s.second && t.cursor().row == top + s.row &&
             t.cursor().col == s.col;
    })) << "the prompt's row " << top << ": " << t.row(top) << "|" << t.row(top + 1) << ", the cursor "
        << t.cursor().row - top << "," << t.cursor().col;
  }
}

TEST(Keys, ALineOverSeveralRowsIsEditedAcrossItsWrap) {
  const std::string left = "\033[D";
  std::string lefts;
  for (int i = 0; i < 16; ++i) lefts += left;
  const editstep steps[] = {
      {"typed over the row's end", letme + "abcdefghijklmnopqrstu", "YOU:  let me abcdefg", "hijklmnopqrstu", 1, 14},
      {"back across the wrap", lefts, "YOU:  let me abcdefg", "hijklmnopqrstu", 0, 18},
      {"typed there", "XY", "YOU:  let me abcdeXY", "fghijklmnopqrstu", 1, 0},
      {"Backspace across the wrap", "\177", "YOU:  let me abcdeXf", "ghijklmnopqrstu", 0, 19},
      {"Right across it again", "\033[C\033[C", "YOU:  let me abcdeXf", "ghijklmnopqrstu", 1, 1},
      {"Ctrl-K: the line ends at the row's end", "\177\013", "YOU:  let me abcdeXf", "", 0, 19},
      {"Home on the first row", "\001", "YOU:  let me abcdeXf", "", 0, 6},
      {"typed at the start, the rest wrapped on", "W", "YOU:  Wlet me abcdeX", "f", 0, 7},
      {"Delete: back to the row's end", "\002\033[3~", "YOU:  let me abcdeXf", "", 0, 6},
      {"End", "\005", "YOU:  let me abcdeXf", "", 0, 19},
  };
  NoLibedit none;
  {
    Terminal t({"/t"}, "xterm-256color", {none.env()});
    editinatwentycolumnwindow(t, steps);
    t.type("\r");
    ASSERT_TRUE(t.prompt());
    EXPECT_EQ(t.row(t.cursor().row - 4), "YOU:  let me abcdeXf");
    EXPECT_EQ(t.row(t.cursor().row - 3), "") << "a line as wide as the window gets one blank row";
    t.type("x\r");
    EXPECT_EQ(WEXITSTATUS(t.finish()), 0);
    EXPECT_EQ(typed(t.dir.read("trans.txt")), (std::vector<std::string>{letme + "abcdeXf"}));
  }
}

// Our own editor: wide characters take two cells each, the cursor steps over both, and one
// that does not fit at a row's end goes whole to the next.
TEST(Keys, TheCursorStepsOverWideCharactersWhole) {
  const std::string ri = "\xe6\x97\xa5", ben = "\xe6\x9c\xac", yu = "\xe8\xaa\x9e", yi = "\xe4\xb8\x80";
  const editstep steps[] = {
      {"typed", letme + ri + ben + yu, "YOU:  let me " + ri + ben + yu, "", 0, 19},
      {"one that does not fit the row's last cell", yi, "YOU:  let me " + ri + ben + yu, yi, 1, 2},
      {"Left onto it", "\033[D", "YOU:  let me " + ri + ben + yu, yi, 1, 0},
      {"Left and Ctrl-B back across the wrap", "\033[D\002", "YOU:  let me " + ri + ben + yu, yi, 0, 15},
      {"typed between", "X", "YOU:  let me " + ri + "X" + ben + yu, yi, 0, 16},
      {"Delete takes a whole one", "\033[3~", "YOU:  let me " + ri + "X" + yu + yi, "", 0, 16},
      {"Backspace too", "\033[D\177", "YOU:  let me X" + yu + yi, "", 0, 13},
  };
  NoLibedit none;
  {
    Terminal t({"/t"}, "xterm-256color", {none.env(), "LANG=C.UTF-8"});
    editinatwentycolumnwindow(t, steps);
    t.type("\r");
    ASSERT_TRUE(t.prompt());
    t.type("x\r");
    EXPECT_EQ(WEXITSTATUS(t.finish()), 0);
    EXPECT_EQ(typed(t.dir.read("trans.txt")), (std::vector<std::string>{letme + "X" + yu + yi}));
  }
}

TEST(Keys, AStopEndsAPasteItCutShort) {
  const std::string in = "\033[200~";
  NoLibedit none;
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "our own editor" : "libedit");
    Terminal t({"/t"}, "xterm-256color", own ? Env{none.env()} : Env{});
    ASSERT_TRUE(t.prompt());
    // A line and a part of the next, and Ctrl-Z before the rest and the end marker come.
    t.type(in + letme + "one\r" + letme + "ab");
    ASSERT_TRUE(t.idle([&] { return t.cells().find("YOU:  " + letme + "ab") != std::string::npos; }));
    t.type("\032");
    ASSERT_TRUE(t.stopped());
    t.fg();
    ASSERT_TRUE(t.until([&] { return !(t.modes().c_lflag & ECHO); })) << "the modes were not taken back";
    // Typed again: Backspace erases, Enter ends the line.
    t.type("\177Z\r");
    ASSERT_TRUE(t.waitfor("COMPUTER:  "));
    ASSERT_TRUE(t.prompt());
    t.type("x\r");
    EXPECT_EQ(WEXITSTATUS(t.finish()), 0);
    EXPECT_EQ(typed(t.dir.read("trans.txt")), (std::vector<std::string>{letme + "one", letme + "aZ"}));
  }
}

TEST(Keys, ANulEndsTheLinesTextTypedOrPasted) {
  const std::string in = "\033[200~", out = "\033[201~", nul(1, '\0');
  NoLibedit none;
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "our own editor" : "libedit");
    Terminal t({"/t"}, "xterm-256color", own ? Env{none.env()} : Env{});
    ASSERT_TRUE(t.prompt());
    t.type(letme + "ab" + nul + "cd\r");
    ASSERT_TRUE(t.prompt());
    // Kept in the line while it is edited, shown as the editor shows a byte of its own.
    EXPECT_EQ(t.row(11), "YOU:  " + letme + "ab" + (own ? "^@" : "\\U+DC00") + "cd");
    t.type(in + letme + "ef" + nul + "gh\r" + out);
    ASSERT_TRUE(t.prompt());
    t.type("x\r");
    EXPECT_EQ(WEXITSTATUS(t.finish()), 0);
    EXPECT_EQ(typed(t.dir.read("trans.txt")), (std::vector<std::string>{letme + "ab", letme + "ef"}));
  }
}

TEST(Keys, EveryCharacterAndByteReachesTheLineThroughTheEditor) {
  // The private characters at the top of the code space, which are nobody's carrier, the
  // C1 controls, and every byte that begins no character, alone.
  std::vector<std::string> lines;
  for (char32_t first = 0x10ff00; first <= 0x10ffff; first += 32) {
    std::string line;
    for (char32_t c = first; c < first + 32; ++c) {
      line += static_cast<char>(0xf0 | c >> 18);
      line += static_cast<char>(0x80 | (c >> 12 & 0x3f));
      line += static_cast<char>(0x80 | (c >> 6 & 0x3f));
      line += static_cast<char>(0x80 | (c & 0x3f));
    }
    lines.push_back(line);
  }
  std::string c1;
  for (int c = 0x80; c < 0xa0; ++c) c1 += std::string("\xc2") + static_cast<char>(c);
  lines.push_back(c1);
  std::string alone;
  for (int b = 0x80; b <= 0xff; ++b) {
    alone += static_cast<char>(b);
    alone += ' ';
    if (alone.size() == 128) lines.push_back(alone), alone.clear();
  }
  for (const char *locale : {"LANG=C.UTF-8", "LANG=C"}) {
    SCOPED_TRACE(locale);
    Terminal t({"/t"}, "xterm-256color", {locale});
    ASSERT_TRUE(t.prompt());
    for (const auto &l : lines) {
      t.type(letme + l + "\r");
      ASSERT_TRUE(t.prompt());
    }
    t.type("x\r");
    EXPECT_EQ(WEXITSTATUS(t.finish()), 0);
    std::vector<std::string> got = typed(t.dir.read("trans.txt"));
    ASSERT_EQ(got.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(got[i], letme + lines[i]) << i;
  }
}

TEST(Keys, AControlTypedAloneReachesTheLine) {
  // Each C1 control as a key of its own, and a tab pasted alone: one character a read,
  // which the editor must take as text, not look up among its commands.
  Terminal t({"/t"});
  ASSERT_TRUE(t.prompt());
  std::string want;
  for (int c = 0x80; c < 0xa0; ++c) {
    std::string key = std::string("\xc2") + static_cast<char>(c);
    int was = t.cursor().col + Terminal::cols * t.cursor().row;
    t.type(key);
    ASSERT_TRUE(t.until([&] { return t.cursor().col + Terminal::cols * t.cursor().row != was; })) << std::hex << c;
    want += key;
  }
  t.type("\r");
  ASSERT_TRUE(t.prompt());
  t.type("\033[200~\t\033[201~");
  ASSERT_TRUE(t.until([&] { return t.cursor().col > 6; })) << "the tab pasted";
  t.type("\rx\r");
  EXPECT_EQ(WEXITSTATUS(t.finish()), 0);
  std::vector<std::string> got = typed(t.dir.read("trans.txt"));
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], want);
  EXPECT_EQ(got[1], "\t");
}

TEST(Keys, AByteThatBeginsNoCharacterShowsAsItsNumberAndIsErasedWhole) {
  // Each byte that begins no character alone, then Backspace and more text: the row shows
  // the line that is answered and recorded. Then bytes kept in the line, shown by number.
  std::vector<std::string> lines, rows;
  for (int b = 0x80; b <= 0xff; ++b) lines.push_back("ab" + std::string(1, static_cast<char>(b)) + "\177cd");
  lines.push_back("a\x80\xa0\xc3\xe2\xf0\xff" "b");
  const char *kept = "a\\U+DC80\\U+DCA0\\U+DCC3\\U+DCE2\\U+DCF0\\U+DCFFb";
  NoLibedit none;
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "our own editor" : "libedit");
    Terminal t({"/t"}, "xterm-256color", own ? Env{none.env()} : Env{});
    ASSERT_TRUE(t.prompt());
    rows.clear();
    for (const std::string &l : lines) {
      t.type(letme + l + "\r");
      ASSERT_TRUE(t.waitfor("COMPUTER:  "));
      ASSERT_TRUE(t.prompt());
      rows.push_back(t.row(t.cursor().row - 4));
    }
    t.type("x\r");
    EXPECT_EQ(WEXITSTATUS(t.finish()), 0);
    std::vector<std::string> got = typed(t.dir.read("trans.txt"));
    ASSERT_EQ(got.size(), lines.size());
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
      SCOPED_TRACE(0x80 + i);
      EXPECT_EQ(got[i], letme + "abcd");
      EXPECT_EQ(rows[i], "YOU:  " + got[i]);
    }
    EXPECT_EQ(got.back(), letme + lines.back());
    EXPECT_EQ(rows.back(), "YOU:  " + letme + kept);
  }
}

TEST(Keys, APasteIsTypedTextEachLineAfterItsPrompt) {
  const std::string in = "\033[200~", out = "\033[201~";
  NoLibedit none;
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "our own editor" : "libedit");
    Terminal t({"/t"}, "xterm-256color", own ? Env{none.env()} : Env{});
    ASSERT_TRUE(t.prompt());
    EXPECT_NE(t.raw.find("\033[?2004h"), std::string::npos) << "the paste's markers were asked for";
    std::vector<std::string> want;
    // Markers stripped, the letters typed about them kept.
    t.type(letme + "AA" + in + "pasted one" + out + "ZZ\r");
    ASSERT_TRUE(t.prompt());
    want.push_back(letme + "AApasted oneZZ");
    // Each line break, CR, LF or CR LF, ends a line of its own.
    t.type(in + letme + "one\r" + letme + "two\n" + letme + "three\r\n" + letme + "four" + out + "\r");
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(t.prompt()) << i;
    for (const char *w : {"one", "two", "three", "four"}) want.push_back(letme + w);
    VTermPos at = t.cursor();
    EXPECT_EQ(t.row(at.row - 4), "YOU:  " + letme + "four");
    EXPECT_EQ(t.row(at.row - 8), "YOU:  " + letme + "three");
    // Nothing in it is run as a key: its control bytes stay in the line, shown safely,
    // with a C1 control and a byte that would be one on a terminal that is not UTF-8.
    const std::string controls = "a\001b\025c\027d\177e\xc2\x9b" "f\x9bg";
    t.type(in + letme + controls + out + "\r");
    ASSERT_TRUE(t.waitfor("COMPUTER:  "));
    ASSERT_TRUE(t.prompt());
    want.push_back(letme + controls);
    at = t.cursor();
    EXPECT_EQ(t.row(at.row - 4), "YOU:  " + letme + "a^Ab^Uc^Wd^?e" + (own ? "\\U+009B" : "^\xc3\x9b") + "f\\U+DC9Bg");
    // A paste whose end never comes ends at the next key that is no part of it.
    t.type(in + letme + "x\025y");
    t.type("\033[DZ\r");
    ASSERT_TRUE(t.prompt());
    want.push_back(letme + "x\025Zy");
    t.type("x\r");
    EXPECT_EQ(WEXITSTATUS(t.finish()), 0);
    EXPECT_EQ(typed(t.dir.read("trans.txt")), want);
    EXPECT_TRUE(t.raw.ends_with("\033[0 q\033[?2004l\033[0m")) << "the terminal's own mode given back";
  }
}

TEST(Keys, ALineLongerThanTheEditorHoldsIsAnsweredAsItComes) {
  // Each block is one input as the reader cuts it (126 two-byte characters and a comma, and
  // the next character would not fit), answered at once for its comma.
  std::string block;
  for (int i = 0; i < 126; ++i) block += "\xc3\xa9";
  block += ",";
  std::string line;
  for (int i = 0; i < 20; ++i) line += block;
  NoLibedit none;
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "our own editor" : "libedit");
    Terminal t({"/t"}, "xterm-256color", own ? Env{none.env(), "LANG=C.UTF-8"} : Env{"LANG=C.UTF-8"});
    ASSERT_TRUE(t.prompt());
    // The first sixteen inputs are answered once the seventeenth has begun, before the
    // line's end is typed.
    const size_t sixteen = 16 * block.size();
    t.type(line.substr(0, sixteen + 2));
    for (int i = 0; i < 16; ++i) ASSERT_TRUE(t.waitfor("COMPUTER:  Did you want to add something to that?")) << i;
    t.type(line.substr(sixteen + 2) + "\r");
    for (int i = 16; i < 20; ++i) ASSERT_TRUE(t.waitfor("COMPUTER:  Did you want to add something to that?")) << i;
    ASSERT_TRUE(t.prompt());
    t.type("x\r");
    EXPECT_EQ(WEXITSTATUS(t.finish()), 0);
    EXPECT_EQ(typed(t.dir.read("trans.txt")), std::vector<std::string>(20, block));
  }
}

TEST(Keys, ShrinkingAndWideningTheWindowRedrawsTheLine) {
  const struct {
    const char *name;
    std::vector<std::pair<int, int>> sizes;
  } cases[] = {
      {"one row high", {{1, 80}}},
      {"one column wide", {{24, 1}}},
      {"one cell", {{1, 1}}},
      {"narrow, then wide again", {{24, 20}, {24, 80}}},
      {"a storm", {{5, 7}, {1, 200}, {30, 3}, {2, 2}, {24, 80}, {1, 1}, {50, 120}}},
  };
  const std::string line(100, 'b');
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t({"/t"});
    ASSERT_TRUE(t.prompt());
    t.type(line);
    ASSERT_TRUE(t.waitfor(line.substr(90)));
    // Copies of the line's start: after a redraw there is one, wherever the window has room.
    auto copies = [&] {
      std::string all = t.cells();
      size_t n = 0;
      for (size_t at = all.find("YOU:  bb"); at != std::string::npos; at = all.find("YOU:  bb", at + 1)) ++n;
      return n;
    };
    size_t extra = 0;
    for (auto [r, w] : c.sizes) {
      t.resize(r, w);
      t.type("c");
      ++extra;
      ASSERT_TRUE(t.waitfor("c")) << r << "x" << w;
      if (static_cast<size_t>(r * w) > 6 + line.size() + extra) {
        EXPECT_TRUE(t.until([&] { return copies() == 1; })) << r << "x" << w << ": " << copies() << " copies";
      }
    }
    t.resize(Terminal::rows, Terminal::cols);
    t.type("c");
    ASSERT_TRUE(t.waitfor("c"));
    EXPECT_TRUE(t.until([&] { return copies() == 1; })) << copies() << " copies";
    t.type("\r");
    ASSERT_TRUE(t.prompt());
    EXPECT_EQ(copies(), 1u) << "none left above after Enter";
    t.type("x\r");
    int status = t.finish();
    ASSERT_TRUE(WIFEXITED(status)) << "killed by " << WTERMSIG(status);
    std::string cs(c.sizes.size() + 1, 'c');
    EXPECT_EQ(typed(t.dir.read("trans.txt")), std::vector<std::string>{line + cs});
    EXPECT_TRUE(t.asfound());
  }
}

// A window of a few cells, resized under a line longer than it holds, with keys that move
// about the line between the sizes: the line editor once wrote through a row it did not
// have, and the program died.
TEST(Keys, ResizesDownToAFewCellsUnderALongLine) {
  std::mt19937 draws(5);  // a seed whose draws met the fault every time
  auto next = [&](unsigned n) { return static_cast<unsigned>(draws() % n); };
  const char *const keys[] = {"a", "b", "c", "\033[D", "\033[C", "\033[H", "\033[F", "\177"};
  Terminal t({"/t"});
  ASSERT_TRUE(t.prompt());
  const int turns = 8;
  for (int turn = 0; turn < turns; ++turn) {
    for (int i = 0; i < 60; ++i) {
      t.type(keys[next(8)]);
      if (next(5) < 2) t.resize(1 + static_cast<int>(next(6)), 1 + static_cast<int>(next(6)));
      t.pause(5);
    }
    t.type("\033[H");
    t.resize(1 + static_cast<int>(next(5)), 1 + static_cast<int>(next(5)));
    t.pause(20);
    t.type("\r");
    t.pause(20);
    t.resize(Terminal::rows, Terminal::cols);
    ASSERT_TRUE(t.prompt()) << "turn " << turn;
  }
  t.type("x\r");
  int status = t.finish();
  ASSERT_TRUE(WIFEXITED(status)) << "killed by " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(typed(t.dir.read("trans.txt")).size(), static_cast<size_t>(turns));
}

TEST(Keys, WithoutLibeditTheTypingShowsAsItIsTypedAfterItsPrompt) {
  // A libedit.so.2 that is no library stands first on the search path.
  Scratch libs;
  std::ofstream(libs.path / "libedit.so.2") << "not a library\n";
  std::string lib = "LD_LIBRARY_PATH=" + libs.path.string();
  Terminal t({"/t"}, "xterm-256color", {lib});
  ASSERT_TRUE(t.prompt());
  t.type("helo");
  EXPECT_TRUE(t.until([&] { return t.row(11) == "YOU:  helo"; })) << "shown before Enter: " << t.row(11);
  t.type("\177\177lo there\027\027");  // Backspace twice, then Ctrl-W twice
  EXPECT_TRUE(t.until([&] { return t.row(11) == "YOU:"; })) << t.row(11);
  t.type("hi\025hel\004lo\r");  // Ctrl-U; Ctrl-D in a line that is not empty does nothing
  ASSERT_TRUE(t.prompt());
  EXPECT_EQ(t.row(11), "YOU:  hello");
  EXPECT_EQ(t.row(13), "COMPUTER:  Hello.");
  // A character erased whole, bytes and all; then two lines typed ahead, each shown only
  // after its own prompt, the first ended with Ctrl-J as Enter ends the others.
  t.type("caf\xc3\xa9\177e\rhelp\nhi\r");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(t.prompt()) << i;
  EXPECT_EQ(t.row(11), "YOU:  cafe");
  EXPECT_EQ(t.row(13).rfind("COMPUTER:  ", 0), 0u) << t.row(13);
  EXPECT_EQ(t.row(15), "YOU:  help");
  EXPECT_EQ(t.row(17), "COMPUTER:  To terminate our conversation, enter X.");
  EXPECT_EQ(t.row(19), "YOU:  hi");
  EXPECT_EQ(t.row(21), "COMPUTER:  Hello.");
  t.type("\004");  // Ctrl-D on an empty line: the end of the input, which parts as the exit line does
  EXPECT_EQ(WEXITSTATUS(t.finish()), 0);
  EXPECT_NE(t.raw.find("{TERMINATING CONVERSATION}"), std::string::npos);
  EXPECT_TRUE(t.asfound());
  EXPECT_EQ(typed(t.dir.read("trans.txt")), (std::vector<std::string>{"hello", "cafe", "help", "hi"}));
}

#else

TEST(Keys, NeedsLibvterm) { GTEST_SKIP() << "libvterm is not installed: apt-get install libvterm-dev"; }

#endif  // HAVE_VTERM

int main(int argc, char **argv) { return runcases(argc, argv, "e2e_keys"); }
