// The console made and let go of: the one file above the console's others, so that none of
// them calls back up into another.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "console/inner.h"
#include "console/sequences.h"

// A console made on malloc alone, every part of it fresh; the big buffers are left as
// they come, untouched until used.
static console *make(writer out, const looks &l) {
  void *at = std::malloc(sizeof(console));
  if (!at) return nullptr;
  auto c = static_cast<console *>(at);
  c->out.capture = out;
  c->out.npending = c->out.rowat = c->out.nheld = c->out.clearend = c->out.rowlen = 0;
  c->out.holding = l.onterm;
  c->look = l;
  c->reader = {};
  c->input.kind = how::undecided;
  c->input.fd = 0;
  c->input.at = c->input.len = 0;
  c->input.keys = {};
  c->input.line = {};
  c->input.cuts = {};
  c->input.cursor = 0;
  c->input.cols = 0;
  c->input.past = {};
  c->trx.on = c->trx.gone = false;
  new (&c->trx.held) devfile;
  c->record = {nullptr, 0, 0, 0};
  c->say = {};
  new (&c->dev) device;
  sayso(*c);
  return c;
}

console *conopen(writer out, const char *term, const char *nocolor, bool ownecho) {
  looks l = lookof(term, nocolor);
  l.ownecho = l.onterm && ownecho;
  return make(out, l);
}

void conclose(console *c) {
  if (!c) return;
  devtrxclose(c->trx.held);  // nothing more goes there
  std::free(c->record.at);
  std::free(c->input.line.at);
  pastfree(c->input.past);
  std::free(c);
}

console *ttyopen() {
  device probe;
  const char *term = devterm(probe);
  console *c = make(nullptr, lookof(term, std::getenv("NO_COLOR")));
  if (!c) {
    char line[96];
    int n = std::snprintf(line, sizeof line, "palaver: cannot start: %s\n", std::strerror(ENOMEM));
    deverror(line, n < 0 ? 0 : static_cast<size_t>(n));
    return nullptr;
  }
  c->dev = probe;
  if (!c->look.onterm) return c;
  c->look.ownecho = devtake(c->dev, c->say);
  if (c->look.ownecho) {
    queue(*c, pasteon, std::strlen(pasteon));  // not for the window's record: asked for once
    c->look.pastes = true;
    sayso(*c);
  }
  return c;
}
