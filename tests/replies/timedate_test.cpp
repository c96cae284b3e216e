#include <string>

#include "tests/engine.h"

using Timedate = Engine;

static std::string sentence(ask kind, time_t t) {
  char out[48];
  timedate(kind, t, out, sizeof out);
  return out;
}

TEST_F(Timedate, SaysTheTimeAndTheDateFromTheLocalClock) {
  const struct {
    time_t at;
    ask kind;
    const char *want;
  } cases[] = {
      {5 * 60, ask::time, "It is now 12:05 AM\r\n\r\n"},                     // 00:05
      {12 * 3600 + 30 * 60, ask::time, "It is now 12:30 PM\r\n\r\n"},        // 12:30
      {13 * 3600 + 7 * 60, ask::time, "It is now 1:07 PM\r\n\r\n"},          // 13:07
      {11 * 3600 + 59 * 60 + 59, ask::time, "It is now 11:59 AM\r\n\r\n"},   // 11:59:59
      {23 * 3600 + 0 * 60, ask::time, "It is now 11:00 PM\r\n\r\n"},         // 23:00
      {836481600, ask::date, "Today is July 4, 1996.\r\n\r\n"},              // 1996-07-04 12:00
      {978307200, ask::date, "Today is January 1, 2001.\r\n\r\n"},           // 2001-01-01 00:00
      {978307200 - 1, ask::date, "Today is December 31, 2000.\r\n\r\n"},     // one second before
#ifndef _WIN32
      {67768036160140800 + 40 * 86400, ask::date, "Today is February 10, 2147485547.\r\n\r\n"},  // past 2^31 years
      {67768036160140800 + 40 * 86400, ask::time, "It is now 12:00 AM\r\n\r\n"},
#else
      // Windows' C library keeps its calendar up to 0x793406fff seconds, early in 3001.
      {0x793406fff, ask::date, "Today is January 1, 3001.\r\n\r\n"},  // 07:59:59
      {0x793406fff, ask::time, "It is now 7:59 AM\r\n\r\n"},
      {0x793406fff + 1, ask::date, "\r\n\r\n"},
#endif
      {INT64_MAX, ask::time, "\r\n\r\n"},  // beyond any calendar, the answer's line still ends
      {INT64_MAX, ask::date, "\r\n\r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(sentence(c.kind, c.at), c.want);
  }
}

TEST_F(Timedate, FollowsTheLocalZone) {
  setenv("TZ", "EST5", 1);
  tzset();
  // 2001-01-01 00:00 UTC is 19:00 the day before
  EXPECT_EQ(sentence(ask::time, 978307200) + sentence(ask::date, 978307200),
            "It is now 7:00 PM\r\n\r\nToday is December 31, 2000.\r\n\r\n");
}

TEST_F(Timedate, TheLongestSentenceFitsItsReply) {
  // The longest date the C library can tell: the reply's own buffer takes it whole.
  reply r;
#ifndef _WIN32
  timedate(ask::date, 67768036191676799, r.clock, sizeof r.clock);
  EXPECT_EQ(std::string(said(r)), "Today is December 31, 2147485547.\r\n\r\n");
#else
  timedate(ask::date, 32527224000, r.clock, sizeof r.clock);  // within Windows' calendar
  EXPECT_EQ(std::string(said(r)), "Today is September 30, 3000.\r\n\r\n");
#endif
}
