#include <vector>

#include "tests/fixture.h"

using Gen = Fresh;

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
    genstate = c.state;
    for (int want : c.want) EXPECT_EQ(draw(), want);
  }
}

TEST_F(Gen, SeedKeepsTheLowSixteenBitsOfTheSecond) {
  clockat({0x12345678, 0x12345678});
  genstate = 0xDEADBEEF;
  seed();
  EXPECT_EQ(genstate, 0x5678u);
  EXPECT_EQ(draw(), 30874);
  seed();  // the same second gives the same next result
  EXPECT_EQ(draw(), 30874);
  EXPECT_EQ(clockreads, 2);
}

TEST_F(Gen, GatePassesOnlyAboveItsThreshold) {
  const struct {
    uint32_t state;  // its next result's last digit is in the comment
    int t;
    bool want;
  } cases[] = {
      {2, 2, false},  // 692: 2 is not above 2
      {10, 2, true},  // 3463
      {10, 3, false},
      {7, 3, true},  // 2424
      {7, 4, false},
      {4, 4, true},  // 1385
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << "state " << c.state << " t " << c.t);
    genstate = c.state;
    EXPECT_EQ(gate(c.t), c.want);
    EXPECT_EQ(genstate, c.state * 22695477u + 1u) << "a gate takes exactly one draw";
  }
}

TEST_F(Gen, PickTakesTheResultModuloTheGroupSize) {
  static const char *const group[] = {"a", "b", "c", "d", "e", "f", "g"};
  genstate = 0;  // next result 0
  EXPECT_STREQ(pick(group, 7), "a");
  // 346 mod 7 is 3, mod 5 is 1
  genstate = 1;
  EXPECT_STREQ(pick(group, 7), "d");
  genstate = 1;
  EXPECT_STREQ(pick(group, 5), "b");
}

// The real wait, on a clock that hands out these readings, one per read, then stands.
static std::vector<timespec> readings;
static size_t nread = 0;
static std::vector<timespec> slept;
static timespec listed() { return readings[nread < readings.size() ? nread++ : readings.size() - 1]; }
static void noted(timespec t) { slept.push_back(t); }

TEST(Wait, SleepsToTheWholeSecondAndNoFurther) {
  const struct {
    const char *name;
    std::vector<timespec> clock;
    std::vector<long> want;  // the nanoseconds of each sleep
  } cases[] = {
      {"one sleep to the whole second", {{5, 999999000}, {6, 100}}, {1000}},
      {"woken early, the rest of the way", {{5, 200000000}, {5, 999999990}, {6, 0}}, {800000000, 10}},
      {"on the second itself, a whole second", {{5, 0}, {6, 0}}, {1000000000}},
      {"a clock that stands still costs a millisecond a try",
       {{5, 999999999}, {5, 999999999}, {5, 999999999}, {6, 0}}, {1, 1000000, 1000000}},
      {"a clock set back ends the wait", {{5, 500000000}, {4, 0}}, {500000000}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    readings = c.clock;
    nread = 0;
    slept.clear();
    waitsecond(listed, noted);
    std::vector<long> got;
    for (timespec t : slept) {
      EXPECT_TRUE(t.tv_nsec >= 0 && t.tv_nsec < 1000000000L) << "nanosleep takes no such interval";
      got.push_back(t.tv_sec * 1000000000L + t.tv_nsec);
    }
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(nread, c.clock.size());
  }
}
