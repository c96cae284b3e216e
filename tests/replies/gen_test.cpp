#include <vector>

#include "tests/engine.h"

using Gen = Engine;

TEST_F(Gen, DrawsFollowTheSequenceFromAKnownState) {
  const struct {
    uint32_t state;
    int want[3];
  } cases[] = {
      {0, {0, 346, 130}},  // state 0 gives 0 and leaves the state at 1
      {1, {346, 130, 10982}},
      {0xFFFFFFFFu, {32421, 561, 22046}},  // the multiply wraps at 2^32
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.state);
    st.gen = c.state;
    for (int want : c.want) EXPECT_EQ(draw(st), want);
  }
}

TEST_F(Gen, SeedKeepsTheLowSixteenBitsOfTheSecond) {
  st.gen = 0xDEADBEEF;
  seed(st, 0x12345678);
  EXPECT_EQ(st.gen, 0x5678u);
  EXPECT_EQ(draw(st), 30874);
  seed(st, 0x12345678);  // the same second gives the same next result
  EXPECT_EQ(draw(st), 30874);
  seed(st, -1);  // a second before 1970 keeps its low bits too
  EXPECT_EQ(st.gen, 0xFFFFu);
}

TEST_F(Gen, GatePassesOnlyAboveItsThreshold) {
  const struct {
    uint32_t state;  // its next result's last digit is in the comment
    int t;
    bool want;
    uint32_t after;  // one draw on
  } cases[] = {
      {2, 2, false, 45390955},  // 692: 2 is not above 2
      {10, 2, true, 226954771},  // 3463
      {10, 3, false, 226954771},
      {7, 3, true, 158868340},  // 2424
      {7, 4, false, 158868340},
      {4, 4, true, 90781909},  // 1385
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " t " << c.t);
    st.gen = c.state;
    EXPECT_EQ(gate(st, c.t), c.want);
    EXPECT_EQ(st.gen, c.after) << "a gate takes exactly one draw";
  }
}

// The wall clock's wait, on clocks that hand out these readings, one per read, then stand.
static std::vector<stamp> walls;
static std::vector<timespec> steadies;
static size_t nwall = 0, nsteady = 0;
static std::vector<timespec> slept;
template <class reading>
static reading from(const std::vector<reading> &list, size_t &n) {
  return list[n < list.size() ? n++ : list.size() - 1];
}
static stamp listedwall() { return from(walls, nwall); }
static timespec listedsteady() { return from(steadies, nsteady); }
static void noted(timespec t) { slept.push_back(t); }

TEST(Wait, SleepsToTheWholeSecondAndNoFurther) {
  const struct {
    const char *name;
    std::vector<stamp> wall;
    std::vector<timespec> steady;
    std::vector<long long> want;  // the nanoseconds of each sleep
    int64_t second;               // the second to go on with
  } cases[] = {
      {"one sleep to the whole second", {{5, 999999000}, {6, 100}}, {{50, 0}}, {1000}, 6},
      {"woken early, the rest of the way", {{5, 200000000}, {5, 999999990}, {6, 0}},
       {{50, 0}, {50, 0}, {50, 800000000}}, {800000000, 10}, 6},
      {"on the second itself, a whole second", {{5, 0}, {6, 0}}, {{50, 0}}, {1000000000}, 6},
      {"already past the second: no wait", {{6, 5}}, {{50, 0}}, {}, 6},
      {"a clock set back ends the wait", {{5, 500000000}, {4, 0}}, {{50, 0}}, {500000000}, 4},
      {"a clock that stands still: one more sleep, to the end of the second's bound",
       {{5, 999000000}}, {{50, 0}, {50, 0}, {50, 1000000}, {51, 0}}, {1000000, 999000000}, 6},
      {"a clock frozen on its whole second", {{5, 0}}, {{50, 0}, {50, 0}, {51, 0}}, {1000000000}, 6},
      {"a clock that crawls: the bound still holds, by the steady clock", {{5, 100}, {5, 200}, {5, 300}},
       {{50, 0}, {50, 0}, {50, 999999000}, {51, 0}}, {999999900, 1000}, 6},
      {"both clocks frozen: a second's sleep in all", {{5, 999000000}}, {{50, 0}}, {1000000, 999000000}, 6},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    walls = c.wall;
    steadies = c.steady;
    nwall = nsteady = 0;
    slept.clear();
    EXPECT_EQ(waitsecond(5, listedwall, listedsteady, noted), c.second);
    std::vector<long long> got;  // not long: on Windows a long is 32 bits, narrower than time_t
    for (timespec t : slept) {
      EXPECT_TRUE(t.tv_nsec >= 0 && t.tv_nsec < 1000000000L) << "nanosleep takes no such interval";
      got.push_back(t.tv_sec * 1000000000LL + t.tv_nsec);
    }
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(nwall, c.wall.size()) << "the wait ends on the wall clock's last reading";
  }
}

// Clocks that run as the wait reads them, a tenth of a microsecond a reading, and sleepers
// that give less than was asked; the wall clock's second starts at 5 s, the steady one at 50.
static long long passed = 0, from0 = 0;
static long long (*slept_for)(long long asked);
static timespec reading(long long ns) {
  timespec t{};
  t.tv_sec = ns / 1000000000;
  t.tv_nsec = static_cast<long>(ns % 1000000000);
  return t;
}
static stamp runningwall() {
  passed += 100;
  timespec t = reading(5000000000LL + from0 + passed);
  return {t.tv_sec, t.tv_nsec};
}
static timespec runningsteady() {
  passed += 100;
  return reading(50000000000LL + passed);
}
static void shortsleep(timespec t) { passed += slept_for(t.tv_sec * 1000000000LL + t.tv_nsec); }

TEST(Wait, ASleeperThatEndsEarlyDoesNotEndTheWaitBeforeTheTick) {
  const struct {
    const char *name;
    long long (*sleeps)(long long);
  } sleepers[] = {
      {"whole milliseconds, the rest dropped", [](long long ns) { return ns / 1000000 * 1000000; }},
      {"half of what was asked", [](long long ns) { return ns / 2; }},
      {"at once, as if interrupted each time", [](long long) { return 0LL; }},
  };
  for (const auto &s : sleepers) {
    for (long long into : {100LL, 300000LL, 500000000LL, 999700000LL}) {
      SCOPED_TRACE(testing::Message() << s.name << ", " << into << " ns into the second");
      slept_for = s.sleeps;
      from0 = into;
      passed = 0;
      EXPECT_EQ(waitsecond(5, runningwall, runningsteady, shortsleep), 6);
      long long at = 5000000000LL + from0 + passed;
      EXPECT_GE(at, 6000000000LL) << "answered 6 while the wall clock was still in 5";
      EXPECT_LT(at, 6002000000LL) << "and soon after the tick";
    }
  }
}
