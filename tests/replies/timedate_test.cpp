#include <cstdint>
#include <string>

#include "tests/engine.h"

using Timedate = Engine;

static std::string sentence(ask kind, int64_t t, int offset = 0) {
  char out[48];
  timedate(kind, t, offset, out, sizeof out);
  return out;
}

TEST_F(Timedate, SaysTheTimeAndTheDateOnTheCalendar) {
  const int india = 5 * 3600 + 1800, newfoundland = -(3 * 3600 + 1800);
  const struct {
    int64_t at;
    int offset;
    ask kind;
    const char *want;
  } cases[] = {
      {5 * 60, 0, ask::time, "It is now 12:05 AM\r\n\r\n"},                    // 00:05
      {12 * 3600 + 30 * 60, 0, ask::time, "It is now 12:30 PM\r\n\r\n"},       // 12:30
      {13 * 3600 + 7 * 60, 0, ask::time, "It is now 1:07 PM\r\n\r\n"},         // 13:07
      {11 * 3600 + 59 * 60 + 59, 0, ask::time, "It is now 11:59 AM\r\n\r\n"},  // 11:59:59
      {23 * 3600 + 0 * 60, 0, ask::time, "It is now 11:00 PM\r\n\r\n"},        // 23:00
      {836481600, 0, ask::date, "Today is July 4, 1996.\r\n\r\n"},             // 1996-07-04 12:00
      {978307200, 0, ask::date, "Today is January 1, 2001.\r\n\r\n"},          // 2001-01-01 00:00
      {978307200 - 1, 0, ask::date, "Today is December 31, 2000.\r\n\r\n"},    // one second before
      {-1, 0, ask::date, "Today is December 31, 1969.\r\n\r\n"},               // before 1970
      {-1, 0, ask::time, "It is now 11:59 PM\r\n\r\n"},
      {951782400, 0, ask::date, "Today is February 29, 2000.\r\n\r\n"},     // a leap day of a 400th year
      {978307200, newfoundland, ask::date, "Today is December 31, 2000.\r\n\r\n"},  // behind UTC
      {978307200 - 1, india, ask::time, "It is now 5:29 AM\r\n\r\n"},               // ahead of it
      // The ends of 64 bits, 292 billion years either way, even with the zone's offset added.
      {INT64_MAX, 0, ask::date, "Today is December 4, 292277026596.\r\n\r\n"},  // 15:30:07
      {INT64_MAX, 0, ask::time, "It is now 3:30 PM\r\n\r\n"},
      {INT64_MAX, india, ask::time, "It is now 9:00 PM\r\n\r\n"},
      {INT64_MIN, newfoundland, ask::time, "It is now 4:59 AM\r\n\r\n"},  // 08:29:52
      {INT64_MIN, newfoundland, ask::date, "Today is January 27, -292277022657.\r\n\r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.want);
    EXPECT_EQ(sentence(c.kind, c.at, c.offset), c.want);
  }
}

TEST_F(Timedate, TheLongestSentenceFitsItsReply) {
  // The longest month, a day of two digits, and the year with the most characters: the
  // reply's own buffer takes it whole.
  reply r;
  timedate(ask::date, -9223372036833508800, 0, r.clock, sizeof r.clock);
  EXPECT_EQ(std::string(said(r)), "Today is September 30, -292277022657.\r\n\r\n");
}

// The wall clock's zone, as the system tells it, with the calendar's sentences: the same on
// every platform, whatever its time_t, from 2038 to the end of the century and past it.
TEST_F(Timedate, TellsTheDatesPast2038InEachZone) {
  const char *const zones[] = {"UTC0", "IST-5:30", "NST3:30"};
  const struct {
    int64_t at;
    const char *want[3][2];  // in each zone, the time and the date
  } cases[] = {
      {2147483647,  // 2^31 - 1
       {{"3:14 AM", "January 19, 2038"}, {"8:44 AM", "January 19, 2038"}, {"11:44 PM", "January 18, 2038"}}},
      {2147483648,  // 2^31
       {{"3:14 AM", "January 19, 2038"}, {"8:44 AM", "January 19, 2038"}, {"11:44 PM", "January 18, 2038"}}},
      {4294967296,  // 2^32
       {{"6:28 AM", "February 7, 2106"}, {"11:58 AM", "February 7, 2106"}, {"2:58 AM", "February 7, 2106"}}},
      {3171328829,  // 2070-06-30 04:40:29
       {{"4:40 AM", "June 30, 2070"}, {"10:10 AM", "June 30, 2070"}, {"1:10 AM", "June 30, 2070"}}},
      {4102444799,  // 2099-12-31 23:59:59
       {{"11:59 PM", "December 31, 2099"}, {"5:29 AM", "January 1, 2100"}, {"8:29 PM", "December 31, 2099"}}},
      {4107542399,  // 2100-02-28 23:59:59: no leap day in 2100
       {{"11:59 PM", "February 28, 2100"}, {"5:29 AM", "March 1, 2100"}, {"8:29 PM", "February 28, 2100"}}},
      {4107542400,  // 2100-03-01 00:00
       {{"12:00 AM", "March 1, 2100"}, {"5:30 AM", "March 1, 2100"}, {"8:30 PM", "February 28, 2100"}}},
  };
  for (size_t z = 0; z < std::size(zones); ++z) {
    setenv("TZ", zones[z], 1);
    tzset();
    for (const auto &c : cases) {
      SCOPED_TRACE(testing::Message() << zones[z] << " at " << c.at);
      int offset = zoneoffset(c.at);
      EXPECT_EQ(sentence(ask::time, c.at, offset), std::string("It is now ") + c.want[z][0] + "\r\n\r\n");
      EXPECT_EQ(sentence(ask::date, c.at, offset), std::string("Today is ") + c.want[z][1] + ".\r\n\r\n");
    }
  }
}

TEST_F(Timedate, TheZonesRuleHoldsBeyondThePlatformsCalendar) {
  // Summer and winter in 2070, and the same moments of the calendar four billion years
  // before and after, where neither Windows' calendar nor glibc's reaches.
  setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
  tzset();
  const int64_t summer = 3171328829, winter = 3157113600, cycle = 146097LL * 86400;  // 2070-01-17
  const struct {
    int64_t at;
    int want;
  } cases[] = {
      {summer, -4 * 3600}, {winter, -5 * 3600},
      {summer - 10000000 * cycle, -4 * 3600}, {winter - 10000000 * cycle, -5 * 3600},
      {summer + 10000000 * cycle, -4 * 3600}, {winter + 10000000 * cycle, -5 * 3600},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.at);
    EXPECT_EQ(zoneoffset(c.at), c.want);
  }
}
