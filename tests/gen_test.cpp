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
