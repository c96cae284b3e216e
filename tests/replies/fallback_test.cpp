#include <string>

#include "tests/engine.h"

using Fallback = Engine;

static std::string spoken(const reply &r) { return std::string("\nCOMPUTER:  ") + said(r); }

TEST_F(Fallback, TheLastCharacterChoosesTheBranch) {
  // At second 1000 the general index is 13 and the draw after it picks the other groups'
  // text. When 13 was the last general prompt, every branch waits for second 1001 (general
  // index 7), and only the general branch takes the new index.
  const struct {
    const char *line;
    int before;  // lastgen on entry
    const char *want;
    int after;
    int waits;
  } cases[] = {
      {"Let us see,", 20, "\nCOMPUTER:  Did you want to add something to that?\r\n\r\n", 20, 0},
      {"Wait,", 20, "\nCOMPUTER:  Did you want to add something to that?\r\n\r\n", 20, 0},
      {"Is it raining?", 20, "\nCOMPUTER:  Perhaps the answer is in the question....\r\n\r\n", 20, 0},
      {"Why not?", 20, "\nCOMPUTER:  Perhaps the answer is in the question....\r\n\r\n", 20, 0},
      {"Really?", 20, "\nCOMPUTER:  Perhaps the answer is in the question....\r\n\r\n", 20, 0},
      {"Where?", 20, "\nCOMPUTER:  What makes you say that?\r\n\r\n", 13, 0},
      {"hmm?", 20, "\nCOMPUTER:  What makes you say that?\r\n\r\n", 13, 0},
      {"why?", 20, "\nCOMPUTER:  What makes you say that?\r\n\r\n", 13, 0},
      {"Stop it!", 20, "\nCOMPUTER:  Should we talk about something else?\r\n\r\n", 20, 0},
      {"Stop it! ", 20, "\nCOMPUTER:  What makes you say that?\r\n\r\n", 13, 0},
      {"I see", 20, "\nCOMPUTER:  What makes you say that?\r\n\r\n", 13, 0},
      {" hi", 20, "\nCOMPUTER:  What makes you say that?\r\n\r\n", 13, 0},
      {"hi there", 20, "\nCOMPUTER:  What makes you say that?\r\n\r\n", 13, 0},
      {"Let us see,", 13, "\nCOMPUTER:  Did you want to add something to that?\r\n\r\n", 13, 1},
      {"Is it raining?", 13, "\nCOMPUTER:  What comes to mind when you ask that?\r\n\r\n", 13, 1},
      {"Stop it!", 13, "\nCOMPUTER:  Is this a sensitive area for you?\r\n\r\n", 13, 1},
      {"so what", 13, "\nCOMPUTER:  Have you always felt this way?\r\n\r\n", 7, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::Message() << c.line << " after " << c.before);
    st = talkstate{};
    st.lastgen = c.before;
    clk = listclock{1000};
    reply r = answer(st, c.line, 1, clk);
    EXPECT_EQ(r.by, rule::none);
    EXPECT_EQ(spoken(r), c.want);
    EXPECT_EQ(st.lastgen, c.after);
    EXPECT_EQ(r.waits, c.waits);
    EXPECT_EQ(clk.waits, c.waits);
    EXPECT_EQ(st.gen, 1000u + static_cast<unsigned>(c.waits)) << "seeded from the clock for the next line";
  }
}

TEST_F(Fallback, TwoGeneralPromptsInARowDiffer) {
  clk = listclock{1000};  // the clock stands still until the program waits
  reply r = answer(st, "so what", 1, clk);
  EXPECT_EQ(spoken(r), "\nCOMPUTER:  What makes you say that?\r\n\r\n");
  EXPECT_EQ(clk.waits, 0);
  r = answer(st, "and then", 2, clk);
  EXPECT_EQ(clk.waits, 1);
  EXPECT_EQ(spoken(r), "\nCOMPUTER:  Have you always felt this way?\r\n\r\n");
  EXPECT_EQ(st.lastgen, 7);
}

TEST_F(Fallback, AWaitThatEndsInASecondOfTheSameIndexWaitsAgain) {
  // A clock that leaps (a machine that stalled): 1000, 1064 and 1118 all give index 13,
  // and 1119 gives 7.
  clk = listclock{1000, 1000, 1064, 1118, 1119};
  EXPECT_EQ(spoken(answer(st, "so what", 1, clk)), "\nCOMPUTER:  What makes you say that?\r\n\r\n");
  reply r = answer(st, "and then", 2, clk);
  EXPECT_EQ(r.waits, 2);
  EXPECT_EQ(spoken(r), "\nCOMPUTER:  Have you always felt this way?\r\n\r\n");
}

TEST_F(Fallback, TheFirstGeneralPromptIsNeverIndexTwenty) {
  clk = listclock{35};  // index 20 at second 35; second 36 gives 14
  reply r = answer(st, "so what", 1, clk);
  EXPECT_EQ(clk.waits, 1);
  EXPECT_EQ(spoken(r), "\nCOMPUTER:  Is this something you've been thinking of?\r\n\r\n");
  EXPECT_EQ(st.lastgen, 14);
}

TEST_F(Fallback, AStandingClockGoesOnAsIfItHadTicked) {
  // The wall clock's own wait answers the next second when the clock does not move; here
  // a clock that stands on 1000 and answers 1001 after the wait, as that one does.
  class standing final : public clocks {
   public:
    int64_t now() override { return 1000; }
    int64_t next(int64_t second) override { return second + 1; }
    int offset(int64_t) override { return 0; }
  } frozen;
  st.lastgen = 13;  // second 1000's index
  reply r = answer(st, "so what", 1, frozen);
  EXPECT_EQ(r.waits, 1);
  EXPECT_EQ(spoken(r), "\nCOMPUTER:  Have you always felt this way?\r\n\r\n");
}
