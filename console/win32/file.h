// trans.txt as Windows holds it, beneath whichever device.
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

// trans.txt, open (null when not), and the mark that keeps a second palaver off it; its
// volume and file index in vol and index; place: the whole name of the folder's own
// trans.txt, as the system resolves it (a folder deeper than this is not taken); words: why
// a call failed, where Windows has its own words for it.
struct devfile {
  void *h = nullptr, *mark = nullptr;
  unsigned long long vol = 0, index = 0;
  wchar_t place[4096];
  char words[160];
};
