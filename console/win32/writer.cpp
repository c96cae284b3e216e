// Bytes out: as they stand, as a text stream, and played on an old console that takes no
// sequence.
#include <cstring>

#include "console/platform.h"
#include "console/win32/host.h"

DWORD rawwrite(HANDLE h, const char *s, size_t n) {
  while (n > 0) {
    DWORD chunk = n > 0x10000 ? 0x10000 : static_cast<DWORD>(n), done = 0;
    if (!WriteFile(h, s, chunk, &done, nullptr)) return GetLastError();
    if (done == 0) return ERROR_DISK_FULL;
    s += done;
    n -= done;
  }
  return 0;
}

DWORD textwrite(HANDLE h, const char *s, size_t n) {
  char out[4096];
  size_t k = 0;
  for (size_t i = 0; i < n; ++i) {
    if (k + 2 > sizeof out) {
      if (DWORD err = rawwrite(h, out, k)) return err;
      k = 0;
    }
    if (s[i] == '\n') out[k++] = '\r';
    out[k++] = s[i];
  }
  return rawwrite(h, out, k);
}

// Standard error is a text stream too, and on a console that keeps the column at a bare LF
// a message must still begin its own line.
int errwrite(const char *s, size_t n) {
  DWORD err = textwrite(GetStdHandle(STD_ERROR_HANDLE), s, n);
  return err ? errnoof(err) : 0;
}

// How long a run at s is that starts with this sequence, or 0.
static size_t starts(const char *s, size_t n, const char *seq) {
  size_t k = std::strlen(seq);
  return k <= n && std::memcmp(s, seq, k) == 0 ? k : 0;
}

// The palette index a sequence of this table stands for at s, and its length in len; -1 if none.
static int colourat(const char *s, size_t n, const char *const *table, size_t &len) {
  for (int p = 0; p < 16; ++p)
    if ((len = starts(s, n, table[p]))) return p;
  return -1;
}

// Plays one sequence at s (an ESC): answers its length.
static size_t sequence(const char *s, size_t n, const conops &ops, conattrs &at) {
  size_t k;
  int p;
  if ((k = starts(s, n, erase))) {
    ops.clear();
  } else if ((k = starts(s, n, plain))) {
    ops.attr(at.now = at.own);
  } else if ((k = starts(s, n, ownfore))) {
    ops.attr(at.now = static_cast<WORD>((at.now & ~0x0f) | (at.own & 0x0f)));
  } else if ((k = starts(s, n, ownback))) {
    ops.attr(at.now = static_cast<WORD>((at.now & ~0xf0) | (at.own & 0xf0)));
  } else if ((p = colourat(s, n, fgseq, k)) >= 0) {
    ops.attr(at.now = static_cast<WORD>((at.now & ~0x0f) | p));  // a palette index is a console colour
  } else if ((p = colourat(s, n, bgseq, k)) >= 0) {
    ops.attr(at.now = static_cast<WORD>((at.now & ~0xf0) | p << 4));
  } else if ((k = starts(s, n, shapes[0]))) {
    ops.shape(false);
  } else if ((k = starts(s, n, shapes[1]))) {
    ops.shape(true);
  } else {
    // Not ours: ESC [, its parameters and its final byte, or ESC and one byte, dropped.
    k = 1;
    if (k < n && s[k] == '[') {
      while (++k < n && !(s[k] >= 0x40 && s[k] <= 0x7e)) {
      }
    }
    k = k < n ? k + 1 : n;
  }
  return k;
}

void play(const char *s, size_t n, const conops &ops, conattrs &at) {
  const char *end = s + n;
  while (s < end) {
    size_t left = static_cast<size_t>(end - s), run = 0;
    while (run < left && s[run] != '\033' && s[run] != '\n') ++run;
    if (run) ops.text(s, run);
    s += run;
    if (s == end) break;
    if (*s == '\n') {
      ops.down();
      ++s;
    } else {
      s += sequence(s, static_cast<size_t>(end - s), ops, at);
    }
  }
}
