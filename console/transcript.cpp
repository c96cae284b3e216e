// trans.txt's policy: opened and closed around every text, so the file is whole if we are
// killed; its loss told once, and nothing written there after it; a new file in its place
// adopted, once it is locked; and the file claimed before it is emptied.
#include <cstring>

#include "console/inner.h"

bool trxon(const console &c) { return c.trx.on; }

static void trxlost(console &c, const char *why) {
  if (c.trx.gone) return;
  c.trx.gone = true;
  tell(c, "write trans.txt", why, "; the conversation goes on without it");
}

static bool same(const devfile &a, const devfile &b) { return a.vol == b.vol && a.index == b.index; }

// A trans.txt that is not the one we hold (ours was moved or removed, and this one made in
// its place, by our own append or by someone else) is ours from now on, once it is locked:
// the lock moves to it, so that a second palaver stays off this one too. Answers why it
// cannot be had, or null; f is then kept as the one held.
static const char *adopt(transcript &t, devfile &f) {
  if (const char *why = devtrxlock(f)) return why;
  (void)devtrxclose(t.held);  // it was ours alone: nothing of it is lost
  t.held = f;
  return nullptr;
}

void of(console &c, const char *s) {
  transcript &t = c.trx;
  if (t.gone) return;
  devfile f;
  bool ours = false;
  const char *why = devtrxopen(f, t.held, true);
  if (!why && !same(f, t.held)) {
    why = adopt(t, f);
    ours = !why;
  }
  if (!why) why = devtrxappend(f, s, std::strlen(s));
  if (why) trxlost(c, why);
  if (ours) return;
  if (const char *failed = devtrxclose(f)) trxlost(c, failed);
}

// Takes the open trans.txt for this conversation and empties it: answers why it cannot be
// had, or null. The lock comes before the emptying, or a second palaver would empty the
// first one's transcript before it found it taken.
static const char *claim(devfile &f) {
  if (const char *why = devtrxlock(f)) return why;
  return devtrxempty(f);
}

void trxstart(console &c) {
  transcript &t = c.trx;
  (void)devtrxclose(t.held);  // a conversation before this one, in the tests
  t = {};
  t.on = true;
  devfile none;
  const char *why = devtrxopen(t.held, none, false);
  if (!why) why = claim(t.held);
  if (why) {
    trxlost(c, why);
    (void)devtrxclose(t.held);
    return;
  }
  of(c, "\n");
}
