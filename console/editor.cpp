// The plain line editor, for a terminal where libedit cannot be had: the typing shown as
// it is typed, with Backspace, Ctrl-U and Ctrl-W, and lines typed ahead kept unshown until
// their prompts, as with the editor.
#include <cstring>

#include "console/inner.h"
#include "console/sequences.h"
#include "console/utf8.h"

enum : unsigned char { eot = 4, bs = 8, killline = 21, werase = 23, del = 127 };

bool keyopen(console &c) {
  if (!c.look.ownecho || !devmode(c.dev, devmodes::keys)) return false;
  c.input.line.len = 0;
  c.input.at = c.input.len = 0;
  c.input.keys = {};
  return true;
}

// The columns the text from byte at to the line's end takes as it was shown: a control
// in its safe form, a character as wide as it is, and a byte that is none as one column.
static size_t columns(const text &line, size_t at) {
  size_t cols = 0;
  while (at < line.len) {
    char form[8];
    size_t shown, took = safeform(line.at + at, line.len - at, form, &shown);
    if (took > 0) {
      cols += shown;
      at += took;
      continue;
    }
    auto p = reinterpret_cast<const unsigned char *>(line.at + at);
    int k = utf8len(p, line.len - at);
    if (k <= 0) {
      cols += 1;
      ++at;
      continue;
    }
    int width = devcells(utf8point(p, k));
    cols += width > 0 ? static_cast<size_t>(width) : 0;
    at += static_cast<size_t>(k);
  }
  return cols;
}

// Shows the line's bytes from at on as the terminal would have echoed them, but with each
// control in its safe form.
static void showfrom(console &c, size_t at) {
  const text &line = c.input.line;
  showsafe(c, line.at + at, line.len - at, [](console &to, const char *s, size_t n) { queue(to, s, n); });
}

static void drawprompt(console &c, const promptpart *prompt, size_t parts) {
  char p[256];
  queue(c, p, promptform(c, prompt, parts, p, sizeof p, 0));
}

// After a resize: the window drawn again at its new size, then the prompt and the line.
static void redraw(console &c, const promptpart *prompt, size_t parts) {
  char p[256];
  size_t n = promptform(c, prompt, parts, p, sizeof p, 0);
  size_t cols = 0;
  for (size_t i = 0; i < parts; ++i) cols += std::strlen(prompt[i].text);
  (void)repaint(c, cols + columns(c.input.line, 0));
  queue(c, p, n);
  showfrom(c, 0);
}

// The next key, whole, at the input's buf + at, or false at the end of the input (*why 0) or
// on a read error (*why -1, errno set). What the keys have shown goes out before each wait;
// a key that a pause decides waits a moment for what may follow it. What the keys will
// tell once it is taken is in *after.
static bool nextof(console &c, const promptpart *prompt, size_t parts, key *k, keyscan *after, long *why) {
  typedinput &typed = c.input;
  bool quiet = false;
  for (;;) {
    bool waitabit = false;
    if (typed.at < typed.len) {
      *after = typed.keys;
      *k = nextkey(*after, reinterpret_cast<const unsigned char *>(typed.buf + typed.at), typed.len - typed.at, quiet);
      if (k->kind != keykind::more && k->kind != keykind::pause) return true;
      waitabit = k->kind == keykind::pause;
    }
    if (devheard(c.dev, devnews::resized)) redraw(c, prompt, parts);
    if (devheard(c.dev, devnews::resumed)) reshow(c);
    std::memmove(typed.buf, typed.buf + typed.at, typed.len - typed.at);  // a key begun stays, at the start
    typed.len -= typed.at;
    typed.at = 0;
    if (devheard(c.dev, devnews::flushed)) cutpaste(typed.keys, typed.len);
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

// The line's inputs, counted anew from its bytes after an erase.
static void recount(typedinput &typed) {
  typed.cuts = {};
  for (size_t at = 0; at < typed.line.len;) {
    int k = utf8len(reinterpret_cast<const unsigned char *>(typed.line.at + at), typed.line.len - at);
    size_t step = k > 0 ? static_cast<size_t>(k) : 1;
    counted(typed.cuts, step);
    at += step;
  }
}

// Whether the line is full before a character of len bytes.
static bool full(const typedinput &typed, size_t len) {
  return typed.cuts.inputs >= lineinputs && typed.cuts.bytes + len > static_cast<size_t>(maxln);
}

// Takes the line back to its first n bytes, on the screen too.
static void cut(console &c, size_t n) {
  for (size_t cols = columns(c.input.line, n); cols > 0; --cols) queue(c, rubout, std::strlen(rubout));
  c.input.line.len = n;
  recount(c.input);
}

static unsigned char byte(const text &line, size_t at) { return static_cast<unsigned char>(line.at[at]); }

// Where the character before the line's end begins: a byte that is no part of one is a
// character of its own.
static size_t lastchar(const text &line) {
  size_t n = line.len;
  if (n == 0) return 0;
  size_t at = n - 1;
  while (at > 0 && n - at < 4 && (byte(line, at) & 0xc0) == 0x80) --at;
  return (byte(line, at) & 0xc0) == 0xc0 || at == n - 1 ? at : n - 1;
}

// Where the word before the line's end begins, the blanks after it included.
static size_t lastword(const text &line) {
  size_t at = line.len;
  while (at > 0 && line.at[at - 1] == ' ') --at;
  while (at > 0 && line.at[at - 1] != ' ') --at;
  return at;
}

// Text that stands in the line, shown as the terminal would have echoed it. False when
// there is no room for it.
static bool keep(console &c, const char *s, size_t n) {
  if (!add(c.input.line, s, n)) return false;
  counted(c.input.cuts, n);
  showfrom(c, c.input.line.len - n);
  return true;
}

// The end of the input (len 0), or a failure to read or to keep the line (len -1).
static piece none(console &c, long why) {
  devhold(c.dev, false);
  flush(c);
  return {nullptr, why, true};
}

// What a typed control key does: false when it ends the line (Enter), and *ended set when
// it ends the input (Ctrl-D on an empty line); a key of no use here stands in the line.
static bool control(console &c, unsigned char b, bool *ended, bool *kept) {
  *kept = true;
  if (b == '\r' || b == '\n') return false;
  if (b == eot) {
    *ended = c.input.line.len == 0;  // as the terminal's own: the end only on an empty line
    return !*ended;
  }
  if (b == del || b == bs) {
    cut(c, lastchar(c.input.line));
  } else if (b == killline) {
    cut(c, 0);
  } else if (b == werase) {
    cut(c, lastword(c.input.line));
  } else {
    char k = static_cast<char>(b);
    *kept = keep(c, &k, 1);
  }
  return true;
}

piece keyline(console &c, const promptpart *prompt, size_t parts, bool draw) {
  typedinput &typed = c.input;
  typed.line.len = 0;
  typed.cuts = {};
  devhold(c.dev, true);
  if (draw) drawprompt(c, prompt, parts);
  bool handedon = false;
  for (;;) {
    key k;
    keyscan after;
    long why;
    if (!nextof(c, prompt, parts, &k, &after, &why)) return none(c, why);
    const char *p = typed.buf + typed.at;
    bool text = k.kind == keykind::text || k.kind == keykind::byte;
    bool single = k.len == 1 && (static_cast<unsigned char>(p[0]) < 0x20 || p[0] == del);
    bool linebreak = p[0] == '\r' || p[0] == '\n';
    bool kept = text && (k.pasted ? !linebreak : !single);
    if (kept && full(typed, k.len)) {
      handedon = true;  // the key is the next line's, and stays to be read again
      break;
    }
    typed.keys = after;
    typed.at += k.len;
    if (!text) continue;  // sequences and Alt keys do nothing here
    if (k.pasted && linebreak) break;  // a line break in a paste ends the line
    if (kept) {
      if (!keep(c, p, k.len)) return none(c, -1);
      continue;
    }
    bool ended = false, room = true;
    bool goes = control(c, static_cast<unsigned char>(p[0]), &ended, &room);
    if (!room) return none(c, -1);
    if (ended) return none(c, 0);
    if (!goes) break;
  }
  devhold(c.dev, false);
  queue(c, "\r\n", 2, true);
  recordline(c, prompt, draw ? parts : 0, typed.line.at, typed.line.len);  // a prompt shown before is recorded
  if (!handedon && !add(typed.line, "\n", 1)) return none(c, -1);
  return {typed.line.at, static_cast<long>(typed.line.len), true, handedon};
}
