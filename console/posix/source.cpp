// Where the typed lines come from: libedit, our own editor, or the descriptor as it reads.
#include <unistd.h>

#include "console/platform.h"
#include "console/posix/editors.h"
#include "console/posix/terminal.h"

input src;

void srcopen(int fd) {
  src.kind = how::undecided;
  src.fd = fd;
  src.at = src.len = 0;
}

static how kind() {
  if (src.kind != how::undecided) return src.kind;
  bool terminal = src.fd == STDIN_FILENO && ownecho();
  src.kind = !terminal ? how::plain : edopen() ? how::libedit : keyopen() ? how::keys : how::plain;
  if (terminal && src.kind == how::plain) termecho();
  return src.kind;
}

// One read, waiting through interruptions and a descriptor that would block; after the
// terminal was handed back and taken again, the prompt's row is shown anew.
static piece plainread() {
  linebegin();
  long k;
  do {
    if (takeresume()) reshow();
    k = keyread(src.fd, src.buf, sizeof src.buf);
  } while (k == woken);
  lineend();
  return {src.buf, k, false};
}

piece fill(const promptpart *prompt, size_t parts, bool prompted) {
  how k = kind();
  if (k == how::libedit && !prompted) return edline(prompt, parts);
  if (k == how::keys) return keyline(prompt, parts, !prompted);
  if (!prompted) showprompt(prompt, parts);
  return plainread();
}
