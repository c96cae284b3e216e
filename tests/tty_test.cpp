/*
 * Checks what the screen operations send: escape sequences once ansi has been called for a
 * terminal, and the bare text otherwise. Both tests compare the exact bytes gathered on the
 * screen.
 */
#include <functional>

#include "tests/fixture.h"

using Tty = Fresh;

TEST_F(Tty, OnATerminalEachOperationSendsItsSequence) {
  // Colour numbers have blue as 1 and red as 4, the reverse of the ANSI codes, and 8 added means
  // bright: 14 is 8 + 6, yellow, which ANSI counts as 3, so 90 + 3 gives 93.
  const struct {
    const char *name;
    std::function<void()> op;
    const char *want;
  } cases[] = {
      {"black background", [] { setbg(0); }, "\033[40m"},
      {"blue background", [] { setbg(1); }, "\033[44m"},
      {"light grey text", [] { setfg(7); }, "\033[37m"},
      {"red text", [] { setfg(4); }, "\033[31m"},
      {"light green text", [] { setfg(10); }, "\033[92m"},
      {"yellow text", [] { setfg(14); }, "\033[93m"},
      {"white text", [] { setfg(15); }, "\033[97m"},
      {"bright cyan background", [] { setbg(11); }, "\033[106m"},
      {"white background", [] { setbg(15); }, "\033[107m"},
      {"clear", [] { cls(); }, "\033[2J\033[H"},
      {"block cursor", [] { setcursor(block); }, "\033[2 q"},
      {"normal cursor", [] { setcursor(normal); }, "\033[0 q"},
      {"default attributes", [] { ttyclose(); }, "\033[0m"},
      {"a bare LF keeps the column", [] { o("\nCOMPUTER:  Hi.\r\n\r\n"); },
       "\033DCOMPUTER:  Hi.\r\033D\r\033D"},
      {"text without LF passes", [] { o("YOU: "); }, "YOU: "},
      {"LFs in a row", [] { o("\n\n"); }, "\033D\033D"},
  };
  ansi("xterm", nullptr);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    screen.clear();
    c.op();
    EXPECT_EQ(shown(), c.want);
  }
}

// Without the ansi call, colours, clearing and cursor shapes leave no bytes, and LF stays LF.
TEST_F(Tty, OffATerminalOnlyTextGoesOutAsItStands) {
  setfg(14);
  setbg(0);
  cls();
  setcursor(block);
  o("\nCOMPUTER:  Hi.\r\n\r\n");
  setcursor(normal);
  ttyclose();
  EXPECT_EQ(shown(), "\nCOMPUTER:  Hi.\r\n\r\n");
}
