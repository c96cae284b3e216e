#include "tests/fakes.h"

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "console/console.h"
#include "replies/replies.h"
#include "shell/talk.h"

std::string screen;
int writes = 0;
int clockreads = 0;
int waits = 0;

static std::vector<time_t> seconds{0};
static void (*realconout)(const char *, size_t) = conout;
static time_t (*realnow)() = now;
static void (*realnextsecond)() = nextsecond;

static void capture(const char *s, size_t n) {
  screen.append(s, n);
  ++writes;
}

const std::string &shown() {
  flush();
  return screen;
}

static time_t fakenow() {
  size_t i = static_cast<size_t>(clockreads++);
  return i < seconds.size() ? seconds[i] : seconds.back();
}

static void fakenextsecond() {
  ++waits;
  if (static_cast<size_t>(clockreads) >= seconds.size()) seconds.push_back(seconds.back() + 1);
}

void clockat(std::initializer_list<time_t> list) {
  seconds.assign(list);
  clockreads = 0;
}

void installfakes() {
  trxon = 0;
  dia = 0;
  lastgen = 20;
  genstate = 0;
  trxreset();
  ansi(nullptr, nullptr);
  conout = capture;
  flush();  // nothing a test left queued may reach the next one
  screen.clear();
  writes = 0;
  waits = 0;
  clockat({0});
  now = fakenow;
  nextsecond = fakenextsecond;
}

void removefakes() {
  conout = realconout;
  now = realnow;
  nextsecond = realnextsecond;
  ansi(nullptr, nullptr);
}

int streamof(const std::string &bytes) {
  int fd = memfd_create("typed", MFD_CLOEXEC);
  if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) return -1;
  lseek(fd, 0, SEEK_SET);
  return fd;
}
