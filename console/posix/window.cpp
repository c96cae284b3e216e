// The window's record, laid out again for a new size. palaver cleared the window at the
// start and owns it since, so after a resize it blanks the window and draws again what the
// newest rows hold, whether or not the terminal rewrapped the old ones itself. It reads
// back the terminal's own sequences, and draws with them.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/posix/terminal.h"
#include "console/posix/window.h"

// What was drawn since the last clear, from at; fg and bg: the colours' SGR numbers in
// force where it begins, or 0 for the terminal's own. Its oldest rows give way when it is
// full: a window shows far fewer.
static struct window {
  char at[16384];
  size_t len;
  int fg, bg;
} win;

void freshwindow() {
  win.len = 0;
  win.fg = win.bg = 0;
}

static const char esc = '\033';

// Where the sequence that begins at i ends: CSI to its final byte, or ESC and one byte.
static size_t seqend(const char *s, size_t i, size_t n) {
  size_t end = i + 1;
  if (end < n && s[end] == '[') {
    while (++end < n && !(s[end] >= 0x40 && s[end] <= 0x7e)) {
    }
  }
  return end < n ? end + 1 : n;
}

// The colours in force after the first n bytes of the record.
static void coloursafter(size_t n, int &fg, int &bg) {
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
static void drop(size_t n) {
  coloursafter(n, win.fg, win.bg);
  std::memmove(win.at, win.at + n, win.len - n);
  win.len -= n;
}

void restart() { drop(win.len); }

// Where the first row to begin at or after byte from begins, or the record's end.
static size_t rowafter(size_t from) {
  for (size_t i = from; i < win.len; ++i) {
    if (win.at[i] == '\n') return i + 1;
    if (win.at[i] == esc && i + 1 < win.len && win.at[i + 1] == 'D') return i + 2;
  }
  return win.len;
}

void remember(const char *s, size_t n) {
  if (n > sizeof win.at) return;  // none of ours is so long
  if (n > sizeof win.at - win.len) drop(rowafter(win.len / 2));
  if (n > sizeof win.at - win.len) drop(win.len);
  std::memcpy(win.at + win.len, s, n);
  win.len += n;
}

// The record laid out on a window cols wide: run answers the row the cursor ends on, and
// while drawing queues the rows from first on, at the top of a blank window.
namespace {
struct layout {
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
      if (col > 0) queue(at, columnseq(at, sizeof at, col));
    }
    queue(s, n);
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
  mbstate_t state{};
  for (size_t i = 0; i < win.len;) {
    char c = win.at[i];
    if (c == esc) {
      size_t end = seqend(win.at, i, win.len);
      if (end - i == 2 && win.at[i + 1] == 'D') {
        down(win.at + i, 2);
      } else if (win.at[end - 1] == 'm' && drawing) {
        queue(win.at + i, end - i);  // colours count everywhere, drawn or not
      }
      i = end;
    } else if (c == '\r') {
      put("\r", 1);
      col = 0;
      wrapnext = false;
      ++i;
    } else if (c == '\n') {
      put("\r", 1);
      col = 0;
      down(::down, std::strlen(::down));
      ++i;
    } else if (static_cast<unsigned char>(c) < 32 || c == 127) {
      ++i;
    } else {
      wchar_t w;
      size_t k = std::mbrtowc(&w, win.at + i, win.len - i, &state);
      if (k == 0 || k > MB_LEN_MAX) {
        state = {};
        k = 1;  // a byte that is no character shows as one cell
        text(win.at + i, 1, 1);
      } else {
        int width = wcwidth(w);
        text(win.at + i, k, width > 0 ? width : 0);
      }
      i += k;
    }
  }
  return row;
}

int repaint(size_t linecols) {
  winsize ws = {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) ws = {24, 80, 0, 0};
  drawagain(ws.ws_row, ws.ws_col, linecols);
  return ws.ws_col;
}

void drawagain(int height, int cols, size_t linecols) {
  size_t rows = static_cast<size_t>(height), linerows = linecols / static_cast<size_t>(cols) + 1;
  size_t room = rows > linerows ? rows - linerows : 0;
  size_t last = layout{cols, 0, false}.run();
  queue(erase, std::strlen(erase));
  char at[16];
  if (win.fg) queue(at, sgrseq(at, sizeof at, win.fg));
  if (win.bg) queue(at, sgrseq(at, sizeof at, win.bg));
  layout{cols, last > room ? last - room : 0, true}.run();
}
