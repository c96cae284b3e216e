// o and of: the console's queued output and the transcript.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/inner.h"

bool trxon = false;

static const char trxname[] = "trans.txt";  // in the current directory

// Set once the person has been told that the transcript lost a text.
static bool trxwarned = false;

void trxreset() { trxwarned = false; }

void tell(const char *what, const char *why, const char *then) {
  char line[320];
  std::snprintf(line, sizeof line, "palaver: cannot %s: %s%s\n", what, why, then);
  (void)writeall(STDERR_FILENO, line, std::strlen(line));  // past standard error there is nowhere to complain
}

// The person asked for the transcript, so its loss must not pass in silence; once is enough.
static void trxlost(const char *why) {
  if (trxwarned) return;
  trxwarned = true;
  tell("write trans.txt", why, "; the conversation goes on without it");
}

// Opened and closed around every write, so the file is whole if we are killed. Only a
// regular file will do: a link planted in our place must not send the words elsewhere,
// and a FIFO must not hold the conversation up.
static void trxwrite(int flags, const char *s) {
  int fd = open(trxname, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | flags, 0666);
  if (fd < 0) {
    // O_NOFOLLOW meets a link with ELOOP, a FIFO without a reader or a socket gives ENXIO.
    trxlost(errno == ELOOP || errno == ENXIO ? "not a regular file" : std::strerror(errno));
    return;
  }
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    trxlost("not a regular file");
  } else if (int err = writeall(fd, s, std::strlen(s))) {
    trxlost(std::strerror(err));
  }
  if (close(fd) != 0 && errno != EINTR) trxlost(std::strerror(errno));
}

void of(const char *s) { trxwrite(O_APPEND, s); }

void o(const char *s) {
  place(s, std::strlen(s));
  if (trxon) of(s);
}

void trxstart() {
  trxon = true;
  trxwrite(O_TRUNC, "\n");
}

// What the console is yet to be sent: it goes out whole before each read, each wait and
// at the exit, so a turn costs one write. rowat is where the cursor's row began in it.
static char pending[4096];
static size_t npending = 0;
static size_t rowat = 0;

void flush() {
  if (npending) conout(pending, npending);
  npending = rowat = 0;
}

void queue(const char *s, size_t n, bool newrow) {
  if (n > sizeof pending - npending) flush();
  if (n > sizeof pending) {
    conout(s, n);
  } else {
    std::memcpy(pending + npending, s, n);
    npending += n;
  }
  if (newrow) rowat = npending;
}

void raw(const char *s, size_t n) { queue(s, n); }

size_t takerow(char *out, size_t cap, bool keep) {
  size_t n = npending - rowat < cap ? npending - rowat : cap;
  std::memcpy(out, pending + rowat, n);
  if (!keep) npending = rowat;
  flush();
  return n;
}
