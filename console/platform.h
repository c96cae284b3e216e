// What each platform's console gives the console's portable files.
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

#include <cstddef>

#include "console/console.h"

// Queues text for the console: a bare LF moves down a row and keeps the column.
void place(const char *s, size_t n);
// Writes all n bytes to standard error, through interruptions and short writes; answers
// 0 or the errno.
int errwrite(const char *s, size_t n);
// A fresh transcript, off, nothing written.
void freshtranscript();

// What the reader's source hands it: at most len bytes of input at at, good until the next
// piece; len 0 at the end of the input, -1 on a read error (in errno). shown: the bytes are
// on the screen already, as a line editor showed them.
struct piece {
  const char *at;
  long len;
  bool shown;
};
// The conversation's input from this descriptor from now on; nothing read yet.
void srcopen(int fd);
// Shows the prompt, unless it is already shown (prompted), and takes the next piece of input.
piece fill(const promptpart *prompt, size_t parts, bool prompted);
// Queues the prompt's texts in their colours, for input that answers it without a read.
void showprompt(const promptpart *prompt, size_t parts);
// Shows a piece that was read but not yet seen, where the typing is ours to show.
void echo(const char *s, size_t n);
