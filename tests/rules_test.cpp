/*
 * Feeds single typed lines to answer and checks the number of the rule that replied, the words it
 * gave and, in places, how far the random generator moved. The cases work on the fixture's state
 * st and clock clk; since a reply can advance st.gen, its starting value decides both which gates
 * pass and which wording is picked. The big table resets that state before each row, while the
 * later tests on gates and leave-taking seed once and let successive lines draw on from one
 * another. The last test calls isq directly.
 */
#include <string>

#include "tests/engine.h"

using Rules = Engine;

// What the person sees of a keyword rule's answer; nothing when the fallback answered.
static std::string spoken(const reply &r) { return r.rule ? std::string("\nCOMPUTER:  ") + said(r) : ""; }

TEST_F(Rules, EachRuleTakesItsLinesAndOnlyThose) {
  // From state 30 the first result (10389) passes every gate and the second is 26644.
  const uint32_t after[] = {30, 680864311, 3893657444};  // the state after no, one and two draws
  // Near misses stand beside the matches to fix where a rule stops. "ok?" has three characters and
  // goes to rule 3, "hmm?" has four and goes to none; "?" alone is rule 3's, though other single
  // characters go to rule 22; "LET ME " matches only with its trailing blank.
  const struct {
    const char *line;
    int draws;
    const char *want;
    int rule;  // 0: none, and the fallback answers
  } cases[] = {
      {"Can I go?", 1, "\nCOMPUTER:  You would know better than me.\r\n\r\n", 1},
      {"CAN I GO?", 1, "\nCOMPUTER:  You would know better than me.\r\n\r\n", 1},
      {"can i ?", 1, "\nCOMPUTER:  You would know better than me.\r\n\r\n", 1},
      {"Can I go", 0, "", 0},
      {"can ig?", 0, "", 0},
      {"Let me think", 0, "\nCOMPUTER:  Go on\r\n\r\n", 2},
      {"LET ME ", 0, "\nCOMPUTER:  Go on\r\n\r\n", 2},
      {"let me", 0, "", 0},
      {"?", 1, "\nCOMPUTER:  Please reword that.\r\n\r\n", 3},
      {"eh?", 1, "\nCOMPUTER:  Please reword that.\r\n\r\n", 3},
      {"ok?", 1, "\nCOMPUTER:  Please reword that.\r\n\r\n", 3},
      {"hmm?", 0, "", 0},
      {"why?", 0, "", 0},
      {"TIME", 0, "\nCOMPUTER:  It is now 1:07 PM\r\n\r\n", 4},
      {"What Is The Time?", 0, "\nCOMPUTER:  It is now 1:07 PM\r\n\r\n", 4},
      {"what's the time?", 0, "\nCOMPUTER:  It is now 1:07 PM\r\n\r\n", 4},
      {"what is the time", 0, "", 0},
      {"time?", 0, "", 0},
      {"Today", 0, "\nCOMPUTER:  Today is July 4, 1996.\r\n\r\n", 5},
      {"DATE", 0, "\nCOMPUTER:  Today is July 4, 1996.\r\n\r\n", 5},
      {"Could you tell me what today's date is?", 0, "\nCOMPUTER:  Today is July 4, 1996.\r\n\r\n", 5},
      {"today?", 0, "", 0},
      {"help", 0, "\nCOMPUTER:  To terminate our conversation, enter X.\r\n\r\n", 6},
      {"HELP", 0, "\nCOMPUTER:  To terminate our conversation, enter X.\r\n\r\n", 6},
      {"help me", 0, "", 0},
      {"Hi", 0, "\nCOMPUTER:  Hello.\r\n\r\n", 7},
      {"hello", 0, "\nCOMPUTER:  Hello.\r\n\r\n", 7},
      {"hi there", 0, "", 0},
      {" hi", 0, "", 0},
      {"I am tired", 1, "\nCOMPUTER:  You must be.\r\n\r\n", 8},
      {"I AMBLED", 1, "\nCOMPUTER:  You must be.\r\n\r\n", 8},
      {"I'm not sure", 1, "\nCOMPUTER:  You must be.\r\n\r\n", 8},
      {"i am not going", 1, "\nCOMPUTER:  You must be.\r\n\r\n", 8},
      {"I'm", 0, "", 0},
      {"no", 2, "\nCOMPUTER:  Why not yes?\r\n\r\n", 9},
      {"NO", 2, "\nCOMPUTER:  Why not yes?\r\n\r\n", 9},
      {"not now", 2, "\nCOMPUTER:  Why not yes?\r\n\r\n", 9},
      {"note", 0, "", 0},
      {"not", 0, "", 0},
      {"nope", 0, "", 0},
      {"yes", 2, "\nCOMPUTER:  You're sure about that?\r\n\r\n", 10},
      {"Yeah", 2, "\nCOMPUTER:  You're sure about that?\r\n\r\n", 10},
      {"yes sir", 0, "", 0},
      {"maybe", 2, "\nCOMPUTER:  So there's a possibility.\r\n\r\n", 11},
      {"I don't know", 2, "\nCOMPUTER:  So there's a possibility.\r\n\r\n", 11},
      {"I SUPPOSE SO", 2, "\nCOMPUTER:  So there's a possibility.\r\n\r\n", 11},
      {"it might", 0, "", 0},
      {"because", 2, "\nCOMPUTER:  Is that what you think it is?\r\n\r\n", 12},
      {"Because I said so", 2, "\nCOMPUTER:  Is that what you think it is?\r\n\r\n", 12},
      {"BECAUSEWAY", 2, "\nCOMPUTER:  Is that what you think it is?\r\n\r\n", 12},
      {"becaus", 0, "", 0},
      {"I will go", 1, "\nCOMPUTER:  Is this important?\r\n\r\n", 13},
      {"I WILL NOT GO", 1, "\nCOMPUTER:  Is this important?\r\n\r\n", 13},
      {"i'll go", 2, "\nCOMPUTER:  Are you really going to?\r\n\r\n", 13},
      {"I'll go", 0, "", 0},
      {"I'LL go", 0, "", 0},
      {"i won't go", 2, "\nCOMPUTER:  What would it mean if you did?\r\n\r\n", 14},
      {"I COULD NOT stay", 2, "\nCOMPUTER:  What would it mean if you did?\r\n\r\n", 14},
      {"I cannot swim", 2, "\nCOMPUTER:  What would it mean if you did?\r\n\r\n", 14},
      {"i do not care", 2, "\nCOMPUTER:  What if you could?\r\n\r\n", 15},
      {"I don't like it", 2, "\nCOMPUTER:  What if you could?\r\n\r\n", 15},
      {"i feel sad", 2, "\nCOMPUTER:  Tell me how you feel.\r\n\r\n", 16},
      {"I hope so much", 2, "\nCOMPUTER:  Tell me how you feel.\r\n\r\n", 16},
      {"I'd like tea", 2, "\nCOMPUTER:  Tell me how you feel.\r\n\r\n", 16},
      {"You are nice", 1, "\nCOMPUTER:  As you were saying....\r\n\r\n", 17},
      {"you're nice", 1, "\nCOMPUTER:  As you were saying....\r\n\r\n", 17},
      {"YOU'D", 1, "\nCOMPUTER:  As you were saying....\r\n\r\n", 17},
      {"your turn", 0, "", 0},
      {"i want a car", 2, "\nCOMPUTER:  What would satisfy this desire?\r\n\r\n", 18},
      {"I NEED help", 2, "\nCOMPUTER:  What would satisfy this desire?\r\n\r\n", 18},
      {"i pray daily", 2, "\nCOMPUTER:  What would satisfy this desire?\r\n\r\n", 18},
      {"if it rains?", 1, "\nCOMPUTER:  I'm not sure.\r\n\r\n", 19},
      {"IF ONLY?", 1, "\nCOMPUTER:  I'm not sure.\r\n\r\n", 19},
      {"if it rains", 0, "", 0},
      {"if you say so", 1, "\nCOMPUTER:  Perhaps if you told me more....\r\n\r\n", 20},
      {"IF YOU SAY", 1, "\nCOMPUTER:  Perhaps if you told me more....\r\n\r\n", 20},
      {"if you say so.", 1, "\nCOMPUTER:  Perhaps if you told me more....\r\n\r\n", 20},
      {"bye", 1, "\nCOMPUTER:  Are you really leaving?\r\n\r\n", 21},
      {"Goodbye", 1, "\nCOMPUTER:  Are you really leaving?\r\n\r\n", 21},
      {"EXIT", 1, "\nCOMPUTER:  Are you really leaving?\r\n\r\n", 21},
      {"logoff", 1, "\nCOMPUTER:  Are you really leaving?\r\n\r\n", 21},
      {"good bye", 0, "", 0},
      {"k", 0, "\nCOMPUTER:  I did not understand that.\r\n\r\n", 22},
      {"!", 0, "\nCOMPUTER:  I did not understand that.\r\n\r\n", 22},
      {",", 0, "\nCOMPUTER:  I did not understand that.\r\n\r\n", 22},
      {"\x80", 0, "\nCOMPUTER:  I did not understand that.\r\n\r\n", 22},
  };
  for (const auto &c : cases) {
    // PrintToString quotes and escapes the line, so that a trailing blank or the byte 0x80 can be
    // read in a failure.
    SCOPED_TRACE(testing::PrintToString(c.line));
    // The row before may have drawn, and both want and after hold only for a start from 30.
    st.gen = 30;
    // Noon that day is 836481600; 4020 seconds more are 67 minutes, hence the 1:07 PM in the rows
    // for rule 4.
    clk = listclock{836485620};  // 13:07 on 4 July 1996
    reply r = answer(st, c.line, 1, clk);
    EXPECT_EQ(r.rule, c.rule);
    EXPECT_EQ(spoken(r), c.want);
    // When the fallback answers, neither its words nor its effect on the generator is compared, so
    // draws means nothing in a row with rule 0.
    if (c.rule) {
      EXPECT_EQ(st.gen, after[c.draws]);
    }
  }
}

// Nothing resets the generator between bytes: rules 6 and 7 draw nothing and rule 8 draws only its
// pick, so the rule numbers expected here do not hang on its state.
TEST_F(Rules, OnlyTheAsciiLettersFold) {
  // Starts at 1 because a zero byte would end the C string early, leaving "hell" or an empty line.
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char c = static_cast<char>(b);
    const bool letter = c == 'o' || c == 'O';
    EXPECT_EQ(answer(st, (std::string("hell") + c).c_str(), 1, clk).rule, letter ? 7 : 0);
    EXPECT_EQ(answer(st, (std::string(1, c) + "elp").c_str(), 1, clk).rule, c == 'h' || c == 'H' ? 6 : 0);
    EXPECT_EQ(answer(st, (std::string("i") + c + "m x").c_str(), 1, clk).rule, c == '\'' ? 8 : 0);
  }
}

TEST_F(Rules, AFailedGateFallsThroughToTheNextRulesOwnDraw) {
  // From second 179: "i cannot" fails rule 14 and passes rule 15, "i'd like"
  // fails rule 16 and passes rule 18, and at last "i cannot" fails both and reaches the fallback.
  seed(st, 179);
  // The same words go to rule 14 in the table, from state 30. Here its gate fails, and rule 15
  // draws afresh instead of reusing the failed result.
  reply r = answer(st, "i cannot swim", 1, clk);
  EXPECT_EQ(r.rule, 15);
  EXPECT_EQ(spoken(r), "\nCOMPUTER:  I don't know why.\r\n\r\n");
  r = answer(st, "i'd like tea", 2, clk);
  EXPECT_EQ(r.rule, 18);
  EXPECT_EQ(spoken(r), "\nCOMPUTER:  What else do you want?\r\n\r\n");
  // Six draws from the seed, three for each of the two lines. This and the count of clock reads
  // are checked before the third line, so that they cover keyword answers only.
  EXPECT_EQ(st.gen, 1203695677u) << "three draws a line: a failed gate, a passed gate, a pick";
  EXPECT_EQ(clk.reads, 0) << "a keyword answer does not seed";
  // Carries on from the state just checked, with no new seed; a changed number of draws in the
  // lines above would change which gates fail here.
  EXPECT_EQ(answer(st, "i cannot swim", 3, clk).rule, 0);
}

TEST_F(Rules, LeaveTakingPointsToTheWayOutFromTheTwentiethLine) {
  // From second 310 the first three picks of the leave group are all index 0.
  seed(st, 310);
  const struct {
    int dia;
    const char *want;
  } cases[] = {
      {1, "\nCOMPUTER:  Leaving so soon?\r\n\r\n"},
      {19, "\nCOMPUTER:  Leaving so soon?\r\n\r\n"},
      {20, "\nCOMPUTER:  If you must leave, enter X to end this session.\r\n\r\n"},
  };
  // The seed is set once, outside the loop, so each "bye" takes the next of the three picks. With
  // the index the same throughout, only dia can change the words, and 19 and 20 mark the two sides
  // of the switch. A fourth row would need its pick checked first.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.dia);
    reply r = answer(st, "bye", c.dia, clk);
    EXPECT_EQ(r.rule, 21);
    EXPECT_EQ(spoken(r), c.want);
  }
}

// "why? " fails because its last character is the blank, and "?!" because a question mark earlier
// in the line does not count. The empty string has no last character, so isq must allow for zero
// length before it looks at one.
TEST_F(Rules, IsqLooksOnlyAtTheLastCharacter) {
  EXPECT_TRUE(isq("?"));
  EXPECT_TRUE(isq("why?"));
  EXPECT_FALSE(isq("why? "));
  EXPECT_FALSE(isq("?!"));
  EXPECT_FALSE(isq(""));
}
