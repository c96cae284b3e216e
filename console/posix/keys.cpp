// The plain line editor, for a terminal where libedit cannot be had: the typing shown as
// it is typed, with Backspace, Ctrl-U and Ctrl-W, and lines typed ahead kept unshown until
// their prompts, as with the editor.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <unistd.h>

#include "console/inner.h"

enum : unsigned char { eot = 4, bs = 8, kill = 21, werase = 23, del = 127 };

bool add(text &t, const char *s, size_t n) {
  if (n > t.cap - t.len) {
    size_t cap = t.cap ? t.cap : 256;
    while (cap - t.len < n) cap *= 2;
    char *p = static_cast<char *>(std::realloc(t.at, cap + 1));
    if (!p) {
      errno = ENOMEM;
      return false;
    }
    t.at = p;
    t.cap = cap;
  }
  std::memcpy(t.at + t.len, s, n);
  t.len += n;
  t.at[t.len] = '\0';
  return true;
}

// The line being typed, and the keys read but not yet taken: those typed ahead.
static text line;
static char ahead[4096];
static size_t aheadat = 0, aheadlen = 0;

bool keyopen() {
  if (!keysraw()) return false;
  pickcharset();  // for the width of what is erased
  line.len = 0;
  aheadat = aheadlen = 0;
  return true;
}

// The next key: a byte, or -1 at the end of the input, -2 on a read error (in errno).
// What the keys have shown goes out before each wait.
static int key() {
  if (aheadat == aheadlen) {
    flush();
    long k = readin(STDIN_FILENO, ahead, sizeof ahead);
    if (k <= 0) return k == 0 ? -1 : -2;
    aheadat = 0;
    aheadlen = static_cast<size_t>(k);
  }
  return static_cast<unsigned char>(ahead[aheadat++]);
}

// The columns the text from byte at to the line's end takes as it was shown: a control
// character as ^X, a character as wide as it is, and a byte that is none as one column.
static int columns(size_t at) {
  int cols = 0;
  mbstate_t state{};
  while (at < line.len) {
    unsigned char c = static_cast<unsigned char>(line.at[at]);
    if (c < 32 || c == del) {
      cols += 2;
      ++at;
      continue;
    }
    wchar_t w;
    size_t k = std::mbrtowc(&w, line.at + at, line.len - at, &state);
    if (k == 0 || k > MB_LEN_MAX) {
      state = {};
      cols += 1;
      ++at;
      continue;
    }
    int width = wcwidth(w);
    cols += width > 0 ? width : 0;
    at += k;
  }
  return cols;
}

// Takes the line back to its first n bytes, on the screen too.
static void cut(size_t n) {
  for (int cols = columns(n); cols > 0; --cols) queue("\b \b", 3);
  line.len = n;
}

static unsigned char byte(size_t at) { return static_cast<unsigned char>(line.at[at]); }

// Where the character before the line's end begins: a byte that is no part of one is a
// character of its own.
static size_t lastchar() {
  size_t n = line.len;
  if (n == 0) return 0;
  size_t at = n - 1;
  while (at > 0 && n - at < 4 && (byte(at) & 0xc0) == 0x80) --at;
  return (byte(at) & 0xc0) == 0xc0 || at == n - 1 ? at : n - 1;
}

// Where the word before the line's end begins, the blanks after it included.
static size_t lastword() {
  size_t at = line.len;
  while (at > 0 && line.at[at - 1] == ' ') --at;
  while (at > 0 && line.at[at - 1] != ' ') --at;
  return at;
}

// A key that stands in the line: shown as the terminal would have echoed it. False when
// there is no room for it.
static bool keep(unsigned char c) {
  char k = static_cast<char>(c);
  if (!add(line, &k, 1)) return false;
  if (c < 32 || c == del) {
    char shown[2] = {'^', static_cast<char>(c ^ 64)};
    queue(shown, 2);
  } else {
    queue(&k, 1);
  }
  return true;
}

// The end of the input (len 0), or a failure to read or to keep the line (len -1).
static const char *none(long *len, int why) {
  flush();
  *len = why;
  return nullptr;
}

const char *keyline(long *len) {
  line.len = 0;
  for (;;) {
    int c = key();
    if (c < 0) return none(len, c == -1 ? 0 : -1);
    if (c == '\r' || c == '\n') break;
    if (c == eot) {
      if (line.len == 0) return none(len, 0);
      continue;  // as the terminal's own: the end only on an empty line
    }
    if (c == del || c == bs) {
      cut(lastchar());
    } else if (c == kill) {
      cut(0);
    } else if (c == werase) {
      cut(lastword());
    } else if (!keep(static_cast<unsigned char>(c))) {
      return none(len, -1);
    }
  }
  queue("\r\n", 2, true);
  flush();
  if (!add(line, "\n", 1)) return none(len, -1);
  *len = static_cast<long>(line.len);
  return line.at;
}
