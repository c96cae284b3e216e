// What the POSIX terminal's files share: the modes, the signals, the keys' reads and the
// record of the window, and nobody outside them.
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

#include <cstddef>

#include "console/inner.h"

// Writes all n bytes to fd, through interruptions and short writes; answers 0 or the errno.
int writeall(int fd, const char *s, size_t n);

// Answers whether the typing is ours to show: standard input is the terminal, its echo off.
bool ownecho();
// Hands the echo back to the terminal, when there is no editor to show the typing.
void termecho();
// Takes the keys one by one, unechoed, for our own line editor; false if it cannot.
bool keysraw();

// Moves the cursor up one row.
void rowup();
// Sends the cursor to the start of its row and blanks the row, at once.
void rowfresh();
// Sends the row the cursor is on again from its start, after the shell had the terminal.
void reshow();

// The prompt as a line editor draws it: its colours' sequences between marks, so that
// they take no room, and its texts; answers the length. Its last colour is ours from now on.
size_t promptseq(const promptpart *prompt, size_t parts, char *out, size_t cap, char mark);
// The safe form of the character at s, of n bytes, as a line is shown: a control byte as ^
// and its letter, a C1 control (U+0080 to U+009F) as \U+00 and its number, and a byte from
// 80 to 9F that begins no character as \U+DC and its own, so that none reaches the terminal
// as a control. Writes it to out (7 bytes at most), its length and columns in *shown, and
// answers the bytes of s it stands for; 0 when the character shows as itself.
size_t safeform(const char *s, size_t n, char *out, size_t *shown);
// Hands put the n bytes at s as the terminal would have echoed them, but with each control
// in its safe form and every other character whole, in pieces that end between characters.
void showsafe(const char *s, size_t n, void (*put)(const char *, size_t));
// Adds a line that an editor drew and ended, as the terminal shows it now, to the record
// the window is drawn again from.
void recordline(const promptpart *prompt, size_t parts, const char *line, size_t n);

// A line is being read: the resize, resumption and stop signals are held from now on but
// in the wait for a key, so that none lands unseen between a look at their flags and the
// wait, and no write is cut by a stop. lineend lets them go again.
void linebegin();
void lineend();
// What keyread answers when a signal came first: look at the flags, then read again.
constexpr long woken = -2;
// What keyread answers when nothing came within its patience.
constexpr long lull = -3;
// Sends what is queued, waits for a key with the held signals let through (at a terminal in
// the foreground, for patience milliseconds at most, unless it is -1), and reads what there
// is: answers the bytes read, 0 at the end, -1 on an error (in errno), woken or lull.
long keyread(int fd, char *buf, size_t cap, int patience = -1);
// Answer, once each, whether the terminal was resized, or was handed back and taken again.
bool takeresize();
bool takeresume();
// Answers, once, whether the terminal was handed back since last asked: what was typed and
// not yet read then went to the shell or was thrown away, as a stop's key throws it away.
bool takeflushed();
// After a resize: the window blanked and drawn again from the record at its new size, with
// room below for an editor's line of this many columns, whose first row the cursor is then
// at the start of. Answers the window's columns.
int repaint(size_t linecols);

// The terminal's sequences that the window's record is drawn again with, and that our own
// editor takes a character back with.
extern const char erase[];
extern const char down[];
extern const char rubout[];
// Writes the sequence that moves the cursor to this column (from 0) of its row, or sets the
// attribute of this SGR number, into out; answers its length.
size_t columnseq(char *out, size_t cap, int col);
size_t sgrseq(char *out, size_t cap, int k);
