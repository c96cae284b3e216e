// o and of: the console's queued output, the transcript, and what is told on standard error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/inner.h"

bool trxon = false;

static const char trxname[] = "trans.txt";  // in the current directory

// Set once the person has been told that the transcript is lost: nothing more goes there,
// so that it never resumes with a hole in it.
static bool trxgone = false;
// trans.txt, held open while we live for the lock that keeps a second palaver out, and
// which file it is, so that one put in its place is not written.
static int trxlock = -1;
static struct stat trxfile;

void trxreset() { trxgone = false; }

// What the console is yet to be sent: it goes out whole before each read, each wait and
// at the exit, so a turn costs one write. rowat is where the cursor's row began in it.
static char pending[4096];
static size_t npending = 0;
static size_t rowat = 0;

// Warnings told before the screen's first clear has gone out would be wiped by it: they
// wait, and go out after it and the rows that came with it. clearend: where that clear
// ends in pending, or 0.
static char held[1024];
static size_t nheld = 0;
static bool holding = false;
static size_t clearend = 0;

static void sendheld() {
  size_t n = nheld;
  nheld = 0;
  if (n) (void)writeall(STDERR_FILENO, held, n);  // past standard error there is nowhere to complain
}

void hold(bool on) {
  holding = on;
  clearend = 0;
  if (!on) sendheld();
}

void cleared() {
  if (holding) clearend = npending;
}

// Sends the rows queued before the cursor's own, so that what is told next stands below them.
static void sendrows() {
  size_t n = rowat;
  if (n == 0) return;
  rowat = 0;
  conout(pending, n);
  std::memmove(pending, pending + n, npending - n);
  npending -= n;
}

void tell(const char *what, const char *why, const char *then) {
  char line[320];
  int n = std::snprintf(line, sizeof line, "palaver: cannot %s: %s%s\n", what, why, then);
  warn(n < 0 ? "" : line);
}

void warn(const char *line) {
  size_t len = std::strlen(line);
  if (holding) {
    if (len > sizeof held - nheld) return;  // more warnings than a screen holds: the rest dropped
    std::memcpy(held + nheld, line, len);
    nheld += len;
    return;
  }
  sendrows();
  sendheld();
  (void)writeall(STDERR_FILENO, line, len);  // past standard error there is nowhere to complain
}

static void trxlost(const char *why) {
  if (trxgone) return;
  trxgone = true;
  tell("write trans.txt", why, "; the conversation goes on without it");
}

// O_NOFOLLOW meets a link with ELOOP, a FIFO without a reader or a socket gives ENXIO; a
// FIFO must not hold the conversation up, hence O_NONBLOCK.
static const int trxflags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
static const char *openfailed(int err) { return err == ELOOP || err == ENXIO ? "not a regular file" : std::strerror(err); }

// Why the opened file will not do, or null: only a regular file of one link will, since a
// link planted in our place, symbolic or hard, would send the words into someone else's.
static const char *unfit(int fd, struct stat &st) {
  if (fstat(fd, &st) != 0) return std::strerror(errno);
  return S_ISREG(st.st_mode) && st.st_nlink == 1 ? nullptr : "not a regular file";
}

// Opened and closed around every write, so the file is whole if we are killed.
static void trxwrite(const char *s) {
  if (trxgone) return;
  int fd = open(trxname, trxflags | O_APPEND);
  if (fd < 0) {
    trxlost(openfailed(errno));
    return;
  }
  struct stat st;
  if (const char *why = unfit(fd, st)) {
    trxlost(why);
  } else if (st.st_dev != trxfile.st_dev || st.st_ino != trxfile.st_ino) {
    trxlost("replaced by another file");
  } else if (int err = writeall(fd, s, std::strlen(s))) {
    trxlost(std::strerror(err));
  }
  if (close(fd) != 0 && errno != EINTR) trxlost(std::strerror(errno));
}

void of(const char *s) { trxwrite(s); }

void o(const char *s) {
  place(s, std::strlen(s));
  if (trxon) of(s);
}

// Takes the open trans.txt for this conversation and empties it: answers why it cannot be
// had, or null. The lock comes before the emptying, or a second palaver would empty the
// first one's transcript before it found it taken.
static const char *claim(int fd) {
  if (const char *why = unfit(fd, trxfile)) return why;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? "in use by another palaver" : std::strerror(errno);
  return ftruncate(fd, 0) == 0 ? nullptr : std::strerror(errno);
}

void trxstart() {
  trxon = true;
  if (trxlock >= 0) close(trxlock);  // a conversation before this one, in the tests
  trxlock = open(trxname, trxflags | O_CREAT, 0666);
  if (trxlock < 0) {
    trxlost(openfailed(errno));
    return;
  }
  if (const char *why = claim(trxlock)) {
    trxlost(why);
    close(trxlock);
    trxlock = -1;
    return;
  }
  of("\n");
}

void flush() {
  size_t n = npending, at = rowat > clearend ? rowat : clearend;
  bool first = holding && clearend > 0;  // the first clear goes out now
  npending = rowat = 0;
  if (first) {
    holding = false;
    clearend = 0;
  }
  if (!first || nheld == 0) {
    if (n) conout(pending, n);
    return;
  }
  conout(pending, at);
  sendheld();
  if (n > at) conout(pending + at, n - at);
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
