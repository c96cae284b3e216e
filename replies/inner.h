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
