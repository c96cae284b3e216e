// The plain line editor, for a terminal where libedit cannot be had: the typing shown as
// it is typed, with Backspace, Ctrl-U and Ctrl-W, and lines typed ahead kept unshown until
// their prompts, as with the editor.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <unistd.h>

#include "console/posix/editors.h"
#include "console/posix/keyseq.h"
#include "console/posix/terminal.h"
#include "console/utf8.h"

enum : unsigned char { eot = 4, bs = 8, kill = 21, werase = 23, del = 127 };

bool keyopen() {
  if (!keysraw()) return false;
  pickcharset();  // for the width of what is erased
  src.line.len = 0;
  src.at = src.len = 0;
  src.keys = {};
  return true;
}

// The columns the text from byte at to the line's end takes as it was shown: a control
// in its safe form, a character as wide as it is, and a byte that is none as one column.
static size_t columns(size_t at) {
  size_t cols = 0;
  mbstate_t state{};
  while (at < src.line.len) {
    char form[8];
    size_t shown, took = safeform(src.line.at + at, src.line.len - at, form, &shown);
    if (took > 0) {
      cols += shown;
      at += took;
      continue;
    }
    wchar_t w;
    size_t k = std::mbrtowc(&w, src.line.at + at, src.line.len - at, &state);
    if (k == 0 || k > MB_LEN_MAX) {
      state = {};
      cols += 1;
      ++at;
      continue;
    }
    int width = wcwidth(w);
    cols += width > 0 ? static_cast<size_t>(width) : 0;
    at += k;
  }
  return cols;
}

// Shows the line's bytes from at on as the terminal would have echoed them, but with each
// control in its safe form.
static void showfrom(size_t at) {
  showsafe(src.line.at + at, src.line.len - at, [](const char *s, size_t n) { queue(s, n); });
}

static void drawprompt(const promptpart *prompt, size_t parts) {
  char p[256];
  queue(p, promptseq(prompt, parts, p, sizeof p, 0));
}

// After a resize: the window drawn again at its new size, then the prompt and the line.
static void redraw(const promptpart *prompt, size_t parts) {
  char p[256];
  size_t n = promptseq(prompt, parts, p, sizeof p, 0);
  size_t cols = 0;
  for (size_t i = 0; i < parts; ++i) cols += std::strlen(prompt[i].text);
  (void)repaint(cols + columns(0));
  queue(p, n);
  showfrom(0);
}

// The next key, whole, at src.buf + src.at, or false at the end of the input (*why 0) or
// on a read error (*why -1, errno set). What the keys have shown goes out before each wait;
// a key that a pause decides waits a moment for what may follow it. What the keys will
// tell once it is taken is in *after.
static bool nextof(const promptpart *prompt, size_t parts, key *k, keyscan *after, long *why) {
  bool quiet = false;
  for (;;) {
    bool waitabit = false;
    if (src.at < src.len) {
      *after = src.keys;
      *k = nextkey(*after, reinterpret_cast<const unsigned char *>(src.buf + src.at), src.len - src.at, quiet);
      if (k->kind != keykind::more && k->kind != keykind::pause) return true;
      waitabit = k->kind == keykind::pause;
    }
    if (takeresize()) redraw(prompt, parts);
    if (takeresume()) reshow();
    std::memmove(src.buf, src.buf + src.at, src.len - src.at);  // a key begun stays, at the start
    src.len -= src.at;
    src.at = 0;
    if (takeflushed()) cutpaste(src.keys, src.len);
    long n = keyread(STDIN_FILENO, src.buf + src.len, sizeof src.buf - src.len, waitabit ? keypause : -1);
    if (n == lull) quiet = true;
    if (n == woken || n == lull) continue;
    if (n <= 0) {
      *why = n == 0 ? 0 : -1;
      return false;
    }
    quiet = false;
    src.len += static_cast<size_t>(n);
  }
}

// The line's inputs, counted anew from its bytes after an erase.
static void recount() {
  src.cuts = {};
  for (size_t at = 0; at < src.line.len;) {
    int k = utf8len(reinterpret_cast<const unsigned char *>(src.line.at + at), src.line.len - at);
    size_t step = k > 0 ? static_cast<size_t>(k) : 1;
    counted(src.cuts, step);
    at += step;
  }
}

// Whether the line is full before a character of len bytes.
static bool full(size_t len) { return src.cuts.inputs >= lineinputs && src.cuts.bytes + len > static_cast<size_t>(maxln); }

// Takes the line back to its first n bytes, on the screen too.
static void cut(size_t n) {
  for (size_t cols = columns(n); cols > 0; --cols) queue(rubout, std::strlen(rubout));
  src.line.len = n;
  recount();
}

static unsigned char byte(size_t at) { return static_cast<unsigned char>(src.line.at[at]); }

// Where the character before the line's end begins: a byte that is no part of one is a
// character of its own.
static size_t lastchar() {
  size_t n = src.line.len;
  if (n == 0) return 0;
  size_t at = n - 1;
  while (at > 0 && n - at < 4 && (byte(at) & 0xc0) == 0x80) --at;
  return (byte(at) & 0xc0) == 0xc0 || at == n - 1 ? at : n - 1;
}

// Where the word before the line's end begins, the blanks after it included.
static size_t lastword() {
  size_t at = src.line.len;
  while (at > 0 && src.line.at[at - 1] == ' ') --at;
  while (at > 0 && src.line.at[at - 1] != ' ') --at;
  return at;
}

// Text that stands in the line, shown as the terminal would have echoed it. False when
// there is no room for it.
static bool keep(const char *s, size_t n) {
  if (!add(src.line, s, n)) return false;
  counted(src.cuts, n);
  showfrom(src.line.len - n);
  return true;
}

// The end of the input (len 0), or a failure to read or to keep the line (len -1).
static piece none(long why) {
  lineend();
  flush();
  return {nullptr, why, true};
}

// What a typed control key does: false when it ends the line (Enter), and *ended set when
// it ends the input (Ctrl-D on an empty line); a key of no use here stands in the line.
static bool control(unsigned char c, bool *ended, bool *kept) {
  *kept = true;
  if (c == '\r' || c == '\n') return false;
  if (c == eot) {
    *ended = src.line.len == 0;  // as the terminal's own: the end only on an empty line
    return !*ended;
  }
  if (c == del || c == bs) {
    cut(lastchar());
  } else if (c == kill) {
    cut(0);
  } else if (c == werase) {
    cut(lastword());
  } else {
    char k = static_cast<char>(c);
    *kept = keep(&k, 1);
  }
  return true;
}

piece keyline(const promptpart *prompt, size_t parts, bool draw) {
  src.line.len = 0;
  src.cuts = {};
  linebegin();
  if (draw) drawprompt(prompt, parts);
  bool handedon = false;
  for (;;) {
    key k;
    keyscan after;
    long why;
    if (!nextof(prompt, parts, &k, &after, &why)) return none(why);
    const char *p = src.buf + src.at;
    bool text = k.kind == keykind::text || k.kind == keykind::byte;
    bool single = k.len == 1 && (static_cast<unsigned char>(p[0]) < 0x20 || p[0] == del);
    bool linebreak = p[0] == '\r' || p[0] == '\n';
    bool kept = text && (k.pasted ? !linebreak : !single);
    if (kept && full(k.len)) {
      handedon = true;  // the key is the next line's, and stays to be read again
      break;
    }
    src.keys = after;
    src.at += k.len;
    if (!text) continue;  // sequences and Alt keys do nothing here
    if (k.pasted && linebreak) break;  // a line break in a paste ends the line
    if (kept) {
      if (!keep(p, k.len)) return none(-1);
      continue;
    }
    bool ended = false, room = true;
    bool goes = control(static_cast<unsigned char>(p[0]), &ended, &room);
    if (!room) return none(-1);
    if (ended) return none(0);
    if (!goes) break;
  }
  lineend();
  queue("\r\n", 2, true);
  recordline(prompt, draw ? parts : 0, src.line.at, src.line.len);  // a prompt shown before is recorded
  if (!handedon && !add(src.line, "\n", 1)) return none(-1);
  return {src.line.at, static_cast<long>(src.line.len), true, handedon};
}
