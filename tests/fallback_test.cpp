#include "tests/fixture.h"

using Fallback = Fresh;

// One turn's answer, without the seeding that the turn cycle does after a fallback.
static void answer(const char *line) {
  if (!rules(line)) fallback(line);
}

TEST_F(Fallback, TheLastCharacterChoosesTheBranch) {
  // At second 1000 the general index is 13; the draw after it picks the other groups' text.
  const struct {
    const char *line;
    const char *want;
    int lastgen;
  } cases[] = {
      {"Let us see,", "\nCOMPUTER:  Did you want to add something to that?\r\n\r\n", 20},
      {"Wait,", "\nCOMPUTER:  Did you want to add something to that?\r\n\r\n", 20},
      {"Is it raining?", "\nCOMPUTER:  Perhaps the answer is in the question....\r\n\r\n", 20},
      {"Why not?", "\nCOMPUTER:  Perhaps the answer is in the question....\r\n\r\n", 20},
      {"Really?", "\nCOMPUTER:  Perhaps the answer is in the question....\r\n\r\n", 20},
      {"Where?", "\nCOMPUTER:  What makes you say that?\r\n\r\n", 13},
      {"hmm?", "\nCOMPUTER:  What makes you say that?\r\n\r\n", 13},
      {"why?", "\nCOMPUTER:  What makes you say that?\r\n\r\n", 13},
      {"Stop it!", "\nCOMPUTER:  Should we talk about something else?\r\n\r\n", 20},
      {"Stop it! ", "\nCOMPUTER:  What makes you say that?\r\n\r\n", 13},
      {"I see", "\nCOMPUTER:  What makes you say that?\r\n\r\n", 13},
      {" hi", "\nCOMPUTER:  What makes you say that?\r\n\r\n", 13},
      {"hi there", "\nCOMPUTER:  What makes you say that?\r\n\r\n", 13},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    installfakes();
    clockat({1000});
    answer(c.line);
    EXPECT_EQ(screen, c.want);
    EXPECT_EQ(lastgen, c.lastgen);
    EXPECT_EQ(clockreads, 1);
    EXPECT_EQ(waits, 0);
  }
}

TEST_F(Fallback, TheGeneralIndexIsDrawnAndAwaitedOnEveryBranch) {
  // At second 1000 the general index is 13, the one given last: every branch waits for
  // second 1001, and only the general branch takes the new index (7).
  const struct {
    const char *line;
    const char *want;
    int lastgen;
  } cases[] = {
      {"Let us see,", "\nCOMPUTER:  Did you want to add something to that?\r\n\r\n", 13},
      {"Is it raining?", "\nCOMPUTER:  What comes to mind when you ask that?\r\n\r\n", 13},
      {"Stop it!", "\nCOMPUTER:  Is this a sensitive area for you?\r\n\r\n", 13},
      {"so what", "\nCOMPUTER:  Have you always felt this way?\r\n\r\n", 7},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    installfakes();
    clockat({1000});
    lastgen = 13;
    answer(c.line);
    EXPECT_EQ(screen, c.want);
    EXPECT_EQ(lastgen, c.lastgen);
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(clockreads, 2);
  }
}

TEST_F(Fallback, TwoGeneralPromptsInARowDiffer) {
  clockat({1000});  // the clock stands still until the program waits
  answer("so what");
  EXPECT_EQ(screen, "\nCOMPUTER:  What makes you say that?\r\n\r\n");
  EXPECT_EQ(waits, 0);
  screen.clear();
  answer("and then");
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(screen, "\nCOMPUTER:  Have you always felt this way?\r\n\r\n");
  EXPECT_EQ(lastgen, 7);
}

TEST_F(Fallback, TheLeadInIsOutBeforeTheWait) {
  lastgen = 13;
  nextsecond = [] {
    EXPECT_EQ(screen, "\nCOMPUTER:  ");
    ++waits;
  };
  clockat({1000, 1001});
  answer("so what");
  EXPECT_EQ(waits, 1);
}

TEST_F(Fallback, TheFirstGeneralPromptIsNeverIndexTwenty) {
  clockat({35});  // index 20 at second 35; second 36 gives 14
  answer("so what");
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(screen, "\nCOMPUTER:  Is this something you've been thinking of?\r\n\r\n");
  EXPECT_EQ(lastgen, 14);
}
