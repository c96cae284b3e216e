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
  char line[256];
  std::snprintf(line, sizeof line, "palaver: cannot write %s: %s; the conversation goes on without it\n", trxname,
                std::strerror(err));
  (void)writeall(STDERR_FILENO, line, std::strlen(line));  // past standard error there is nowhere to complain
}

// Opened and closed around every write, so the file is whole if we are killed.
static void trxwrite(int flags, const char *s) {
  int fd = open(trxname, O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
  if (fd < 0) {
    trxlost(errno);
    return;
  }
  if (int err = writeall(fd, s, std::strlen(s))) trxlost(err);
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
