// trans.txt as POSIX keeps files: only a regular file of one link that we made ourselves,
// never a link, a second name or a FIFO, locked with flock against a second palaver.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "console/device.h"

static const char trxname[] = "trans.txt";  // in the current directory

// O_NOFOLLOW meets a symbolic link with ELOOP, a FIFO without a reader or a socket gives
// ENXIO; a FIFO must not hold the conversation up, hence O_NONBLOCK.
static const int trxflags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;

// What a file that is not a regular one is, in the person's words.
static const char *kind(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return S_ISCHR(mode) || S_ISBLK(mode) ? "a device" : "not a regular file";
}

static const char *openfailed(int err) {
  if (err == ELOOP) return "a symbolic link";
  if (err != ENXIO) return std::strerror(err);
  struct stat st;  // which of the two it is, told by its name: it may change meanwhile
  return lstat(trxname, &st) == 0 ? kind(st.st_mode) : "not a regular file";
}

// The name kept changing between our looks at it, as only a race with us makes it do.
static const char raced[] = "changed again and again as it was opened";

// Why the opened file will not do, or null: only a regular file of one link will, since a
// link planted in our place, symbolic or hard, would send the words into someone else's.
static const char *unfit(int fd, struct stat &st) {
  if (fstat(fd, &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return kind(st.st_mode);
  return st.st_nlink == 1 ? nullptr : "has another name";
}

static const char *locked(int fd) {
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return nullptr;
  return errno == EWOULDBLOCK ? "in use by another palaver" : std::strerror(errno);
}

// Writes all n bytes to fd, through interruptions and short writes; answers 0 or the errno.
static int writeall(int fd, const char *s, size_t n) {
  while (n > 0) {
    ssize_t k = write(fd, s, n);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) return errno;
    if (k == 0) return ENOSPC;
    s += k;
    n -= static_cast<size_t>(k);
  }
  return 0;
}

// We write into no file but one we made ourselves. A file found under the name, though
// regular and of one link, may be someone else's: a hard link to it, planted in our place
// and taken away again between our open and our look, leaves it with one link and nothing
// to tell it from the folder's own. One we made with O_EXCL is new, and the descriptor we
// hold keeps its number from being given to another.
//
// Makes trans.txt where there is none and locks it: answers why not, or null, with fd and
// st then the new file; fd is -1 otherwise.
static const char *make(int &fd, struct stat &st) {
  fd = open(trxname, trxflags | O_CREAT | O_EXCL, 0666);
  if (fd < 0) return errno == EEXIST ? raced : openfailed(errno);
  const char *why = fstat(fd, &st) == 0 ? locked(fd) : std::strerror(errno);
  if (why) {
    close(fd);  // nothing was written through it: a failed close loses nothing
    fd = -1;
  }
  return why;
}

// The file we made is the transcript from now on, and its descriptor the lock that keeps a
// second palaver off it.
static void own(devfile &claimed, int fd, const struct stat &st) {
  devtrxclose(claimed);  // it was ours alone: nothing of it is lost
  claimed.fd = fd;
  claimed.vol = st.st_dev;
  claimed.index = st.st_ino;
}

// Why the opened file is not ours to append to, or null. Ours was moved or removed, and
// another put in its place (another palaver's, an editor's save, a link): we cannot tell it
// from someone else's file.
static const char *notours(const devfile &claimed, int fd) {
  struct stat st;
  if (const char *why = unfit(fd, st)) return why;
  if (st.st_dev == claimed.vol && st.st_ino == claimed.index) return nullptr;
  const char *why = locked(fd);  // to tell another palaver's by its lock; it goes with fd
  return why ? why : "another file put in its place";
}

// Opens trans.txt to append a text: answers why it will not do, or null, with fd the file
// (-1 when it cannot be had). Where ours was moved or removed and nothing put in its place,
// a new one is made, and is ours from then on: made is then true, and fd the one claimed.
static const char *trxopen(devfile &claimed, int &fd, bool &made) {
  made = false;
  for (int tries = 0; tries < 3; ++tries) {
    fd = open(trxname, trxflags);
    if (fd >= 0) return notours(claimed, fd);
    if (errno != ENOENT) return openfailed(errno);
    struct stat st;
    const char *why = make(fd, st);
    if (why == raced) continue;
    if (!why) own(claimed, fd, st);
    made = !why;
    return why;
  }
  return raced;
}

const char *devtrxappend(devfile &claimed, const char *s, size_t n) {
  int fd;
  bool made;
  const char *why = trxopen(claimed, fd, made);
  if (!why) {
    if (int err = writeall(fd, s, n)) why = std::strerror(err);
  }
  if (fd >= 0 && !made && close(fd) != 0 && errno != EINTR && !why) why = std::strerror(errno);
  return why;
}

// Answers why the trans.txt that stands here may not be replaced, or null: there is none,
// or it is a regular file of one link and not another palaver's, and it has been removed.
// old is its descriptor (-1 if none), locked, to be held until the new one is.
static const char *clear(int &old) {
  old = open(trxname, trxflags);
  if (old < 0) return errno == ENOENT ? nullptr : openfailed(errno);
  struct stat st;
  if (const char *why = unfit(old, st)) return why;
  if (const char *why = locked(old)) return why;
  return unlink(trxname) == 0 || errno == ENOENT ? nullptr : std::strerror(errno);
}

// The old one is removed, not emptied, and stays locked until the new one is, so that of
// two palavers starting side by side one finds the transcript taken and leaves it whole.
const char *devtrxclaim(devfile &claimed) {
  const char *why = raced;
  for (int tries = 0; tries < 3 && why == raced; ++tries) {
    int old, fd;
    struct stat st;
    why = clear(old);
    if (!why) why = make(fd, st);
    if (!why) own(claimed, fd, st);
    if (old >= 0) close(old);  // nothing was written through it
  }
  return why;
}

void devtrxclose(devfile &claimed) {
  if (claimed.fd >= 0) close(claimed.fd);  // nothing is written through the lock: a failed close loses nothing
  claimed = devfile{};
}
