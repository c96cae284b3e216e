// The 22 keyword rules, tried in order, and the reply groups they answer from.
#include <cstring>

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

// Index 0 has a second form for a long conversation; see sayleave.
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

// The line is the phrase, letter case aside.
static bool is(const char *s, const char *phrase) {
  return starts(s, phrase) && s[std::strlen(phrase)] == '\0';
}

// The lists are tried on every line: most of their entries are told apart at the first
// letter, without a call.
template <size_t n>
static bool anyis(const char *s, const char *const (&list)[n]) {
  int first = fold(*s);
  for (const char *p : list)
    if (fold(*p) == first && is(s, p)) return true;
  return false;
}

template <size_t n>
static bool anystarts(const char *s, const char *const (&list)[n]) {
  int first = fold(*s);
  for (const char *kw : list)
    if (fold(*kw) == first && starts(s, kw)) return true;
  return false;
}

// What a rule sees of the turn besides the line, and the reply it fills in when it answers.
struct turn {
  talkstate &st;
  int dia;
  clocks &clk;
  reply &r;
};

// say, put, clock and sayleave return true, so a row that reaches its answer has answered.
template <size_t n>
static bool say(turn &t, const char *const (&group)[n]) {
  t.r.text = pick(t.st, group);
  return true;
}

static bool put(turn &t, const char *text) {
  t.r.text = text;
  return true;
}

static bool clock(turn &t, ask kind) {
  timedate(kind, t.clk.now(), t.r.clock, sizeof t.r.clock);
  return true;
}

static bool sayleave(turn &t) {
  const char *text = pick(t.st, leave);
  t.r.text = text == leave[0] && t.dia >= wayoutat ? leavelong : text;
  return true;
}

bool isq(const char *s) { return *s && s[std::strlen(s) - 1] == '?'; }

// One row per rule, in the order they are tried: the test, then the gate, then the answer.
static bool (*const table[])(const char *s, turn &t) = {
    [](const char *s, turn &t) { return starts(s, "can i ") && isq(s) && say(t, canq); },
    [](const char *s, turn &t) { return starts(s, "let me ") && put(t, "Go on\r\n\r\n"); },
    [](const char *s, turn &t) { return isq(s) && std::strlen(s) < 4 && say(t, shortq); },
    [](const char *s, turn &t) { return anyis(s, timeq) && clock(t, ask::time); },
    [](const char *s, turn &t) { return anyis(s, dateq) && clock(t, ask::date); },
    [](const char *s, turn &t) { return is(s, "help") && put(t, "To terminate our conversation, enter X.\r\n\r\n"); },
    [](const char *s, turn &t) { return anyis(s, greetings) && put(t, "Hello.\r\n\r\n"); },
    [](const char *s, turn &t) { return anystarts(s, iamkw) && say(t, iam); },
    [](const char *s, turn &t) { return (is(s, "no") || starts(s, "not ")) && gate(t.st, 4) && say(t, saidno); },
    [](const char *s, turn &t) { return anyis(s, yeswords) && gate(t.st, 4) && say(t, saidyes); },
    [](const char *s, turn &t) { return anyis(s, unsurewords) && gate(t.st, 4) && say(t, unsure); },
    [](const char *s, turn &t) { return starts(s, "because") && gate(t.st, 3) && say(t, cause); },
    // "i will " answers at once; only a lower-case "i'll " is gated.
    [](const char *s, turn &t) {
      if (starts(s, "i will ")) return say(t, willdo);
      return std::strncmp(s, "i'll ", 5) == 0 && gate(t.st, 2) && say(t, willdo);
    },
    [](const char *s, turn &t) { return anystarts(s, wontkw) && gate(t.st, 2) && say(t, wont); },
    [](const char *s, turn &t) { return anystarts(s, dontkw) && gate(t.st, 2) && say(t, dont); },
    [](const char *s, turn &t) { return anystarts(s, feelkw) && gate(t.st, 2) && say(t, feel); },
    [](const char *s, turn &t) { return anystarts(s, youkw) && say(t, aboutme); },
    [](const char *s, turn &t) { return anystarts(s, wantkw) && gate(t.st, 2) && say(t, want); },
    [](const char *s, turn &t) { return starts(s, "if ") && isq(s) && say(t, ifq); },
    [](const char *s, turn &t) { return anyis(s, saysowords) && say(t, sayso); },
    [](const char *s, turn &t) { return anyis(s, leavewords) && sayleave(t); },
    [](const char *s, turn &t) { return s[0] && !s[1] && put(t, "I did not understand that.\r\n\r\n"); },
};
static constexpr int nrules = sizeof table / sizeof *table;
static_assert(nrules == 22);

bool rules(talkstate &st, const char *s, int dia, clocks &clk, reply &r) {
  turn t{st, dia, clk, r};
  for (int i = 0; i < nrules; ++i) {
    if (table[i](s, t)) {
      r.rule = i + 1;
      return true;
    }
  }
  return false;
}
