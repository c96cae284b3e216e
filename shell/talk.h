// The conversation: start-up, the turn cycle and the exit.
#pragma once
#if defined(PALAVER_IN_CONSOLE) || defined(PALAVER_IN_REPLIES)
#error "the shell is the top floor"
#endif

#include "console/console.h"
#include "replies/replies.h"

// What one conversation keeps: the engine's state and the lines it has counted.
struct conversation {
  talkstate engine;
  int dia = 0;  // non-empty lines read so far, the current one included
};

// The whole conversation on this console, its lines read from the descriptor in and its
// clock from clk: start-up, the turn cycle and the exit. Answers the exit status.
int talk(int argc, char **argv, int in, console &con, clocks &clk, conversation &c);
