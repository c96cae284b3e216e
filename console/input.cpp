// The keys as the editors read them: the one loop that waits for them and meets the news.
#include <cstring>

#include "console/inner.h"

long flushread(console &c, char *buf, size_t cap, int patience) {
  flush(c);
  return devread(*c.dev, buf, cap, patience);
}

keynews nextinput(console &c, key &k, keyscan &later) {
  typedinput &typed = c.input;
  bool quiet = false;
  for (;;) {
    bool waitabit = false;
    if (typed.at < typed.len) {
      later = typed.keys;
      k = nextkey(later, reinterpret_cast<const unsigned char *>(typed.buf + typed.at), typed.len - typed.at, quiet);
      if (k.kind != keykind::more && k.kind != keykind::pause) return keynews::key;
      waitabit = k.kind == keykind::pause;
    }
    if (devheard(*c.dev, devnews::resized)) return keynews::resized;
    if (devheard(*c.dev, devnews::resumed)) return keynews::resumed;
    std::memmove(typed.buf, typed.buf + typed.at, typed.len - typed.at);  // a key begun stays, at the start
    typed.len -= typed.at;
    typed.at = 0;
    if (devheard(*c.dev, devnews::givenback)) cutpaste(typed.keys, typed.len);
    long n = flushread(c, typed.buf + typed.len, sizeof typed.buf - typed.len, waitabit ? keypause : -1);
    if (n == devlull) quiet = true;
    if (n == devwoken || n == devlull) continue;
    if (n <= 0) return n == 0 ? keynews::ended : keynews::failed;
    quiet = false;
    typed.len += static_cast<size_t>(n);
  }
}
