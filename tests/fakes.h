// The console's fake: everything it would have sent, captured.
#pragma once

#include <string>

// Everything sent to the console since the fakes went in, and how many writes sent it.
extern std::string screen;
extern int writes;
// The screen once what is queued for it has been sent.
const std::string &shown();

// Puts the console back to its start, off a terminal, with its output captured.
void installfakes();
// Puts the real console output back.
void removefakes();

// A descriptor that reads these bytes, then ends; the caller closes it.
int streamof(const std::string &bytes);
