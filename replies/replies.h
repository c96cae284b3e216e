// The reply engine: the generator, the clock, the keyword rules and the fallback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

// The generator's state; seed and every draw change it.
extern uint32_t genstate;
// The general prompt given last; the next one must differ. Starts at 20.
extern int lastgen;

// Seconds since 1970. Tests swap it for a fake.
extern time_t (*now)();
// Sleeps until now() changes. Tests swap it for a fake.
extern void (*nextsecond)();
// The real wait, over a clock and a sleeper: sleeps until the seconds of clock() change,
// never past the first whole second, and never in a busy loop on a clock that stands still.
void waitsecond(timespec (*clock)(), void (*sleep)(timespec));

// Sets the state to the low 16 bits of the current second.
void seed();
// Advances the state and answers the next result, 0 to 32767.
int draw();
// One draw: true when its last decimal digit is above t.
bool gate(int t);
// One draw: the text at result mod n.
const char *pick(const char *const *group, int n);
// One draw: a text of the whole group.
template <size_t n>
const char *pick(const char *const (&group)[n]) {
  static_assert(n > 0, "a reply group needs a text");
  return pick(group, static_cast<int>(n));
}

// Answers true when the last character is a question mark.
bool isq(const char *s);
// Writes the time sentence (kind 1) or the date sentence (kind 2) from the local clock.
void timedate(int kind);

// Tries the 22 keyword rules in order, dia lines into the conversation; answers true
// when one of them wrote its answer.
bool rules(const char *s, int dia);
// Answers any line the rules passed on: the comma, counter-question, calming or general reply.
void fallback(const char *s);
