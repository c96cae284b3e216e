// Our own editor's line laid out on the window's rows from the prompt on, and drawn there:
// a character that does not fit what is left of a row begins the next, and a control or a
// byte that begins no character shows in its safe form.
#include <cstring>

#include "console/editor.h"
#include "console/sequences.h"
#include "console/utf8.h"

// The bytes the character at at takes, and in *cols the columns it shows in: a control or
// a byte that begins no character in its safe form, a character as wide as it is.
// *safe: its safe form's columns are each a character of their own.
static size_t charat(const text &line, size_t at, size_t *cols, bool *safe) {
  char form[8];
  size_t shown, took = safeform(line.at + at, line.len - at, form, &shown);
  *safe = took > 0;
  if (took > 0) {
    *cols = shown;
    return took;
  }
  auto p = reinterpret_cast<const unsigned char *>(line.at + at);
  int k = utf8len(p, line.len - at);
  if (k <= 0) {  // safeform takes every byte that begins no character: none is left here
    *cols = 1;
    return 1;
  }
  int width = devcells(utf8point(p, k));
  *cols = width > 0 ? static_cast<size_t>(width) : 0;
  return static_cast<size_t>(k);
}

// The columns the text from byte at to the line's end takes as it was shown.
static size_t columns(const text &line, size_t at) {
  size_t cols = 0;
  while (at < line.len) {
    size_t w;
    bool safe;
    at += charat(line, at, &w, &safe);
    cols += w;
  }
  return cols;
}

size_t linewidth(console &c) {
  if (c.input.cols <= 0) {
    int rows = 0, cols = 0;
    devsize(*c.dev, rows, cols);
    c.input.cols = cols > 0 ? cols : 80;  // a window that tells no size: the usual one
  }
  return static_cast<size_t>(c.input.cols);
}

// One character of w columns drawn at s, as the terminal draws it: one that does not fit
// in what is left of the row goes to the next.
static void step(spot &s, size_t w, size_t cols) {
  if (w > 0 && s.col + w > cols) {
    ++s.row;
    s.col = 0;
  }
  s.col += w;
}

spot spotafter(editing &e, size_t at) {
  const text &line = e.c.input.edit.bytes;
  size_t cols = linewidth(e.c);
  spot s{0, 0};
  for (size_t i = 0; i < e.promptcols; ++i) step(s, 1, cols);
  for (size_t i = 0; i < at;) {
    size_t w;
    bool safe;
    i += charat(line, i, &w, &safe);
    if (safe) {
      for (size_t k = 0; k < w; ++k) step(s, 1, cols);  // ^A and the like: each its own cell
    } else {
      step(s, w, cols);
    }
  }
  return s;
}

spot spoton(editing &e, size_t at) {
  const text &line = e.c.input.edit.bytes;
  spot s = spotafter(e, at);
  if (at >= line.len) return s;
  size_t w;
  bool safe;
  charat(line, at, &w, &safe);
  step(s, safe ? 1 : w, linewidth(e.c));
  s.col -= safe ? 1 : w;
  return s;
}

void showfrom(console &c, size_t at) {
  const text &line = c.input.edit.bytes;
  showsafe(c, line.at + at, line.len - at, [](console &to, const char *s, size_t n) { queue(to, s, n); });
}

void drawprompt(editing &e) {
  char p[256];
  queue(e.c, p, promptform(e.c, e.prompt, e.parts, p, sizeof p, 0));
}

// Moves the cursor from one cell to another of the line's rows, which are all drawn.
static void move(console &c, spot from, spot to) {
  char seq[24];
  size_t rows = from.row > to.row ? from.row - to.row : to.row - from.row;
  if (rows > 0) queue(c, seq, rowsseq(seq, sizeof seq, rows, from.row > to.row));
  queue(c, seq, columnseq(seq, sizeof seq, static_cast<int>(to.col)));
}

// An end at the very edge of a row is reached by drawing the last character again, the
// one way to leave the cursor waiting there for the next character to wrap it.
void cursorto(editing &e, spot from, size_t at) {
  const text &line = e.c.input.edit.bytes;
  spot to = spoton(e, at);
  if (to.col < linewidth(e.c)) return move(e.c, from, to);
  if (line.len == 0) {
    move(e.c, from, {0, 0});
    return drawprompt(e);
  }
  size_t last = charbefore(line, line.len);
  move(e.c, from, spoton(e, last));
  showfrom(e.c, last);
}

void drawfrom(editing &e, spot from, size_t at, spot was) {
  console &c = e.c;
  const editline &l = c.input.edit;
  size_t cols = linewidth(c);
  spot start = spotafter(e, at);
  if (start.col >= cols) start = {start.row + 1, 0};
  move(c, from, start);
  showfrom(c, at);
  spot now = spotafter(e, l.bytes.len), cur = at < l.bytes.len ? now : start;
  bool shorter = was.row > now.row || (was.row == now.row && was.col > now.col);
  if (shorter && now.col < cols) {
    queue(c, belowclear, std::strlen(belowclear));
  } else if (shorter) {  // the end at the row's edge: the rows below blanked, the last character drawn again
    size_t last = charbefore(l.bytes, l.bytes.len);
    move(c, cur, spoton(e, last));
    queue(c, belowclear, std::strlen(belowclear));
    showfrom(c, last);
    cur = now;
  }
  if (l.cursor < l.bytes.len) cursorto(e, cur, l.cursor);
}

void eraseback(console &c, size_t cols) {
  for (; cols > 0; --cols) queue(c, rubout, std::strlen(rubout));
}

void drawresized(editing &e) {
  console &c = e.c;
  const editline &l = c.input.edit;
  c.input.cols = repaint(c, e.promptcols + columns(l.bytes, 0));
  drawprompt(e);
  showfrom(c, 0);
  if (l.cursor < l.bytes.len) cursorto(e, spotafter(e, l.bytes.len), l.cursor);
}

void drawretaken(editing &e) {
  const editline &l = e.c.input.edit;
  rowfresh(e.c);
  drawprompt(e);
  showfrom(e.c, 0);
  if (l.cursor < l.bytes.len) cursorto(e, spotafter(e, l.bytes.len), l.cursor);
}
