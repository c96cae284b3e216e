// The POSIX terminal as the console's device: what one conversation's device holds.
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

#include <signal.h>

#include "console/device.h"

// The terminal as the reader and the writer see it: whether it was taken (standard output
// a terminal that takes sequences); the input's descriptor; while a line is read, the
// signals held and the mask before, and whether we were in the foreground when last
// looked.
struct device {
  bool taken = false;
  bool interm = false;
  int in = 0;
  bool holding = false;
  sigset_t before;
  bool foreground = false;
};

// Edits in UTF-8: the person's own locale where it is that, C.UTF-8 where it is not (for
// libedit, beside the device).
void pickcharset();
