// UTF-8 as the console reads it, whatever the locale: where a character ends, what it is.
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

#include <cstddef>

// The bytes the character at p takes, 1 to 4, when the n bytes there begin a valid one (no
// overlong form, no surrogate, nothing past U+10FFFF); -1 when no valid character begins
// there, and the first byte counts as one of its own; 0 while the n bytes are too few to
// tell (never when n is 4 or more).
int utf8len(const unsigned char *p, size_t n);
// The code point of the valid character of len bytes at p.
char32_t utf8point(const unsigned char *p, int len);
// Writes code point c (a valid one) as UTF-8 into out, which holds 4; answers its length.
int utf8put(char32_t c, char *out);
