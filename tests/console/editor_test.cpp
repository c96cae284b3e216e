// Our own line editor on the test device, byte for byte: what each key writes and what
// reaches the line, the lines before, a line over several rows, the window resized, the
// terminal handed back and taken again, the end of the input, the pause that decides a
// key, a paste, and the bytes no line can hold. libedit needs a real terminal: its keys
// are typed at one in tests/e2e/keys.cpp.
#include <string>
#include <vector>

#include "console/inner.h"
#include "tests/fixture.h"
#include "tests/keys.h"

// The prompt as the shell gives it: "YOU:" and a blank, in their colours.
static const promptpart you[] = {{14, "YOU: "}, {10, " "}};

class Editor : public Fresh {
 protected:
  // A fresh console on a terminal whose typing is ours, without colours unless coloured,
  // so that what is written is the editing alone, in a window of 24 rows and this many
  // columns; what the console sent at its start is left out of what it wrote.
  void at(int cols = 80, bool coloured = false) {
    onterminal("xterm", coloured ? nullptr : "1", true);
    dev->cols = cols;
    lnopen(*con, 0);
    flush(*con);
    dev->out.clear();
  }
  // Reads one input at the prompt from these steps: the input, or "(end)" at the end of the
  // input; what it wrote is in dev->out, once sent.
  std::string line(std::vector<step> script) {
    dev->script = std::move(script);
    dev->next = dev->at = 0;
    return next();
  }
  // The next input, from what is left of the steps.
  std::string next() {
    char buf[255];
    int got = getln(*con, buf, you);
    flush(*con);
    return got == 1 ? buf : got == 0 ? "(end)" : "(failed)";
  }
  // Types each step's keys in a read of its own, then Enter in one more, and checks what
  // each step writes: what its keys show goes out before the next read. Answers the line.
  struct keystep {
    const char *name;
    std::string keys, shown;
  };
  std::string stepped(const std::vector<keystep> &steps, const std::string &enter = "\r\n") {
    std::vector<step> script;
    for (const auto &s : steps) script.push_back(typed(s.keys));
    script.push_back(typed("\r"));
    std::string got = line(script);
    if (dev->written.size() != steps.size() + 1) {
      ADD_FAILURE() << dev->written.size() << " reads";
      return got;
    }
    auto part = [&](size_t i) { return dev->out.substr(dev->written[i], dev->written[i + 1] - dev->written[i]); };
    EXPECT_EQ(dev->out.substr(0, dev->written[0]), "YOU:  ");
    for (size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(part(i), steps[i].shown) << steps[i].name;
    EXPECT_EQ(dev->out.substr(dev->written[steps.size()]), enter) << "Enter";
    return got;
  }
};

// Each key between typed letters, Enter after it and a moment with nothing after that: what
// reaches the line, and what shows between the prompt and the line's end (null: the line as
// it reads): our own editor's rows, beside the keys both editors take alike (tests/keys.h).
// The word keys are libedit's: here they are taken whole and do nothing.
static const struct keyrow {
  const char *name, *keys, *line, *shown = nullptr;
} keys[] = {
    {"Ctrl-Delete deletes the word after", "ab cd\033b\033[3;5~", "ab cd"},
    {"Alt and a character", "ab\033\303\251cd", "abcd"},
    {"Alt-B", "ab cd\033bX", "ab cdX"},
    {"Alt-F", "ab cd\033b\033b\033fX", "ab cdX"},
    {"Alt-D", "ab cd\033b\033b\033d", "ab cd"},
    {"Alt-Backspace", "ab cd\033\177", "ab cd"},
    {"Alt-Backspace as Alt-Ctrl-H", "ab cd\033\b", "ab cd"},
    {"Alt-U", "ab cd\033b\033u", "ab cd"},
    {"Alt-L", "ab CD\033b\033l", "ab CD"},
    {"Alt-C", "ab cd\033b\033c", "ab cd"},
    {"rxvt's Alt-Left", "ab cd\033\033[DX", "ab cdX"},
    {"Left", "ab\033[Dcd", "acdb",
     "ab\033[8G\033[8Gcb\033[9G\033[9Gdb\033[10G\033[11G"},
    {"Left, SS3", "ab\033ODcd", "acdb",
     "ab\033[8G\033[8Gcb\033[9G\033[9Gdb\033[10G\033[11G"},
    {"Ctrl-B", "ab\002cd", "acdb",
     "ab\033[8G\033[8Gcb\033[9G\033[9Gdb\033[10G\033[11G"},
    {"Left at the start", "ab\001\002\033[D\006cd", "acdb",
     "ab\033[7G\033[8G\033[8Gcb\033[9G\033[9Gdb\033[10G\033[11G"},
    {"Right", "abd\033[D\033[D\033[Cc", "abcd",
     "abd\033[9G\033[8G\033[9G\033[9Gcd\033[10G\033[11G"},
    {"Right, SS3", "abd\033[D\033[D\033OCc", "abcd",
     "abd\033[9G\033[8G\033[9G\033[9Gcd\033[10G\033[11G"},
    {"Ctrl-F", "abd\002\002\006c", "abcd",
     "abd\033[9G\033[8G\033[9G\033[9Gcd\033[10G\033[11G"},
    {"Home", "cd\033[Hab", "abcd",
     "cd\033[7G\033[7Gacd\033[8G\033[8Gbcd\033[9G\033[11G"},
    {"Home as ESC [ 1 ~", "cd\033[1~ab", "abcd",
     "cd\033[7G\033[7Gacd\033[8G\033[8Gbcd\033[9G\033[11G"},
    {"Ctrl-A", "cd\001ab", "abcd",
     "cd\033[7G\033[7Gacd\033[8G\033[8Gbcd\033[9G\033[11G"},
    {"End", "ab\001\033[Fcd", "abcd",
     "ab\033[7G\033[9Gcd"},
    {"End as ESC [ 4 ~", "ab\001\033[4~cd", "abcd",
     "ab\033[7G\033[9Gcd"},
    {"Ctrl-E", "ab\001\005cd", "abcd",
     "ab\033[7G\033[9Gcd"},
    {"A character typed before the cursor's", "acd\002\002b", "abcd",
     "acd\033[9G\033[8G\033[8Gbcd\033[9G\033[11G"},
    {"Delete", "abXcd\002\002\002\033[3~", "abcd",
     "abXcd\033[11G\033[10G\033[9G\033[9Gcd\033[J\033[9G\033[11G"},
    {"Ctrl-D deletes the character under the cursor", "abXcd\002\002\002\004", "abcd",
     "abXcd\033[11G\033[10G\033[9G\033[9Gcd\033[J\033[9G\033[11G"},
    {"Backspace before the cursor", "abXcd\002\002\177", "abcd",
     "abXcd\033[11G\033[10G\033[9Gcd\033[J\033[9G\033[11G"},
    {"Backspace at the start", "ab\001\177\006cd", "acdb",
     "ab\033[7G\033[8G\033[8Gcb\033[9G\033[9Gdb\033[10G\033[11G"},
    {"Ctrl-K kills to the end", "abcdXY\002\002\013", "abcd",
     "abcdXY\033[12G\033[11G\033[11G\033[J"},
    {"Ctrl-U kills the whole line", "xy\002\025abcd", "abcd",
     "xy\033[8G\033[7G\033[Jabcd"},
    {"Ctrl-W erases the word before the cursor", "ab cdXY\002\002\027", "ab XY",
     "ab cdXY\033[13G\033[12G\033[10GXY\033[J\033[10G\033[12G"},
    {"Ctrl-W over blanks", "ab cd  \027", "ab ",
     "ab cd  \b \b\b \b\b \b\b \b"},
    {"Ctrl-X and a letter", "ab\030xcd", "ab\030xcd",
     "ab^Xxcd"},
    {"Ctrl-R", "ab\022cd", "ab\022cd",
     "ab^Rcd"},
    {"Ctrl-V", "ab\026\027cd", "cd",
     "ab^V\b \b\b \b\b \b\b \bcd"},
    {"Ctrl-T swaps the two before the cursor", "abdc\024", "abdc\024",
     "abdc^T"},
    {"an X10 mouse report in UTF-8, mode 1005", "ab\033[M#\303\250!cd", "abcd"},
};

TEST_F(Editor, EveryKeyATerminalSendsIsTakenWholeOrNotAtAll) {
  std::vector<keyrow> rows(std::begin(keys), std::end(keys));
  for (const keyalike &k : keysalike) rows.push_back({k.name, k.keys, k.line});
  for (const keyrow &k : rows) {
    SCOPED_TRACE(k.name);
    const std::string want = std::string("YOU:  ") + (k.shown ? k.shown : k.line) + "\r\n";
    at();
    EXPECT_EQ(line({typed(std::string(k.keys) + "\r"), lull()}), k.line);
    EXPECT_EQ(dev->out, want);
    // A byte a read: every key split across reads, with no pause between them.
    at();
    std::vector<step> bytes;
    for (char b : std::string(k.keys) + "\r") bytes.push_back(typed(std::string(1, b)));
    bytes.push_back(lull());
    EXPECT_EQ(line(bytes), k.line) << "a byte a read";
    EXPECT_EQ(dev->out, want) << "a byte a read";
  }
}



TEST_F(Editor, UpAndDownWalkTheLinesSaidWithTheLineTypedKept) {
  at();
  std::vector<step> script;
  for (const char *l : {"one\r", "two\r", "dr\033[A\033[A\033[A\020\177\177\177XYZ\033[B\033[A\016\033[Baft\r", "\033[A\r",
                        "ab\033[A\033[B cd\033[B\016Z\r"})
    script.push_back(typed(l));
  EXPECT_EQ(line(script), "one");
  EXPECT_EQ(next(), "two");
  dev->out.clear();
  EXPECT_EQ(next(), "draft");
  EXPECT_EQ(dev->out,
            "YOU:  dr"
            "\033[7Gtwo"          // Up: the line before
            "\033[7Gone"          // Up again
            "\b \b\b \b\b \bXYZ"  // Up and Ctrl-P at the oldest do nothing; an older line changed
            "\033[7Gtwo"          // Down
            "\033[7Gone"          // Up: shown again as it was said
            "\033[7Gtwo"          // Ctrl-N
            "\033[7Gdr\033[J"     // Down: the line typed, kept as the newest
            "aft\r\n");
  dev->out.clear();
  EXPECT_EQ(next(), "draft") << "the line just said is the newest before";
  EXPECT_EQ(dev->out, "YOU:  \033[7Gdraft\r\n");
  dev->out.clear();
  EXPECT_EQ(next(), "ab cdZ") << "Down at the line typed leaves it as it is";
  EXPECT_EQ(dev->out, "YOU:  ab\033[7Gdraft\033[7Gab\033[J cdZ\r\n");
}

TEST_F(Editor, TheLinesBeforeAreTheLastThousand) {
  at();
  std::vector<step> script;
  for (int i = 1; i <= 1001; ++i) script.push_back(typed(std::to_string(i) + "\r"));
  std::string up;
  for (int i = 0; i < 1005; ++i) up += "\033[A";
  script.push_back(typed(up + "\r"));
  EXPECT_EQ(line(script), "1");
  for (int i = 2; i <= 1001; ++i) ASSERT_EQ(next(), std::to_string(i));
  dev->out.clear();
  EXPECT_EQ(next(), "2") << "past the oldest kept: the first line gave way";
  // Each Up shows the line before over the one there, blanking what a shorter one leaves.
  std::string want = "YOU:  ";
  for (int i = 1001; i >= 2; --i) want += "\033[7G" + std::to_string(i) + (i == 999 || i == 99 || i == 9 ? "\033[J" : "");
  EXPECT_EQ(dev->out, want + "\r\n");
}

// A line over two rows of a window 20 columns wide, edited on both of them and across the
// wrap; a line that ends at the row's very edge leaves the cursor waiting there, drawn by
// its last character again.
TEST_F(Editor, ALineOverSeveralRowsIsEditedAcrossItsWrap) {
  std::string lefts;
  for (int i = 0; i < 16; ++i) lefts += "\033[D";
  at(20);
  EXPECT_EQ(stepped({
                {"typed over the row's end", "let me abcdefghijklmnopqrstu", "let me abcdefghijklmnopqrstu"},
                {"back across the wrap", lefts,
                 "\033[14G\033[13G\033[12G\033[11G\033[10G\033[9G\033[8G\033[7G\033[6G\033[5G\033[4G\033[3G\033[2G\033[1G"
                 "\033[1A\033[20G\033[19G"},
                {"typed there, the rest drawn on over the wrap", "XY",
                 "\033[19GXfghijklmnopqrstu\033[1A\033[20G\033[20GYfghijklmnopqrstu\033[1G"},
                {"Backspace across the wrap", "\177", "\033[1A\033[20Gfghijklmnopqrstu\033[J\033[1A\033[20G"},
                {"Right across it again", "\033[C\033[C", "\033[1B\033[1G\033[2G"},
                {"Backspace, and Ctrl-K: the line ends at the row's edge", "\177\013",
                 "\033[1Ghijklmnopqrstu\033[J\033[1G\033[1G\033[1A\033[20G\033[Jf"},
                {"Home", "\001", "\033[7G"},
                {"typed at the start, the last character wrapped on", "W", "\033[7GWlet me abcdeXf\033[1A\033[8G"},
                {"Delete: back to the row's edge", "\002\033[3~", "\033[7G\033[7Glet me abcdeXf\033[20G\033[Jf\033[7G"},
                {"End, at the edge", "\005", "\033[20Gf"},
            }),
            "let me abcdeXf");
}

// Wide characters take two cells and the cursor steps over both; one that does not fit at a
// row's end goes whole to the next.
TEST_F(Editor, TheCursorStepsOverWideCharactersWhole) {
  const std::string ri = "\xe6\x97\xa5", ben = "\xe6\x9c\xac", yu = "\xe8\xaa\x9e", yi = "\xe4\xb8\x80";
  at(20);
  EXPECT_EQ(stepped({
                {"typed", "abcdefg" + ri + ben + yu, "abcdefg" + ri + ben + yu},
                {"one that does not fit the row's last cell", yi, yi},
                {"Left onto it", "\033[D", "\033[1G"},
                {"Left and Ctrl-B back across the wrap", "\033[D\002", "\033[1A\033[18G\033[16G"},
                {"typed between", "X", "\033[16GX" + ben + yu + yi + "\033[1A\033[17G"},
                {"Delete takes a whole one", "\033[3~", "\033[17G" + yu + yi + "\033[19G\033[J" + yi + "\033[17G"},
                {"Backspace too", "\033[D\177", "\033[16G\033[14GX" + yu + yi + "\033[J\033[14G"},
            },
                    "\033[19G\r\n"),
            "abcdefgX" + yu + yi);
}

// The window resized with the cursor inside a wrapped line: blanked, drawn again from its
// record at the new size, the line below it, and the cursor back where it stood, so that the
// next key lands there.
TEST_F(Editor, AResizeRedrawsTheLineWithTheCursorWhereItStood) {
  at(20);
  cls(*con);
  o(*con, "\nCOMPUTER:  Talk to me.\r\n\r\n");
  flush(*con);
  dev->out.clear();
  const std::string said = "\033[2J\033[H\033DCOMPUTER:  Talk to me.\r\033D\r\033D";
  EXPECT_EQ(line({typed("abcdefghijklmnopqrstuvwxyz"), typed("\033[D\033[D\033[D\033[D\033[D\033[D\033[D\033[D\033[D\033[D"),
                  resized(24, 30), typed("X"), resized(24, 12), typed("Y\r")}),
            "abcdefghijklmnopXYqrstuvwxyz");
  EXPECT_EQ(dev->out,
            "YOU:  abcdefghijklmnopqrstuvwxyz"
            "\033[12G\033[11G\033[10G\033[9G\033[8G\033[7G\033[6G\033[5G\033[4G\033[3G"  // back onto its second row
            + said + "YOU:  abcdefghijklmnopqrstuvwxyz\033[1A\033[23G"  // 30 wide: on the first row now
            + "\033[23GXqrstuvwxyz\033[1A\033[24G"                      // the next key, where it stood
            + said + "YOU:  abcdefghijklmnopXqrstuvwxyz\033[1A\033[12G"   // 12 wide: three rows, on the second
            + "\033[12GYqrstuvwxyz\033[1G"                              // at the second row's edge
            + "\033[11G\r\n");
  EXPECT_EQ(dev->patience, (std::vector<int>{-1, -1, -1, -1, -1, -1})) << "a resize wakes the read, and it reads on";
}

// What the handler sends as the terminal is handed back at a stop, and as it is taken again
// at the resumption: the paste's markers, the cursor and the attributes, then the cursor,
// the markers and the prompt's last colour.
static const std::string stopped = "\033[?2004l\033[0 q\033[0m", goeson = "\033[2 q\033[?2004h\033[92m";

TEST_F(Editor, AResumptionMidLineDrawsThePromptAndTheLineAgainOnAFreshRow) {
  const std::string prompt = "\033[93mYOU: \033[92m ";
  at(80, true);
  EXPECT_EQ(line({typed("abc\033[D"), resumed(), typed("X\r")}), "abXc");
  EXPECT_EQ(dev->out, prompt + "abc\033[9G" + stopped + goeson + "\r\033[K" + prompt + "abc\033[9G" +
                          "\033[9GXc\033[10G\033[11G\r\n");
  // Over two rows: the whole line from the fresh row, the cursor back on its first.
  at(20, true);
  EXPECT_EQ(line({typed("abcdefghijklmnopq\001\006"), resumed(), typed("\r")}), "abcdefghijklmnopq");
  EXPECT_EQ(dev->out, prompt + "abcdefghijklmnopq\033[1A\033[7G\033[8G" + stopped + goeson + "\r\033[K" + prompt +
                          "abcdefghijklmnopq\033[1A\033[8G\033[1B\033[4G\r\n");
}

// Stopped while the answer waits for its second, with its lead-in on the screen: at the
// next prompt the row is shown again from its start, and the rest of the answer follows it.
TEST_F(Editor, AResumptionDuringTheWaitShowsTheRowAgainBeforeTheRest) {
  const std::string prompt = "\033[93mYOU: \033[92m ";
  at(80, true);
  EXPECT_EQ(line({typed("hello\r")}), "hello");
  o(*con, "\nCOMPUTER:  Hm");
  flush(*con);
  resume(*dev);
  o(*con, " more.\r\n\r\n");
  dev->script.push_back(typed("x\r"));
  EXPECT_EQ(next(), "x");
  EXPECT_EQ(dev->out, prompt + "hello\r\n\033DCOMPUTER:  Hm" + stopped + goeson + "\rCOMPUTER:  Hm" +
                          " more.\r\033D\r\033D" + prompt + "x\r\n");
}

TEST_F(Editor, CtrlDEndsTheInputOnlyOnAnEmptyLine) {
  const struct {
    const char *name, *keys, *line, *shown;
  } cases[] = {
      {"at the prompt", "\004", "(end)", "YOU:  "},
      {"on a line erased to nothing", "a\177\004", "(end)", "YOU:  a\b \b"},
      {"at the line's end: nothing", "abc\004\r", "abc", "YOU:  abc\r\n"},
      {"inside the line: the character under the cursor", "abc\033[D\033[D\004\r", "ac",
       "YOU:  abc\033[9G\033[8G\033[8Gc\033[J\033[8G\033[9G\r\n"},
      {"at the line's start", "abc\001\004\r", "bc", "YOU:  abc\033[7G\033[7Gbc\033[J\033[7G\033[9G\r\n"},
      {"in a paste: a character of the line", "\033[200~a\004b\033[201~\r", "a\004b", "YOU:  a^Db\r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    at();
    EXPECT_EQ(line({typed(c.keys), typed("more\r")}), c.line);
    EXPECT_EQ(dev->out, c.shown);
    if (std::string(c.line) == "(end)") {
      EXPECT_EQ(next(), "(end)") << "once ended, it stays ended";
      EXPECT_EQ(dev->next, 1u) << "nothing is read after the end";
    } else {
      EXPECT_EQ(next(), "more");
    }
  }
}

// ESC O and ESC [ begin longer keys or are keys of their own: a moment with nothing after
// them decides, and only such a key waits for it, the pause long.
TEST_F(Editor, APauseEndsAKeyAndTheKeyAfterItStaysAKey) {
  const struct {
    const char *name;
    std::vector<step> script;
    const char *line;
    std::vector<int> patience;
  } cases[] = {
      {"Alt-Shift-O, then letters", {typed("ab\033O"), lull(), typed("cd\r")}, "abcd", {-1, 50, -1}},
      {"Alt-[, then letters", {typed("ab\033["), lull(), typed("Acd\r")}, "abAcd", {-1, 50, -1}},
      {"Alt-Shift-X with text after it", {typed("ab\033Xcd"), lull(), typed("ef\r")}, "abcdef", {-1, 50, -1}},
      {"no pause: rxvt's Ctrl-Right", {typed("ab\033O"), typed("cd\r")}, "abd", {-1, 50}},
      {"its rest in the next read, within the pause", {typed("ab\033["), typed("D"), typed("c\r")}, "acb", {-1, 50, -1}},
      {"a sequence begun waits for its rest, with no pause", {typed("ab\033[1"), typed("~c\r")}, "cab", {-1, -1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    at();
    EXPECT_EQ(line(c.script), c.line);
    EXPECT_EQ(dev->patience, c.patience);
  }
}

// A stop throws away what the terminal had not handed over, the paste's end marker with it:
// the paste ends, and what is typed after it is keys again.
TEST_F(Editor, AStopEndsAPasteItCutShort) {
  at();
  EXPECT_EQ(line({typed("\033[200~one\rab"), resumed(), typed("\177Z\r")}), "one");
  EXPECT_EQ(next(), "aZ");
  EXPECT_EQ(dev->out, "YOU:  one\r\nYOU:  ab" + std::string("\033[?2004l\033[0 q\033[0m\033[2 q\033[?2004h") +
                          "\r\033[KYOU:  ab\b \bZ\r\n");
}

// What the line can hold: a NUL ends its text, typed or pasted, though it shows; an input
// is 254 bytes at most, cut between characters, and a line of sixteen is handed on as the
// next is typed.
TEST_F(Editor, ANulEndsTheTextAndAnInputHoldsAtMost254Bytes) {
  const std::string a254(254, 'a'), a253(253, 'a');
  const struct {
    const char *name;
    std::string keys;
    std::vector<std::string> inputs;
    std::string shown;
  } cases[] = {
      {"a NUL typed", std::string("ab\0cd\r", 6), {"ab"}, "ab^@cd"},
      {"a NUL pasted", std::string("\033[200~ef\0gh\033[201~\r", 18), {"ef"}, "ef^@gh"},
      {"254 bytes, then the end of line as an empty input", a254 + "\rb\r", {a254, "", "b"}, ""},
      {"255", a254 + "a\r", {a254, "a"}, ""},
      {"a character that does not fit begins the next", a253 + "\xc3\xa9\r", {a253, "\xc3\xa9"}, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    at();
    dev->script = {typed(c.keys)};
    std::vector<std::string> got;
    for (std::string in; (in = next()) != "(end)";) got.push_back(in);
    EXPECT_EQ(got, c.inputs);
    if (!c.shown.empty()) {
      EXPECT_EQ(dev->out.substr(0, 6 + c.shown.size() + 2), "YOU:  " + c.shown + "\r\n");
    }
  }
  // Sixteen inputs' worth, and a character more: the sixteen are handed on before the rest
  // of the line is read.
  at();
  dev->script = {typed(std::string(16 * 254, 'a') + "b"), typed("c\r")};
  for (int i = 0; i < 16; ++i) ASSERT_EQ(next(), a254) << i;
  EXPECT_EQ(dev->next, 1u);
  EXPECT_EQ(next(), "bc");
}

// The safe echo: what is pasted is text, controls and all, shown so that none reaches the
// terminal as a control: ^ and a letter, a C1 control as its number, and a byte that begins
// no character as \U+DC and its own.
TEST_F(Editor, APastesControlsStayInTheLineShownSafely) {
  at();
  EXPECT_EQ(line({typed("\033[200~a\001b\025c\027d\177e\xc2\x9b" "f\x9bg\033[201~\r")}),
            "a\001b\025c\027d\177e\xc2\x9b" "f\x9bg");
  EXPECT_EQ(dev->out, "YOU:  a^Ab^Uc^Wd^?e\\U+009Bf\\U+DC9Bg\r\n");
}

// Lines typed ahead, during an answer, each wait unshown for their own prompt (the first
// ended with Ctrl-J, as Enter ends the others); a Ctrl-D typed ahead ends the input there.
TEST_F(Editor, LinesTypedAheadShowAfterTheirPrompts) {
  at();
  EXPECT_EQ(line({typed("one\ntw\033[Do\r\004"), typed("never read\r")}), "one");
  o(*con, "\nCOMPUTER:  Hm.\r\n\r\n");
  EXPECT_EQ(next(), "tow");
  EXPECT_EQ(dev->out, "YOU:  one\r\n\033DCOMPUTER:  Hm.\r\033D\r\033DYOU:  tw\033[8G\033[8Gow\033[9G\033[10G\r\n");
  EXPECT_EQ(next(), "(end)");
  EXPECT_EQ(dev->next, 1u);
}
