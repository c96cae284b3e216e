// The clock: the only file that reads the time or sleeps.
#include <algorithm>
#include <ctime>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "replies/replies.h"

// One clock for the seconds and the wait alike: time() can lag this clock by a tick, and a
// wait that slept to the whole second by one clock and then asked the other slept on for
// almost a second more.
static timespec wall() {
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return t;
}

// The bound on the wait, which no setting of the wall clock can move.
static timespec steady() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t;
}

// An interruption only ends this try early; the wait reads the clock again. mingw's
// nanosleep sleeps whole milliseconds and drops the rest, so that one asked for 0.3 ms
// returns at once, and a browser's sleeps are whole milliseconds too: asked in whole
// milliseconds, rounded up, the last sleep of a wait does not end short of the tick and
// leave the wait to spin to it. In a browser the page must go on drawing meanwhile: the
// sleep is an await there, and the C library's spins.
static void doze(timespec t) {
#if defined(_WIN32) || defined(__EMSCRIPTEN__)
  t.tv_nsec = (t.tv_nsec + 999999) / 1000000 * 1000000;
  if (t.tv_nsec == 1000000000L) t = {t.tv_sec + 1, 0};
#endif
#ifdef __EMSCRIPTEN__
  emscripten_sleep(static_cast<unsigned>(t.tv_sec * 1000 + t.tv_nsec / 1000000));
#else
  nanosleep(&t, nullptr);
#endif
}

time_t wallclock::now() { return wall().tv_sec; }

time_t wallclock::next(time_t second) { return waitsecond(second, wall, steady, doze); }

static const long long billion = 1000000000LL;

static long long nanos(timespec t) { return t.tv_sec * billion + t.tv_nsec; }

time_t waitsecond(time_t second, timespec (*readwall)(), timespec (*readsteady)(), void (*sleep)(timespec)) {
  const long long start = nanos(readsteady());
  long long last = start;
  // The time gone by is the steady clock's. What was asked of the sleeper counts only for
  // the sleeps the steady clock stood through: a sleeper may end early (an interruption, or
  // a sleep shorter than asked), and a wait that took what it asked for what had gone by
  // ended before the tick and answered a second the wall clock was not in yet.
  long long stood = 0, asked = 0;
  long before = -1;
  for (;;) {
    timespec t = readwall();
    if (t.tv_sec != second) return t.tv_sec;
    long long now = nanos(readsteady());
    if (now == last) stood += asked;
    last = now;
    long long left = std::min(billion - (now - start), billion - stood);
    if (left <= 0) return second + 1;  // a clock that stands still: on as if it had ticked
    long long rest = billion - t.tv_nsec;  // to the whole second, and no further
    // A clock that did not move since the last try is not woken for again before the bound.
    if (t.tv_nsec == before || rest > left) rest = left;
    before = t.tv_nsec;
    sleep(rest >= billion ? timespec{1, 0} : timespec{0, static_cast<long>(rest)});
    asked = rest;
  }
}
