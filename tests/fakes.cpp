#include "tests/fakes.h"

#include <vector>

#include "replies/replies.h"
#include "shell/console.h"

std::string screen;
int clockreads = 0;
int waits = 0;

static std::vector<time_t> seconds{0};
static void (*realconout)(const char *, size_t) = conout;
static time_t (*realnow)() = now;
static void (*realnextsecond)() = nextsecond;

static void capture(const char *s, size_t n) { screen.append(s, n); }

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
  ansi(false);
  screen.clear();
  waits = 0;
  clockat({0});
  conout = capture;
  now = fakenow;
  nextsecond = fakenextsecond;
}

void removefakes() {
  conout = realconout;
  now = realnow;
  nextsecond = realnextsecond;
  ansi(false);
}

std::FILE *streamof(const std::string &bytes) {
  if (bytes.empty()) return std::fopen("/dev/null", "r");  // fmemopen wants at least a byte
  return fmemopen(const_cast<char *>(bytes.data()), bytes.size(), "r");
}
