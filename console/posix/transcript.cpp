// trans.txt: opened and closed around every text, so the file is whole if we are killed.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/posix/terminal.h"
#include "console/platform.h"

static const char trxname[] = "trans.txt";  // in the current directory

// on: "/t" started it. gone: the person has been told that it is lost, and nothing more
// goes there, so that it never resumes with a hole in it. lock: the file we write, held
// open while we live for the lock that keeps a second palaver out, and which file it is.
static struct transcript {
  bool on, gone;
  int lock;
  struct stat file;
} trx = {false, false, -1, {}};

void freshtranscript() {
  if (trx.lock >= 0) close(trx.lock);  // a conversation before this one, in the tests
  trx = {false, false, -1, {}};
}

bool trxon() { return trx.on; }

static void trxlost(const char *why) {
  if (trx.gone) return;
  trx.gone = true;
  tell("write trans.txt", why, "; the conversation goes on without it");
}

// O_NOFOLLOW meets a link with ELOOP, a FIFO without a reader or a socket gives ENXIO; a
// FIFO must not hold the conversation up, hence O_NONBLOCK.
static const int trxflags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
static const char *openfailed(int err) { return err == ELOOP || err == ENXIO ? "not a regular file" : std::strerror(err); }

// Why the opened file will not do, or null: only a regular file of one link will, since a
// link planted in our place, symbolic or hard, would send the words into someone else's.
static const char *unfit(int fd, struct stat &st) {
  if (fstat(fd, &st) != 0) return std::strerror(errno);
  return S_ISREG(st.st_mode) && st.st_nlink == 1 ? nullptr : "not a regular file";
}

static const char *locked(int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return nullptr;
  return errno == EWOULDBLOCK ? "in use by another palaver" : std::strerror(errno);
}

// A trans.txt that is not the one we hold (ours was moved or removed, and this one made in
// its place, by our own append or by someone else) is ours from now on, once it is locked:
// the lock moves to it, so that a second palaver stays off this one too. Answers why it
// cannot be had, or null; fd is then kept as the lock.
static const char *adopt(int fd, const struct stat &st) {
  if (const char *why = locked(fd)) return why;
  if (trx.lock >= 0) close(trx.lock);
  trx.lock = fd;
  trx.file = st;
  return nullptr;
}

void of(const char *s) {
  if (trx.gone) return;
  int fd = open(trxname, trxflags | O_APPEND, 0666);
  if (fd < 0) {
    trxlost(openfailed(errno));
    return;
  }
  struct stat st;
  bool ours = false;
  const char *why = unfit(fd, st);
  if (!why && (st.st_dev != trx.file.st_dev || st.st_ino != trx.file.st_ino)) {
    why = adopt(fd, st);
    ours = !why;
  }
  if (!why) {
    if (int err = writeall(fd, s, std::strlen(s))) why = std::strerror(err);
  }
  if (why) trxlost(why);
  if (!ours && close(fd) != 0 && errno != EINTR) trxlost(std::strerror(errno));
}

// Takes the open trans.txt for this conversation and empties it: answers why it cannot be
// had, or null. The lock comes before the emptying, or a second palaver would empty the
// first one's transcript before it found it taken.
static const char *claim(int fd) {
  if (const char *why = unfit(fd, trx.file)) return why;
  if (const char *why = locked(fd)) return why;
  return ftruncate(fd, 0) == 0 ? nullptr : std::strerror(errno);
}

void trxstart() {
  freshtranscript();
  trx.on = true;
  trx.lock = open(trxname, trxflags, 0666);
  if (trx.lock < 0) {
    trxlost(openfailed(errno));
    return;
  }
  if (const char *why = claim(trx.lock)) {
    trxlost(why);
    close(trx.lock);
    trx.lock = -1;
    return;
  }
  of("\n");
}
