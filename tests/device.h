// The console's test device: the portable console linked with a device of the tests' own,
// whose reads follow a script and which keeps every byte written, so that a test drives
// the editors, the resizes and the resumptions with no terminal at all.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"

struct handover;

// One step of what the device's reads meet, in order: bytes that one read brings (as much
// of them as it has room for); a lull, as nothing came within the read's patience (a read
// that waits for ever waits through it); the window resized; the process stopped and
// continued; a read that fails. Past the last step, the input has ended.
struct step {
  enum kind { bytes, lull, resize, resume, fail } is;
  std::string text;
  int rows = 0, cols = 0;
};
inline step typed(std::string s) { return {step::bytes, std::move(s)}; }
inline step lull() { return {step::lull, {}}; }
inline step resized(int rows, int cols) { return {step::resize, {}, rows, cols}; }
inline step resumed() { return {step::resume, {}}; }
inline step failed() { return {step::fail, {}}; }

struct device {
  // What it tells of its terminal, set before a console is taken on it: standard output's
  // TERM (null: no terminal) and NO_COLOR; whether its modes can be taken, so that the
  // typing is ours to show, and the keys read one by one; whether a bare LF keeps the
  // column; whether the window tells of a resize; and the window's size.
  const char *term = nullptr, *nocolor = nullptr;
  bool ownecho = false, keys = true, lfkeeps = false, resizes = true;
  int rows = 24, cols = 80;
  // Whatever descriptor the console reads from, the script answers: at is how far into the
  // step under way the reads have taken.
  std::vector<step> script;
  size_t next = 0, at = 0;
  // What the console did with it: every byte written to the terminal, the handler's too,
  // and in how many writes; at each read, how much of it had been written, and the read's
  // patience in milliseconds (-1: for ever); the modes it was last put in; a write's
  // failure to answer, while set; and whether every byte written goes to standard error
  // too, so that with it caught the order of the two shows.
  std::string out;
  int writes = 0;
  std::vector<size_t> written;
  std::vector<int> patience;
  const char *modes = "found";
  const char *refuse = nullptr;
  bool intoerr = false;
  // The terminal as the console took it, and the news it is yet to hear.
  const handover *say = nullptr;
  bool taken = false, holding = false;
  bool resized = false, resumed = false, givenback = false;
  int fd = -1;
};

// Takes a console on the device, which it owns from then on, as ttyopen takes the
// program's (console/inner.h declares it for the console's own files).
console *conon(device *d);
// The process stopped and continued now, between reads (as during an answer's wait): the
// handler's bytes written, as the terminal is given back and taken again.
void resume(device &d);
