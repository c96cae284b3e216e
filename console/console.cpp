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
static console *make(device *d, const looks &l) {
  void *at = std::malloc(sizeof(console));
  if (!at) return nullptr;
  auto c = static_cast<console *>(at);
  c->out.npending = c->out.rowat = c->out.nwaiting = c->out.clearend = c->out.rowlen = 0;
  c->out.waitclear = l.onterm;
  c->look = l;
  c->reader = {};
  c->input.kind = how::undecided;
  c->input.fd = 0;
  c->input.at = c->input.len = 0;
  c->input.keys = {};
  c->input.line = {};
  c->input.edit = {};
  c->input.cols = 0;
  c->input.past = {};
  c->input.libedit = nullptr;
  c->trx.on = c->trx.gone = false;
  new (&c->trx.claimed) devfile;
  c->record = {nullptr, 0, 0, 0};
  c->say = {};
  c->dev = d;
  updatehandover(*c);
  return c;
}

void conclose(console *c) {
  if (!c) return;
  devtrxclose(c->trx.claimed);  // nothing more goes there
  std::free(c->record.at);
  std::free(c->input.line.at);
  std::free(c->input.edit.bytes.at);
  pastfree(c->input.past);
#ifdef PALAVER_LIBEDIT
  libeditclose(*c);
#endif
  devfree(c->dev);
  std::free(c);
}

console *conon(device *d) {
  console *c = d ? make(d, lookof(*d, devterm(*d))) : nullptr;
  if (!c) {
    devfree(d);
    char line[96];
    int n = std::snprintf(line, sizeof line, "palaver: cannot start: %s\n", std::strerror(ENOMEM));
    deverror(line, n < 0 ? 0 : static_cast<size_t>(n));
    return nullptr;
  }
  if (!c->look.onterm) return c;
  c->look.ownecho = devtake(*c->dev, c->say);
  if (c->look.ownecho) {
    queue(*c, pasteon, std::strlen(pasteon));  // not for the window's record: asked for once
    c->look.pastes = true;
    updatehandover(*c);
  }
  return c;
}

console *ttyopen() { return conon(devmake()); }
