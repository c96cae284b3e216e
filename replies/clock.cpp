// The clock: the only file that reads the time, the zone or sleeps.
#include <algorithm>
#include <cmath>
#include <ctime>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include "replies/inner.h"

#ifdef __EMSCRIPTEN__
// A page's C library keeps its seconds in 32 bits, which end in January 2038: there the
// clock and the zone are JavaScript's own (web/clock.js), as a Date tells them.
// The milliseconds since 1970.
extern "C" double webnow();
// How far the local clock is ahead of UTC at second t, in seconds; not a number where the
// zone cannot tell.
extern "C" double weboffset(double t);
#endif

// One clock for the seconds and the wait alike: time() can lag this clock by a tick, and a
// wait that slept to the whole second by one clock and then asked the other slept on for
// almost a second more.
static stamp wall() {
#ifdef __EMSCRIPTEN__
  double ms = std::floor(webnow());
  double sec = std::floor(ms / 1000);
  return {static_cast<int64_t>(sec), static_cast<long>(ms - sec * 1000) * 1000000L};
#else
  timespec t;
  clock_gettime(CLOCK_REALTIME, &t);
  return {t.tv_sec, t.tv_nsec};
#endif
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

int64_t wallclock::now() { return wall().sec; }

int64_t wallclock::next(int64_t second) { return waitsecond(second, wall, steady, doze); }

// The zone's offset at second t, into off; false where the platform's calendar does not
// reach that second.
static bool zoneat(int64_t t, int &off) {
#ifdef __EMSCRIPTEN__
  double o = weboffset(static_cast<double>(t));
  if (!(std::fabs(o) <= 2 * 86400)) return false;  // not a number, or no zone's
  off = static_cast<int>(std::lround(o));
  return true;
#else
  // What the C library's calendar shows at t, taken as if it were UTC, is t moved by the offset.
  time_t at = t;
  tm local;
  if (at != t || !localtime_r(&at, &local)) return false;
  int64_t shown = daynumber(local.tm_year + 1900LL, local.tm_mon + 1, local.tm_mday) * 86400 +
                  local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
  off = static_cast<int>(shown - t);
  return true;
#endif
}

int wallclock::offset(int64_t t) { return zoneoffset(t); }

int zoneoffset(int64_t t) {
  int off = 0;
  if (zoneat(t, off)) return off;
  // Beyond the platform's calendar (Windows' ends in the year 3000, a Date's in 275760),
  // the same moment of the 400 years from 2000 has the zone's rule: over 400 years the
  // calendar repeats, and so does any rule of a zone's.
  const int64_t from = 946684800, cycle = 146097LL * 86400;  // 2000-01-01; 400 years
  int64_t into = ((t % cycle - from) % cycle + cycle) % cycle;
  if (zoneat(from + into, off)) return off;
  return 0;  // a platform with no calendar at all: UTC, the only zone it can be said to have
}

static const long long billion = 1000000000LL;

static long long nanos(timespec t) { return t.tv_sec * billion + t.tv_nsec; }

int64_t waitsecond(int64_t second, stamp (*readwall)(), timespec (*readsteady)(), void (*sleep)(timespec)) {
  const long long start = nanos(readsteady());
  long long last = start;
  // The time gone by is the steady clock's. What was asked of the sleeper counts only for
  // the sleeps the steady clock stood through: a sleeper may end early (an interruption, or
  // a sleep shorter than asked), and a wait that took what it asked for what had gone by
  // ended before the tick and answered a second the wall clock was not in yet.
  long long stood = 0, asked = 0;
  long before = -1;
  for (;;) {
    stamp t = readwall();
    if (t.sec != second) return t.sec;
    long long now = nanos(readsteady());
    if (now == last) stood += asked;
    last = now;
    long long left = std::min(billion - (now - start), billion - stood);
    if (left <= 0) return second + 1;  // a clock that stands still: on as if it had ticked
    long long rest = billion - t.nsec;  // to the whole second, and no further
    // A clock that did not move since the last try is not woken for again before the bound.
    if (t.nsec == before || rest > left) rest = left;
    before = t.nsec;
    sleep(rest >= billion ? timespec{1, 0} : timespec{0, static_cast<long>(rest)});
    asked = rest;
  }
}
