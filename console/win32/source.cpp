// Where the typed lines come from: the console's own line editing, or a pipe or file as it
// reads.
#include <io.h>

#include <cerrno>

#include "console/platform.h"
#include "console/win32/host.h"

// The input: its handle, and whether it is a console. wide: what the console hands over,
// one high surrogate kept from the read before (carry) when a read ended inside a pair;
// buf: the piece, as UTF-8 on the console, as it stands otherwise. tries: reads in a row
// that came back empty.
static struct input {
  HANDLE h;
  bool console;
  wchar_t wide[1024];
  size_t carry;
  char buf[3 * 1024];
  int tries;
} src;

static bool ishigh(wchar_t c) { return c >= 0xd800 && c <= 0xdbff; }
static bool islow(wchar_t c) { return c >= 0xdc00 && c <= 0xdfff; }

size_t utf8of(const wchar_t *w, size_t n, char *out, size_t cap) {
  size_t k = 0;
  for (size_t i = 0; i < n && k + 4 <= cap; ++i) {
    unsigned long c = w[i];
    if (ishigh(w[i]) && i + 1 < n && islow(w[i + 1])) {
      c = 0x10000 + ((c - 0xd800) << 10) + (static_cast<unsigned long>(w[++i]) - 0xdc00);
    } else if (ishigh(w[i]) || islow(w[i])) {
      c = 0xfffd;
    }
    if (c < 0x80) {
      out[k++] = static_cast<char>(c);
    } else if (c < 0x800) {
      out[k++] = static_cast<char>(0xc0 | c >> 6);
      out[k++] = static_cast<char>(0x80 | (c & 0x3f));
    } else if (c < 0x10000) {
      out[k++] = static_cast<char>(0xe0 | c >> 12);
      out[k++] = static_cast<char>(0x80 | (c >> 6 & 0x3f));
      out[k++] = static_cast<char>(0x80 | (c & 0x3f));
    } else {
      out[k++] = static_cast<char>(0xf0 | c >> 18);
      out[k++] = static_cast<char>(0x80 | (c >> 12 & 0x3f));
      out[k++] = static_cast<char>(0x80 | (c >> 6 & 0x3f));
      out[k++] = static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return k;
}

void srcopen(int fd) {
  // A descriptor without a handle (standard input closed) answers -2, which would be taken
  // for the thread's own pseudo-handle: none, so that a read is refused as a bad one.
  intptr_t h = _get_osfhandle(fd);
  src.h = h == -1 || h == -2 ? nullptr : reinterpret_cast<HANDLE>(h);
  DWORD mode;
  src.console = GetConsoleMode(src.h, &mode) != 0;
  src.carry = 0;
  src.tries = 0;
}

// How many empty reads in a row, 10 ms apart, are taken for a Ctrl-C's whose handler has
// not begun yet; after that the console has nothing more to give, as at the end of input.
static const int patience = 100;

// One line as the console's own editing hands it over (it has shown the typing), in UTF-8.
static piece typed() {
  for (;;) {
    DWORD got = 0;
    const DWORD room = static_cast<DWORD>(sizeof src.wide / sizeof *src.wide - src.carry);
    if (!ReadConsoleW(src.h, src.wide + src.carry, room, &got, nullptr)) {
      DWORD err = GetLastError();
      if (err != ERROR_OPERATION_ABORTED) {
        errno = errnoof(err);
        return {src.buf, -1, true};
      }
      got = 0;  // a Ctrl-C stopped it: as an empty read
    }
    if (got == 0) {
      // A Ctrl-C or Ctrl-Break ends the read with nothing, and its handler is ending us.
      if (ending() || ++src.tries < patience) {
        Sleep(10);
        continue;
      }
      return {src.buf, 0, true};
    }
    src.tries = 0;
    size_t n = src.carry + got;
    src.carry = 0;
    wchar_t kept = 0;
    if (ishigh(src.wide[n - 1])) {
      kept = src.wide[--n];  // its pair comes with the next read
    }
    size_t len = utf8of(src.wide, n, src.buf, sizeof src.buf);
    if (kept) {
      src.wide[0] = kept;
      src.carry = 1;
    }
    if (len > 0) return {src.buf, static_cast<long>(len), true};
  }
}

// A pipe or a file: its bytes as they stand; the reader drops the CRs.
static piece readfile() {
  DWORD got = 0;
  if (ReadFile(src.h, src.buf, sizeof src.buf, &got, nullptr)) return {src.buf, static_cast<long>(got), false};
  DWORD err = GetLastError();
  if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) return {src.buf, 0, false};  // the writer is gone
  errno = errnoof(err);
  return {src.buf, -1, false};
}

piece fill(const promptpart *prompt, size_t parts, bool prompted) {
  if (!prompted) showprompt(prompt, parts);
  flush();
  return src.console ? typed() : readfile();
}
