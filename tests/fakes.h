// The console's fake: everything it would have sent, captured.
#pragma once

#include <string>

// Everything sent to the console since the fakes went in, and how many writes sent it.
extern std::string screen;
extern int writes;
// The screen once what is queued for it has been sent.
const std::string &shown();

// A fresh console, off a terminal, with its output captured.
void installfakes();
// A fresh console, captured, as on a terminal of this TERM (none: off) and NO_COLOR; with
// ownecho the typing is ours to show.
void onterminal(const char *term, const char *nocolor = nullptr, bool ownecho = false);
// A fresh console again, so that nothing of a test's reaches the next.
void removefakes();

// A descriptor that reads these bytes, then ends; the caller closes it.
int streamof(const std::string &bytes);
