// The clock: the only file that reads the time or sleeps.
#include <ctime>

#include "replies/replies.h"

// One clock for the seconds and the wait alike: time() can lag this clock by a tick, and a
// wait that slept to the whole second by one clock and then asked the other slept on for
// almost a second more.
static timespec realclock() {
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return t;
}

static time_t realnow() { return realclock().tv_sec; }

// An interruption only ends this try early; the wait reads the clock again.
static void realsleep(timespec t) { nanosleep(&t, nullptr); }

static void realnextsecond() { waitsecond(realclock, realsleep); }

// A clock that stands still is tried again after this long, rather than at once.
static const long standstill = 1000000;  // nanoseconds

void waitsecond(timespec (*clock)(), void (*sleep)(timespec)) {
  timespec t = clock();
  const time_t start = t.tv_sec;
  long before = -1;
  while (t.tv_sec == start) {
    long rest = 1000000000L - t.tv_nsec;  // to the whole second, and no further
    if (t.tv_nsec == before && rest < standstill) rest = standstill;
    before = t.tv_nsec;
    sleep(rest >= 1000000000L ? timespec{1, 0} : timespec{0, rest});
    t = clock();
  }
}

time_t (*now)() = realnow;
void (*nextsecond)() = realnextsecond;
