// What the console's own files share, and nobody above them.
#pragma once
#ifdef PALAVER_IN_REPLIES
#error "the reply engine writes nothing: it knows no console"
#endif

#include <cstddef>

#include "console/console.h"

// Writes all n bytes to fd, through interruptions and short writes; answers 0 or the errno.
int writeall(int fd, const char *s, size_t n);
// Tells standard error "palaver: cannot <what>: <why><then>", below the rows already queued;
// while held, once the screen's first clear has gone out.
void tell(const char *what, const char *why, const char *then = "");
// Holds what is told until the first clear has gone out (a terminal's start), or sends it now.
void hold(bool on);
// Marks the end of the queue as where a clear of the screen was queued.
void cleared();
// Queues bytes for the console; the console's row begins anew after them if newrow.
void queue(const char *s, size_t n, bool newrow = false);
// Copies the current row's queued text (the prompt a read waits at) into out and sends
// what comes before it; the row is sent too if keep, or else left to the caller to show.
size_t takerow(char *out, size_t cap, bool keep);
// Writes text at the cursor: a bare LF moves down a row and keeps the column.
void place(const char *s, size_t n);
// Moves the cursor up one row.
void rowup();
// Sends the cursor to the start of its row and blanks the row, at once.
void rowfresh();
// Shows a line that was read but not yet seen, when the typing is ours to show.
void echo(const char *s, size_t n);
// Answers whether the typing is ours to show: standard input is the terminal, its echo off.
bool ownecho();
// Sends the row the cursor is on again from its start, after the shell had the terminal.
void reshow();
// Hands the echo back to the terminal, when there is no editor to show the typing.
void termecho();
// Takes the keys one by one, unechoed, for our own line editor; false if it cannot.
bool keysraw();
// Answer, once each, whether the terminal was resized, or was handed back and taken again.
bool takeresize();
bool takeresume();
// Holds the resize and resumption signals while a reader looks at their flags, so that
// neither can land unseen between the look and the wait that follows.
void holdwakes();
// Waits, with the two signals let through meanwhile, until fd has something to read or an
// end or error to tell; false when a signal came first. The mask is as before afterwards.
bool waitin(int fd);
// One read from fd into buf: waits through interruptions and a descriptor that would
// block, and after the terminal was handed back and taken again shows the prompt's row
// anew. Answers the bytes read, 0 at the end, or -1 on an error (in errno).
long readin(int fd, char *buf, size_t cap);
// Turns a prompt's control sequences into text the editor counts as taking no room.
size_t zerowidth(const char *s, size_t n, char *out, size_t cap, char mark);

// A run of bytes that grows as it must, on malloc alone: the console needs no C++ runtime.
struct text {
  char *at = nullptr;
  size_t len = 0, cap = 0;
};
// Appends n bytes, and a NUL after them; false, with errno ENOMEM, if there is no room.
bool add(text &t, const char *s, size_t n);

// Edits in UTF-8: the person's own locale where it is that, C.UTF-8 where it is not.
void pickcharset();

// Our own line editor, where libedit cannot be had. Starts it; false if it cannot be.
bool keyopen();
// Shows the typing as it comes and answers the line with its newline, good until the
// next line, and its length in len; or null, with len 0 at the end of the input and -1
// on a read error.
const char *keyline(long *len);

// The line editor, on a terminal that is standard input and output.
// Starts it; false if it cannot be had, and the plain reader goes on.
bool edopen();
// Shows the prompt and lets the person edit one line: answers it with its newline, good
// until the next line, and its length in len; or null, with len 0 at the end of the
// input and -1 on a read error.
const char *edline(const char *prompt, size_t n, long *len);
