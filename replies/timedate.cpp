// The time and date sentences, and the calendar they are told in.
#include <cstdio>

#include "replies/inner.h"

static const char *const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
static_assert(sizeof months / sizeof *months == 12);

static const int64_t daylong = 86400;

// Whole days and eras rounded down, so that a second before 1970 belongs to the day before.
static int64_t below(int64_t n, int64_t d) { return n / d - (n % d < 0); }

// The calendar counted from March, so that the leap day ends the year: a day of the 400
// years of an era (146097 days) gives its year of the era, and the year's day its month.
// Eras start on 1 March 2000 - 400n, day 730425 after 0000-03-01; 1970-01-01 is day 719468.
civil civilday(int64_t days) {
  int64_t z = days + 719468;
  int64_t era = below(z, 146097);
  int64_t doe = z - era * 146097;                                      // 0 to 146096
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;  // 0 to 399
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);                // 0 to 365, from 1 March
  int mp = static_cast<int>((5 * doy + 2) / 153);                        // 0 to 11, from March
  civil c;
  c.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  c.month = mp < 10 ? mp + 3 : mp - 9;
  c.year = yoe + era * 400 + (c.month <= 2);
  return c;
}

int64_t daynumber(int64_t year, int month, int day) {
  year -= month <= 2;
  int64_t era = below(year, 400);
  int64_t yoe = year - era * 400;
  int64_t doy = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void timedate(ask kind, int64_t t, int offset, char *out, size_t cap) {
  // Split before the offset is added, so that no second of the 64 bits overflows.
  int64_t days = below(t, daylong), second = t % daylong + offset;
  if (t % daylong < 0) second += daylong;
  days += below(second, daylong);
  second -= below(second, daylong) * daylong;
  int hour = static_cast<int>(second / 3600), minute = static_cast<int>(second / 60 % 60);
  if (kind == ask::time) {
    std::snprintf(out, cap, "It is now %d:%02d %s\r\n\r\n", hour % 12 == 0 ? 12 : hour % 12, minute,
                  hour < 12 ? "AM" : "PM");
  } else {
    civil c = civilday(days);
    std::snprintf(out, cap, "Today is %s %d, %lld.\r\n\r\n", months[c.month - 1], c.day,
                  c.year);
  }
}
