// One line's answer: the rules, else the fallback.
#include "replies/inner.h"

reply answer(talkstate &st, const char *line, int dia, clocks &clk) {
  reply r;
  if (rules(st, line, dia, clk, r)) return r;
  fallback(st, line, clk, r);
  seed(st, clk.now());  // a fresh sequence for the next line, after every fallback answer
  return r;
}
