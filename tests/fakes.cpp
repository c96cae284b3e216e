/*
 * Keeps one shared console whose output is appended to a string and counted per write, both reset
 * at each install, and turns given bytes into a readable descriptor.
 */
#include "tests/fakes.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

#include "console/console.h"

std::string screen;
int writes = 0;
console *con = nullptr;

static void capture(const char *s, size_t n) {
  screen.append(s, n);
  ++writes;
}

const std::string &shown() {
  flush(*con);
  return screen;
}

void installfakes() { onterminal(nullptr); }

void onterminal(const char *term, const char *nocolor, bool ownecho) {
  conclose(con);
  con = conopen(capture, term, nocolor, ownecho);
  // Reset last, so that anything sent while closing or opening is not counted.
  screen.clear();
  writes = 0;
}

void removefakes() {
  conclose(con);
  // Null, or the next onterminal would close the same console again.
  con = nullptr;
}

#ifdef _WIN32
// A file of Windows' own temporary ones, gone once it is closed.
int streamof(const std::string &bytes) {
  char dir[MAX_PATH], name[MAX_PATH];
  if (!GetTempPathA(sizeof dir, dir) || !GetTempFileNameA(dir, "pal", 0, name)) return -1;
  // Binary mode keeps CR LF pairs and byte 26 as given.
  int fd = _open(name, _O_RDWR | _O_BINARY | _O_TEMPORARY);
  if (fd < 0 || _write(fd, bytes.data(), static_cast<unsigned>(bytes.size())) != static_cast<int>(bytes.size())) return -1;
  _lseek(fd, 0, SEEK_SET);
  return fd;
}
#else
int streamof(const std::string &bytes) {
  int fd = memfd_create("typed", MFD_CLOEXEC);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return -1;
  // The write left the offset at the end, where a read would find nothing.
  lseek(fd, 0, SEEK_SET);
  return fd;
}
#endif
