// The keyword rules, tried in order, and the reply groups they answer from.
#include <array>
#include <cstring>
#include <iterator>
#include <utility>

#include "replies/inner.h"

// Reply groups: each text carries its own ending.
static const char *const canq[] = {
    "I don't know.  Can you?\r\n\r\n",
    "You would know better than me.\r\n\r\n",
    "You might.\r\n\r\n",
    "What would it mean if you could?\r\n\r\n",
    "Should you?\r\n\r\n",
    "You be the judge of that.\r\n\r\n",
    "I wouldn't know.\r\n\r\n",
};

static const char *const shortq[] = {
    "Was that a question?\r\n\r\n",
    "Please rephrase your question.\r\n\r\n",
    "Could you rephrase that?\r\n\r\n",
    "I don't understand.\r\n\r\n",
    "Please reword that.\r\n\r\n",
};

static const char *const iam[] = {
    "You are?\r\n\r\n",
    "Why are you?\r\n\r\n",
    "What brings this on?\r\n\r\n",
    "Is this a recent development?\r\n\r\n",
    "Since when?\r\n\r\n",
    "Why?\r\n\r\n",
    "When?\r\n\r\n",
    "I believe you.\r\n\r\n",
    "Is there a reason for that?\r\n\r\n",
    "Tell me why.\r\n\r\n",
    "Do you know why?\r\n\r\n",
    "There must be a reason.\r\n\r\n",
    "Please go on.\r\n\r\n",
    "Oh?\r\n\r\n",
    "Are you really?\r\n\r\n",
    "You must be.\r\n\r\n",
    "If you say you are.\r\n\r\n",
    "I'm glad you bring that up.\r\n\r\n",
    "I suppose you are.\r\n\r\n",
    "Do you mean that?\r\n\r\n",
    "But why?\r\n\r\n",
};

static const char *const saidno[] = {
    "Why not?\r\n\r\n",
    "Is that a definite no?\r\n\r\n",
    "You're sure about that?\r\n\r\n",
    "No doubt in your mind?\r\n\r\n",
    "Why not yes?\r\n\r\n",
    "Not at all?\r\n\r\n",
    "If you say so.\r\n\r\n",
    "Maybe you'll change your mind.\r\n\r\n",
    "All right, then.\r\n\r\n",
    "What would it take for you to say yes?\r\n\r\n",
};

static const char *const saidyes[] = {
    "Oh.\r\n\r\n",
    "I see.\r\n\r\n",
    "You're sure about that?\r\n\r\n",
    "Honestly?\r\n\r\n",
    "Really?\r\n\r\n",
    "No doubts whatsoever?\r\n\r\n",
    "How certain are you?\r\n\r\n",
    "Okay.\r\n\r\n",
    "Proceed.\r\n\r\n",
    "Why not no?\r\n\r\n",
    "If you say so.\r\n\r\n",
};

static const char *const unsure[] = {
    "You don't know?\r\n\r\n",
    "You're not sure.\r\n\r\n",
    "So there's a possibility.\r\n\r\n",
    "What would help you decide?\r\n\r\n",
    "Maybe not.\r\n\r\n",
    "Perhaps.\r\n\r\n",
    "Why not yes?\r\n\r\n",
    "Why not no?\r\n\r\n",
    "Why the uncertainty?\r\n\r\n",
    "You're keeping an open mind.\r\n\r\n",
    "Have you thought about it?\r\n\r\n",
};

static const char *const cause[] = {
    "Is that the real reason?\r\n\r\n",
    "What else could it be?\r\n\r\n",
    "Is that what you think it is?\r\n\r\n",
    "Is that the only reason?\r\n\r\n",
    "That's all?\r\n\r\n",
    "Nothing else?\r\n\r\n",
    "As far as you know.\r\n\r\n",
    "Might there be other causes?\r\n\r\n",
    "Is that it?\r\n\r\n",
    "Are you sure?\r\n\r\n",
    "Tell me about that.\r\n\r\n",
};

static const char *const willdo[] = {
    "When?\r\n\r\n",
    "You will?\r\n\r\n",
    "Are you really going to?\r\n\r\n",
    "Why will you?\r\n\r\n",
    "For what reason?\r\n\r\n",
    "Is this important?\r\n\r\n",
    "What else will you do?\r\n\r\n",
    "How soon?\r\n\r\n",
    "Are you determined to do this?\r\n\r\n",
    "Is this something you planned?\r\n\r\n",
    "Because?\r\n\r\n",
};

static const char *const wont[] = {
    "Why not?\r\n\r\n",
    "Why wouldn't you?\r\n\r\n",
    "What prevents you?\r\n\r\n",
    "Is this a matter of ability, or is it something else?\r\n\r\n",
    "What would it mean if you did?\r\n\r\n",
    "Perhaps this is something you should consider.\r\n\r\n",
    "Explain why.\r\n\r\n",
    "Do you have a choice?\r\n\r\n",
};

static const char *const dont[] = {
    "Why not?\r\n\r\n",
    "Are you sure?\r\n\r\n",
    "Why is that so?\r\n\r\n",
    "Maybe you should.\r\n\r\n",
    "What if you could?\r\n\r\n",
    "Perhaps you should consider it.\r\n\r\n",
    "Explain why.\r\n\r\n",
    "I don't know why.\r\n\r\n",
};

static const char *const feel[] = {
    "You do?\r\n\r\n",
    "Describe these feelings.\r\n\r\n",
    "Is it a strong feeling?\r\n\r\n",
    "Why do you feel that way?\r\n\r\n",
    "Tell me how you feel.\r\n\r\n",
    "What else do you feel?\r\n\r\n",
    "But why?\r\n\r\n",
    "Go on, please.\r\n\r\n",
    "How long have you felt this way?\r\n\r\n",
    "Who or what makes you feel that way?\r\n\r\n",
};

static const char *const aboutme[] = {
    "Me?\r\n\r\n",
    "What about me?\r\n\r\n",
    "I'd rather talk about you.\r\n\r\n",
    "I am only a computer.\r\n\r\n",
    "Forget about me.\r\n\r\n",
    "As you were saying....\r\n\r\n",
    "If that is what you believe.\r\n\r\n",
    "Whatever you say.\r\n\r\n",
};

static const char *const want[] = {
    "You do?\r\n\r\n",
    "And if your wish were granted?\r\n\r\n",
    "Do you really want this?\r\n\r\n",
    "Could you do without this?\r\n\r\n",
    "Is this something you need?\r\n\r\n",
    "Is this a realistic goal?\r\n\r\n",
    "Anything else?\r\n\r\n",
    "What would satisfy this desire?\r\n\r\n",
    "What would that do for you?\r\n\r\n",
    "Explain this craving.\r\n\r\n",
    "What else do you want?\r\n\r\n",
    "Do you believe you this goal will be attained?\r\n\r\n",
    "Let's discuss other things you want.\r\n\r\n",
};

static const char *const ifq[] = {
    "What do you think?\r\n\r\n",
    "Tell me what you think?\r\n\r\n",
    "Tell me more about this.\r\n\r\n",
    "Hmmm...\r\n\r\n",
    "I'm not sure.\r\n\r\n",
};

static const char *const sayso[] = {
    "I do say so.\r\n\r\n",
    "As a matter of fact, I do.\r\n\r\n",
    "What would you want me to say?\r\n\r\n",
    "What would you like to hear?\r\n\r\n",
    "Perhaps if you told me more....\r\n\r\n",
};

// Index 0 has a second form for a long conversation: leavelong.
static const char *const leave[] = {
    "Leaving so soon?\r\n\r\n",
    "You want to leave?\r\n\r\n",
    "You can leave if you want by entering X.\r\n\r\n",
    "Where are you going?\r\n\r\n",
    "Are you really leaving?\r\n\r\n",
};
static const char leavelong[] = "If you must leave, enter X to end this session.\r\n\r\n";
// From this many counted lines on, the leave group's first text points to the way out.
static const int wayoutat = 20;

// Phrase and keyword lists: a rule's test holds when any of them matches.
static const char *const timeq[] = {
    "What time is it?",   "Do you have the time?",       "Do you know what time it is?",
    "What is the time?",  "What time do you have?",      "Could you tell me the time?",
    "time",               "tell me the time",            "what's the time?",
};
static const char *const dateq[] = {
    "What is today's date?",       "What's today's date?",
    "What is today?",              "What's the date?",
    "What is the date?",           "Could you tell me the date?",
    "Could you tell me today's date?", "Could you tell me what today's date is?",
    "What's today?",               "today's date",
    "today",                       "date",
};
static const char *const greetings[] = {"hello", "hi"};
static const char *const iamkw[] = {"i'm ", "i am"};
static const char *const yeswords[] = {"yes", "yeah"};
static const char *const unsurewords[] = {
    "maybe",       "perhaps",     "i don't know", "i guess",    "could be",
    "it could be", "it might be", "i suppose",    "i think so", "i suppose so",
};
static const char *const wontkw[] = {
    "i won't ",    "i can't ",     "i cannot ",     "i will not ",   "i must not ",   "i couldn't ",
    "i wouldn't ", "i would not ", "i could not ",  "i shouldn't ",  "i should not ",
};
static const char *const dontkw[] = {"i don't ", "i can't ", "i cannot ", "i do not ", "i'm not ", "i am not "};
static const char *const feelkw[] = {"i feel ", "i'd like ", "i hope "};
static const char *const youkw[] = {"you ", "you'"};
static const char *const wantkw[] = {"i want ", "i need ", "i wish ", "i'd like ", "i pray "};
static const char *const saysowords[] = {"if you say so", "if you say so.", "if you say"};
static const char *const leavewords[] = {"goodbye", "good-bye", "bye", "logoff", "exit"};

// Only the ASCII letters fold; every other byte must be the same.
static int fold(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : u;
}

// The line's first characters are the keyword, letter case aside.
static bool starts(const char *s, const char *kw) {
  for (; *kw; ++s, ++kw)
    if (fold(*s) != fold(*kw)) return false;  // the line's end never matches a keyword's letter
  return true;
}

// The line's first characters are the keyword, letter case and all.
static bool startscase(const char *s, const char *kw) {
  for (; *kw; ++s, ++kw)
    if (*s != *kw) return false;
  return true;
}

// The line is the phrase, letter case aside.
static bool is(const char *s, const char *phrase) { return starts(s, phrase) && s[std::strlen(phrase)] == '\0'; }

bool isq(const char *s) { return *s && s[std::strlen(s) - 1] == '?'; }

// How a test's words meet the line: its start, or the whole of it, letter case aside, or
// its start with letter case kept; bare: the line's need is the whole test.
enum how : unsigned char { bare, prefix, phrase, prefixcase };
// What the line must be besides: a question, a question of fewer than four characters,
// or one character.
enum need : unsigned char { anyline, question, shortquestion, onechar };
// A test that draws no gate.
static constexpr int nogate = -1;

// A test's keywords or phrases, one or a list: it holds when any of them meets the line.
struct words {
  constexpr words() = default;
  constexpr words(const char *w) : one(w), n(1) {}
  template <size_t k>
  constexpr words(const char *const (&l)[k]) : list(l), n(k) {}
  const char *one = nullptr;
  const char *const *list = nullptr;
  size_t n = 0;
};

// A rule's second test, tried when its first does not hold, with its own gate and case rule.
struct test {
  how by = bare;
  words are;
  int gate = nogate;
};

// What a rule answers with: a text drawn from its group, a fixed text that draws nothing,
// the clock's sentence, or the leave-taking group, whose first text follows the count.
struct says {
  enum : unsigned char { group, fixed, timed, leaving } kind;
  const char *const *texts = nullptr;  // group and leaving
  int n = 0;
  const char *text = nullptr;  // fixed
  ask asked = ask::time;       // timed
};
template <size_t n>
static constexpr says group(const char *const (&texts)[n]) {
  static_assert(n > 0, "a reply group needs a text");
  return {says::group, texts, static_cast<int>(n)};
}
static constexpr says fixed(const char *text) { return {says::fixed, nullptr, 0, text}; }
static constexpr says clocked(ask kind) { return {says::timed, nullptr, 0, nullptr, kind}; }
static constexpr says leavetaking() { return {says::leaving, leave, static_cast<int>(std::size(leave))}; }

// A rule: its name, its test (how, the words, what the line needs besides, the gate), its
// answer, and a second test where it has one.
struct row {
  rule name;
  how by;
  words are;
  need needs;
  int gate;
  says answer;
  test otherwise = {};
};

// The rules in the order they are tried, the first that answers ending the turn. A gate
// is drawn once the test holds, and passes on a last digit above it.
static constexpr row table[] = {
    {rule::canq,    prefix, "can i ",    question,      nogate, group(canq)},
    {rule::letme,   prefix, "let me ",   anyline,       nogate, fixed("Go on\r\n\r\n")},
    {rule::shortq,  bare,   {},          shortquestion, nogate, group(shortq)},
    {rule::time,    phrase, timeq,       anyline,       nogate, clocked(ask::time)},
    {rule::date,    phrase, dateq,       anyline,       nogate, clocked(ask::date)},
    {rule::help,    phrase, "help",      anyline,       nogate, fixed("To terminate our conversation, enter X.\r\n\r\n")},
    {rule::hello,   phrase, greetings,   anyline,       nogate, fixed("Hello.\r\n\r\n")},
    {rule::iam,     prefix, iamkw,       anyline,       nogate, group(iam)},
    {rule::saidno,  phrase, "no",        anyline,       4,      group(saidno),  {prefix, "not ", 4}},
    {rule::saidyes, phrase, yeswords,    anyline,       4,      group(saidyes)},
    {rule::unsure,  phrase, unsurewords, anyline,       4,      group(unsure)},
    {rule::cause,   prefix, "because",   anyline,       3,      group(cause)},
    {rule::willdo,  prefix, "i will ",   anyline,       nogate, group(willdo),  {prefixcase, "i'll ", 2}},
    {rule::wont,    prefix, wontkw,      anyline,       2,      group(wont)},
    {rule::dont,    prefix, dontkw,      anyline,       2,      group(dont)},
    {rule::feel,    prefix, feelkw,      anyline,       2,      group(feel)},
    {rule::aboutme, prefix, youkw,       anyline,       nogate, group(aboutme)},
    {rule::want,    prefix, wantkw,      anyline,       2,      group(want)},
    {rule::ifq,     prefix, "if ",       question,      nogate, group(ifq)},
    {rule::sayso,   phrase, saysowords,  anyline,       nogate, group(sayso)},
    {rule::leave,   phrase, leavewords,  anyline,       nogate, leavetaking()},
    {rule::single,  bare,   {},          onechar,       nogate, fixed("I did not understand that.\r\n\r\n")},
};

static constexpr bool inorder() {
  for (size_t i = 0; i < std::size(table); ++i)
    if (number(table[i].name) != static_cast<int>(i) + 1) return false;
  return true;
}
static_assert(std::size(table) == nrules, "one row for every rule");
static_assert(inorder(), "a rule's number is its place in the table");

// Whether one keyword or phrase meets the line, whose first letter, folded, is first.
// Most entries of a list are told apart at that letter, without a call.
template <how by>
static bool meetsone(const char *kw, const char *s, int first) {
  if constexpr (by == prefixcase) {
    return *kw == *s && startscase(s, kw);
  } else {
    if (fold(*kw) != first) return false;
    return by == prefix ? starts(s, kw) : is(s, kw);
  }
}

// Row i's first test, or its second.
template <size_t i, bool second>
static constexpr how howof() {
  return second ? table[i].otherwise.by : table[i].by;
}
template <size_t i, bool second>
static constexpr const words &wordsof() {
  if constexpr (second) return table[i].otherwise.are;
  else return table[i].are;
}

// Whether any of the words of row i's first test (or its second) meets the line.
template <size_t i, bool second>
static bool meets(const char *s) {
  constexpr how by = howof<i, second>();
  constexpr const words &w = wordsof<i, second>();
  constexpr const char *const *list = w.one ? &w.one : w.list;
  int first = fold(*s);
  for (size_t k = 0; k < w.n; ++k)
    if (meetsone<by>(list[k], s, first)) return true;
  return false;
}

// Whether the line has fewer than n characters, looking at no more of it than that.
static bool shorter(const char *s, size_t n) {
  for (size_t k = 0; k < n; ++k)
    if (!s[k]) return true;
  return false;
}

// Whether the line is what a row needs besides its words, and the gate g passes, if there
// is one: a draw only once all else holds.
template <need n, int g>
static bool rest(const char *s, talkstate &st) {
  if constexpr (n == question) {
    if (!isq(s)) return false;
  } else if constexpr (n == shortquestion) {
    if (!shorter(s, 4) || !isq(s)) return false;
  } else if constexpr (n == onechar) {
    if (!s[0] || s[1]) return false;
  }
  if constexpr (g == nogate) {
    return true;
  } else {
    return gate(st, g);
  }
}

// Whether row i's test, or its second, holds on the line and its gate passes.
template <size_t i>
static bool holds(const char *s, talkstate &st) {
  constexpr const row &w = table[i];
  if constexpr (w.by == bare) {
    return rest<w.needs, w.gate>(s, st);
  } else {
    if (meets<i, false>(s)) return rest<w.needs, w.gate>(s, st);
    if constexpr (w.otherwise.are.n > 0) {
      if (meets<i, true>(s)) return rest<w.needs, w.otherwise.gate>(s, st);
    }
    return false;
  }
}

// What a row sees of the turn besides the line, and the reply it fills in when it answers.
struct turn {
  talkstate &st;
  int dia;
  clocks &clk;
  reply &r;
};

// Fills in the answer row i gives.
template <size_t i>
static void give(turn &t) {
  constexpr const says &a = table[i].answer;
  if constexpr (a.kind == says::group) {
    t.r.text = pick(t.st, a.texts, a.n);
  } else if constexpr (a.kind == says::fixed) {
    t.r.text = a.text;
  } else if constexpr (a.kind == says::timed) {
    int64_t now = t.clk.now();
    timedate(a.asked, now, t.clk.offset(now), t.r.clock, sizeof t.r.clock);
  } else {
    t.r.text = pick(t.st, a.texts, a.n);
    if (t.r.text == leave[0] && t.dia >= wayoutat) t.r.text = leavelong;
  }
}

// Row i tried on the line: answers true when it answered. Each row's attempt is compiled
// from the row itself, with its own words, needs and gate, as if written out by hand.
template <size_t i>
static bool tryrow(const char *s, turn &t) {
  if (!holds<i>(s, t.st)) return false;
  give<i>(t);
  t.r.by = table[i].name;
  return true;
}

using attempt = bool (*)(const char *s, turn &t);
template <size_t... i>
static constexpr std::array<attempt, sizeof...(i)> attempts(std::index_sequence<i...>) {
  return {tryrow<i>...};
}
// Each row's own attempt, in the table's order.
static constexpr auto tries = attempts(std::make_index_sequence<std::size(table)>());

bool rules(talkstate &st, const char *s, int dia, clocks &clk, reply &r) {
  turn t{st, dia, clk, r};
  for (attempt a : tries)
    if (a(s, t)) return true;
  return false;
}
