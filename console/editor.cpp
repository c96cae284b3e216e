// The plain line editor, for a terminal where libedit cannot be had and for the page: the
// typing shown as it is typed, the usual keys to move in the line and to erase, Up and Down
// through the lines said before, and lines typed ahead kept unshown until their prompts, as
// with the editor. The line may run over several rows; the cursor moves by characters.
#include <cstdlib>
#include <cstring>

#include "console/inner.h"
#include "console/sequences.h"
#include "console/utf8.h"

enum : unsigned char {
  tohome = 1, left = 2, eot = 4, toend = 5, right = 6, bs = 8, killend = 11, nextline = 14, prevline = 16,
  killline = 21, werase = 23, del = 127,
};

bool keyopen(console &c) {
  if (!c.look.ownecho || !devmode(*c.dev, devmodes::keys)) return false;
  c.input.line.len = 0;
  c.input.at = c.input.len = 0;
  c.input.keys = {};
  return true;
}

// What a line being edited needs besides the console: the prompt it follows and the
// prompt's columns, and how far back in the lines before it stands (0: the line typed).
namespace {
struct editing {
  console &c;
  const promptpart *prompt;
  size_t parts, promptcols;
  size_t back = 0;
};
// A place on the screen, from the prompt's row: col is the window's width where the
// cursor waits at a row's end for the next character to wrap it.
struct spot {
  size_t row, col;
};
}  // namespace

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
  int k = utf8len(p, line.len - at);  // a character: safeform took every byte that begins none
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

// Where the character after the one at at begins, and where the one before at begins: a
// byte that is no part of a character is one of its own.
static size_t nextchar(const text &line, size_t at) {
  int k = utf8len(reinterpret_cast<const unsigned char *>(line.at + at), line.len - at);
  return at + (k > 0 ? static_cast<size_t>(k) : 1);
}
static size_t prevchar(const text &line, size_t at) {
  for (size_t k = 1; k <= 4 && k <= at; ++k) {
    if (utf8len(reinterpret_cast<const unsigned char *>(line.at + at - k), k) == static_cast<int>(k)) return at - k;
  }
  return at > 0 ? at - 1 : 0;
}

// Where the word before byte at begins, the blanks after it included.
static size_t wordbefore(const text &line, size_t at) {
  while (at > 0 && line.at[at - 1] == ' ') --at;
  while (at > 0 && line.at[at - 1] != ' ') --at;
  return at;
}

// The window's columns, asked of the device once and again after each resize; where the
// device tells of no resize, at each line.
static size_t width(console &c) {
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

// Where the cursor stands once the prompt and the line's first at bytes are drawn.
static spot after(editing &e, size_t at) {
  const text &line = e.c.input.line;
  size_t cols = width(e.c);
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

// Where the cursor shows on the character at at: the cell it is drawn in.
static spot on(editing &e, size_t at) {
  const text &line = e.c.input.line;
  spot s = after(e, at);
  if (at >= line.len) return s;
  size_t w;
  bool safe;
  charat(line, at, &w, &safe);
  step(s, safe ? 1 : w, width(e.c));
  s.col -= safe ? 1 : w;
  return s;
}

// Shows the line's bytes from at on as the terminal would have echoed them, but with each
// control in its safe form.
static void showfrom(console &c, size_t at) {
  const text &line = c.input.line;
  showsafe(c, line.at + at, line.len - at, [](console &to, const char *s, size_t n) { queue(to, s, n); });
}

static void drawprompt(editing &e) {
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

// Takes the cursor from where it stands to the character at at, or past the line's end.
// An end at the very edge of a row is reached by drawing the last character again, the
// one way to leave the cursor waiting there for the next character to wrap it.
static void go(editing &e, spot from, size_t at) {
  const text &line = e.c.input.line;
  spot to = on(e, at);
  if (to.col < width(e.c)) return move(e.c, from, to);
  if (line.len == 0) {
    move(e.c, from, {0, 0});
    return drawprompt(e);
  }
  size_t last = prevchar(line, line.len);
  move(e.c, from, on(e, last));
  showfrom(e.c, last);
}

// Draws the line again from byte at, which its change left in place, with the cursor at
// from and the line's old end at was; blanks what it no longer takes and sets the cursor.
static void redrawfrom(editing &e, spot from, size_t at, spot was) {
  console &c = e.c;
  const text &line = c.input.line;
  size_t cols = width(c);
  spot start = after(e, at);
  if (start.col >= cols) start = {start.row + 1, 0};
  move(c, from, start);
  showfrom(c, at);
  spot now = after(e, line.len), cur = at < line.len ? now : start;
  bool shorter = was.row > now.row || (was.row == now.row && was.col > now.col);
  if (shorter && now.col < cols) {
    queue(c, belowclear, std::strlen(belowclear));
  } else if (shorter) {  // the end at the row's edge: the rows below blanked, the last character drawn again
    size_t last = prevchar(line, line.len);
    move(c, cur, on(e, last));
    queue(c, belowclear, std::strlen(belowclear));
    showfrom(c, last);
    cur = now;
  }
  if (c.input.cursor < line.len) go(e, cur, c.input.cursor);
}

// The line's inputs, counted anew from its bytes after a change.
static void recount(typedinput &typed) {
  typed.cuts = {};
  for (size_t at = 0; at < typed.line.len;) {
    size_t step = nextchar(typed.line, at) - at;
    counted(typed.cuts, step);
    at += step;
  }
}

// Whether the line is full before a character of len bytes.
static bool full(const typedinput &typed, size_t len) {
  return typed.cuts.inputs >= lineinputs && typed.cuts.bytes + len > static_cast<size_t>(maxln);
}

// Takes out the bytes from at to to, the cursor left at at, on the screen too.
static void cut(editing &e, size_t at, size_t to) {
  typedinput &typed = e.c.input;
  if (to <= at) return;
  spot from = on(e, typed.cursor), was = after(e, typed.line.len);
  bool atend = to == typed.line.len && typed.cursor == to;
  std::memmove(typed.line.at + at, typed.line.at + to, typed.line.len - to + 1);  // its NUL with it
  typed.line.len -= to - at;
  typed.cursor = at;
  recount(typed);
  spot now = after(e, at);
  if (atend && was.col < width(e.c) && now.row == was.row) {
    // Erased at the end, within its last row, as most erasing is: rubbed out as the
    // terminal's own erase does, which a console that takes no sequence shows too.
    for (size_t cols = was.col - now.col; cols > 0; --cols) queue(e.c, rubout, std::strlen(rubout));
    return;
  }
  redrawfrom(e, from, at, was);
}

// The cursor to byte at, where a character begins or the line ends.
static void moveto(editing &e, size_t at) {
  typedinput &typed = e.c.input;
  if (at == typed.cursor) return;
  spot from = on(e, typed.cursor);
  typed.cursor = at;
  go(e, from, at);
}

// Text that stands in the line at the cursor, shown as the terminal would have echoed it.
// False when there is no room for it.
static bool keep(editing &e, const char *s, size_t n) {
  typedinput &typed = e.c.input;
  text &line = typed.line;
  if (typed.cursor == line.len) {  // at the end, as most typing is: shown as it comes
    if (!add(line, s, n)) return false;
    counted(typed.cuts, n);
    typed.cursor = line.len;
    showfrom(e.c, line.len - n);
    return true;
  }
  spot from = on(e, typed.cursor);
  size_t at = typed.cursor;
  if (!add(line, s, n)) return false;
  std::memmove(line.at + at + n, line.at + at, line.len - n - at);
  std::memcpy(line.at + at, s, n);
  typed.cursor = at + n;
  recount(typed);
  redrawfrom(e, from, at, after(e, line.len));
  return true;
}

// The line shown in place of the one there, with the cursor at its end; false when there
// is no room for it.
static bool replace(editing &e, const text &with) {
  typedinput &typed = e.c.input;
  spot from = on(e, typed.cursor), was = after(e, typed.line.len);
  typed.line.len = 0;
  if (with.len > 0 && !add(typed.line, with.at, with.len)) return false;
  typed.cursor = typed.line.len;
  recount(typed);
  redrawfrom(e, from, 0, was);
  return true;
}

// The line answered steps back (1: the last), in the ring of those kept.
static text &past(pastlines &p, size_t steps) { return p.ring[(p.first + p.count - steps) % pastroom]; }

// Up (older) and Down (newer) through the lines before; the line typed is kept aside while
// an older one shows, and Down at the line typed leaves it as it is. An older line changed
// and left is shown again as it was said. False when there is no room for a line.
static bool walk(editing &e, bool older) {
  pastlines &p = e.c.input.past;
  if (older ? e.back >= p.count : e.back == 0) return true;
  if (older && e.back == 0) {
    p.draft.len = 0;
    if (e.c.input.line.len > 0 && !add(p.draft, e.c.input.line.at, e.c.input.line.len)) return false;
  }
  e.back += older ? 1 : static_cast<size_t>(-1);
  return replace(e, e.back == 0 ? p.draft : past(p, e.back));
}

// Keeps a line answered as the newest of the lines before; the oldest gives way past
// pastroom. A line that cannot be kept for want of memory is simply not among them: the
// conversation goes on without it.
static void remember(pastlines &p, const text &line) {
  if (line.len == 0) return;
  if (!p.ring && !(p.ring = static_cast<text *>(std::calloc(pastroom, sizeof(text))))) return;
  text &slot = p.count < pastroom ? p.ring[(p.first + p.count) % pastroom] : p.ring[p.first];
  if (p.count == pastroom) p.first = (p.first + 1) % pastroom;
  slot.len = 0;
  if (!add(slot, line.at, line.len)) return;
  if (p.count < pastroom) ++p.count;
}

void pastfree(pastlines &p) {
  if (p.ring) {
    for (size_t i = 0; i < pastroom; ++i) std::free(p.ring[i].at);
  }
  std::free(p.ring);
  std::free(p.draft.at);
  p = {};
}

// After a resize: the window drawn again at its new size, then the prompt and the line,
// and the cursor where it stood.
static void redraw(editing &e) {
  console &c = e.c;
  c.input.cols = repaint(c, e.promptcols + columns(c.input.line, 0));
  drawprompt(e);
  showfrom(c, 0);
  if (c.input.cursor < c.input.line.len) go(e, after(e, c.input.line.len), c.input.cursor);
}

// After the terminal was handed back and taken again: the prompt and the line drawn
// again on a blank row, as the cursor now stands at a row's start.
static void reprompt(editing &e) {
  rowfresh(e.c);
  drawprompt(e);
  showfrom(e.c, 0);
  if (e.c.input.cursor < e.c.input.line.len) go(e, after(e, e.c.input.line.len), e.c.input.cursor);
}

// The next key, whole, at the input's buf + at, or false at the end of the input (*why 0) or
// on a read error (*why -1, errno set). What the keys have shown goes out before each wait;
// a key that a pause decides waits a moment for what may follow it. What the keys will
// tell once it is taken is in *after.
static bool nextof(editing &e, key *k, keyscan *later, long *why) {
  console &c = e.c;
  typedinput &typed = c.input;
  bool quiet = false;
  for (;;) {
    bool waitabit = false;
    if (typed.at < typed.len) {
      *later = typed.keys;
      *k = nextkey(*later, reinterpret_cast<const unsigned char *>(typed.buf + typed.at), typed.len - typed.at, quiet);
      if (k->kind != keykind::more && k->kind != keykind::pause) return true;
      waitabit = k->kind == keykind::pause;
    }
    if (devheard(*c.dev, devnews::resized)) redraw(e);
    if (devheard(*c.dev, devnews::resumed)) reprompt(e);
    std::memmove(typed.buf, typed.buf + typed.at, typed.len - typed.at);  // a key begun stays, at the start
    typed.len -= typed.at;
    typed.at = 0;
    if (devheard(*c.dev, devnews::flushed)) cutpaste(typed.keys, typed.len);
    long n = keyread(c, typed.buf + typed.len, sizeof typed.buf - typed.len, waitabit ? keypause : -1);
    if (n == devlull) quiet = true;
    if (n == devwoken || n == devlull) continue;
    if (n <= 0) {
      *why = n == 0 ? 0 : -1;
      return false;
    }
    quiet = false;
    typed.len += static_cast<size_t>(n);
  }
}

// The end of the input (len 0), or a failure to read or to keep the line (len -1).
static piece none(console &c, long why) {
  devhold(*c.dev, false);
  flush(c);
  return {nullptr, why, true};
}

// What a key the editors know does here: the cursor's moves, Delete, and Up and Down; the
// word keys and those that change a word's case do nothing. False when there is no room
// for a line.
static bool known(editing &e, const char *p, size_t len) {
  const text &line = e.c.input.line;
  size_t at = e.c.input.cursor;
  for (const editkey &k : editkeys) {
    if (std::strlen(k.seq) != len || std::memcmp(k.seq, p, len) != 0) continue;
    switch (k.does) {
      case edit::prevchar: moveto(e, at > 0 ? prevchar(line, at) : 0); break;
      case edit::nextchar: moveto(e, at < line.len ? nextchar(line, at) : at); break;
      case edit::home: moveto(e, 0); break;
      case edit::end: moveto(e, line.len); break;
      case edit::deletenext: if (at < line.len) cut(e, at, nextchar(line, at)); break;
      case edit::prevhistory: return walk(e, true);
      case edit::nexthistory: return walk(e, false);
      default: break;
    }
  }
  return true;
}

// What a typed control key does: false when it ends the line (Enter), and *ended set when
// it ends the input (Ctrl-D on an empty line); a key of no use here stands in the line.
static bool control(editing &e, unsigned char b, bool *ended, bool *kept) {
  typedinput &typed = e.c.input;
  const text &line = typed.line;
  size_t at = typed.cursor;
  *kept = true;
  if (b == '\r' || b == '\n') return false;
  switch (b) {
    case eot:
      *ended = line.len == 0;  // as the terminal's own: the end only on an empty line
      if (at < line.len) cut(e, at, nextchar(line, at));  // else, at the end, nothing
      return !*ended;
    case del: case bs: cut(e, at > 0 ? prevchar(line, at) : 0, at); return true;
    case killline: cut(e, 0, line.len); return true;
    case killend: cut(e, at, line.len); return true;
    case werase: cut(e, wordbefore(line, at), at); return true;
    case tohome: moveto(e, 0); return true;
    case toend: moveto(e, line.len); return true;
    case left: moveto(e, at > 0 ? prevchar(line, at) : 0); return true;
    case right: moveto(e, at < line.len ? nextchar(line, at) : at); return true;
    case prevline: case nextline: *kept = known(e, reinterpret_cast<const char *>(&b), 1); return true;  // Ctrl-P, Ctrl-N
    default: break;
  }
  char k = static_cast<char>(b);
  *kept = keep(e, &k, 1);
  return true;
}

piece keyline(console &c, const promptpart *prompt, size_t parts, bool draw) {
  typedinput &typed = c.input;
  editing e{c, prompt, parts, 0};
  for (size_t i = 0; i < parts; ++i) e.promptcols += std::strlen(prompt[i].text);
  typed.line.len = 0;
  typed.cursor = 0;
  typed.cuts = {};
  if (!devresizes(*c.dev)) typed.cols = 0;  // a window that tells of no resize is asked again
  devhold(*c.dev, true);
  if (devheard(*c.dev, devnews::resumed)) reshow(c);  // stopped during the answer: its row first, then the rest of it
  if (draw) drawprompt(e);
  bool handedon = false;
  for (;;) {
    key k;
    keyscan later;
    long why;
    if (!nextof(e, &k, &later, &why)) return none(c, why);
    const char *p = typed.buf + typed.at;
    bool text = k.kind == keykind::text || k.kind == keykind::byte;
    bool single = k.len == 1 && (static_cast<unsigned char>(p[0]) < 0x20 || p[0] == del);
    bool linebreak = p[0] == '\r' || p[0] == '\n';
    bool kept = text && (k.pasted ? !linebreak : !single);
    if (kept && full(typed, k.len)) {
      handedon = true;  // the key is the next line's, and stays to be read again
      break;
    }
    typed.keys = later;
    typed.at += k.len;
    if (!text) {  // sequences and Alt keys: only those the editors know do anything
      if ((k.kind == keykind::seq || k.kind == keykind::alt) && !known(e, p, k.len)) return none(c, -1);
      continue;
    }
    if (k.pasted && linebreak) break;  // a line break in a paste ends the line
    if (kept) {
      if (!keep(e, p, k.len)) return none(c, -1);
      continue;
    }
    bool ended = false, room = true;
    bool goes = control(e, static_cast<unsigned char>(p[0]), &ended, &room);
    if (!room) return none(c, -1);
    if (ended) return none(c, 0);
    if (!goes) break;
  }
  if (typed.cursor < typed.line.len) go(e, on(e, typed.cursor), typed.line.len);  // Enter leaves from the line's end
  devhold(*c.dev, false);
  queue(c, "\r\n", 2, true);
  recordline(c, prompt, draw ? parts : 0, typed.line.at, typed.line.len);  // a prompt shown before is recorded
  if (!handedon) remember(typed.past, typed.line);
  if (!handedon && !add(typed.line, "\n", 1)) return none(c, -1);
  return {typed.line.at, static_cast<long>(typed.line.len), true, handedon};
}
