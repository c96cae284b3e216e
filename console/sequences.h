// The one table of the control sequences the console sends, on every device (libedit draws
// its line with its own); a device that takes none has them played for it (player.h).
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

#include <cstddef>

extern const char erase[];     // blank the display, then home the cursor
extern const char plain[];     // default attributes
extern const char down[];      // down one row, same column, scroll at the bottom
extern const char ownfore[];   // the terminal's own text colour
extern const char ownback[];   // the terminal's own background
extern const char rowback[];   // up one row, same column
extern const char rowclear[];  // to the row's start, and blank it
extern const char belowclear[];  // blank from the cursor to the display's end
extern const char rubout[];    // the character before the cursor blanked
extern const char pasteon[];   // a paste comes between markers
extern const char pasteoff[];
// The cursor shapes, the terminal's own then the block: DECSCUSR, and the Linux console's
// own cursor sizes.
extern const char *const xtermshapes[2];
extern const char *const linuxshapes[2];
// Palette colours as SGR, by palette index (bits blue, green, red, bright, as the Windows
// console's own colour attributes).
extern const char *const fgseq[16];
extern const char *const bgseq[16];
// Writes the sequence that moves the cursor to this column (from 0) of its row, or sets the
// attribute of this SGR number, into out; answers its length.
size_t columnseq(char *out, size_t cap, int col);
// Writes the sequence that moves the cursor this many rows up, or down, in its column.
size_t rowsseq(char *out, size_t cap, size_t rows, bool up);
size_t sgrseq(char *out, size_t cap, int k);
// Where the sequence that begins at s[i] (an ESC) ends, of the n bytes at s: a CSI at its
// final byte, anything else after the byte that follows the ESC.
size_t seqend(const char *s, size_t i, size_t n);
