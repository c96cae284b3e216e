// Our own line editor, for a terminal where libedit cannot be had and for the page: the
// typing shown as it is typed, the usual keys to move in the line and to erase, Up and Down
// through the lines said before, and lines typed ahead kept unshown until their prompts, as
// with libedit. The line may run over several rows; the cursor moves by characters. What
// each key does to the line (line.cpp) is drawn by lineview.cpp.
#include <cstring>

#include "console/editor.h"

enum : unsigned char {
  tohome = 1, left = 2, eot = 4, toend = 5, right = 6, bs = 8, killend = 11, nextline = 14, prevline = 16,
  killline = 21, werase = 23, del = 127,
};

bool editoropen(console &c) {
  if (!c.look.ownecho || !devmode(*c.dev, devmodes::keys)) return false;
  clearline(c.input.edit);
  c.input.at = c.input.len = 0;
  c.input.keys = {};
  return true;
}

// Takes out the bytes from at to to, the cursor left at at, on the screen too.
static void cut(editing &e, size_t at, size_t to) {
  editline &l = e.c.input.edit;
  if (to <= at) return;
  spot from = spoton(e, l.cursor), was = spotafter(e, l.bytes.len);
  bool atend = to == l.bytes.len && l.cursor == to;
  takeout(l, at, to);
  spot now = spotafter(e, at);
  if (atend && was.col < linewidth(e.c) && now.row == was.row) {
    // Erased at the end, within its last row, as most erasing is: rubbed out as the
    // terminal's own erase does, which a console that takes no sequence shows too.
    return eraseback(e.c, was.col - now.col);
  }
  drawfrom(e, from, at, was);
}

// The cursor to byte at, where a character begins or the line ends.
static void moveto(editing &e, size_t at) {
  editline &l = e.c.input.edit;
  if (at == l.cursor) return;
  spot from = spoton(e, l.cursor);
  l.cursor = at;
  cursorto(e, from, at);
}

// Text that stands in the line at the cursor, shown as the terminal would have echoed it.
// False when there is no room for it.
static bool keep(editing &e, const char *s, size_t n) {
  editline &l = e.c.input.edit;
  size_t at = l.cursor;
  bool atend = at == l.bytes.len;
  spot from = atend ? spot{} : spoton(e, at);
  if (!insert(l, s, n)) return false;
  if (atend) {  // as most typing is: shown as it comes
    showfrom(e.c, at);
    return true;
  }
  drawfrom(e, from, at, spotafter(e, l.bytes.len));
  return true;
}

// The line shown in place of the one there, with the cursor at its end; false when there
// is no room for it.
static bool replace(editing &e, const text &with) {
  editline &l = e.c.input.edit;
  spot from = spoton(e, l.cursor), was = spotafter(e, l.bytes.len);
  if (!assign(l, with)) return false;
  drawfrom(e, from, 0, was);
  return true;
}

// Up (older) and Down (newer) through the lines before; the line typed is kept aside while
// an older one shows, and Down at the line typed leaves it as it is. An older line changed
// and left is shown again as it was said. False when there is no room for a line.
static bool walk(editing &e, bool older) {
  pastlines &p = e.c.input.past;
  const text &line = e.c.input.edit.bytes;
  if (older ? e.back >= p.count : e.back == 0) return true;
  if (older && e.back == 0) {
    p.draft.len = 0;
    if (line.len > 0 && !add(p.draft, line.at, line.len)) return false;
  }
  e.back += older ? 1 : static_cast<size_t>(-1);
  return replace(e, e.back == 0 ? p.draft : pastat(p, e.back));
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
  const text &line = e.c.input.edit.bytes;
  size_t at = e.c.input.edit.cursor;
  for (const editkey &k : editkeys) {
    if (std::strlen(k.seq) != len || std::memcmp(k.seq, p, len) != 0) continue;
    switch (k.does) {
      case edit::prevchar: moveto(e, at > 0 ? charbefore(line, at) : 0); break;
      case edit::nextchar: moveto(e, at < line.len ? charafter(line, at) : at); break;
      case edit::home: moveto(e, 0); break;
      case edit::end: moveto(e, line.len); break;
      case edit::deletenext: if (at < line.len) cut(e, at, charafter(line, at)); break;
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
  const text &line = e.c.input.edit.bytes;
  size_t at = e.c.input.edit.cursor;
  *kept = true;
  if (b == '\r' || b == '\n') return false;
  switch (b) {
    case eot:
      *ended = line.len == 0;  // as the terminal's own: the end only on an empty line
      if (at < line.len) cut(e, at, charafter(line, at));  // else, at the end, nothing
      return !*ended;
    case del: case bs: cut(e, at > 0 ? charbefore(line, at) : 0, at); return true;
    case killline: cut(e, 0, line.len); return true;
    case killend: cut(e, at, line.len); return true;
    case werase: cut(e, wordbefore(line, at), at); return true;
    case tohome: moveto(e, 0); return true;
    case toend: moveto(e, line.len); return true;
    case left: moveto(e, at > 0 ? charbefore(line, at) : 0); return true;
    case right: moveto(e, at < line.len ? charafter(line, at) : at); return true;
    case prevline: case nextline: *kept = known(e, reinterpret_cast<const char *>(&b), 1); return true;  // Ctrl-P, Ctrl-N
    default: break;
  }
  char k = static_cast<char>(b);
  *kept = keep(e, &k, 1);
  return true;
}

// What a key leaves to be done: the next key; the line ended (Enter, or a line break in a
// paste); the line handed on, full, with the key left to be read again as the next line's;
// the input ended (Ctrl-D on an empty line); a read error, or no room for the line.
enum class keyleft { more, enter, handon, end, failed };

static keyleft take(editing &e, const key &k, const keyscan &later) {
  typedinput &typed = e.c.input;
  const char *p = typed.buf + typed.at;
  bool text = k.kind == keykind::text || k.kind == keykind::byte;
  bool single = k.len == 1 && (static_cast<unsigned char>(p[0]) < 0x20 || p[0] == del);
  bool linebreak = p[0] == '\r' || p[0] == '\n';
  bool kept = text && (k.pasted ? !linebreak : !single);
  if (kept && full(typed.edit, k.len)) return keyleft::handon;
  typed.keys = later;
  typed.at += k.len;
  if (!text) {  // sequences and Alt keys: only those the editors know do anything
    bool room = (k.kind != keykind::seq && k.kind != keykind::alt) || known(e, p, k.len);
    return room ? keyleft::more : keyleft::failed;
  }
  if (k.pasted && linebreak) return keyleft::enter;
  if (kept) return keep(e, p, k.len) ? keyleft::more : keyleft::failed;
  bool ended = false, room = true;
  bool goes = control(e, static_cast<unsigned char>(p[0]), &ended, &room);
  if (!room) return keyleft::failed;
  if (ended) return keyleft::end;
  return goes ? keyleft::more : keyleft::enter;
}

// The line's keys, each as it comes, and the news between them, up to what ends the line.
static keyleft keys(editing &e) {
  for (;;) {
    key k;
    keyscan later;
    switch (nextinput(e.c, k, later)) {
      case keynews::key: break;
      case keynews::resized: drawresized(e); continue;
      case keynews::resumed: drawretaken(e); continue;
      case keynews::ended: return keyleft::end;
      case keynews::failed: return keyleft::failed;
    }
    keyleft left = take(e, k, later);
    if (left != keyleft::more) return left;
  }
}

piece editorline(console &c, const promptpart *prompt, size_t parts, bool draw) {
  typedinput &typed = c.input;
  editline &l = typed.edit;
  editing e{c, prompt, parts, 0};
  for (size_t i = 0; i < parts; ++i) e.promptcols += std::strlen(prompt[i].text);
  clearline(l);
  if (!devresizes(*c.dev)) typed.cols = 0;  // a window that tells of no resize is asked again
  devhold(*c.dev, true);
  if (devheard(*c.dev, devnews::resumed)) reshow(c);  // stopped during the answer: its row first, then the rest of it
  if (draw) drawprompt(e);
  keyleft left = keys(e);
  if (left == keyleft::end) return none(c, 0);
  if (left == keyleft::failed) return none(c, -1);
  bool handedon = left == keyleft::handon;
  if (l.cursor < l.bytes.len) cursorto(e, spoton(e, l.cursor), l.bytes.len);  // Enter leaves from the line's end
  devhold(*c.dev, false);
  queue(c, "\r\n", 2, true);
  recordline(c, prompt, draw ? parts : 0, l.bytes.at, l.bytes.len);  // a prompt shown before is recorded
  if (!handedon) pastkeep(typed.past, l.bytes);
  if (!handedon && !add(l.bytes, "\n", 1)) return none(c, -1);
  return {l.bytes.at, static_cast<long>(l.bytes.len), true, handedon};
}
