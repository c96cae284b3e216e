// trans.txt as POSIX holds it, beneath whichever device.
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

// trans.txt, open; dev and inode in vol and index.
struct devfile {
  int fd = -1;
  unsigned long long vol = 0, index = 0;
};
