// The test device's primitives: the seam as console/device.h draws it, over a script and a
// capture. trans.txt stays the platform's own, linked beside it.
#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "console/device.h"
#include "tests/device.h"
#ifdef PALAVER_LIBEDIT
#include "console/inner.h"
#endif

device *devmake() { return new device; }
void devfree(device *d) { delete d; }

const char *devterm(device &d) { return d.term; }
const char *devnocolor(device &d) { return d.nocolor; }
bool devlfkeeps(device &d) { return d.lfkeeps; }
bool devresizes(device &d) { return d.resizes; }

bool devtake(device &d, const handover &say) {
  d.taken = true;
  d.say = &say;
  return d.ownecho;
}

bool devmode(device &d, devmodes m) {
  if (m == devmodes::found) {
    d.modes = "found";
    return d.ownecho;
  }
  if (!d.taken || (m == devmodes::keys && !d.keys)) return false;
  d.modes = m == devmodes::keys ? "keys" : "echo";
  return true;
}

[[noreturn]] void devquit(device &, int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

// As a terminal's device does: after the terminal was handed back and taken again outside a
// read, the row the cursor is on goes out again before anything new.
const char *devwrite(device &d, const char *s, size_t n, const char *again, size_t nagain) {
  if (d.refuse) return d.refuse;
  ++d.writes;
  size_t from = d.out.size();
  if (d.taken && !d.holding && devheard(d, devnews::resumed)) {
    d.out += '\r';
    d.out.append(again, nagain);
  }
  d.out.append(s, n);
  if (d.intoerr) deverror(d.out.data() + from, d.out.size() - from);
  return nullptr;
}

// Standard error is the process's own, as a test catches it.
void deverror(const char *s, size_t n) {
#ifdef _WIN32
  DWORD done;
  (void)WriteFile(GetStdHandle(STD_ERROR_HANDLE), s, static_cast<DWORD>(n), &done, nullptr);
#else
  (void)!write(2, s, n);
#endif
}

void devinput(device &d, int fd) { d.fd = fd; }
void devhold(device &d, bool on) { d.holding = on && d.taken; }

void resume(device &d) {
  if (d.say) {
    for (const char *seq : d.say->leave)
      if (seq) d.out += seq;
    for (const char *seq : d.say->retake)
      if (seq) d.out += seq;
  }
  d.resumed = d.givenback = true;
}

long devread(device &d, char *buf, size_t cap, int patience) {
  d.written.push_back(d.out.size());
  d.patience.push_back(patience);
  while (d.next < d.script.size()) {
    const step &s = d.script[d.next];
    if (s.is == step::bytes) {
      size_t n = s.text.size() - d.at < cap ? s.text.size() - d.at : cap;
      s.text.copy(buf, n, d.at);
      d.at += n;
      if (d.at == s.text.size()) ++d.next, d.at = 0;
      return static_cast<long>(n);
    }
    ++d.next;
    switch (s.is) {
      case step::lull:
        if (patience >= 0) return devlull;
        break;
      case step::resize:
        if (!d.resizes) break;
        d.rows = s.rows;
        d.cols = s.cols;
        d.resized = true;
        return devwoken;
      case step::resume:
        resume(d);
        return devwoken;
      default:
        errno = EIO;
        return -1;
    }
  }
  return 0;
}

bool devheard(device &d, devnews what) {
  bool &flag = what == devnews::resized ? d.resized : what == devnews::resumed ? d.resumed : d.givenback;
  bool was = flag;
  flag = false;
  return was;
}

void devsize(device &d, int &rows, int &cols) {
  rows = d.rows;
  cols = d.cols;
}

// A rule of the test's own, the same on every platform: the wide East Asian blocks and the
// emoji take two columns, the combining marks none, and the controls are not shown.
int devcells(char32_t ch) {
  static const struct {
    char32_t from, to;
    int cells;
  } ranges[] = {
      {0x00, 0x1f, -1},          {0x7f, 0x9f, -1},          {0x300, 0x36f, 0},         {0x200b, 0x200f, 0},
      {0x1100, 0x115f, 2},       {0x2e80, 0xa4cf, 2},       {0xac00, 0xd7a3, 2},       {0xf900, 0xfaff, 2},
      {0xfe30, 0xfe4f, 2},       {0xff00, 0xff60, 2},       {0xffe0, 0xffe6, 2},       {0x1f300, 0x1f64f, 2},
      {0x1f900, 0x1f9ff, 2},     {0x20000, 0x3fffd, 2},
  };
  for (const auto &r : ranges)
    if (ch >= r.from && ch <= r.to) return r.cells;
  return 1;
}

#ifdef PALAVER_LIBEDIT
// A device with no libedit beside it: our own editor reads the keys.
bool libeditopen(console &) { return false; }
piece libeditline(console &, const promptpart *, size_t) { return {nullptr, 0, true}; }
void libeditclose(console &) {}
#endif
