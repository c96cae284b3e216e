// The safe echo: a line shown as the person typed it, but no byte of it a control.
#include <cstring>

#include "console/inner.h"
#include "console/utf8.h"

size_t safeform(const char *s, size_t n, char *out, size_t *shown) {
  static const char hex[] = "0123456789ABCDEF";
  auto p = reinterpret_cast<const unsigned char *>(s);
  auto number = [&](const char *lead, unsigned char b) {
    std::memcpy(out, lead, 5);
    out[5] = hex[b >> 4];
    out[6] = hex[b & 15];
    *shown = 7;
  };
  if (p[0] < 32 || p[0] == 127) {
    out[0] = '^';
    out[1] = static_cast<char>(p[0] ^ 64);
    *shown = 2;
    return 1;
  }
  int len = utf8len(p, n);
  if (len == 2 && p[0] == 0xc2 && p[1] < 0xa0) {
    number("\\U+00", p[1]);
    return 2;
  }
  if (len <= 0 && p[0] >= 0x80) {
    number("\\U+DC", p[0]);
    return 1;
  }
  return 0;
}

void showsafe(console &c, const char *s, size_t n, void (*put)(console &, const char *, size_t)) {
  char out[1024];
  size_t k = 0;
  for (size_t i = 0; i < n;) {
    if (k + 8 > sizeof out) {
      put(c, out, k);
      k = 0;
    }
    size_t m, took = safeform(s + i, n - i, out + k, &m);
    if (took > 0) {
      k += m;
      i += took;
      continue;
    }
    // A character that shows as itself goes whole: its later bytes are no controls.
    int len = utf8len(reinterpret_cast<const unsigned char *>(s + i), n - i);
    for (int j = 0; j < (len > 0 ? len : 1); ++j) out[k++] = s[i++];
  }
  if (k > 0) put(c, out, k);
}
