/* The floor beside the floor: bench/floor.c's banner, answer and prompt, written once for
   each read of the input rather than once a turn. Every line a read brings is answered
   before the one write that goes out before the next read, as a program may answer lines
   it has in hand before anyone can be waiting for them. */
#include <string.h>
#include <unistd.h>

static char out[1 << 16];
static size_t nout;

static int send(void) {
  for (size_t at = 0; at < nout;) {
    ssize_t k = write(1, out + at, nout - at);
    if (k <= 0) return -1;
    at += (size_t)k;
  }
  nout = 0;
  return 0;
}

static int put(const char *s, size_t n) {
  if (n > sizeof out - nout && send() < 0) return -1;
  memcpy(out + nout, s, n);
  nout += n;
  return 0;
}

int main(void) {
  static const char turn[] = "\nCOMPUTER:  Hello.\r\n\r\nYOU:  ";
  char banner[69];
  memset(banner, '=', sizeof banner - 1);
  put(banner, sizeof banner - 1);
  put("YOU:  ", 6);
  char in[4096];
  int open = 0; /* a line begun and not ended: answered at the end, as fgets hands it over */
  for (;;) {
    if (send() < 0) return 1;
    ssize_t k = read(0, in, sizeof in);
    if (k <= 0) break;
    for (const char *p = in; (p = memchr(p, '\n', (size_t)(in + k - p))) != NULL; ++p)
      if (put(turn, sizeof turn - 1) < 0) return 1;
    open = in[k - 1] != '\n';
  }
  if (open) put(turn, sizeof turn - 1);
  return send() < 0;
}
