// The time and date sentences.
#include <cstdio>
#include <ctime>

#include "replies/replies.h"
#include "console/console.h"

static const char *const months[] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};

void timedate(int kind) {
  time_t t = now();
  tm local;
  if (!localtime_r(&t, &local)) {
    o("\r\n\r\n");  // a clock past what tm holds: nothing true to say, but the answer's line ends
    return;
  }
  char text[64];
  if (kind == 1) {
    int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
    std::snprintf(text, sizeof text, "It is now %d:%02d %s\r\n\r\n", hour, local.tm_min,
                  local.tm_hour < 12 ? "AM" : "PM");
  } else if (kind == 2) {
    std::snprintf(text, sizeof text, "Today is %s %d, %lld.\r\n\r\n", months[local.tm_mon], local.tm_mday,
                  local.tm_year + 1900LL);  // past the year 2^31 the sum outgrows an int
  } else {
    return;
  }
  o(text);
}
