// What the Windows console's files share: the sequences, the writers, the console as we
// took it, and why a call failed; nobody outside them sees it.
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

#include <windows.h>

#include <cstddef>

#include "console/inner.h"

// The sequences the console is sent, one table as on every terminal; where the console
// takes no sequence, the old console's player below stands in for exactly these.
extern const char erase[];    // blank the display, then home the cursor
extern const char plain[];    // the console's own attributes
extern const char ownfore[];  // the console's own text colour
extern const char ownback[];  // the console's own background
extern const char *const fgseq[16];
extern const char *const bgseq[16];
extern const char *const shapes[2];  // the console's own cursor, then the block

// Answers whether a Ctrl-C, a Ctrl-Break or the window's closing is ending us, and the
// console is being given back.
bool ending();

// Why a Windows call failed, in the words Linux's C library has for the same failure.
const char *why(DWORD err);
// The errno of that failure.
int errnoof(DWORD err);

// Writes all n bytes to h as they stand; answers 0 or the Windows error.
DWORD rawwrite(HANDLE h, const char *s, size_t n);
// Writes all n bytes to h as a text stream: every LF as CR LF, as text files are kept on
// Windows; answers 0 or the Windows error.
DWORD textwrite(HANDLE h, const char *s, size_t n);

// The old console's calls that our sequences stand for, where it takes no sequence.
struct conops {
  void (*text)(const char *s, size_t n);  // UTF-8 at the cursor, CR included
  void (*attr)(WORD a);                    // the colours from now on
  void (*clear)();                         // blank in the colours in force, and home
  void (*down)();                          // a row down in the same column, scrolling at the bottom
  void (*shape)(bool block);               // the block cursor, or the console's own
};
// The old console's colours: its own, to go back to, and those in force now.
struct conattrs {
  WORD own, now;
};
// Plays the queue's bytes on an old console: text and CR as they stand, a bare LF down a
// row in the same column, our sequences as the calls they stand for; any other sequence
// is dropped. A sequence is whole within one call, as the queue sends them.
void play(const char *s, size_t n, const conops &ops, conattrs &at);

// Turns n UTF-16 units into UTF-8 in out (cap bytes, 3 for each unit at most); a
// surrogate without its pair becomes U+FFFD. Answers the bytes written.
size_t utf8of(const wchar_t *w, size_t n, char *out, size_t cap);
