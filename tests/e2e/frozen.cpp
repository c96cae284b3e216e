// A wall clock that stands still, preloaded into palaver for its picture and for the
// comparisons with the web build: the time it tells and the draws it seeds from the second
// are then the same on every run. It stands at PALAVER_FROZEN, in seconds since 1970,
// where that is set. The steady clock is left running, so waits that count on it still end.
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>

// Thursday, 24 December 2026, 13:07:00 UTC, unless the environment says otherwise.
static time_t frozen() {
  const char *at = std::getenv("PALAVER_FROZEN");
  return at ? static_cast<time_t>(std::strtoll(at, nullptr, 10)) : 1798117620;
}

static bool iswall(clockid_t id) { return id == CLOCK_REALTIME || id == CLOCK_REALTIME_COARSE; }

extern "C" int clock_gettime(clockid_t id, timespec *t) noexcept {
  if (!iswall(id)) return static_cast<int>(syscall(SYS_clock_gettime, id, t));
  *t = {frozen(), 0};
  return 0;
}

extern "C" time_t time(time_t *t) noexcept {
  if (t) *t = frozen();
  return frozen();
}
