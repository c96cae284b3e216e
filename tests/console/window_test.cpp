/*
 * Checks the exact bytes drawagain sends when it rebuilds the window from the console's record.
 * Each test prints first, then flushes and empties the device's capture, so that only the redraw
 * is compared.
 */
#include <string>

#include "console/inner.h"
#include "tests/fixture.h"

using Window = Fresh;

// What the window shows after it is drawn again at a size: the record is what o and the
// colours sent on a terminal since the last clear.
TEST_F(Window, IsDrawnAgainFromItsRecordAtTheNewSize) {
  const struct {
    const char *name;
    const char *said;
    int rows, cols;
    // Columns to leave room for below the record: 6 take one row at 80 columns but two at 4, so a
    // window of 4 rows then keeps just the rows 3 and 4.
    size_t line;
    std::string want;
  } cases[] = {
      {"rows as they were", "ab\r\ncd\r\n", 24, 80, 6, "\033[2J\033[Hab\r\033Dcd\r\033D"},
      {"a row longer than the window wraps", "abcde\r\n", 24, 2, 6, "\033[2J\033[Habcde\r\033D"},
      {"a bare LF keeps the column", "ab\ncd\r\n", 24, 80, 6, "\033[2J\033[Hab\033Dcd\r\033D"},
      {"only the newest rows, above room for the line", "1\r\n2\r\n3\r\n4\r\n", 3, 80, 6,
       "\033[2J\033[H3\r\033D4\r\033D"},
      {"a line of two rows takes two", "1\r\n2\r\n3\r\n4\r\n", 4, 4, 6, "\033[2J\033[H3\r\033D4\r\033D"},
      {"a wide character that does not fit begins the next row", "a\xe6\x97\xa5\r\n", 24, 2, 6,
       "\033[2J\033[Ha\xe6\x97\xa5\r\033D"},
      {"rows wrapped away above are gone", "abcdef\r\n", 3, 2, 0, "\033[2J\033[Hcdef\r\033D"},
      {"a top row begun in from the edge", "ab\ncd\r\n", 2, 80, 0, "\033[2J\033[H\033[3Gcd\r\033D"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    onterminal("xterm", "1");
    o(*con, c.said);
    flush(*con);
    dev->out.clear();
    drawagain(*con, c.rows, c.cols, c.line);
    EXPECT_EQ(shown(), c.want);
  }
}

TEST_F(Window, TheColoursInForceComeFirstAndAClearBeginsTheRecordAnew) {
  onterminal("xterm");
  setfg(*con, 15);
  setbg(*con, 0);
  o(*con, "gone\r\n");
  // Drops the row said before it but not the colours: 15 and 0 still lead the redraw as 97 and 40,
  // while 14, set later, goes out as 93 in its own place.
  cls(*con);
  o(*con, "kept\r\n");
  setfg(*con, 14);
  o(*con, "YOU: ");
  flush(*con);
  dev->out.clear();
  drawagain(*con, 24, 80, 0);
  EXPECT_EQ(shown(), "\033[2J\033[H\033[97m\033[40mkept\r\033D\033[93mYOU: ");
}
