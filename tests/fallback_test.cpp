#include "tests/fixture.h"

using Fallback = Fresh;

// One turn's answer, without the seeding that the turn cycle does after a fallback.
static void answer(const char *line) {
  if (!rules(line, dia)) fallback(line);
}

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
    installfakes();
    clockat({1000});
    lastgen = c.before;
    answer(c.line);
    EXPECT_EQ(shown(), c.want);
    EXPECT_EQ(lastgen, c.after);
    EXPECT_EQ(waits, c.waits);
    EXPECT_EQ(clockreads, 1 + c.waits);
  }
}

TEST_F(Fallback, TwoGeneralPromptsInARowDiffer) {
  clockat({1000});  // the clock stands still until the program waits
  answer("so what");
  EXPECT_EQ(shown(), "\nCOMPUTER:  What makes you say that?\r\n\r\n");
  EXPECT_EQ(waits, 0);
  screen.clear();
  answer("and then");
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(shown(), "\nCOMPUTER:  Have you always felt this way?\r\n\r\n");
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
  EXPECT_EQ(shown(), "\nCOMPUTER:  Is this something you've been thinking of?\r\n\r\n");
  EXPECT_EQ(lastgen, 14);
}
