// The player of our sequences on a console that takes none (the old Windows console): the
// calls each sequence of the one table stands for.
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

#include <cstddef>

// The old console's calls that our sequences stand for, where it takes no sequence.
struct conops {
  void (*text)(const char *s, size_t n);  // UTF-8 at the cursor, CR included
  void (*attr)(unsigned short a);          // the colours from now on
  void (*clear)();                         // blank in the colours in force, and home
  void (*down)();                          // a row down in the same column, scrolling at the bottom
  void (*shape)(bool block);               // the block cursor, or the console's own
};
// The old console's colours, as its attributes (the palette index of the text in bits 0 to
// 3, of the background in 4 to 7): its own, to go back to, and those in force now.
struct conattrs {
  unsigned short own, now;
};
// Plays the queue's bytes on an old console: text and CR as they stand, a bare LF down a
// row in the same column, our sequences as the calls they stand for; any other sequence
// is dropped. A sequence is whole within one call, as the queue sends them.
void play(const char *s, size_t n, const conops &ops, conattrs &at);
