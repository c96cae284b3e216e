// The Windows console as the console's device: what one conversation's device holds.
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

#include <cstddef>

#include "console/device.h"

// The handles are Windows' own HANDLE, a pointer, kept as void * as devfile's is.

// The console's output and input, once looked at: standard output's handle and whether it
// is a console we took; the input's handle, and whether it is a console, whose own line
// editing hands over what was typed, as UTF-16 (wide, one high surrogate kept from the read
// before in carry when a read ended inside a pair); tries: reads in a row that came back
// empty; words: why a call failed, where Windows has its own words for it.
struct device {
  void *out = nullptr;
  bool taken = false;
  void *in = nullptr;
  bool typed = false;
  wchar_t wide[1024];
  size_t carry = 0;
  int tries = 0;
  char words[160];
};
