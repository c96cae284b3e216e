// The terminal's looks: whether it takes sequences and colours, and every operation on it
// as the sequences of the one table, the same on every device.
#include <cstring>

#include "console/inner.h"
#include "console/sequences.h"

void updatehandover(console &c) {
  handover &h = c.say;
  const looks &l = c.look;
  if (!l.onterm) return;
  h.leave[0] = l.pastes ? pasteoff : nullptr;
  h.leave[1] = l.shapes[0];
  h.leave[2] = plain;
  h.end = erase;
  h.retake[0] = l.shapes[1];
  h.retake[1] = l.pastes ? pasteon : nullptr;
  h.retake[2] = l.colour && l.fgnow >= 0 ? fgseq[l.fgnow] : nullptr;
  h.retake[3] = l.colour && l.bgnow >= 0 ? bgseq[l.bgnow] : nullptr;
}

looks lookof(device &d, const char *term) {
  bool on = term && *term && std::strcmp(term, "dumb") != 0;
  const char *nocolor = devnocolor(d);
  looks l = {};
  l.onterm = on;
  l.colour = on && !(nocolor && *nocolor);
  l.shapes = on && std::strncmp(term, "linux", 5) == 0 ? linuxshapes : xtermshapes;
  l.lfkeeps = devlfkeeps(d);
  l.records = on && devresizes(d);
  l.fgnow = l.bgnow = -1;
  return l;
}

// Queued, and kept for the window's record.
static void show(console &c, const char *s, size_t n, bool newrow = false) {
  queue(c, s, n, newrow);
  if (c.look.records) recordbytes(c, s, n);
}

void queuetext(console &c, const char *s, size_t n) {
  if (!c.look.onterm) {
    queue(c, s, n);
    return;
  }
  // The person's terminal turns LF into CR LF; ours must keep the column, where the
  // device does not keep it by itself. The row begins anew after it.
  const char *end = s + n;
  while (s < end) {
    const char *lf = static_cast<const char *>(std::memchr(s, '\n', static_cast<size_t>(end - s)));
    if (!lf) {
      show(c, s, static_cast<size_t>(end - s));
      return;
    }
    if (c.look.lfkeeps) {
      show(c, s, static_cast<size_t>(lf + 1 - s), true);
    } else {
      show(c, s, static_cast<size_t>(lf - s));
      show(c, down, std::strlen(down), true);
    }
    s = lf + 1;
  }
}

void o(console &c, const char *s) {
  queuetext(c, s, std::strlen(s));
  if (trxon(c)) of(c, s);
}

static void send(console &c, const char *seq) {
  if (c.look.onterm) show(c, seq, std::strlen(seq));
}

// Sets a colour (a palette index, or -1 for the terminal's own) by its sequence.
static void colour(console &c, int &now, int p, const char *seq) {
  if (!c.look.colour) return;
  now = p;
  updatehandover(c);
  send(c, seq);
}

void setfg(console &c, int p) { colour(c, c.look.fgnow, p & 15, fgseq[p & 15]); }
void setbg(console &c, int p) { colour(c, c.look.bgnow, p & 15, bgseq[p & 15]); }
void ownfg(console &c) { colour(c, c.look.fgnow, -1, ownfore); }
void ownbg(console &c) { colour(c, c.look.bgnow, -1, ownback); }

void cls(console &c) {
  send(c, erase);
  if (c.look.records) restart(c);
  cleared(c);
}

void rowup(console &c) { send(c, rowback); }

void rowfresh(console &c) {
  if (c.look.onterm) queue(c, rowclear, std::strlen(rowclear));
  flush(c);
}

void setcursor(console &c, cursor k) { send(c, c.look.shapes[k == block]); }

void pastesoff(console &c) {
  if (c.look.pastes) queue(c, pasteoff, std::strlen(pasteoff));
  c.look.pastes = false;
  updatehandover(c);
}

void ttyclose(console &c) {
  pastesoff(c);
  send(c, plain);
  if (c.look.onterm && c.look.lfkeeps) queue(c, "\r", 1);  // the shell's words begin their own line
  flush(c);
  waitwarnings(c, false);
  if (c.look.onterm) (void)devmode(*c.dev, devmodes::found);  // nothing more to be done if it fails
}

void showprompt(console &c, const promptpart *prompt, size_t parts) {
  for (size_t i = 0; i < parts; ++i) {
    setfg(c, prompt[i].colour);
    queuetext(c, prompt[i].text, std::strlen(prompt[i].text));
  }
}

size_t promptform(console &c, const promptpart *prompt, size_t parts, char *out, size_t cap, char mark) {
  size_t k = 0;
  auto part = [&](const char *s, bool marked) {
    size_t n = std::strlen(s);
    if (k + n + 3 > cap) return;
    if (marked && mark) out[k++] = mark;
    std::memcpy(out + k, s, n);
    k += n;
    if (marked && mark) out[k++] = mark;
  };
  for (size_t i = 0; i < parts; ++i) {
    if (c.look.colour) {
      c.look.fgnow = prompt[i].colour & 15;
      updatehandover(c);
      part(fgseq[prompt[i].colour & 15], true);
    }
    part(prompt[i].text, false);
  }
  out[k] = '\0';
  return k;
}

void echo(console &c, const char *s, size_t n) {
  if (!c.look.ownecho) return;
  showsafe(c, s, n, [](console &to, const char *p, size_t k) { show(to, p, k); });
  show(c, "\r\n", 2, true);
}

void recordline(console &c, const promptpart *prompt, size_t parts, const char *line, size_t n) {
  char p[256];
  recordbytes(c, p, promptform(c, prompt, parts, p, sizeof p, 0));
  showsafe(c, line, n, recordbytes);
  recordbytes(c, "\r\n", 2);
}
