// The screen's queue: what the console is yet to be sent, and what is told on standard error.
#include <cstdio>
#include <cstring>

#include "console/inner.h"

// Nobody is reading: say so, give the terminal back, and end at once.
[[noreturn]] static void lost(console &c, const char *why) {
  tell(c, "write to standard output", why);
  devquit(*c.dev, 1);
}

// Keeps what follows the last row break (a line feed, or ours that keeps the column).
static void track(outqueue &q, const char *s, size_t n) {
  for (size_t i = n; i > 0; --i) {
    bool lf = s[i - 1] == '\n', isdown = s[i - 1] == 'D' && i >= 2 && s[i - 2] == '\033';
    if (lf || isdown) {
      q.rowlen = 0;
      s += i;
      n -= i;
      break;
    }
  }
  if (n > sizeof q.row - q.rowlen) n = sizeof q.row - q.rowlen;  // a longer row is shown in part
  std::memcpy(q.row + q.rowlen, s, n);
  q.rowlen += n;
}

// Bytes out, to the device; on a terminal, the row they leave the cursor on is kept, to be
// shown again after a resumption.
static void send(console &c, const char *s, size_t n) {
  if (const char *why = devwrite(*c.dev, s, n, c.out.row, c.out.rowlen)) lost(c, why);
  if (c.look.onterm) track(c.out, s, n);
}

void reshow(console &c) {
  if (!c.look.onterm) return;
  const char *why = devwrite(*c.dev, "\r", 1, nullptr, 0);
  if (!why) why = devwrite(*c.dev, c.out.row, c.out.rowlen, nullptr, 0);
  if (why) lost(c, why);
}

static void sendwaiting(outqueue &q) {
  size_t n = q.nwaiting;
  q.nwaiting = 0;
  if (n) deverror(q.waiting, n);
}

void waitwarnings(console &c, bool on) {
  c.out.waitclear = on;
  c.out.clearend = 0;
  if (!on) sendwaiting(c.out);
}

void cleared(console &c) {
  if (c.out.waitclear) c.out.clearend = c.out.npending;
}

// Sends the rows queued before the cursor's own, so that what is told next stands below them.
static void sendrows(console &c) {
  outqueue &q = c.out;
  size_t n = q.rowat;
  if (n == 0) return;
  q.rowat = 0;
  send(c, q.pending, n);
  std::memmove(q.pending, q.pending + n, q.npending - n);
  q.npending -= n;
}

void tell(console &c, const char *what, const char *why, const char *then) {
  char line[320];
  int n = std::snprintf(line, sizeof line, "palaver: cannot %s: %s%s\n", what, why, then);
  warn(c, n < 0 ? "" : line);
}

void warn(console &c, const char *line) {
  outqueue &q = c.out;
  size_t len = std::strlen(line);
  if (q.waitclear) {
    if (len > sizeof q.waiting - q.nwaiting) return;  // more warnings than a screen holds: the rest dropped
    std::memcpy(q.waiting + q.nwaiting, line, len);
    q.nwaiting += len;
    return;
  }
  sendrows(c);
  sendwaiting(q);
  deverror(line, len);
}

void flush(console &c) {
  outqueue &q = c.out;
  size_t n = q.npending, at = q.rowat > q.clearend ? q.rowat : q.clearend;
  bool first = q.waitclear && q.clearend > 0;  // the first clear goes out now
  q.npending = q.rowat = 0;
  if (first) {
    q.waitclear = false;
    q.clearend = 0;
  }
  if (!first || q.nwaiting == 0) {
    if (n) send(c, q.pending, n);
    return;
  }
  send(c, q.pending, at);
  sendwaiting(q);
  if (n > at) send(c, q.pending + at, n - at);
}

void queue(console &c, const char *s, size_t n, bool newrow) {
  outqueue &q = c.out;
  if (n > sizeof q.pending - q.npending) flush(c);
  if (n > sizeof q.pending) {
    send(c, s, n);
  } else {
    std::memcpy(q.pending + q.npending, s, n);
    q.npending += n;
  }
  if (newrow) q.rowat = q.npending;
}

void asis(console &c, const char *s, size_t n) { queue(c, s, n); }
