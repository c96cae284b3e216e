// Where the typed lines come from: libedit, our own editor, or the descriptor as it reads.
#include "console/inner.h"

void sourceopen(console &c, int fd) {
  c.input.kind = how::undecided;
  c.input.fd = fd;
  c.input.at = c.input.len = 0;
  c.input.keys = {};
  devinput(*c.dev, fd);
}

// An editor for a terminal that is standard input: libedit where it can be had, else ours.
static how pickeditor(console &c) {
#ifdef PALAVER_LIBEDIT
  if (libeditopen(c)) return how::libedit;
#endif
  return editoropen(c) ? how::editor : how::asread;
}

static how kind(console &c) {
  typedinput &in = c.input;
  if (in.kind != how::undecided) return in.kind;
  bool terminal = in.fd == 0 && c.look.ownecho;
  in.kind = terminal ? pickeditor(c) : how::asread;
  if (terminal && in.kind == how::asread) {
    // No editor shows the typing: the terminal does, as it edits the line itself.
    if (devmode(*c.dev, devmodes::echo)) c.look.ownecho = false;
    pastesoff(c);
  }
  return in.kind;
}

// One read, waiting through interruptions and a descriptor that would block; after the
// terminal was handed back and taken again, the prompt's row is shown anew.
static piece readpiece(console &c) {
  devhold(*c.dev, true);
  long k;
  do {
    if (devheard(*c.dev, devnews::resumed)) reshow(c);
    k = flushread(c, c.input.buf, sizeof c.input.buf);
  } while (k == devwoken);
  devhold(*c.dev, false);
  return {c.input.buf, k, false};
}

piece nextpiece(console &c, const promptpart *prompt, size_t parts, bool prompted) {
  how k = kind(c);
#ifdef PALAVER_LIBEDIT
  if (k == how::libedit && !prompted) return libeditline(c, prompt, parts);
#endif
  if (k == how::editor) return editorline(c, prompt, parts, !prompted);
  if (!prompted) showprompt(c, prompt, parts);
  return readpiece(c);
}
