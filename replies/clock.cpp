// The clock: the only file that reads the time or sleeps.
#include <cerrno>
#include <ctime>

#include "replies/replies.h"

static time_t realnow() { return std::time(nullptr); }

// Sleeps to the next whole second rather than polling, so the wait costs no CPU.
static void realnextsecond() {
  time_t start = std::time(nullptr);
  while (std::time(nullptr) == start) {
    timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    timespec rest = {0, 1000000000L - t.tv_nsec};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
  }
}

time_t (*now)() = realnow;
void (*nextsecond)() = realnextsecond;
