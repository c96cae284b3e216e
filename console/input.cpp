// The keys as the editors read them, and the runs of bytes they keep.
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/inner.h"

long keyread(console &c, char *buf, size_t cap, int patience) {
  flush(c);
  return devread(*c.dev, buf, cap, patience);
}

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
