// trans.txt as POSIX keeps files: only a regular file of one link, locked with flock.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/device.h"

static const char trxname[] = "trans.txt";  // in the current directory

// O_NOFOLLOW meets a link with ELOOP, a FIFO without a reader or a socket gives ENXIO; a
// FIFO must not hold the conversation up, hence O_NONBLOCK.
static const int trxflags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
static const char *openfailed(int err) { return err == ELOOP || err == ENXIO ? "not a regular file" : std::strerror(err); }

// Why the opened file will not do, or null: only a regular file of one link will, since a
// link planted in our place, symbolic or hard, would send the words into someone else's.
static const char *unfit(devfile &f) {
  struct stat st;
  if (fstat(f.fd, &st) != 0) return std::strerror(errno);
  f.vol = st.st_dev;
  f.index = st.st_ino;
  return S_ISREG(st.st_mode) && st.st_nlink == 1 ? nullptr : "not a regular file";
}

const char *devtrxopen(devfile &f, devfile &, bool append) {
  f.fd = open(trxname, trxflags | (append ? O_APPEND : 0), 0666);
  if (f.fd < 0) return openfailed(errno);
  return unfit(f);
}

const char *devtrxlock(devfile &f) {
  if (flock(f.fd, LOCK_EX | LOCK_NB) == 0) return nullptr;
  return errno == EWOULDBLOCK ? "in use by another palaver" : std::strerror(errno);
}

const char *devtrxappend(devfile &f, const char *s, size_t n) {
  while (n > 0) {
    ssize_t k = write(f.fd, s, n);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) return std::strerror(errno);
    if (k == 0) return std::strerror(ENOSPC);
    s += k;
    n -= static_cast<size_t>(k);
  }
  return nullptr;
}

const char *devtrxempty(devfile &f) { return ftruncate(f.fd, 0) == 0 ? nullptr : std::strerror(errno); }

const char *devtrxclose(devfile &f) {
  if (f.fd < 0) return nullptr;
  int fd = f.fd;
  f = devfile{};
  return close(fd) != 0 && errno != EINTR ? std::strerror(errno) : nullptr;
}
