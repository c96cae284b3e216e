// The two line editors of the POSIX terminal, and what they share.
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

#include "console/inner.h"
#include "console/platform.h"

// The way lines are read, chosen at the first line: an editor reads the terminal that is
// standard input, and only that; without either editor the terminal shows the typing itself.
enum class how { undecided, plain, libedit, keys };

// The conversation's input: how it is read, from where, the bytes read and not yet taken
// (a plain read's whole piece, or the keys typed ahead of an editor), and the line an
// editor hands back, as the bytes that were typed, and its newline.
struct input {
  how kind;
  int fd;
  char buf[4096];
  size_t at, len;
  text line;
};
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
