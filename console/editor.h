// Our own editor's line on the screen (lineview.cpp), for the editor's files alone: where
// each part of the line is laid out on the window's rows, and the line drawn there.
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

#include <cstddef>

#include "console/inner.h"

// What a line being edited needs besides the console: the prompt it follows and the
// prompt's columns, and how far back in the lines before it stands (0: the line typed).
struct editing {
  console &c;
  const promptpart *prompt;
  size_t parts, promptcols;
  size_t back = 0;
};
// A place on the screen, from the prompt's row: col is the window's width where the
// cursor waits at a row's end for the next character to wrap it.
struct spot {
  size_t row, col;
};

// The window's columns, asked of the device once and again after each resize; where the
// device tells of no resize, at each line.
size_t linewidth(console &c);
// Where the cursor stands once the prompt and the line's first at bytes are drawn.
spot spotafter(editing &e, size_t at);
// Where the cursor shows on the character at byte at: the cell it is drawn in.
spot spoton(editing &e, size_t at);

// Queues the prompt.
void drawprompt(editing &e);
// Queues the line's bytes from at on, as the terminal would have echoed them but with each
// control and each byte that begins no character in its safe form.
void showfrom(console &c, size_t at);
// Takes the cursor from where it stands to the character at byte at, or past the end.
void cursorto(editing &e, spot from, size_t at);
// Draws the line again from byte at, which its change left in place, with the cursor at
// from and the line's old end at was; blanks what it no longer takes and sets the cursor.
void drawfrom(editing &e, spot from, size_t at, spot was);
// Rubs out this many columns before the cursor, as the terminal's own erase does.
void eraseback(console &c, size_t cols);
// After a resize: the window drawn again at its new size, then the prompt and the line,
// and the cursor where it stood.
void drawresized(editing &e);
// After the terminal was handed back and taken again: the prompt and the line drawn again
// on a blank row, as the cursor now stands at a row's start.
void drawretaken(editing &e);
