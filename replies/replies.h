// The reply engine: the generator, the clock, the keyword rules and the fallback. It owns
// no state and writes nothing: the caller keeps the conversation's state, hands in the
// clock, and writes the reply it gets back.
#pragma once
#ifdef PALAVER_IN_CONSOLE
#error "the console stands beneath the reply engine"
#endif

#include <cstddef>
#include <cstdint>
#include <ctime>

// What the engine remembers from one line to the next; a conversation starts with a fresh one.
struct talkstate {
  uint32_t gen = 0;  // the generator: every choice comes from this one sequence
  int lastgen = 20;  // the general prompt given last; the next one must differ
};

// The clock the engine reads: the current second, the wait for the next one, and the local
// zone. Its seconds are counted from 1970 in 64 bits, whatever time_t a platform has.
class clocks {
 public:
  // Seconds since 1970.
  virtual int64_t now() = 0;
  // Waits until the clock has left this second; answers the second it is in now.
  virtual int64_t next(int64_t second) = 0;
  // How far the local clock is ahead of UTC at this second, in seconds (behind: below 0).
  virtual int offset(int64_t second) = 0;

 protected:
  ~clocks() = default;  // never deleted through this interface: no delete to link in
};

// The system's clock: the wait ends at the whole second, or, should the clock stand still
// or be set back, once a second has gone by, as if it had ticked.
// How far the system's zone is ahead of UTC at this second, as the C library tells it (in a
// page, the browser's); past the library's calendar, at the same moment of the 400 years
// from 2000, over which the calendar and every zone's rule repeat.
int zoneoffset(int64_t second);

// Its zone is the system's, zoneoffset's.
class wallclock final : public clocks {
 public:
  int64_t now() override;
  int64_t next(int64_t second) override;
  int offset(int64_t second) override;
};

// A reading of the wall clock: the second, as clocks count them, and the nanoseconds into it.
struct stamp {
  int64_t sec;
  long nsec;
};

// The wall clock's wait over readings of a wall and a steady clock and a sleeper: answers
// the second to go on with. Apart so that odd clocks can be handed in.
int64_t waitsecond(int64_t second, stamp (*wall)(), timespec (*steady)(), void (*sleep)(timespec));

// The keyword rules, in the order they are tried; none: the fallback answered.
enum class rule {
  none, canq, letme, shortq, time, date, help, hello, iam, saidno, saidyes, unsure,
  cause, willdo, wont, dont, feel, aboutme, want, ifq, sayso, leave, single,
};
// A rule's number, as the rules are counted from the first one tried; 0 for none.
constexpr int number(rule r) { return static_cast<int>(r); }
// How many keyword rules there are.
inline constexpr int nrules = number(rule::single);

// One answer. The text follows the lead-in that every answer begins with, which is the
// caller's to write; a wait for the next second, if there is one, falls between the two,
// inside clocks::next.
struct reply {
  const char *text = nullptr;  // one of the program's texts, or null: the clock sentence in clock
  char clock[48];              // filled only when text is null
  rule by = rule::none;  // the keyword rule that answered
  int waits = 0;         // how often the fallback waited for the next second
};

// The reply's text, with its ending.
inline const char *said(const reply &r) { return r.text ? r.text : r.clock; }

// Answers one line, dia counted lines into the conversation: the keyword rules in order,
// else the fallback, which then seeds the generator from the clock for the next line.
reply answer(talkstate &st, const char *line, int dia, clocks &clk);

// Sets the generator to the low 16 bits of this second.
void seed(talkstate &st, int64_t second);
// Advances the generator and answers the next result, 0 to 32767.
int draw(talkstate &st);
// One draw: true when its last decimal digit is above t.
bool gate(talkstate &st, int t);
// One draw: the text at result mod n.
const char *pick(talkstate &st, const char *const *group, int n);
// One draw: a text of the whole group.
template <size_t n>
const char *pick(talkstate &st, const char *const (&group)[n]) {
  static_assert(n > 0, "a reply group needs a text");
  return pick(st, group, static_cast<int>(n));
}

// Answers true when the last character is a question mark.
bool isq(const char *s);

// The two clock sentences.
enum class ask { time, date };
// Writes the sentence asked for, at second t on a clock that many seconds ahead of UTC,
// into out (cap bytes).
void timedate(ask kind, int64_t t, int offset, char *out, size_t cap);
