// Our sequences played on a console that takes none, as the calls they stand for.
#include <cstring>

#include "console/player.h"
#include "console/sequences.h"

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

static unsigned short withfore(unsigned short a, unsigned p) { return static_cast<unsigned short>((a & ~0x0fu) | p); }
static unsigned short withback(unsigned short a, unsigned p) { return static_cast<unsigned short>((a & ~0xf0u) | p << 4); }

// Plays one sequence at s (an ESC): answers its length.
static size_t sequence(const char *s, size_t n, const conops &ops, conattrs &at) {
  size_t k;
  int p;
  if ((k = starts(s, n, erase))) {
    ops.clear();
  } else if ((k = starts(s, n, plain))) {
    ops.attr(at.now = at.own);
  } else if ((k = starts(s, n, ownfore))) {
    ops.attr(at.now = withfore(at.now, at.own & 0x0fu));
  } else if ((k = starts(s, n, ownback))) {
    ops.attr(at.now = withback(at.now, (at.own & 0xf0u) >> 4));
  } else if ((p = colourat(s, n, fgseq, k)) >= 0) {
    ops.attr(at.now = withfore(at.now, static_cast<unsigned>(p)));  // a palette index is a console colour
  } else if ((p = colourat(s, n, bgseq, k)) >= 0) {
    ops.attr(at.now = withback(at.now, static_cast<unsigned>(p)));
  } else if ((k = starts(s, n, xtermshapes[0]))) {
    ops.shape(false);
  } else if ((k = starts(s, n, xtermshapes[1]))) {
    ops.shape(true);
  } else {
    k = seqend(s, 0, n);  // not ours: ESC [ to its final byte, or ESC and one byte, dropped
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
