// The screen's queue: what the console is yet to be sent, and what is told on standard error.
#include <cstdio>
#include <cstring>

#include "console/inner.h"
#include "console/platform.h"

// What the console is yet to be sent: it goes out whole before each read, each wait and
// at the exit, so a turn costs one write. rowat is where the cursor's row began in it.
// Warnings told before the screen's first clear has gone out would be wiped by it: they
// wait in held, and go out after it and the rows that came with it. clearend: where that
// clear ends in pending, or 0.
static struct screen {
  writer out;
  char pending[4096];
  size_t npending, rowat;
  char held[1024];
  size_t nheld;
  bool holding;
  size_t clearend;
} scr;

void freshscreen(writer out, bool holdwarnings) {
  scr.out = out;
  scr.npending = scr.rowat = scr.nheld = scr.clearend = 0;
  scr.holding = holdwarnings;
}

static void sendheld() {
  size_t n = scr.nheld;
  scr.nheld = 0;
  if (n) (void)errwrite(scr.held, n);  // past standard error there is nowhere to complain
}

void hold(bool on) {
  scr.holding = on;
  scr.clearend = 0;
  if (!on) sendheld();
}

void cleared() {
  if (scr.holding) scr.clearend = scr.npending;
}

// Sends the rows queued before the cursor's own, so that what is told next stands below them.
static void sendrows() {
  size_t n = scr.rowat;
  if (n == 0) return;
  scr.rowat = 0;
  scr.out(scr.pending, n);
  std::memmove(scr.pending, scr.pending + n, scr.npending - n);
  scr.npending -= n;
}

void tell(const char *what, const char *why, const char *then) {
  char line[320];
  int n = std::snprintf(line, sizeof line, "palaver: cannot %s: %s%s\n", what, why, then);
  warn(n < 0 ? "" : line);
}

void warn(const char *line) {
  size_t len = std::strlen(line);
  if (scr.holding) {
    if (len > sizeof scr.held - scr.nheld) return;  // more warnings than a screen holds: the rest dropped
    std::memcpy(scr.held + scr.nheld, line, len);
    scr.nheld += len;
    return;
  }
  sendrows();
  sendheld();
  (void)errwrite(line, len);  // past standard error there is nowhere to complain
}

void flush() {
  size_t n = scr.npending, at = scr.rowat > scr.clearend ? scr.rowat : scr.clearend;
  bool first = scr.holding && scr.clearend > 0;  // the first clear goes out now
  scr.npending = scr.rowat = 0;
  if (first) {
    scr.holding = false;
    scr.clearend = 0;
  }
  if (!first || scr.nheld == 0) {
    if (n) scr.out(scr.pending, n);
    return;
  }
  scr.out(scr.pending, at);
  sendheld();
  if (n > at) scr.out(scr.pending + at, n - at);
}

void queue(const char *s, size_t n, bool newrow) {
  if (n > sizeof scr.pending - scr.npending) flush();
  if (n > sizeof scr.pending) {
    scr.out(s, n);
  } else {
    std::memcpy(scr.pending + scr.npending, s, n);
    scr.npending += n;
  }
  if (newrow) scr.rowat = scr.npending;
}

void raw(const char *s, size_t n) { queue(s, n); }

void o(const char *s) {
  place(s, std::strlen(s));
  if (trxon()) of(s);
}
