// A wall clock that stands still, preloaded into palaver for its picture: the time it
// tells and the draws it seeds from the second are then the same on every run. The
// steady clock is left running, so waits that count on it still end.
#include <sys/syscall.h>
#include <unistd.h>

#include <ctime>

// Thursday, 24 December 2026, 13:07:00 UTC.
static const time_t frozen = 1798117620;

static bool iswall(clockid_t id) { return id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE; }

extern "C" int clock_gettime(clockid_t id, timespec *t) noexcept {
  if (!iswall(id)) return static_cast<int>(syscall(SYS_clock_gettime, id, t));
  *t = {frozen, 0};
  return 0;
}

extern "C" time_t time(time_t *t) noexcept {
  if (t) *t = frozen;
  return frozen;
}
