// The two line editors of the POSIX terminal, and what they share.
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

#include "console/inner.h"
#include "console/platform.h"
#include "console/posix/keyseq.h"

// The way lines are read, chosen at the first line: an editor reads the terminal that is
// standard input, and only that; without either editor the terminal shows the typing itself.
enum class how { undecided, plain, libedit, keys };

// The conversation's input: how it is read, from where, the bytes read and not yet taken
// (a plain read's whole piece, or the keys typed ahead of an editor), what the keys so far
// tell about the next (a paste under way, and the like), and the line an editor hands
// back, as the bytes that were typed, and its newline, with its inputs as the reader will
// cut them.
struct input {
  how kind;
  int fd;
  char buf[4096];
  size_t at, len;
  keyscan keys;
  text line;
  cutcount cuts;
};

// A line an editor holds is handed on, and the rest of it goes on in a new line, once it
// takes this many of the reader's inputs: no person types a line that long, and a paste
// without a line break is taken in pieces, in time and memory that stay the same however
// long it runs.
inline constexpr size_t lineinputs = 16;
extern input src;

// Edits in UTF-8: the person's own locale where it is that, C.UTF-8 where it is not.
void pickcharset();

// libedit, on a terminal that is standard input and output. Starts it; false if it cannot
// be had, and the plain reader goes on.
bool edopen();
// Draws the prompt and lets the person edit one line: answers it with its newline, good
// until the next line; or the end of the input, or a read error.
piece edline(const promptpart *prompt, size_t parts);

// Our own line editor, where libedit cannot be had. Starts it; false if it cannot be.
bool keyopen();
// Draws the prompt if draw, shows the typing as it comes and answers the line with its
// newline, good until the next line; or the end of the input, or a read error.
piece keyline(const promptpart *prompt, size_t parts, bool draw);
