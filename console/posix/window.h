// The window's record: what we drew since the screen was last cleared, to draw it again at
// a new size. Only the POSIX terminal's files see it.
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

#include <cstddef>

// A fresh record: nothing drawn yet, in the terminal's own colours.
void freshwindow();
// Keeps bytes sent to the terminal (text, ours that moves down a row and keeps the column,
// CR, LF as the terminal shows it, and colours) in the record.
void remember(const char *s, size_t n);
// The screen was cleared: the record begins anew, in the colours in force.
void restart();
// Queues the window blanked and the record drawn again on a window of this size, with room
// below for an editor's line of this many columns, whose first row the cursor is then at
// the start of.
void drawagain(int rows, int cols, size_t linecols);
