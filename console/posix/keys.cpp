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
#include "console/posix/terminal.h"

enum : unsigned char { eot = 4, bs = 8, kill = 21, werase = 23, del = 127 };

bool keyopen() {
  if (!keysraw()) return false;
  pickcharset();  // for the width of what is erased
  src.line.len = 0;
  src.at = src.len = 0;
  return true;
}

// The columns the text from byte at to the line's end takes as it was shown: a control
// character as ^X, a character as wide as it is, and a byte that is none as one column.
static size_t columns(size_t at) {
  size_t cols = 0;
  mbstate_t state{};
  while (at < src.line.len) {
    unsigned char c = static_cast<unsigned char>(src.line.at[at]);
    if (c < 32 || c == del) {
      cols += 2;
      ++at;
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

// Shows the line's bytes from at on as the terminal would have echoed them.
static void showfrom(size_t at) {
  for (; at < src.line.len; ++at) {
    unsigned char c = static_cast<unsigned char>(src.line.at[at]);
    if (c < 32 || c == del) {
      char shown[2] = {'^', static_cast<char>(c ^ 64)};
      queue(shown, 2);
    } else {
      queue(src.line.at + at, 1);
    }
  }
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

// The next key: a byte, or -1 at the end of the input, -2 on a read error (in errno).
// What the keys have shown goes out before each wait.
static int key(const promptpart *prompt, size_t parts) {
  while (src.at == src.len) {
    if (takeresize()) redraw(prompt, parts);
    if (takeresume()) reshow();
    long k = keyread(STDIN_FILENO, src.buf, sizeof src.buf);
    if (k == woken) continue;
    if (k <= 0) return k == 0 ? -1 : -2;
    src.at = 0;
    src.len = static_cast<size_t>(k);
  }
  return static_cast<unsigned char>(src.buf[src.at++]);
}

// Takes the line back to its first n bytes, on the screen too.
static void cut(size_t n) {
  for (size_t cols = columns(n); cols > 0; --cols) queue(rubout, std::strlen(rubout));
  src.line.len = n;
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

// A key that stands in the line, shown as the terminal would have echoed it. False when
// there is no room for it.
static bool keep(unsigned char c) {
  char k = static_cast<char>(c);
  if (!add(src.line, &k, 1)) return false;
  showfrom(src.line.len - 1);
  return true;
}

// The end of the input (len 0), or a failure to read or to keep the line (len -1).
static piece none(long why) {
  lineend();
  flush();
  return {nullptr, why, true};
}

piece keyline(const promptpart *prompt, size_t parts, bool draw) {
  src.line.len = 0;
  linebegin();
  if (draw) drawprompt(prompt, parts);
  for (;;) {
    int c = key(prompt, parts);
    if (c < 0) return none(c == -1 ? 0 : -1);
    if (c == '\r' || c == '\n') break;
    if (c == eot) {
      if (src.line.len == 0) return none(0);
      continue;  // as the terminal's own: the end only on an empty line
    }
    if (c == del || c == bs) {
      cut(lastchar());
    } else if (c == kill) {
      cut(0);
    } else if (c == werase) {
      cut(lastword());
    } else if (!keep(static_cast<unsigned char>(c))) {
      return none(-1);
    }
  }
  lineend();
  queue("\r\n", 2, true);
  recordline(prompt, draw ? parts : 0, src.line.at, src.line.len);  // a prompt shown before is recorded
  if (!add(src.line, "\n", 1)) return none(-1);
  return {src.line.at, static_cast<long>(src.line.len), true};
}
