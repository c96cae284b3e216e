/*
 * Feeds single lines to the answering engine and checks which keyword rule takes each, what it
 * says and how many random draws it spends. Each test first puts the generator in a known state,
 * directly or by seeding from a chosen second, because gates and picks both consume draws and so
 * decide the outcome together. Rules are tried in order, and a line that matches but fails a gate
 * goes on to later rules and at last to the fallback. The fallback seeds the generator from the
 * clock, so a test that chains several lines relies on keyword rules answering all but the last.
 */
#include <string>

#include "tests/engine.h"

using Rules = Engine;

// What the person sees of a keyword rule's answer; nothing when the fallback answered.
static std::string spoken(const reply &r) { return r.by != rule::none ? std::string("\nCOMPUTER:  ") + said(r) : ""; }

TEST_F(Rules, EachRuleTakesItsLinesAndOnlyThose) {
  // From state 30 the first result (10389) passes every gate and the second is 26644.
  const uint32_t after[] = {30, 680864311, 3893657444};  // the state after no, one and two draws
  const struct {
    const char *line;
    // Index into the states above: 0 for a fixed answer, 1 for a pick alone, 2 for a gate and then
    // a pick. It isn't checked on rows where the fallback answers.
    int draws;
    const char *want;
    rule by;  // none: the fallback answers
  } cases[] = {
      {"Can I go?", 1, "\nCOMPUTER:  You would know better than me.\r\n\r\n", rule::canq},
      {"CAN I GO?", 1, "\nCOMPUTER:  You would know better than me.\r\n\r\n", rule::canq},
      {"can i ?", 1, "\nCOMPUTER:  You would know better than me.\r\n\r\n", rule::canq},
      {"Can I go", 0, "", rule::none},
      {"can ig?", 0, "", rule::none},
      {"Let me think", 0, "\nCOMPUTER:  Go on\r\n\r\n", rule::letme},
      {"LET ME ", 0, "\nCOMPUTER:  Go on\r\n\r\n", rule::letme},
      {"let me", 0, "", rule::none},
      {"?", 1, "\nCOMPUTER:  Please reword that.\r\n\r\n", rule::shortq},
      {"eh?", 1, "\nCOMPUTER:  Please reword that.\r\n\r\n", rule::shortq},
      {"ok?", 1, "\nCOMPUTER:  Please reword that.\r\n\r\n", rule::shortq},
      {"hmm?", 0, "", rule::none},
      {"why?", 0, "", rule::none},
      {"TIME", 0, "\nCOMPUTER:  It is now 1:07 PM\r\n\r\n", rule::time},
      {"What Is The Time?", 0, "\nCOMPUTER:  It is now 1:07 PM\r\n\r\n", rule::time},
      {"what's the time?", 0, "\nCOMPUTER:  It is now 1:07 PM\r\n\r\n", rule::time},
      {"what is the time", 0, "", rule::none},
      {"time?", 0, "", rule::none},
      {"Today", 0, "\nCOMPUTER:  Today is July 4, 1996.\r\n\r\n", rule::date},
      {"DATE", 0, "\nCOMPUTER:  Today is July 4, 1996.\r\n\r\n", rule::date},
      {"Could you tell me what today's date is?", 0, "\nCOMPUTER:  Today is July 4, 1996.\r\n\r\n", rule::date},
      {"today?", 0, "", rule::none},
      {"help", 0, "\nCOMPUTER:  To terminate our conversation, enter X.\r\n\r\n", rule::help},
      {"HELP", 0, "\nCOMPUTER:  To terminate our conversation, enter X.\r\n\r\n", rule::help},
      {"help me", 0, "", rule::none},
      {"Hi", 0, "\nCOMPUTER:  Hello.\r\n\r\n", rule::hello},
      {"hello", 0, "\nCOMPUTER:  Hello.\r\n\r\n", rule::hello},
      {"hi there", 0, "", rule::none},
      {" hi", 0, "", rule::none},
      {"I am tired", 1, "\nCOMPUTER:  You must be.\r\n\r\n", rule::iam},
      {"I AMBLED", 1, "\nCOMPUTER:  You must be.\r\n\r\n", rule::iam},
      {"I'm not sure", 1, "\nCOMPUTER:  You must be.\r\n\r\n", rule::iam},
      {"i am not going", 1, "\nCOMPUTER:  You must be.\r\n\r\n", rule::iam},
      {"I'm", 0, "", rule::none},
      {"no", 2, "\nCOMPUTER:  Why not yes?\r\n\r\n", rule::saidno},
      {"NO", 2, "\nCOMPUTER:  Why not yes?\r\n\r\n", rule::saidno},
      {"not now", 2, "\nCOMPUTER:  Why not yes?\r\n\r\n", rule::saidno},
      {"note", 0, "", rule::none},
      {"not", 0, "", rule::none},
      {"nope", 0, "", rule::none},
      {"yes", 2, "\nCOMPUTER:  You're sure about that?\r\n\r\n", rule::saidyes},
      {"Yeah", 2, "\nCOMPUTER:  You're sure about that?\r\n\r\n", rule::saidyes},
      {"yes sir", 0, "", rule::none},
      {"maybe", 2, "\nCOMPUTER:  So there's a possibility.\r\n\r\n", rule::unsure},
      {"I don't know", 2, "\nCOMPUTER:  So there's a possibility.\r\n\r\n", rule::unsure},
      {"I SUPPOSE SO", 2, "\nCOMPUTER:  So there's a possibility.\r\n\r\n", rule::unsure},
      {"it might", 0, "", rule::none},
      {"maybe not", 0, "", rule::none},
      {"because", 2, "\nCOMPUTER:  Is that what you think it is?\r\n\r\n", rule::cause},
      {"Because I said so", 2, "\nCOMPUTER:  Is that what you think it is?\r\n\r\n", rule::cause},
      {"BECAUSEWAY", 2, "\nCOMPUTER:  Is that what you think it is?\r\n\r\n", rule::cause},
      {"becaus", 0, "", rule::none},
      {"I will go", 1, "\nCOMPUTER:  Is this important?\r\n\r\n", rule::willdo},
      {"I WILL NOT GO", 1, "\nCOMPUTER:  Is this important?\r\n\r\n", rule::willdo},
      {"i'll go", 2, "\nCOMPUTER:  Are you really going to?\r\n\r\n", rule::willdo},
      {"I'll go", 0, "", rule::none},
      {"I'LL go", 0, "", rule::none},
      {"i won't go", 2, "\nCOMPUTER:  What would it mean if you did?\r\n\r\n", rule::wont},
      {"I COULD NOT stay", 2, "\nCOMPUTER:  What would it mean if you did?\r\n\r\n", rule::wont},
      {"I cannot swim", 2, "\nCOMPUTER:  What would it mean if you did?\r\n\r\n", rule::wont},
      {"i do not care", 2, "\nCOMPUTER:  What if you could?\r\n\r\n", rule::dont},
      {"I don't like it", 2, "\nCOMPUTER:  What if you could?\r\n\r\n", rule::dont},
      {"i feel sad", 2, "\nCOMPUTER:  Tell me how you feel.\r\n\r\n", rule::feel},
      {"I hope so much", 2, "\nCOMPUTER:  Tell me how you feel.\r\n\r\n", rule::feel},
      {"I'd like tea", 2, "\nCOMPUTER:  Tell me how you feel.\r\n\r\n", rule::feel},
      {"You are nice", 1, "\nCOMPUTER:  As you were saying....\r\n\r\n", rule::aboutme},
      {"you're nice", 1, "\nCOMPUTER:  As you were saying....\r\n\r\n", rule::aboutme},
      {"YOU'D", 1, "\nCOMPUTER:  As you were saying....\r\n\r\n", rule::aboutme},
      {"your turn", 0, "", rule::none},
      {"i want a car", 2, "\nCOMPUTER:  What would satisfy this desire?\r\n\r\n", rule::want},
      {"I NEED help", 2, "\nCOMPUTER:  What would satisfy this desire?\r\n\r\n", rule::want},
      {"i pray daily", 2, "\nCOMPUTER:  What would satisfy this desire?\r\n\r\n", rule::want},
      {"if it rains?", 1, "\nCOMPUTER:  I'm not sure.\r\n\r\n", rule::ifq},
      {"IF ONLY?", 1, "\nCOMPUTER:  I'm not sure.\r\n\r\n", rule::ifq},
      {"if it rains", 0, "", rule::none},
      {"if you say so", 1, "\nCOMPUTER:  Perhaps if you told me more....\r\n\r\n", rule::sayso},
      {"IF YOU SAY", 1, "\nCOMPUTER:  Perhaps if you told me more....\r\n\r\n", rule::sayso},
      {"if you say so.", 1, "\nCOMPUTER:  Perhaps if you told me more....\r\n\r\n", rule::sayso},
      {"if you say more", 0, "", rule::none},
      {"bye", 1, "\nCOMPUTER:  Are you really leaving?\r\n\r\n", rule::leave},
      {"Goodbye", 1, "\nCOMPUTER:  Are you really leaving?\r\n\r\n", rule::leave},
      {"EXIT", 1, "\nCOMPUTER:  Are you really leaving?\r\n\r\n", rule::leave},
      {"logoff", 1, "\nCOMPUTER:  Are you really leaving?\r\n\r\n", rule::leave},
      {"good bye", 0, "", rule::none},
      {"bye now", 0, "", rule::none},
      {"k", 0, "\nCOMPUTER:  I did not understand that.\r\n\r\n", rule::single},
      {"!", 0, "\nCOMPUTER:  I did not understand that.\r\n\r\n", rule::single},
      {",", 0, "\nCOMPUTER:  I did not understand that.\r\n\r\n", rule::single},
      {"\x80", 0, "\nCOMPUTER:  I did not understand that.\r\n\r\n", rule::single},
  };
  for (const auto &c : cases) {
    // Printed with escapes, so that the row holding the single byte 0x80 stays readable in a
    // failure message.
    SCOPED_TRACE(testing::PrintToString(c.line));
    // Set afresh for each row, since the row before has moved the generator on. The first result,
    // 10389, ends in 9 and so passes any gate; a gated rule then picks with 26644, an ungated one
    // with 10389 itself.
    st.gen = 30;
    clk = listclock{836485620};  // 13:07 on 4 July 1996
    reply r = answer(st, c.line, 1, clk);
    EXPECT_EQ(r.by, c.by);
    EXPECT_EQ(spoken(r), c.want);
    // After a fallback the state comes from the clock and says nothing about the draws a rule
    // made, so it is compared only when a keyword rule answered.
    if (c.by != rule::none) {
      EXPECT_EQ(st.gen, after[c.draws]);
    }
  }
}

TEST_F(Rules, OnlyTheAsciiLettersFold) {
  // Starts at 1 because a zero byte would end the C string early. The third check catches folding
  // that sets bit 0x20 on every byte: byte 7 would then become the apostrophe, 0x27, and the line
  // would pass for "i'm x". Bytes from 128 up must not match either, whether char is signed or
  // not. The three rules hoped for here have no gate, so the generator state left by the line
  // before doesn't matter.
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char c = static_cast<char>(b);
    const bool letter = c == 'o' || c == 'O';
    EXPECT_EQ(answer(st, (std::string("hell") + c).c_str(), 1, clk).by, letter ? rule::hello : rule::none);
    EXPECT_EQ(answer(st, (std::string(1, c) + "elp").c_str(), 1, clk).by, c == 'h' || c == 'H' ? rule::help : rule::none);
    EXPECT_EQ(answer(st, (std::string("i") + c + "m x").c_str(), 1, clk).by, c == '\'' ? rule::iam : rule::none);
  }
}

// A generator state whose next result ends in the digit d, by the generator's formula as
// the draws test pins it: the state times 22695477 plus 1, bits 16 to 30.
static uint32_t endingin(int d) {
  // Returns the state before the draw, so the very next draw ends in d. For d = 6 it stops at 1: 1
  // * 22695477 + 1, shifted right by 16, is 346. The loop has no bound and needs d to be from 0 to
  // 9; any other value would never be found.
  for (uint32_t s = 0;; ++s)
    if (static_cast<int>(((s * 22695477u + 1u) >> 16) & 32767u) % 10 == d) return s;
}

TEST_F(Rules, EachGateLetsThroughTheDigitsAboveItsThresholdAndNoOthers) {
  // Each gated row with a line that only it takes: below its threshold's next digit the
  // line falls through to the fallback, from it on the rule answers.
  const struct {
    const char *line;
    rule by;
    // A gate passes when the digit is greater than this, so 4 lets through 5 to 9, and -1 stands
    // for a line that every digit lets through.
    int gate;  // the highest last digit that fails
  } cases[] = {
      {"no", rule::saidno, 4},       {"not now", rule::saidno, 4}, {"yes", rule::saidyes, 4},
      {"maybe", rule::unsure, 4},    {"because", rule::cause, 3},  {"i'll go", rule::willdo, 2},
      {"i won't go", rule::wont, 2}, {"i don't care", rule::dont, 2}, {"i feel sad", rule::feel, 2},
      {"i want tea", rule::want, 2}, {"I will go", rule::willdo, -1},  // its first test draws no gate
  };
  for (const auto &c : cases) {
    for (int d = 0; d < 10; ++d) {
      SCOPED_TRACE(testing::Message() << c.line << ", last digit " << d);
      // Must be set before every answer: a rule that answers moves the state on, and a fallback
      // replaces it with one seeded from the clock.
      st.gen = endingin(d);
      EXPECT_EQ(answer(st, c.line, 1, clk).by, d > c.gate ? c.by : rule::none);
    }
  }
}

TEST_F(Rules, AFailedGateFallsThroughToTheNextRulesOwnDraw) {
  // From second 179: "i cannot" fails the gate of wont and passes that of dont, "i'd like"
  // fails feel's and passes want's, and at last "i cannot" fails both and reaches the fallback.
  seed(st, 179);
  // The seed leaves state 179. Its first result is 29220, whose last digit 0 fails the gate of
  // wont, and the next is 27279, whose 9 passes the gate of dont; a third draw picks the text. The
  // following lines go on from the state left here, so adding, dropping or reordering a line
  // changes every later expectation.
  reply r = answer(st, "i cannot swim", 1, clk);
  EXPECT_EQ(r.by, rule::dont);
  EXPECT_EQ(spoken(r), "\nCOMPUTER:  I don't know why.\r\n\r\n");
  r = answer(st, "i'd like tea", 2, clk);
  EXPECT_EQ(r.by, rule::want);
  EXPECT_EQ(spoken(r), "\nCOMPUTER:  What else do you want?\r\n\r\n");
  EXPECT_EQ(st.gen, 1203695677u) << "three draws a line: a failed gate, a passed gate, a pick; no seed";
  EXPECT_EQ(answer(st, "i cannot swim", 3, clk).by, rule::none);
}

TEST_F(Rules, LeaveTakingPointsToTheWayOutFromTheTwentiethLine) {
  // From second 310 the first three picks of the leave group are all index 0.
  seed(st, 310);
  const struct {
    // The number of the line in the conversation. 19 and 20 sit on either side of the switch, and
    // as the pick is index 0 each time, the change of text can come only from this number.
    int dia;
    const char *want;
  } cases[] = {
      {1, "\nCOMPUTER:  Leaving so soon?\r\n\r\n"},
      {19, "\nCOMPUTER:  Leaving so soon?\r\n\r\n"},
      {20, "\nCOMPUTER:  If you must leave, enter X to end this session.\r\n\r\n"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.dia);
    // The generator isn't reset between rows: each answer takes one draw from where the last one
    // left off, which is why three picks in a row must be index 0.
    reply r = answer(st, "bye", c.dia, clk);
    EXPECT_EQ(r.by, rule::leave);
    EXPECT_EQ(spoken(r), c.want);
  }
}

// A space or any other character after the question mark makes the line no question, and the empty
// string must be handled without looking before its start.
TEST_F(Rules, IsqLooksOnlyAtTheLastCharacter) {
  EXPECT_TRUE(isq("?"));
  EXPECT_TRUE(isq("why?"));
  EXPECT_FALSE(isq("why? "));
  EXPECT_FALSE(isq("?!"));
  EXPECT_FALSE(isq(""));
}
