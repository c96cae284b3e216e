#include <string>

#include "tests/fixture.h"

using Rules = Fresh;

// The state after k draws from s, worked out here rather than asked of the program.
static uint32_t after(uint32_t s, int k) {
  while (k-- > 0) s = s * 22695477u + 1u;
  return s;
}

TEST_F(Rules, EachRuleTakesItsLinesAndOnlyThose) {
  // From state 30 the first result (10389) passes every gate and the second is 26644.
  const struct {
    const char *line;
    int draws;
    const char *want;
  } cases[] = {
      {"Can I go?", 1, "\nCOMPUTER:  You would know better than me.\r\n\r\n"},  // rule 1
      {"CAN I GO?", 1, "\nCOMPUTER:  You would know better than me.\r\n\r\n"},  // rule 1
      {"can i ?", 1, "\nCOMPUTER:  You would know better than me.\r\n\r\n"},  // rule 1
      {"Can I go", 0, ""},  // no rule
      {"can ig?", 0, ""},  // no rule
      {"Let me think", 0, "\nCOMPUTER:  Go on\r\n\r\n"},  // rule 2
      {"LET ME ", 0, "\nCOMPUTER:  Go on\r\n\r\n"},  // rule 2
      {"let me", 0, ""},  // no rule
      {"?", 1, "\nCOMPUTER:  Please reword that.\r\n\r\n"},  // rule 3
      {"eh?", 1, "\nCOMPUTER:  Please reword that.\r\n\r\n"},  // rule 3
      {"ok?", 1, "\nCOMPUTER:  Please reword that.\r\n\r\n"},  // rule 3
      {"hmm?", 0, ""},  // no rule
      {"why?", 0, ""},  // no rule
      {"TIME", 0, "\nCOMPUTER:  It is now 1:07 PM\r\n\r\n"},  // rule 4
      {"What Is The Time?", 0, "\nCOMPUTER:  It is now 1:07 PM\r\n\r\n"},  // rule 4
      {"what's the time?", 0, "\nCOMPUTER:  It is now 1:07 PM\r\n\r\n"},  // rule 4
      {"what is the time", 0, ""},  // no rule
      {"time?", 0, ""},  // no rule
      {"Today", 0, "\nCOMPUTER:  Today is July 4, 1996.\r\n\r\n"},  // rule 5
      {"DATE", 0, "\nCOMPUTER:  Today is July 4, 1996.\r\n\r\n"},  // rule 5
      {"Could you tell me what today's date is?", 0, "\nCOMPUTER:  Today is July 4, 1996.\r\n\r\n"},  // rule 5
      {"today?", 0, ""},  // no rule
      {"help", 0, "\nCOMPUTER:  To terminate our conversation, enter X.\r\n\r\n"},  // rule 6
      {"HELP", 0, "\nCOMPUTER:  To terminate our conversation, enter X.\r\n\r\n"},  // rule 6
      {"help me", 0, ""},  // no rule
      {"Hi", 0, "\nCOMPUTER:  Hello.\r\n\r\n"},  // rule 7
      {"hello", 0, "\nCOMPUTER:  Hello.\r\n\r\n"},  // rule 7
      {"hi there", 0, ""},  // no rule
      {" hi", 0, ""},  // no rule
      {"I am tired", 1, "\nCOMPUTER:  You must be.\r\n\r\n"},  // rule 8
      {"I AMBLED", 1, "\nCOMPUTER:  You must be.\r\n\r\n"},  // rule 8
      {"I'm not sure", 1, "\nCOMPUTER:  You must be.\r\n\r\n"},  // rule 8
      {"i am not going", 1, "\nCOMPUTER:  You must be.\r\n\r\n"},  // rule 8
      {"I'm", 0, ""},  // no rule
      {"no", 2, "\nCOMPUTER:  Why not yes?\r\n\r\n"},  // rule 9
      {"NO", 2, "\nCOMPUTER:  Why not yes?\r\n\r\n"},  // rule 9
      {"not now", 2, "\nCOMPUTER:  Why not yes?\r\n\r\n"},  // rule 9
      {"note", 0, ""},  // no rule
      {"not", 0, ""},  // no rule
      {"nope", 0, ""},  // no rule
      {"yes", 2, "\nCOMPUTER:  You're sure about that?\r\n\r\n"},  // rule 10
      {"Yeah", 2, "\nCOMPUTER:  You're sure about that?\r\n\r\n"},  // rule 10
      {"yes sir", 0, ""},  // no rule
      {"maybe", 2, "\nCOMPUTER:  So there's a possibility.\r\n\r\n"},  // rule 11
      {"I don't know", 2, "\nCOMPUTER:  So there's a possibility.\r\n\r\n"},  // rule 11
      {"I SUPPOSE SO", 2, "\nCOMPUTER:  So there's a possibility.\r\n\r\n"},  // rule 11
      {"it might", 0, ""},  // no rule
      {"because", 2, "\nCOMPUTER:  Is that what you think it is?\r\n\r\n"},  // rule 12
      {"Because I said so", 2, "\nCOMPUTER:  Is that what you think it is?\r\n\r\n"},  // rule 12
      {"BECAUSEWAY", 2, "\nCOMPUTER:  Is that what you think it is?\r\n\r\n"},  // rule 12
      {"becaus", 0, ""},  // no rule
      {"I will go", 1, "\nCOMPUTER:  Is this important?\r\n\r\n"},  // rule 13
      {"I WILL NOT GO", 1, "\nCOMPUTER:  Is this important?\r\n\r\n"},  // rule 13
      {"i'll go", 2, "\nCOMPUTER:  Are you really going to?\r\n\r\n"},  // rule 13
      {"I'll go", 0, ""},  // no rule
      {"I'LL go", 0, ""},  // no rule
      {"i won't go", 2, "\nCOMPUTER:  What would it mean if you did?\r\n\r\n"},  // rule 14
      {"I COULD NOT stay", 2, "\nCOMPUTER:  What would it mean if you did?\r\n\r\n"},  // rule 14
      {"I cannot swim", 2, "\nCOMPUTER:  What would it mean if you did?\r\n\r\n"},  // rule 14
      {"i do not care", 2, "\nCOMPUTER:  What if you could?\r\n\r\n"},  // rule 15
      {"I don't like it", 2, "\nCOMPUTER:  What if you could?\r\n\r\n"},  // rule 15
      {"i feel sad", 2, "\nCOMPUTER:  Tell me how you feel.\r\n\r\n"},  // rule 16
      {"I hope so much", 2, "\nCOMPUTER:  Tell me how you feel.\r\n\r\n"},  // rule 16
      {"I'd like tea", 2, "\nCOMPUTER:  Tell me how you feel.\r\n\r\n"},  // rule 16
      {"You are nice", 1, "\nCOMPUTER:  As you were saying....\r\n\r\n"},  // rule 17
      {"you're nice", 1, "\nCOMPUTER:  As you were saying....\r\n\r\n"},  // rule 17
      {"YOU'D", 1, "\nCOMPUTER:  As you were saying....\r\n\r\n"},  // rule 17
      {"your turn", 0, ""},  // no rule
      {"i want a car", 2, "\nCOMPUTER:  What would satisfy this desire?\r\n\r\n"},  // rule 18
      {"I NEED help", 2, "\nCOMPUTER:  What would satisfy this desire?\r\n\r\n"},  // rule 18
      {"i pray daily", 2, "\nCOMPUTER:  What would satisfy this desire?\r\n\r\n"},  // rule 18
      {"if it rains?", 1, "\nCOMPUTER:  I'm not sure.\r\n\r\n"},  // rule 19
      {"IF ONLY?", 1, "\nCOMPUTER:  I'm not sure.\r\n\r\n"},  // rule 19
      {"if it rains", 0, ""},  // no rule
      {"if you say so", 1, "\nCOMPUTER:  Perhaps if you told me more....\r\n\r\n"},  // rule 20
      {"IF YOU SAY", 1, "\nCOMPUTER:  Perhaps if you told me more....\r\n\r\n"},  // rule 20
      {"if you say so.", 1, "\nCOMPUTER:  Perhaps if you told me more....\r\n\r\n"},  // rule 20
      {"bye", 1, "\nCOMPUTER:  Are you really leaving?\r\n\r\n"},  // rule 21
      {"Goodbye", 1, "\nCOMPUTER:  Are you really leaving?\r\n\r\n"},  // rule 21
      {"EXIT", 1, "\nCOMPUTER:  Are you really leaving?\r\n\r\n"},  // rule 21
      {"logoff", 1, "\nCOMPUTER:  Are you really leaving?\r\n\r\n"},  // rule 21
      {"good bye", 0, ""},  // no rule
      {"k", 0, "\nCOMPUTER:  I did not understand that.\r\n\r\n"},  // rule 22
      {"!", 0, "\nCOMPUTER:  I did not understand that.\r\n\r\n"},  // rule 22
      {",", 0, "\nCOMPUTER:  I did not understand that.\r\n\r\n"},  // rule 22
      {"\x80", 0, "\nCOMPUTER:  I did not understand that.\r\n\r\n"},  // rule 22
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.line));
    screen.clear();
    genstate = 30;
    clockat({836485620});  // 13:07 on 4 July 1996
    EXPECT_EQ(rules(c.line, dia), *c.want != '\0');
    EXPECT_EQ(shown(), c.want);
    EXPECT_EQ(genstate, after(30, c.draws));
  }
}

TEST_F(Rules, OnlyTheAsciiLettersFold) {
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char c = static_cast<char>(b);
    const bool letter = c == 'o' || c == 'O';
    screen.clear();
    EXPECT_EQ(rules((std::string("hell") + c).c_str(), dia), letter);
    EXPECT_EQ(rules((std::string(1, c) + "elp").c_str(), dia), c == 'h' || c == 'H');
    EXPECT_EQ(rules((std::string("i") + c + "m x").c_str(), dia), c == '\'');
  }
}

TEST_F(Rules, AFailedGateFallsThroughToTheNextRulesOwnDraw) {
  // From second 179: "i cannot" fails rule 14 and passes rule 15, "i'd like"
  // fails rule 16 and passes rule 18, and at last "i cannot" fails both and reaches the fallback.
  clockat({179});
  seed();
  EXPECT_TRUE(rules("i cannot swim", dia));
  EXPECT_EQ(shown(), "\nCOMPUTER:  I don't know why.\r\n\r\n");
  screen.clear();
  EXPECT_TRUE(rules("i'd like tea", dia));
  EXPECT_EQ(shown(), "\nCOMPUTER:  What else do you want?\r\n\r\n");
  screen.clear();
  EXPECT_FALSE(rules("i cannot swim", dia));
  EXPECT_EQ(shown(), "");
  EXPECT_EQ(genstate, after(179, 8));
}

TEST_F(Rules, LeaveTakingPointsToTheWayOutFromTheTwentiethLine) {
  // From second 310 the first three picks of the leave group are all index 0.
  clockat({310});
  seed();
  const struct {
    int dia;
    const char *want;
  } cases[] = {
      {1, "\nCOMPUTER:  Leaving so soon?\r\n\r\n"},
      {19, "\nCOMPUTER:  Leaving so soon?\r\n\r\n"},
      {20, "\nCOMPUTER:  If you must leave, enter X to end this session.\r\n\r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.dia);
    screen.clear();
    dia = c.dia;
    EXPECT_TRUE(rules("bye", dia));
    EXPECT_EQ(shown(), c.want);
  }
}

TEST_F(Rules, IsqLooksOnlyAtTheLastCharacter) {
  EXPECT_TRUE(isq("?"));
  EXPECT_TRUE(isq("why?"));
  EXPECT_FALSE(isq("why? "));
  EXPECT_FALSE(isq("?!"));
  EXPECT_FALSE(isq(""));
}
