// The conversation: the turn cycle and what it counts.
#pragma once

// Non-empty lines read so far, the current one included.
extern int dia;

// The whole conversation, its lines read from the descriptor in: start-up, the turn cycle
// and the exit. Answers the exit status.
int talk(int argc, char **argv, int in);
