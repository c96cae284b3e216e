// Fakes for the two seams: a console that is captured and a clock that a test steps.
#pragma once

#include <ctime>
#include <initializer_list>
#include <string>

// Everything sent to the console since the fakes went in, and how many writes sent it.
extern std::string screen;
extern int writes;
// The screen once what is queued for it has been sent.
const std::string &shown();
// How often the clock was read, and how often the program waited for its next second.
extern int clockreads;
extern int waits;

// The clock hands out these seconds, one per read, then stands on the last one;
// a wait for the next second moves a standing clock on by one.
void clockat(std::initializer_list<time_t> seconds);

// Puts the program-wide state back to its start and installs the fakes.
void installfakes();
// Puts the real console and clock back.
void removefakes();

// A descriptor that reads these bytes, then ends; the caller closes it.
int streamof(const std::string &bytes);
