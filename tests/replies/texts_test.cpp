/*
 * Checks that every text in the engine's tables can be said, and at exactly the index the
 * generator draws. For a keyword rule the tests search for a generator state whose next draws give
 * the wanted gate digit and index; for the fallback, which seeds itself from the clock, they
 * search for a second that does the same. The line is then answered once and the reply compared
 * with the table entry. The expected texts are read from the same tables the tests include, so a
 * reworded text passes here, while a wrong index, group or rule doesn't. The date and time
 * sentences are checked by calling their formatter directly.
 */
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string>

#include "tests/engine.h"
#include "tests/texts.h"

using Texts = Engine;

static std::string answered(const char *text) { return std::string("\nCOMPUTER:  ") + text + "\r\n\r\n"; }

static std::string spoken(const reply &r) { return std::string("\nCOMPUTER:  ") + said(r); }

// A group's texts, and how many.
struct group {
  const char *const *at;
  int n;
};
// Takes the length from the array's type, so the loops below follow a group that grows or shrinks
// without an edit here.
template <size_t n>
static constexpr group of(const char *const (&texts)[n]) {
  return {texts, static_cast<int>(n)};
}

TEST_F(Texts, EachKeywordGroupSaysEveryTextAtTheIndexItIsDrawnAt) {
  // Each group with a line that only its rule takes; a gated rule's gate passes on a last
  // digit of 9, and the pick comes next.
  const struct {
    const char *name, *line;
    rule by;
    bool gated;
    group texts;
  } groups[] = {
      {"canq", "Can I go?", rule::canq, false, of(texts::canq)},
      {"shortq", "eh?", rule::shortq, false, of(texts::shortq)},
      {"iam", "I am tired", rule::iam, false, of(texts::iam)},
      {"saidno", "no", rule::saidno, true, of(texts::saidno)},
      {"saidyes", "yes", rule::saidyes, true, of(texts::saidyes)},
      {"unsure", "maybe", rule::unsure, true, of(texts::unsure)},
      {"cause", "because", rule::cause, true, of(texts::cause)},
      {"willdo", "I will go", rule::willdo, false, of(texts::willdo)},
      {"wont", "i won't go", rule::wont, true, of(texts::wont)},
      {"dont", "i don't care", rule::dont, true, of(texts::dont)},
      {"feel", "i feel sad", rule::feel, true, of(texts::feel)},
      {"aboutme", "You are nice", rule::aboutme, false, of(texts::aboutme)},
      {"want", "i want tea", rule::want, true, of(texts::want)},
      {"ifq", "if it rains?", rule::ifq, false, of(texts::ifq)},
      {"sayso", "if you say so", rule::sayso, false, of(texts::sayso)},
      {"leave", "bye", rule::leave, false, of(texts::leave)},
  };
  for (const auto &g : groups) {
    for (int i = 0; i < g.texts.n; ++i) {
      SCOPED_TRACE(testing::Message() << g.name << " index " << i);
      // Each pair is a divisor and the remainder wanted, one pair for each draw in order. A gated
      // group of 5 at index 3 needs a first result ending in 9 and a second that leaves 3 when
      // divided by 5.
      st.gen = g.gated ? statefor({{10, 9}, {g.texts.n, i}}) : statefor({{g.texts.n, i}});
      reply r = answer(st, g.line, 1, clk);
      EXPECT_EQ(r.by, g.by);
      EXPECT_EQ(spoken(r), answered(g.texts.at[i]));
    }
  }
}

TEST_F(Texts, EveryPhraseAndOpeningIsTakenByItsRule) {
  // Each phrase and opening the manual names, as it writes it, with the gates' last digits
  // drawn before the rule answers: 9 passes a gate, 0 fails it and goes on to the next rule.
  const struct {
    const char *line;
    // One digit for each gate met, in the order the rules are tried. "i can't go" stands twice:
    // with {9} wont takes it, with {0, 9} wont's gate fails and dont takes it. An empty list means
    // that the line is taken with no gate drawn.
    std::initializer_list<int> gates;
    rule by;
  } cases[] = {
      {"What time is it?", {}, rule::time},
      {"Do you have the time?", {}, rule::time},
      {"Do you know what time it is?", {}, rule::time},
      {"What is the time?", {}, rule::time},
      {"What time do you have?", {}, rule::time},
      {"Could you tell me the time?", {}, rule::time},
      {"time", {}, rule::time},
      {"tell me the time", {}, rule::time},
      {"what's the time?", {}, rule::time},
      {"What is today's date?", {}, rule::date},
      {"What's today's date?", {}, rule::date},
      {"What is today?", {}, rule::date},
      {"What's the date?", {}, rule::date},
      {"What is the date?", {}, rule::date},
      {"Could you tell me the date?", {}, rule::date},
      {"Could you tell me today's date?", {}, rule::date},
      {"Could you tell me what today's date is?", {}, rule::date},
      {"What's today?", {}, rule::date},
      {"today's date", {}, rule::date},
      {"today", {}, rule::date},
      {"date", {}, rule::date},
      {"help", {}, rule::help},
      {"hello", {}, rule::hello},
      {"hi", {}, rule::hello},
      {"can i go?", {}, rule::canq},
      {"let me think", {}, rule::letme},
      {"i'm here", {}, rule::iam},
      {"i am here", {}, rule::iam},
      {"no", {9}, rule::saidno},
      {"not now", {9}, rule::saidno},
      {"yes", {9}, rule::saidyes},
      {"yeah", {9}, rule::saidyes},
      {"maybe", {9}, rule::unsure},
      {"perhaps", {9}, rule::unsure},
      {"i don't know", {9}, rule::unsure},
      {"i guess", {9}, rule::unsure},
      {"could be", {9}, rule::unsure},
      {"it could be", {9}, rule::unsure},
      {"it might be", {9}, rule::unsure},
      {"i suppose", {9}, rule::unsure},
      {"i think so", {9}, rule::unsure},
      {"i suppose so", {9}, rule::unsure},
      {"because it rains", {9}, rule::cause},
      {"i will go", {}, rule::willdo},
      {"i'll go", {9}, rule::willdo},
      {"i won't go", {9}, rule::wont},
      {"i can't go", {9}, rule::wont},
      {"i cannot go", {9}, rule::wont},
      {"i will not go", {}, rule::willdo},
      {"i must not go", {9}, rule::wont},
      {"i couldn't go", {9}, rule::wont},
      {"i wouldn't go", {9}, rule::wont},
      {"i would not go", {9}, rule::wont},
      {"i could not go", {9}, rule::wont},
      {"i shouldn't go", {9}, rule::wont},
      {"i should not go", {9}, rule::wont},
      {"i don't go", {9}, rule::dont},
      {"i can't go", {0, 9}, rule::dont},
      {"i cannot go", {0, 9}, rule::dont},
      {"i do not go", {9}, rule::dont},
      {"i'm not going", {}, rule::iam},
      {"i am not going", {}, rule::iam},
      {"i feel sad", {9}, rule::feel},
      {"i'd like tea", {9}, rule::feel},
      {"i hope so", {9}, rule::feel},
      {"you are nice", {}, rule::aboutme},
      {"you're nice", {}, rule::aboutme},
      {"i want tea", {9}, rule::want},
      {"i need tea", {9}, rule::want},
      {"i wish so", {9}, rule::want},
      {"i'd like tea", {0, 9}, rule::want},
      {"i pray daily", {9}, rule::want},
      {"if it rains?", {}, rule::ifq},
      {"if you say so", {}, rule::sayso},
      {"if you say so.", {}, rule::sayso},
      {"if you say", {}, rule::sayso},
      {"goodbye", {}, rule::leave},
      {"good-bye", {}, rule::leave},
      {"bye", {}, rule::leave},
      {"logoff", {}, rule::leave},
      {"exit", {}, rule::leave},
      {"k", {}, rule::single},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    uint32_t s = 0;
    // Takes the state by value, so trying a candidate leaves s itself untouched and the state
    // handed to the engine is the one before the first gate. For {9} the search stops at 11, whose
    // next result is 3809; for an empty list it stops at 0 at once.
    auto gatesfrom = [&](uint32_t from) {
      for (int d : c.gates)
        if (advance(from) % 10 != d) return false;
      return true;
    };
    while (!gatesfrom(s)) ++s;
    st.gen = s;
    EXPECT_EQ(answer(st, c.line, 1, clk).by, c.by);
  }
}

TEST_F(Texts, TheFallbackSaysEveryTextOfItsGroupsAtTheIndexItIsDrawnAt) {
  // The fallback seeds from the clock: a second whose general index is not the last one
  // given, so that nothing waits, and whose draw after it picks the index.
  const struct {
    const char *name, *line;
    group texts;
  } groups[] = {
      {"askback", "Is it raining?", of(texts::askback)},
      {"yell", "Stop it!", of(texts::yell)},
  };
  for (const auto &g : groups) {
    for (int i = 0; i < g.texts.n; ++i) {
      SCOPED_TRACE(testing::Message() << g.name << " index " << i);
      int64_t second = -1;
      // Only the draw after the general index chooses the text here, so any general index will do
      // and the first that has a matching second is used. Several may be needed, since a seed
      // keeps just sixteen bits of the second and a given pair of draws need not occur. Index 20
      // is left out because a fresh talkstate treats it as the last prompt said, and the engine
      // would wait for another second.
      for (int general = 0; general < 44 && second < 0; ++general)
        if (general != 20) second = secondfor({{44, general}, {g.texts.n, i}});
      // A negative second means that no clock reading leads to this text; stopping here keeps it
      // from being used as a time.
      ASSERT_GE(second, 0);
      st = talkstate{};
      clk = listclock{second};
      reply r = answer(st, g.line, 1, clk);
      EXPECT_EQ(r.waits, 0);
      EXPECT_EQ(spoken(r), answered(g.texts.at[i]));
    }
  }
}

TEST_F(Texts, EachOfTheFortyFourGeneralPromptsAtItsIndex) {
  static_assert(std::size(texts::general) == 44);
  for (int i = 0; i < 44; ++i) {
    SCOPED_TRACE(testing::Message() << "general index " << i);
    st = talkstate{};
    // Some index other than i, so that the prompt isn't taken for a repeat and nothing waits. It
    // also lets index 20 be said, which a fresh state would refuse; for 43 it wraps to 0.
    st.lastgen = (i + 1) % 44;
    clk = listclock{secondfor({{44, i}})};
    reply r = answer(st, "so what", 1, clk);
    EXPECT_EQ(r.waits, 0);
    EXPECT_EQ(spoken(r), answered(texts::general[i]));
    EXPECT_EQ(st.lastgen, i);
  }
}

// The rows pin the lengths at which a question changes branch: up to three characters shortq takes
// it, from four to six it gets a general prompt, and from seven on askback answers. Commas and
// exclamation marks have no such steps from two characters up. Second 1000 gives the result 18625,
// and 18625 mod 44 is 13.
TEST_F(Texts, TheLastCharacterAndTheLengthThatDecideTheFallbacksBranch) {
  // At second 1000 the general index is 13, and the draw after it is askback's 22 and
  // yell's 2. Lines of one letter over and over, so that no keyword rule takes them; from
  // state 0 the first pick of shortq is its index 0.
  const struct {
    const char *line;
    const char *want;
  } cases[] = {
      {"z,", texts::addsomething},
      {"zz,", texts::addsomething},
      {"zzzzzz,", texts::addsomething},
      {"z!", texts::yell[2]},
      {"No!", texts::yell[2]},
      {"zz!", texts::yell[2]},
      {"zzz!", texts::yell[2]},
      {"zzzzzz!", texts::yell[2]},
      {"zzzzzzz!", texts::yell[2]},
      {"z?", texts::shortq[0]},
      {"zz?", texts::shortq[0]},
      {"zzz?", texts::general[13]},
      {"zzzz?", texts::general[13]},
      {"zzzzz?", texts::general[13]},
      {"zzzzzz?", texts::askback[22]},
      {"zzzzzzz?", texts::askback[22]},
      {"zzzzzz? ", texts::general[13]},
      {"zzzzzz!z", texts::general[13]},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    // Needed for every row: it puts the generator back to 0 for the shortq rows and forgets the
    // last general prompt, without which a second row expecting index 13 would wait and get
    // another text.
    st = talkstate{};
    clk = listclock{1000};
    EXPECT_EQ(spoken(answer(st, c.line, 1, clk)), answered(c.want));
  }
}

TEST_F(Texts, EveryMonthsNameAndBothHalvesOfTheDayAtEachHour) {
  // The first of each month of 2001 at noon, UTC: day n of the year 2001 began n * 86400
  // seconds after 978307200.
  const int firsts[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  char out[48];
  for (int m = 0; m < 12; ++m) {
    SCOPED_TRACE(texts::months[m]);
    // The day moves with the month: for m = 2 the sum is 59 + 2 = 61 days after 1 January, which
    // is March 3. Noon keeps the time well away from either midnight, and the offset of 0 keeps
    // the result in UTC.
    timedate(ask::date, 978307200 + static_cast<int64_t>(firsts[m] + m) * 86400 + 12 * 3600, 0, out, sizeof out);
    EXPECT_EQ(std::string(out), std::string("Today is ") + texts::months[m] + " " + std::to_string(m + 1) +
                                    ", 2001.\r\n\r\n");
  }
  // Each hour of 1 January 2001, its minutes twice the hour.
  const char *const hours[] = {
      "12:00 AM", "1:02 AM", "2:04 AM", "3:06 AM",  "4:08 AM",  "5:10 AM",  "6:12 AM",  "7:14 AM",
      "8:16 AM",  "9:18 AM", "10:20 AM", "11:22 AM", "12:24 PM", "1:26 PM",  "2:28 PM",  "3:30 PM",
      "4:32 PM",  "5:34 PM", "6:36 PM",  "7:38 PM",  "8:40 PM",  "9:42 PM",  "10:44 PM", "11:46 PM",
  };
  // The minutes reach 46 at most, so they never carry into the next hour. Hours 0 and 12 both show
  // as 12, and minutes below ten get a leading zero while hours don't.
  for (int h = 0; h < 24; ++h) {
    SCOPED_TRACE(h);
    timedate(ask::time, 978307200 + h * 3600 + 2 * h * 60, 0, out, sizeof out);
    EXPECT_EQ(std::string(out), std::string("It is now ") + hours[h] + "\r\n\r\n");
  }
}
