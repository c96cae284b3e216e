// trans.txt's policy: opened and closed around every text, so the file is whole if we are
// killed; begun with a newline; its loss told once, and nothing written there after it, so
// that it never resumes with a hole in it. Which file will do is the device's rule.
#include <cstring>

#include "console/inner.h"

bool trxon(const console &c) { return c.trx.on; }

static void trxlost(console &c, const char *why) {
  if (c.trx.gone) return;
  c.trx.gone = true;
  tell(c, "write trans.txt", why, "; the conversation goes on without it");
}

void of(console &c, const char *s) {
  if (c.trx.gone) return;
  if (const char *why = devtrxappend(c.trx.claimed, s, std::strlen(s))) trxlost(c, why);
}

void trxstart(console &c) {
  transcript &t = c.trx;
  devtrxclose(t.claimed);  // a conversation before this one, in the tests
  t = {};
  t.on = true;
  if (const char *why = devtrxclaim(t.claimed)) {
    trxlost(c, why);
    return;
  }
  of(c, "\n");
}
