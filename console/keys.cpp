// The plain line editor, for a terminal where libedit cannot be had: the typing shown as
// it is typed, with Backspace, Ctrl-U and Ctrl-W, and lines typed ahead kept unshown until
// their prompts, as with the editor.
#include <cerrno>
#include <climits>
#include <cwchar>
#include <string>
#include <unistd.h>

#include "console/inner.h"

enum : unsigned char { eot = 4, bs = 8, kill = 21, werase = 23, del = 127 };

// The line being typed, and the keys read but not yet taken: those typed ahead.
static std::string line;
static char ahead[4096];
static size_t aheadat = 0, aheadlen = 0;

bool keyopen() {
  if (!keysraw()) return false;
  pickcharset();  // for the width of what is erased
  line.clear();
  aheadat = aheadlen = 0;
  return true;
}

// The next key: a byte, or -1 at the end of the input, -2 on a read error (in errno).
// What the keys have shown goes out before each wait; after a resumption, the row again.
static int key() {
  while (aheadat == aheadlen) {
    flush();
    holdwakes();
    if (takeresume()) reshow();
    if (!waitin(STDIN_FILENO)) continue;
    ssize_t k = read(STDIN_FILENO, ahead, sizeof ahead);
    if (k == 0) return -1;
    if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (k < 0) return -2;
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
  while (at < line.size()) {
    unsigned char c = static_cast<unsigned char>(line[at]);
    if (c < 32 || c == del) {
      cols += 2;
      ++at;
      continue;
    }
    wchar_t w;
    size_t k = std::mbrtowc(&w, line.data() + at, line.size() - at, &state);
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
  line.resize(n);
}

static unsigned char byte(size_t at) { return static_cast<unsigned char>(line[at]); }

// Where the character before the line's end begins: a byte that is no part of one is a
// character of its own.
static size_t lastchar() {
  size_t n = line.size();
  if (n == 0) return 0;
  size_t at = n - 1;
  while (at > 0 && n - at < 4 && (byte(at) & 0xc0) == 0x80) --at;
  return (byte(at) & 0xc0) == 0xc0 || at == n - 1 ? at : n - 1;
}

// Where the word before the line's end begins, the blanks after it included.
static size_t lastword() {
  size_t at = line.size();
  while (at > 0 && line[at - 1] == ' ') --at;
  while (at > 0 && line[at - 1] != ' ') --at;
  return at;
}

// A key that stands in the line: shown as the terminal would have echoed it.
static void keep(unsigned char c) {
  line += static_cast<char>(c);
  if (c < 32 || c == del) {
    char shown[2] = {'^', static_cast<char>(c ^ 64)};
    queue(shown, 2);
  } else {
    queue(&line.back(), 1);
  }
}

const char *keyline(long *len) {
  line.clear();
  for (;;) {
    int c = key();
    if (c < 0) {
      flush();
      *len = c == -1 ? 0 : -1;
      return nullptr;
    }
    if (c == '\r' || c == '\n') break;
    if (c == eot) {
      if (!line.empty()) continue;  // as the terminal's own: the end only on an empty line
      flush();
      *len = 0;
      return nullptr;
    }
    if (c == del || c == bs) {
      cut(lastchar());
    } else if (c == kill) {
      cut(0);
    } else if (c == werase) {
      cut(lastword());
    } else {
      keep(static_cast<unsigned char>(c));
    }
  }
  queue("\r\n", 2, true);
  flush();
  line += '\n';
  *len = static_cast<long>(line.size());
  return line.c_str();
}
