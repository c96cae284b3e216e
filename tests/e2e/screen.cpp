// The real program on a pseudo-terminal, read back through a terminal emulator: what the
// screen shows, and the terminal given back and taken again at each way out and each stop.
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/common.h"
#include "tests/run.h"

#ifdef HAVE_VTERM

// One of these is drawn for a conversation long enough. The test that uses them compares the whole
// row, so each text must match the program's to the last character.
static const char *const farewells[] = {
    "It was nice speaking with you.", "Let's talk again soon.", "Take care.", "Good-bye for now.",
    "Keep in touch.", "See you soon.", "I really enjoyed our conversation.", "So long.", "Bye.",
    "Don't be a stranger.",
};

TEST(Screen, TheBannerAndPromptInTheirColours) {
  Terminal t;
  ASSERT_TRUE(t.prompt());
  EXPECT_EQ(t.row(0), "");
  EXPECT_EQ(t.row(1), "PALAVER");
  EXPECT_EQ(t.row(4), "Enter 'x' to exit.");
  EXPECT_EQ(t.row(9), "COMPUTER:  Talk to me.");
  EXPECT_EQ(t.row(11), "YOU:");
  EXPECT_EQ(fg(t.cell(1, 0)), white);
  EXPECT_EQ(bg(t.cell(1, 0)), black);
  EXPECT_EQ(bg(t.cell(23, 79)), black) << "the clear paints the whole screen black";
  // Two spaces follow "YOU:" and do not show in the row's text, only in their colours: columns 0
  // to 4, the word and the first space, are yellow, column 5 is already green, and the typing
  // begins at column 6.
  for (int c = 0; c < 5; ++c) EXPECT_EQ(fg(t.cell(11, c)), yellow) << c;
  EXPECT_EQ(fg(t.cell(11, 5)), green);
  EXPECT_EQ(t.cursor().row, 11);
  EXPECT_EQ(t.cursor().col, 6);
  EXPECT_EQ(t.shape, VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_FALSE(t.blink);
}

TEST(Screen, AnAnswerLeavesABlankRowAndComesInGreen) {
  Terminal t;
  ASSERT_TRUE(t.prompt());
  t.type("hello\r");
  ASSERT_TRUE(t.prompt());
  // One exchange takes four rows: the typed line on 11, a blank on 12, the answer on 13, a blank
  // on 14, so the next prompt stands on 15. The other tests count their rows by this.
  EXPECT_EQ(t.row(11), "YOU:  hello");
  EXPECT_EQ(fg(t.cell(11, 6)), green) << "the echo of the typing is green";
  EXPECT_EQ(t.row(12), "");
  EXPECT_EQ(t.row(13), "COMPUTER:  Hello.");
  EXPECT_EQ(fg(t.cell(13, 0)), green);
  EXPECT_EQ(t.row(15), "YOU:");
  EXPECT_EQ(t.cursor().row, 15);
  EXPECT_EQ(t.cursor().col, 6);
}

TEST(Screen, LongConversationsScrollAndKeepTheirColumns) {
  Terminal t;
  ASSERT_TRUE(t.prompt());
  // At four rows an exchange, twelve would bring the prompt from row 11 to row 59, well past the
  // last row, 23. The screen has to scroll, and from then on the prompt stays on the bottom row
  // with the answer two rows above it and the typed line four above.
  for (int i = 0; i < 12; ++i) {
    t.type("hello\r");
    ASSERT_TRUE(t.prompt());
  }
  EXPECT_EQ(t.row(23), "YOU:");
  EXPECT_EQ(t.row(21), "COMPUTER:  Hello.");
  EXPECT_EQ(t.row(19), "YOU:  hello");
  EXPECT_EQ(t.cursor().row, 23);
}

TEST(Screen, TheExitLineClearsAndGivesTheTerminalBack) {
  Terminal t;
  ASSERT_TRUE(t.prompt());
  t.type("x\r");
  int status = t.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(t.row(0), "Bye.");
  for (int r = 1; r < Terminal::rows; ++r) EXPECT_EQ(t.row(r), "") << r;
  // Column 40 lies far to the right of "Bye.", so even on row 0 the cell looked at is one that was
  // cleared and not one that was written.
  for (int r : {0, 10, Terminal::rows - 1}) {
    VTermScreenCell after = t.cell(r, 40);
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&after.bg)) << "cleared on the terminal's own background, row " << r;
  }
  VTermScreenCell bye = t.cell(0, 0);
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&bye.fg)) << "\"Bye.\" in the terminal's own colours";
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&bye.bg));
  // These must be the very last bytes: the cursor's shape reset, the bracketed paste markers
  // switched off, the colours reset. Anything sent after them could leave the shell with a changed
  // terminal.
  EXPECT_TRUE(t.raw.ends_with("\033[0 q\033[?2004l\033[0m"));
  EXPECT_TRUE(t.blink) << "the terminal's own cursor is back";
  VTermScreenCell pen = t.leftpen();
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&pen.fg));
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&pen.bg));
}

TEST(Screen, TenLinesEarnAFarewellInTheTerminalsOwnColours) {
  Terminal t({"/t"});
  ASSERT_TRUE(t.prompt());
  // Nine lines here and the "x" after them make ten. The shorter conversations in the tests around
  // this one end in a plain "Bye." on row 0, while a farewell comes on row 2 below two blank rows.
  for (int i = 0; i < 9; ++i) {
    t.type("hello\r");
    ASSERT_TRUE(t.prompt());
  }
  t.type("x\r");
  EXPECT_EQ(WEXITSTATUS(t.finish()), 0);
  EXPECT_EQ(t.row(0), "");
  EXPECT_EQ(t.row(1), "");
  std::string said = t.row(2);
  EXPECT_NE(std::find(std::begin(farewells), std::end(farewells), said), std::end(farewells)) << said;
  VTermScreenCell first = t.cell(2, 0);
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&first.fg));
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&first.bg));
  std::string trans = t.dir.read("trans.txt");
  // Which farewell comes is not fixed, so the one read off the screen is the one the transcript
  // must end with, after the ending line and a blank one, all in CR LF.
  EXPECT_TRUE(trans.ends_with(std::string(ending) + "\r\n\r\n" + said + "\r\n\r\n")) << trans;
}

TEST(Screen, TheEndOfInputPartsLikeTheExitLine) {
  Terminal t;
  ASSERT_TRUE(t.prompt());
  t.type("hello\r");
  ASSERT_TRUE(t.prompt());
  // Sent only once the second prompt stands, so the line is empty: Ctrl-D means the end of input
  // at the start of a line, not in the middle of one.
  t.type("\x04");  // the terminal's end of file
  int status = t.finish();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(t.row(0), "Bye.");
  EXPECT_TRUE(t.blink);
  VTermScreenCell pen = t.leftpen();
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&pen.fg));
}

// Standard error a pipe whose reader has gone.
static void readerless() {
  // Once the read end is closed, a write to the pipe raises SIGPIPE in the writer. The write end
  // must be copied onto standard error before its first descriptor is closed, or the pipe would be
  // gone altogether.
  int p[2];
  if (pipe(p) != 0) _exit(126);
  close(p[0]);
  dup2(p[1], STDERR_FILENO);
  close(p[1]);
}

TEST(Screen, ASignalGivesTheTerminalBackAndEndsByThatSignal) {
  // How each comes: typed, sent by another process, or raised by a write to a standard
  // error nobody reads (trans.txt a folder: the start-up warning goes there).
  enum way { typed, sent, warned };
  // SIGINT and SIGQUIT come both typed and sent, as the terminal raises the one and another
  // process the other. SIGPIPE comes sent and also raised by the program's own write, which
  // happens while it is still starting up.
  const struct {
    int sig;
    way how;
  } cases[] = {
      {SIGINT, typed},  {SIGQUIT, typed},   {SIGINT, sent},  {SIGTERM, sent},  {SIGHUP, sent},
      {SIGQUIT, sent},  {SIGPIPE, sent},    {SIGALRM, sent}, {SIGUSR1, sent},  {SIGUSR2, sent},
      {SIGXCPU, sent},  {SIGVTALRM, sent},  {SIGPROF, sent}, {SIGABRT, sent},  {SIGPIPE, warned},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.how == typed ? ", typed" : c.how == sent ? ", sent" : ", a warning"));
    std::unique_ptr<Terminal> made;
    if (c.how == warned)
      made = std::make_unique<Terminal>(std::vector<const char *>{"/t"}, "xterm-256color", Env{},
                                        [](const fs::path &d) { fs::create_directory(d / "trans.txt"); }, readerless);
    else
      made = std::make_unique<Terminal>();
    Terminal &t = *made;
    // In the warned case the signal strikes at the start-up warning, which comes before the first
    // prompt, so there is no prompt to wait for.
    if (c.how != warned) {
      ASSERT_TRUE(t.prompt());
    }
    if (c.how == typed)
      t.type(c.sig == SIGINT ? "\x03" : "\x1c");  // as the person presses it
    else if (c.how == sent)
      t.signal(c.sig);
    int status = t.finish();
    // Ending by the signal itself is not the same as exiting with a status such as 130: the
    // parent, often a shell, learns from the wait status that the program was killed and by what.
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.sig);
    // The colours are reset before the clear because many terminals fill cleared cells with the
    // current background. Cleared first, the window would stay black. The cursor then goes home to
    // the top left corner.
    EXPECT_TRUE(t.raw.ends_with("\033[?2004l\033[0 q\033[0m\033[2J\033[H")) << testing::PrintToString(t.raw.substr(t.raw.size() - 30));
    int painted = 0;
    for (int r = 0; r < Terminal::rows; ++r) {
      // A cell counts as painted if its background is not the terminal's default or if it holds a
      // character, so the total of 0 asks for both an unpainted and an empty window.
      for (int col = 0; col < Terminal::cols; ++col) {
        VTermScreenCell cell = t.cell(r, col);
        painted += !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg) || cell.chars[0];
      }
    }
    EXPECT_EQ(painted, 0) << "the window is cleared on the terminal's own background";
    EXPECT_EQ(t.cursor().col, 0) << "the shell's words start a line of their own";
    EXPECT_TRUE(t.blink);
    VTermScreenCell pen = t.leftpen();
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&pen.fg));
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&pen.bg));
    EXPECT_TRUE(t.asfound()) << "the terminal's modes are given back whole";
  }
}

TEST(Screen, AFileSizeLimitsSignalLeavesTheConversationGoingOn) {
  // Past the limit a write fails, and the transcript is lost and told, not the conversation.
  Terminal t({"/t"});
  ASSERT_TRUE(t.prompt());
  // Left to its default action, SIGXFSZ would end the process. An answer to the next line and an
  // exit with status 0 show that it did not.
  t.signal(SIGXFSZ);
  t.type("hello\r");
  ASSERT_TRUE(t.prompt());
  t.type("x\r");
  int status = t.finish();
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(t.asfound());
}

TEST(Screen, EveryWayOutLeavesTheModesAsFound) {
  // The two ways out are the exit line and the end of input. In the second, Ctrl-D is typed ahead
  // right behind the line, without waiting for the prompt in between.
  for (const char *keys : {"x\r", "hello\r\x04"}) {
    SCOPED_TRACE(testing::PrintToString(keys));
    Terminal t;
    ASSERT_TRUE(t.prompt());
    EXPECT_FALSE(t.modes().c_lflag & ECHO) << "the typing is ours to show";
    t.type(keys);
    ASSERT_TRUE(WIFEXITED(t.finish()));
    EXPECT_TRUE(t.asfound());
  }
}

TEST(Screen, ASuspensionGivesTheTerminalBackAndTheResumptionTakesItAgain) {
  Terminal t;
  ASSERT_TRUE(t.prompt());
  t.type("hel");
  ASSERT_TRUE(t.waitfor("hel"));
  t.type("\032");  // Ctrl-Z
  ASSERT_TRUE(t.waitfor("\033[0m"));
  EXPECT_TRUE(t.blink) << "the terminal's own cursor while we are stopped";
  VTermScreenCell pen = t.leftpen();
  EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&pen.fg));
  // The modes come back as found before the program stops.
  ASSERT_TRUE(t.stopped());
  EXPECT_TRUE(t.asfound());
  t.signal(SIGCONT);
  ASSERT_TRUE(t.waitfor("hel"));
  EXPECT_FALSE(t.blink) << "the block cursor is back";
  EXPECT_EQ(t.shape, VTERM_PROP_CURSORSHAPE_BLOCK);
  EXPECT_FALSE(t.modes().c_lflag & ECHO);
  // The letters typed before the stop must still be in the line: "hel" and "lo" together make
  // "hello", and only that earns the answer looked for below.
  t.type("lo\r");
  ASSERT_TRUE(t.prompt());
  EXPECT_NE(t.raw.find("COMPUTER:  Hello."), std::string::npos);
  // Our colours are taken again with the terminal: what is typed after the stop, and the
  // answer to it, are green on black as before.
  for (int c : {9, 10}) {
    // The prompt fills columns 0 to 5 and the "hel" from before the stop 6 to 8, so columns 9 and
    // 10 hold the "lo" typed after it.
    SCOPED_TRACE(c);
    EXPECT_EQ(fg(t.cell(11, c)), green);
    EXPECT_EQ(bg(t.cell(11, c)), black);
  }
  EXPECT_EQ(fg(t.cell(13, 0)), green);
  EXPECT_EQ(bg(t.cell(13, 0)), black);
  t.type("x\r");
  EXPECT_EQ(WEXITSTATUS(t.finish()), 0);
  EXPECT_TRUE(t.asfound());
}

TEST(Screen, AFatalSignalEndsUsWhileOutputIsPaused) {
  Terminal t;
  ASSERT_TRUE(t.prompt());
  t.type("\023");  // Ctrl-S: the terminal holds our output
  t.type("hello");
  // The signal may go out only once the output is known to be held. Sent earlier, it could find
  // the program still writing freely, and the test would pass without trying the case it is for.
  ASSERT_TRUE(t.blocked()) << "the echo was never held";
  t.signal(SIGTERM);
  int status = t.finish();
  ASSERT_NE(status, -1) << "still there after SIGTERM";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

TEST(Screen, AnIgnoredSignalStaysIgnored) {
  // As nohup leaves it: the hang-up must not end the conversation.
  std::signal(SIGHUP, SIG_IGN);
  Terminal t;
  // An ignored signal stays ignored across fork and exec, so it has to be set before the program
  // is started. It is put back at once, so that programs started by later tests do not inherit it.
  std::signal(SIGHUP, SIG_DFL);
  ASSERT_TRUE(t.prompt());
  t.signal(SIGHUP);
  t.type("hello\r");
  ASSERT_TRUE(t.prompt());
  EXPECT_NE(t.raw.find("COMPUTER:  Hello."), std::string::npos);
}

// The whole screen as one text, so that a line wrapped over two rows reads as one.
static std::string everything(const Terminal &t) {
  std::string s;
  for (int r = 0; r < Terminal::rows; ++r) {
    for (int c = 0; c < Terminal::cols; ++c) {
      VTermScreenCell cell = t.cell(r, c);
      // An empty cell becomes a space, so each cell gives exactly one character and a position in
      // the text tells the place on the screen: with 80 columns, position 165 is row 2, column 5.
      s += cell.chars[0] ? static_cast<char>(cell.chars[0]) : ' ';
    }
  }
  return s;
}

TEST(Screen, AStartUpWarningIsOnTheScreenWhenTheConversationBegins) {
  const struct {
    const char *name, *term;
    std::vector<const char *> args;
    void (*plant)(const fs::path &);
    const char *told;
  } cases[] = {
      {"trans.txt a link", "xterm-256color", {"/t"},
       [](const fs::path &d) { fs::create_symlink("elsewhere", d / "trans.txt"); },
       "palaver: cannot write trans.txt: a symbolic link; the conversation goes on without it"},
      {"an unknown terminal type", "palaver-unknown", {"/t"}, nullptr,
       "palaver: cannot look up terminal type palaver-unknown: not in the terminal database; lines are edited as on a "
       "dumb terminal"},
      {"an ignored argument", "xterm-256color", {"-t"}, nullptr, "palaver: ignoring '-t': the transcript switch is /t"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t(c.args, c.term, {}, c.plant);
    ASSERT_TRUE(t.prompt());
    std::string screen = everything(t);
    EXPECT_EQ(t.row(1), "PALAVER");
    size_t at = screen.find(c.told);
    EXPECT_NE(at, std::string::npos) << screen;
    if (at == std::string::npos) continue;
    // A position that divides evenly by the width is the first column of a row, so nothing stands
    // before the warning on its row.
    EXPECT_EQ(at % Terminal::cols, 0u) << "a line of its own";
    EXPECT_GT(screen.find("YOU:", at), at) << "after the banner, before the prompt";
    // Counted in the raw output, where a warning longer than a row is still in one piece, as the
    // wrapping is the terminal's doing. A second copy would be seen here even if the screen no
    // longer showed it.
    EXPECT_EQ(count(t.raw, c.told), 1u);
    EXPECT_EQ(t.raw.find("No entry"), std::string::npos) << "libedit's own words are not shown";
    EXPECT_EQ(t.raw.find("dumb terminal settings"), std::string::npos);
    t.type("hello\r");
    // The answer, then the prompt after it: a dumb terminal's editor may draw the prompt again
    // with the line before it is answered.
    ASSERT_TRUE(t.waitfor("Hello.")) << "the conversation goes on";
    ASSERT_TRUE(t.prompt());
    EXPECT_NE(everything(t).find("COMPUTER:  Hello."), std::string::npos) << "the conversation goes on";
  }
}

TEST(Screen, HelpAndVersionTouchNothingOfTheTerminal) {
  for (const auto &f : helpandversion) {
    SCOPED_TRACE(f.flag);
    Terminal t({f.flag});
    int status = t.finish();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // No escape byte at all may be sent: no colour, no clearing, no cursor shape, so that the text
    // can stand among the shell's own lines.
    EXPECT_EQ(t.raw.find('\033'), std::string::npos) << testing::PrintToString(t.raw);
    std::string shown;
    for (const char *c = f.shows; *c; ++c) shown += *c == '\n' ? "\r\n" : std::string(1, *c);  // the terminal's own line ends
    EXPECT_TRUE(t.raw.starts_with(shown)) << t.raw;
    EXPECT_TRUE(t.asfound());
  }
}

TEST(Screen, ThePastesMarkersAreGivenBackWithTheTerminal) {
  Terminal t;
  ASSERT_TRUE(t.prompt());
  t.type("\032");  // Ctrl-Z
  ASSERT_TRUE(t.stopped());
  EXPECT_TRUE(t.waitfor("\033[?2004l\033[0 q\033[0m")) << "given up with the terminal";
  size_t asked = t.raw.size();
  t.fg();
  ASSERT_TRUE(t.waitfor("\033[?2004h")) << "asked for again on the way back";
  EXPECT_GE(t.raw.find("\033[?2004h", asked), asked);
  t.signal(SIGTERM);
  int status = t.finish();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_TRUE(t.raw.ends_with("\033[?2004l\033[0 q\033[0m\033[2J\033[H"));
}

TEST(Screen, ALineAsWideAsTheWindowGetsOneBlankRow) {
  for (int width : {80, 100}) {
    SCOPED_TRACE(width);
    Terminal t;
    t.resize(Terminal::rows, width);
    ASSERT_TRUE(t.prompt());
    // With the prompt's 6 columns, 74 letters fill a row of 80 to its last column, and 94 one of
    // 100. The cursor then waits at the edge without having wrapped, where one line end too many
    // or too few would give two blank rows or none.
    std::string full(static_cast<size_t>(width - 6), 'a');
    t.type(full + "\r");
    // The next prompt where it belongs: the resize may come after the first prompt, and
    // the prompt drawn again at the new size is no sign that the line was answered.
    ASSERT_TRUE(t.until([&] { return t.row(15) == "YOU:"; })) << t.row(15);
    EXPECT_EQ(t.row(11), "YOU:  " + full);
    EXPECT_EQ(t.row(12), "");
    EXPECT_EQ(t.row(13).rfind("COMPUTER:  ", 0), 0u) << t.row(13);
  }
}

TEST(Screen, AStopDuringTheWaitShowsTheLeadInAgain) {
  Terminal t;
  ASSERT_TRUE(t.prompt());
  ASSERT_TRUE(intowait(t));
  t.type("\032");  // Ctrl-Z, during the wait
  ASSERT_TRUE(t.stopped());
  t.shellsays("\r\n[1]+  Stopped                 palaver\r\n$ fg\r\npalaver\r\n");
  t.fg();
  ASSERT_TRUE(t.prompt());
  // The shell's lines have moved everything down, so rows are counted back from the new prompt:
  // the answer is two above it, and the shell's last line directly above the answer.
  VTermPos at = t.cursor();
  std::string answer = t.row(at.row - 2);
  EXPECT_EQ(answer.rfind("COMPUTER:  ", 0), 0u) << answer;
  // "COMPUTER:  " is 11 characters long, so a longer row has some answer in it, and column 11,
  // looked at below, holds the answer's first character.
  EXPECT_GT(answer.size(), 11u) << "the answer follows its lead-in";
  EXPECT_EQ(t.row(at.row - 3), "palaver") << "below the shell's lines";
  // The colours are ours again: the answer goes on green on black after the stop.
  EXPECT_EQ(fg(t.cell(at.row - 2, 11)), green);
  EXPECT_EQ(bg(t.cell(at.row - 2, 11)), black);
}

TEST(Screen, AJobInTheBackgroundLeavesTheShellsModesAlone) {
  Terminal t;
  ASSERT_TRUE(t.prompt());
  t.type("\032");
  ASSERT_TRUE(t.stopped());
  // The shell's own modes while it reads its commands, unlike ours and unlike those found.
  termios shells = t.modes();
  shells.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  shells.c_cc[VMIN] = 1;
  // These modes must be set while the program is stopped and before it goes on in the background,
  // as a shell would do. Any change to them found afterwards is then the program's doing.
  ASSERT_EQ(t.setmodes(shells), 0);
  t.bg();
  // A background job that reads from its terminal is sent SIGTTIN, which stops it. This second
  // stop shows that the program has got as far as its read, so the modes compared next are those
  // it left.
  ASSERT_TRUE(t.stopped()) << "the read in the background stops us";
  termios now = t.modes();
  EXPECT_EQ(now.c_lflag, shells.c_lflag) << "the shell's modes are untouched";
  t.fg();
  ASSERT_TRUE(t.waitfor("YOU: "));
  EXPECT_FALSE(t.modes().c_lflag & ECHO);
  t.type("hello\r");
  ASSERT_TRUE(t.prompt());
  EXPECT_NE(t.raw.find("COMPUTER:  Hello."), std::string::npos);
  t.type("x\r");
  EXPECT_EQ(WEXITSTATUS(t.finish()), 0);
}

TEST(Screen, AFatalSignalEndsUsWhileTheTerminalTakesNothing) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    Terminal t;
    ASSERT_TRUE(t.prompt());
    // Typed ahead and never read back: the answers fill the terminal until our write blocks.
    std::string ahead;
    for (int i = 0; i < 500; ++i) ahead += "hello\r";
    t.type(ahead);
    ASSERT_TRUE(t.blocked()) << "our write never blocked";
    t.signal(sig);
    // The output must stay unread until the program has ended. Reading it would make room in the
    // terminal and let the blocked write go through, and the signal would no longer have to break
    // into it.
    int status = t.reaped(10);
    ASSERT_NE(status, -1) << "still there after the signal";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
  }
}

#else

// Without the library the suite still has one test, reported as skipped with its reason, so that a
// run does not look as if the screen had been checked.
TEST(Screen, NeedsLibvterm) { GTEST_SKIP() << "libvterm is not installed: apt-get install libvterm-dev"; }

#endif  // HAVE_VTERM

int main(int argc, char **argv) { return runcases(argc, argv, "e2e_screen"); }
