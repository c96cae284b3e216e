// o and of: the console and the transcript.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "shell/console.h"

int trxon = 0;

static const char trxname[] = "trans.txt";

// Set once the person has been told that the transcript lost a text.
static bool trxwarned = false;

void trxreset() { trxwarned = false; }

// The person asked for the transcript, so its loss must not pass in silence; once is enough.
static void trxlost(int err) {
  if (trxwarned) return;
  trxwarned = true;
  const char *why = std::strerror(err);
  char line[256];
  int n = std::snprintf(line, sizeof line,
                        "palaver: cannot write %s: %s; the conversation goes on without it\n",
                        trxname, why);
  if (n > 0) (void)!write(STDERR_FILENO, line, std::strlen(line));  // nowhere left to complain to
}

// Opened and closed around every write, so the file is whole if we are killed.
static void trxwrite(int flags, const char *s) {
  int fd = open(trxname, O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
  if (fd < 0) {
    trxlost(errno);
    return;
  }
  size_t n = std::strlen(s);
  while (n > 0) {
    ssize_t k = write(fd, s, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) {
      trxlost(k < 0 ? errno : ENOSPC);
      break;
    }
    s += k;
    n -= static_cast<size_t>(k);
  }
  if (close(fd) != 0 && errno != EINTR) trxlost(errno);
}

void of(const char *s) { trxwrite(O_APPEND, s); }

void o(const char *s) {
  put(s, std::strlen(s));
  if (trxon == 1) of(s);
}

void trxstart() {
  trxon = 1;
  trxwrite(O_TRUNC, "\n");
}
