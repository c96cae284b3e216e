// The console's fake: everything it would have sent, captured.
#pragma once

#include <string>

#include "console/console.h"

// Everything sent to the console since the fakes went in, and how many writes sent it.
extern std::string screen;
extern int writes;
// The console of the test under way, made fresh for it and thrown away after it.
extern console *con;
// The screen once what is queued for it has been sent.
const std::string &shown();

// A fresh console, off a terminal, with its output captured.
void installfakes();
// A fresh console, captured, as on a terminal of this TERM (none: off) and NO_COLOR; with
// ownecho the typing is ours to show.
void onterminal(const char *term, const char *nocolor = nullptr, bool ownecho = false);
// Throws the console away, and all it held.
void removefakes();

// A descriptor that reads these bytes, then ends; the caller closes it.
int streamof(const std::string &bytes);
