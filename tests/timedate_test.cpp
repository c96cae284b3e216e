/*
 * Sets the clock to a chosen instant, calls timedate and compares all that reached the screen:
 * kind 1 tells the time, kind 2 the date, and kind 3 nothing. The table's expected hours hold in
 * UTC, and the second test then changes the zone.
 */
#include "tests/fixture.h"

using Timedate = Fresh;

TEST_F(Timedate, SaysTheTimeAndTheDateFromTheLocalClock) {
  const struct {
    time_t at;
    int kind;
    const char *want;
  } cases[] = {
      {5 * 60, 1, "It is now 12:05 AM\r\n\r\n"},                     // 00:05
      {12 * 3600 + 30 * 60, 1, "It is now 12:30 PM\r\n\r\n"},        // 12:30
      {13 * 3600 + 7 * 60, 1, "It is now 1:07 PM\r\n\r\n"},          // 13:07
      {11 * 3600 + 59 * 60 + 59, 1, "It is now 11:59 AM\r\n\r\n"},   // 11:59:59
      {23 * 3600 + 0 * 60, 1, "It is now 11:00 PM\r\n\r\n"},         // 23:00
      {836481600, 2, "Today is July 4, 1996.\r\n\r\n"},              // 1996-07-04 12:00
      {978307200, 2, "Today is January 1, 2001.\r\n\r\n"},           // 2001-01-01 00:00
      {978307200 - 1, 2, "Today is December 31, 2000.\r\n\r\n"},     // one second before
      {978307200, 3, ""},                                            // no such kind
      {67768036160140800 + 40 * 86400, 2, "Today is February 10, 2147485547.\r\n\r\n"},  // past 2^31 years
      {67768036160140800 + 40 * 86400, 1, "It is now 12:00 AM\r\n\r\n"},
      {INT64_MAX, 1, "\r\n\r\n"},  // beyond any calendar, the answer's line still ends
      {INT64_MAX, 2, "\r\n\r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.want);
    screen.clear();
    clockat({c.at});
    timedate(c.kind);
    EXPECT_EQ(shown(), c.want);
    // The clock is read once for each call, even for a kind that prints nothing.
    EXPECT_EQ(clockreads, 1);
  }
}

TEST_F(Timedate, FollowsTheLocalZone) {
  // EST5 is five hours behind UTC with no summer time, so the hour and the date both have to move.
  // tzset makes the C library take up the changed TZ.
  setenv("TZ", "EST5", 1);
  tzset();
  clockat({978307200});  // 2001-01-01 00:00 UTC is 19:00 the day before
  timedate(1);
  timedate(2);
  EXPECT_EQ(shown(), "It is now 7:00 PM\r\n\r\nToday is December 31, 2000.\r\n\r\n");
}
