// What the engine's own files share, and nobody above them.
#pragma once
#ifndef PALAVER_IN_REPLIES
#error "the reply engine's inner workings are its own: see replies/replies.h"
#endif

#include "replies/replies.h"

// Tries the keyword rules in order; answers true when one of them filled in the reply.
bool rules(talkstate &st, const char *s, int dia, clocks &clk, reply &r);
// Answers a line that the rules passed on: the comma, counter-question, calming or general reply.
void fallback(talkstate &st, const char *s, clocks &clk, reply &r);

// A date of the Gregorian calendar, carried back before its start and on without end.
struct civil {
  long long year;  // as printf takes it
  int month, day;  // 1 to 12, 1 to 31
};
// The date of a day counted from 1970-01-01, which is day 0.
civil civilday(int64_t days);
// The day's number counted so; the inverse of civilday.
int64_t daynumber(int64_t year, int month, int day);
