// Our own editor's line and the lines said before it, as plain values: they know no
// console, no device and no screen.
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

#include <cstddef>

// A run of bytes that grows as it must, on malloc alone: the console needs no C++ runtime.
struct text {
  char *at = nullptr;
  size_t len = 0, cap = 0;
};
// Appends n bytes, and a NUL after them; false, with errno ENOMEM, if there is no room.
bool add(text &t, const char *s, size_t n);

// The longest input one read takes; the rest of a longer line is the next read's.
inline constexpr int maxln = 254;
// A line's inputs as the reader cuts them, at most maxln bytes each and between
// characters: the inputs begun, and the bytes of the last.
struct cutcount {
  size_t inputs = 0, bytes = 0;
};
// Counts in a character of len bytes; answers whether it begins an input.
inline bool counted(cutcount &c, size_t len) {
  bool begins = c.inputs == 0 || c.bytes + len > static_cast<size_t>(maxln);
  if (begins) {
    ++c.inputs;
    c.bytes = 0;
  }
  c.bytes += len;
  return begins;
}
// A line an editor holds is handed on, and the rest of it goes on in a new line, once it
// takes this many of the reader's inputs: no person types a line that long, and a paste
// without a line break is taken in pieces, in time and memory that stay the same however
// long it runs.
inline constexpr size_t lineinputs = 16;

// The line being edited: its bytes, the cursor (the byte a character begins at, or the
// line's end), and its inputs as the reader will cut them.
struct editline {
  text bytes;
  size_t cursor = 0;
  cutcount cuts;
};
// Where the character after the one at byte at begins, and where the one before it
// begins: a byte that is no part of a character is one of its own.
size_t charafter(const text &t, size_t at);
size_t charbefore(const text &t, size_t at);
// Where the word before byte at begins, the blanks after it included.
size_t wordbefore(const text &t, size_t at);
// Empties the line.
void clearline(editline &l);
// Whether the line is full before a character of len bytes: it holds lineinputs inputs.
bool full(const editline &l, size_t len);
// Puts n bytes in at the cursor, which then stands after them; false, with errno ENOMEM,
// when there is no room.
bool insert(editline &l, const char *s, size_t n);
// Takes out the bytes from at to to; the cursor is left at at.
void takeout(editline &l, size_t at, size_t to);
// The line becomes a copy of with, the cursor at its end; false when there is no room.
bool assign(editline &l, const text &with);

// The lines answered in this conversation, to step back through: at most pastroom, the
// oldest giving way, in a ring of count lines from first (made at the first line kept);
// and the line being typed, kept aside as the newest while an older one is shown.
inline constexpr size_t pastroom = 1000;
struct pastlines {
  text *ring;
  size_t count, first;
  text draft;
};
// Keeps a line answered as the newest; the oldest gives way past pastroom. A line that
// cannot be kept for want of memory is simply not among them.
void pastkeep(pastlines &p, const text &line);
// The line kept this many steps back (1: the newest, up to count).
const text &pastat(const pastlines &p, size_t steps);
// Gives back the lines kept.
void pastfree(pastlines &p);
