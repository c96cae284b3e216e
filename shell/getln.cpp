// The line reader: the one place that meets the end of the input.
#include <cstdio>

#include "shell/console.h"

// The longest input one read takes; the rest of a longer line is the next read's.
static const int maxln = 254;
// The old end-of-file mark: the input ends there, whatever follows it.
static const int eofmark = 26;

bool getln(std::FILE *in, char *buf) {
  int n = 0;
  for (;;) {
    int c = std::getc(in);
    if (c == eofmark) {
      // Put it back so that every later read meets the same end.
      std::ungetc(c, in);
      c = EOF;
    }
    if (c == EOF) break;
    if (c == '\r') continue;
    if (c == '\n') {
      buf[n] = '\0';
      return true;
    }
    buf[n++] = static_cast<char>(c);
    if (n == maxln) break;
  }
  buf[n] = '\0';
  return n > 0;
}
