// The window's record, laid out again for a new size. palaver cleared the window at the
// start and owns it since, so after a resize it blanks the window and draws again what the
// newest rows hold, whether or not the terminal rewrapped the old ones itself. It reads
// back the terminal's own sequences, and draws with them.
#include <cstdlib>
#include <cstring>

#include "console/inner.h"
#include "console/sequences.h"
#include "console/utf8.h"

// The record's room: its oldest rows give way when it is full, as a window shows far fewer.
static const size_t recordroom = 16384;

static const char esc = '\033';

// The colours in force after the first n bytes of the record.
static void coloursafter(const windowrecord &win, size_t n, int &fg, int &bg) {
  fg = win.fg;
  bg = win.bg;
  for (size_t i = 0; i < n;) {
    if (win.at[i] != esc) {
      ++i;
      continue;
    }
    size_t end = seqend(win.at, i, n);
    if (end - i >= 3 && win.at[i + 1] == '[' && win.at[end - 1] == 'm') {
      int k = std::atoi(win.at + i + 2);
      if (k == 0) fg = bg = 0;
      else if ((k >= 30 && k <= 39) || (k >= 90 && k <= 97)) fg = k == 39 ? 0 : k;
      else if ((k >= 40 && k <= 49) || (k >= 100 && k <= 107)) bg = k == 49 ? 0 : k;
    }
    i = end;
  }
}

// Drops the record's first n bytes, keeping the colours they left in force.
static void drop(windowrecord &win, size_t n) {
  coloursafter(win, n, win.fg, win.bg);
  std::memmove(win.at, win.at + n, win.len - n);
  win.len -= n;
}

void restart(console &c) {
  if (c.record.at) drop(c.record, c.record.len);
}

// Where the first row to begin at or after byte from begins, or the record's end.
static size_t rowafter(const windowrecord &win, size_t from) {
  for (size_t i = from; i < win.len; ++i) {
    if (win.at[i] == '\n') return i + 1;
    if (win.at[i] == esc && i + 1 < win.len && win.at[i + 1] == 'D') return i + 2;
  }
  return win.len;
}

void recordbytes(console &c, const char *s, size_t n) {
  windowrecord &win = c.record;
  if (!win.at && !(win.at = static_cast<char *>(std::malloc(recordroom)))) return;  // then no window is drawn again
  if (n > recordroom) return;  // none of ours is so long
  if (n > recordroom - win.len) drop(win, rowafter(win, win.len / 2));
  if (n > recordroom - win.len) drop(win, win.len);
  std::memcpy(win.at + win.len, s, n);
  win.len += n;
}

// The record laid out on a window cols wide: run answers the row the cursor ends on, and
// while drawing queues the rows from first on, at the top of a blank window.
namespace {
struct layout {
  console &c;
  int cols;
  size_t first;
  bool drawing;  // false: only counting the rows
  size_t row = 0;
  int col = 0;
  bool wrapnext = false, started = false;

  void put(const char *s, size_t n) {
    if (!drawing || row < first) return;
    if (!started) {
      started = true;
      char at[16];
      if (col > 0) queue(c, at, columnseq(at, sizeof at, col));
    }
    queue(c, s, n);
  }
  void down(const char *s, size_t n) {
    put(s, n);  // sent from the row it leaves
    ++row;
    wrapnext = false;
    if (col >= cols) col = cols - 1;
  }
  void text(const char *s, size_t n, int width) {
    if (width > 0 && (wrapnext || col + width > cols)) {
      ++row;
      col = 0;
      wrapnext = false;
    }
    put(s, n);
    col += width;
    if (col >= cols) {
      col = cols;
      wrapnext = true;
    }
  }
  size_t run();
};
}  // namespace

size_t layout::run() {
  const windowrecord &win = c.record;
  for (size_t i = 0; i < win.len;) {
    char ch = win.at[i];
    if (ch == esc) {
      size_t end = seqend(win.at, i, win.len);
      if (end - i == 2 && win.at[i + 1] == 'D') {
        down(win.at + i, 2);
      } else if (win.at[end - 1] == 'm' && drawing) {
        queue(c, win.at + i, end - i);  // colours count everywhere, drawn or not
      }
      i = end;
    } else if (ch == '\r') {
      put("\r", 1);
      col = 0;
      wrapnext = false;
      ++i;
    } else if (ch == '\n') {
      put("\r", 1);
      col = 0;
      down(::down, std::strlen(::down));
      ++i;
    } else if (static_cast<unsigned char>(ch) < 32 || ch == 127) {
      ++i;
    } else {
      auto p = reinterpret_cast<const unsigned char *>(win.at + i);
      int k = utf8len(p, win.len - i);
      if (k <= 0) {
        k = 1;  // a byte that is no character shows as one cell
        text(win.at + i, 1, 1);
      } else {
        int width = devcells(utf8point(p, k));
        text(win.at + i, static_cast<size_t>(k), width > 0 ? width : 0);
      }
      i += static_cast<size_t>(k);
    }
  }
  return row;
}

int repaint(console &c, size_t linecols) {
  int rows = 0, cols = 0;
  devsize(*c.dev, rows, cols);
  if (rows <= 0 || cols <= 0) rows = 24, cols = 80;  // a window that tells no size: the usual one
  drawagain(c, rows, cols, linecols);
  return cols;
}

void drawagain(console &c, int height, int cols, size_t linecols) {
  size_t rows = static_cast<size_t>(height), linerows = linecols / static_cast<size_t>(cols) + 1;
  size_t room = rows > linerows ? rows - linerows : 0;
  size_t last = layout{c, cols, 0, false}.run();
  queue(c, erase, std::strlen(erase));
  char at[16];
  if (c.record.fg) queue(c, at, sgrseq(at, sizeof at, c.record.fg));
  if (c.record.bg) queue(c, at, sgrseq(at, sizeof at, c.record.bg));
  layout{c, cols, last > room ? last - room : 0, true}.run();
}
