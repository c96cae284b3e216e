// What the Windows console's files share, and nobody outside them: why a call failed, and
// the writes.
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

#include <windows.h>

#include <cstddef>

// Why a Windows call failed, in the words Linux's C library has for the same failure; one
// not known, in Windows' own, written into words.
const char *why(DWORD err, char (&words)[160]);
// The errno of that failure.
int errnoof(DWORD err);

// Writes all n bytes to h as they stand; answers 0 or the Windows error.
DWORD rawwrite(HANDLE h, const char *s, size_t n);
// Writes all n bytes to h as a text stream: every LF as CR LF, as text files are kept on
// Windows; answers 0 or the Windows error.
DWORD textwrite(HANDLE h, const char *s, size_t n);

// Turns n UTF-16 units into UTF-8 in out (cap bytes, 3 for each unit at most); a
// surrogate without its pair becomes U+FFFD. Answers the bytes written.
size_t utf8of(const wchar_t *w, size_t n, char *out, size_t cap);
