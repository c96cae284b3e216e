// The time and date sentences.
#include <cstdio>

#include "replies/replies.h"

static const char *const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
static_assert(sizeof months / sizeof *months == 12);

void timedate(ask kind, time_t t, char *out, size_t cap) {
  tm local;
  if (!localtime_r(&t, &local)) {
    std::snprintf(out, cap, "\r\n\r\n");  // a clock past what tm holds: nothing true to say, but the line ends
    return;
  }
  if (kind == ask::time) {
    int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    std::snprintf(out, cap, "It is now %d:%02d %s\r\n\r\n", hour, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
  } else {
    std::snprintf(out, cap, "Today is %s %d, %lld.\r\n\r\n", months[local.tm_mon], local.tm_mday,
                  local.tm_year + 1900LL);  // past the year 2^31 the sum outgrows an int
  }
}
