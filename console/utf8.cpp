// UTF-8 by its own rules, so that a character is the same thing in every locale.
#include "console/utf8.h"

// How many bytes a character led by c takes; 0 if no character begins with it.
static int leadlen(unsigned char c) {
  if (c < 0x80) return 1;
  if (c >= 0xc2 && c <= 0xdf) return 2;
  if (c >= 0xe0 && c <= 0xef) return 3;
  return c >= 0xf0 && c <= 0xf4 ? 4 : 0;
}

// Whether b can be byte at (1 to 3) of a character led by lead: the second byte's range
// shuts out overlong forms, surrogates and what lies past U+10FFFF.
static bool follows(unsigned char lead, int at, unsigned char b) {
  if (at > 1) return (b & 0xc0) == 0x80;
  unsigned lo = lead == 0xe0 ? 0xa0 : lead == 0xf0 ? 0x90 : 0x80;
  unsigned hi = lead == 0xed ? 0x9f : lead == 0xf4 ? 0x8f : 0xbf;
  return b >= lo && b <= hi;
}

int utf8len(const unsigned char *p, size_t n) {
  if (n == 0) return 0;
  int len = leadlen(p[0]);
  if (len == 0) return -1;
  for (int at = 1; at < len; ++at) {
    if (static_cast<size_t>(at) >= n) return 0;
    if (!follows(p[0], at, p[at])) return -1;
  }
  return len;
}

char32_t utf8point(const unsigned char *p, int len) {
  static const unsigned char leadbits[] = {0, 0x7f, 0x1f, 0x0f, 0x07};
  char32_t c = p[0] & leadbits[len];
  for (int at = 1; at < len; ++at) c = c << 6 | (p[at] & 0x3f);
  return c;
}

int utf8put(char32_t c, char *out) {
  auto put = [&](int at, char32_t bits) { out[at] = static_cast<char>(bits); };
  if (c < 0x80) {
    put(0, c);
    return 1;
  }
  if (c < 0x800) {
    put(0, 0xc0 | c >> 6);
    put(1, 0x80 | (c & 0x3f));
    return 2;
  }
  if (c < 0x10000) {
    put(0, 0xe0 | c >> 12);
    put(1, 0x80 | (c >> 6 & 0x3f));
    put(2, 0x80 | (c & 0x3f));
    return 3;
  }
  put(0, 0xf0 | c >> 18);
  put(1, 0x80 | (c >> 12 & 0x3f));
  put(2, 0x80 | (c >> 6 & 0x3f));
  put(3, 0x80 | (c & 0x3f));
  return 4;
}
