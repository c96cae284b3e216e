// The line reader: the one place that meets the end of the input.
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "console/inner.h"

// The longest input one read takes; the rest of a longer line is the next read's.
static const int maxln = 254;
// The old end-of-file mark: the input ends there, whatever follows it.
static const char eofmark = 26;

// What has been read and not yet taken: from the descriptor into plainbuf, or the line
// the editor handed back. seen: the editor has shown what stands at inat.
static int infd = 0;
static char plainbuf[4096];
static const char *in = plainbuf;
static size_t inat = 0, inlen = 0;
static bool seen = false;
// The input has ended, for good; failed: by a read error that is yet to be answered.
static bool ended = false, failed = false;
// The editor: 0 not yet tried, 1 in use, -1 not to be had.
static int editor = 0;

void lnopen(int fd) {
  infd = fd;
  in = plainbuf;
  inat = inlen = 0;
  seen = ended = failed = false;
  editor = 0;
}

// The editor reads the terminal that is standard input, and only that.
static bool editing() {
  if (editor == 0) editor = infd == STDIN_FILENO && ownecho() && edopen() ? 1 : -1;
  return editor == 1;
}

// One read from the descriptor, waiting through interruptions and a descriptor that would
// block; after the terminal was handed back and taken again, the prompt is shown anew.
static long plainread(const char *prompt, size_t n) {
  for (;;) {
    ssize_t k = read(infd, plainbuf, sizeof plainbuf);
    if (k >= 0) return k;
    if (errno == EINTR) {
      if (takeresume()) {
        queue(prompt, n);
        flush();
      }
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd p = {infd, POLLIN, 0};
      (void)poll(&p, 1, -1);  // whatever it answers, the read tells
    } else {
      return -1;
    }
  }
}

static void refill(bool edit, const char *prompt, size_t n) {
  long k;
  if (edit) {
    in = edline(prompt, n, &k);
  } else {
    in = plainbuf;
    k = plainread(prompt, n);
  }
  if (k <= 0) {
    ended = true;
    if (k < 0) {
      failed = true;
      tell("read standard input", std::strerror(errno));
    }
    inat = inlen = 0;
    return;
  }
  inat = 0;
  inlen = static_cast<size_t>(k);
  seen = edit;
}

// A piece the editor did not show at this prompt is shown now, if the typing is ours to show.
static int taken(char *buf, int n) {
  buf[n] = '\0';
  if (!seen) echo(buf, static_cast<size_t>(n));
  seen = false;
  return 1;
}

int getln(char *buf) {
  // The editor shows the prompt itself, when the line is still to be typed.
  bool edit = inat == inlen && !ended && editing();
  char prompt[256];
  size_t np = takerow(prompt, sizeof prompt, !edit);
  (void)takeresume();  // a resumption before the read left nothing to show again
  int n = 0;
  for (;;) {
    if (inat == inlen && !ended) refill(edit, prompt, np);
    if (inat == inlen) break;
    char c = in[inat++];
    if (c == eofmark) {
      ended = true;
      inat = inlen;
      break;
    }
    if (c == '\r') continue;
    if (c == '\n') return taken(buf, n);
    buf[n++] = c;
    if (n == maxln) return taken(buf, n);
  }
  if (n > 0) return taken(buf, n);
  buf[0] = '\0';
  if (!failed) return 0;
  failed = false;
  return -1;
}
