#include "tests/fakes.h"

#include <sys/mman.h>
#include <unistd.h>

#include "console/console.h"

std::string screen;
int writes = 0;

static void capture(const char *s, size_t n) {
  screen.append(s, n);
  ++writes;
}

const std::string &shown() {
  flush();
  return screen;
}

void installfakes() { onterminal(nullptr); }

void onterminal(const char *term, const char *nocolor, bool ownecho) {
  conopen(capture, term, nocolor, ownecho);
  screen.clear();
  writes = 0;
}

void removefakes() { conopen(capture, nullptr, nullptr); }

int streamof(const std::string &bytes) {
  int fd = memfd_create("typed", MFD_CLOEXEC);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return -1;
  lseek(fd, 0, SEEK_SET);
  return fd;
}
