// What the console's own files share, and nobody above them.
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

#include <cstddef>

#include "console/console.h"

// The screen: what the console is yet to be sent. It goes out whole before each read,
// each wait and at the exit, so a turn costs one write.

// A fresh screen, its bytes to out; with holdwarnings, what is told waits for the first clear.
void freshscreen(writer out, bool holdwarnings);
// Queues bytes for the console; the console's row begins anew after them if newrow.
void queue(const char *s, size_t n, bool newrow = false);
// Marks the end of the queue as where a clear of the screen was queued.
void cleared();
// Tells standard error "palaver: cannot <what>: <why><then>", below the rows already queued;
// while held, once the screen's first clear has gone out.
void tell(const char *what, const char *why, const char *then = "");
// Holds what is told until the first clear has gone out (a terminal's start), or sends it now.
void hold(bool on);

// A run of bytes that grows as it must, on malloc alone: the console needs no C++ runtime.
struct text {
  char *at = nullptr;
  size_t len = 0, cap = 0;
};
// Appends n bytes, and a NUL after them; false, with errno ENOMEM, if there is no room.
bool add(text &t, const char *s, size_t n);

// A fresh reader, reading nothing yet.
void freshreader();
