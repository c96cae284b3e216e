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

// O_NOFOLLOW meets a symbolic link with ELOOP, a FIFO without a reader or a socket gives
// ENXIO; a FIFO must not hold the conversation up, hence O_NONBLOCK.
static const int trxflags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
static const char *openfailed(int err) {
  if (err == ELOOP) return "a symbolic link";
  return err == ENXIO ? "not a regular file" : std::strerror(err);
}

// The name kept changing between our looks at it, as only a race with us makes it do.
static const char raced[] = "changed again and again as it was opened";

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

// The file we made is the transcript from now on, and fd the lock that keeps a second
// palaver off it.
static void own(int fd, const struct stat &st) {
  if (trx.lock >= 0) close(trx.lock);
  trx.lock = fd;
  trx.file = st;
}

// Why the opened file is not ours to append to, or null. Ours was moved or removed, and
// another put in its place (another palaver's, an editor's save, a link): we cannot tell it
// from someone else's file.
static const char *notours(int fd) {
  struct stat st;
  if (const char *why = unfit(fd, st)) return why;
  if (st.st_dev == trx.file.st_dev && st.st_ino == trx.file.st_ino) return nullptr;
  const char *why = locked(fd);  // to tell another palaver's by its lock; it goes with fd
  return why ? why : "another file put in its place";
}

// Opens trans.txt to append a text: answers why it will not do, or null, with fd the file
// (-1 when it cannot be had). Where ours was moved or removed and nothing put in its place,
// a new one is made, and is ours from then on: made is then true, and fd the lock.
static const char *trxappend(int &fd, bool &made) {
  made = false;
  for (int tries = 0; tries < 3; ++tries) {
    fd = open(trxname, trxflags);
    if (fd >= 0) return notours(fd);
    if (errno != ENOENT) return openfailed(errno);
    struct stat st;
    const char *why = make(fd, st);
    if (why == raced) continue;
    if (!why) own(fd, st);
    made = !why;
    return why;
  }
  return raced;
}

void of(const char *s) {
  if (trx.gone) return;
  int fd;
  bool made;
  const char *why = trxappend(fd, made);
  if (!why) {
    if (int err = writeall(fd, s, std::strlen(s))) why = std::strerror(err);
  }
  if (why) trxlost(why);
  if (fd >= 0 && !made && close(fd) != 0 && errno != EINTR) trxlost(std::strerror(errno));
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

// Takes trans.txt for this conversation, made anew: answers why it cannot be had, or null.
// The old one is removed, not emptied, and stays locked until the new one is, so that of
// two palavers starting side by side one finds the transcript taken and leaves it whole.
static const char *claim() {
  const char *why = raced;
  for (int tries = 0; tries < 3 && why == raced; ++tries) {
    int old, fd;
    struct stat st;
    why = clear(old);
    if (!why) why = make(fd, st);
    if (!why) own(fd, st);
    if (old >= 0) close(old);  // nothing was written through it
  }
  return why;
}

void trxstart() {
  freshtranscript();
  trx.on = true;
  if (const char *why = claim()) {
    trxlost(why);
    return;
  }
  of("\n");
}
