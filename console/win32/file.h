// trans.txt as Windows holds it, beneath whichever device.
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

// trans.txt, open (null when not); its volume and file index in vol and index; words: why
// a call failed, where Windows has its own words for it.
struct devfile {
  void *h = nullptr;
  unsigned long long vol = 0, index = 0;
  char words[160];
};
