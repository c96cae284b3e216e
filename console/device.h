// The seam between the console and the platform beneath it: a device of a few primitives,
// each named dev..., so that every call shows it crosses. Every rule of the console (the
// sequences, the colours, the prompt, the editor, the window's record, the transcript's
// policy) stands above it; a device only moves bytes and modes.
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

#include <cstddef>

// The device itself is each device's own, seen from above only through the calls below:
// the POSIX terminal's (posix/), the Windows console's (win32/), or a test's, so that the
// console above is built once and links with any of them. trans.txt is the platform's
// (struct devfile), whichever device is beneath.
struct device;
#if defined(_WIN32)
#include "console/win32/file.h"
#else
#include "console/posix/file.h"
#endif

// What a handler sends as it gives the console back and as it takes it again: sequences of
// the one table, each null or one to send, set by the console as its state changes, so that
// the handler needs to know none of them.
struct handover {
  const char *volatile leave[3];   // at a stop and at the end: the paste mode, the cursor, the attributes
  const char *volatile end;        // at the end, after those: the clear
  const char *volatile retake[4];  // at a resumption: the cursor, the paste mode, the colours
};

// A fresh device, taken by nothing yet, with the process readied for it as the platform
// needs (on POSIX: a closed standard descriptor's place filled, SIGXFSZ ignored); null when
// there is no memory for it.
device *devmake();
// Lets go of a device and all it holds.
void devfree(device *d);

// Standard output's terminal type, where it is a terminal (the console's own name where the
// platform has no TERM); null where it is none.
const char *devterm(device &d);
// The person's NO_COLOR, where it is set.
const char *devnocolor(device &d);
// Whether a bare LF keeps the column on this terminal by itself (else the console's own
// move down does), and whether its window can change its size under us, to be drawn again.
bool devlfkeeps(device &d);
bool devresizes(device &d);
// Takes the terminal: keeps its modes to give back, stops its echo where the typing can be
// ours to show, and arms the handlers, which send what say holds. Answers whether the
// typing is ours to show.
bool devtake(device &d, const handover &say);

// The modes a device can be put in: the keys one by one, unechoed, for our own editor; the
// terminal's own echo, where no editor shows the typing; and the modes as they were found.
enum class devmodes { keys, echo, found };
// Puts the terminal in that mode; false if it cannot be.
bool devmode(device &d, devmodes m);
// Gives the modes back at once, without a sequence, and ends the program with this status.
[[noreturn]] void devquit(device &d, int status);

// Writes all n bytes to the console, through interruptions and short writes; where the
// terminal was handed back and taken again since the last write, first a CR and again, the
// row it is on. Answers null, or why it cannot.
const char *devwrite(device &d, const char *s, size_t n, const char *again, size_t nagain);
// Writes all n bytes to standard error; past it there is nowhere to complain.
void deverror(const char *s, size_t n);

// The conversation's input from this descriptor from now on.
void devinput(device &d, int fd);
// What devread answers when a signal came first: look at the flags, then read again; and
// when nothing came within its patience.
inline constexpr long devwoken = -2, devlull = -3;
// Waits for input (with the held signals let through; while a line is read at a terminal in
// the foreground, for patience milliseconds at most, unless it is -1) and reads what there
// is into buf: answers the bytes read, 0 at the end, -1 on an error (in errno), devwoken or
// devlull.
long devread(device &d, char *buf, size_t cap, int patience = -1);
// A line is being read: the resize, resumption and stop signals are held from now on but in
// devread's wait, so that none lands unseen between a look at the flags and the wait.
void devhold(device &d, bool on);
// What can have happened while we were not looking: the window resized; the terminal
// handed back and taken again; and the terminal given back at all, so that what was typed
// and not yet read went to the shell or was thrown away, as a stop's key throws it away.
enum class devnews { resized, resumed, givenback };
// Answers once whether it happened, since the last time it was asked.
bool devheard(device &d, devnews what);
// The window's rows and columns.
void devsize(device &d, int &rows, int &cols);
// The columns the terminal gives this character, as the person's locale has it: 0 for one
// that joins the one before, -1 for one it does not show.
int devcells(char32_t ch);

// trans.txt, by the platform's own rules: only a regular file of one link will do, never a
// link, a FIFO or a device, and a lock keeps a second palaver off it. claimed: the file
// the transcript holds, open for its lock while we live.
// Takes trans.txt for this conversation, empty, as the file claimed: answers null, or why not.
const char *devtrxclaim(devfile &claimed);
// Appends n bytes to trans.txt, opened and closed around them: answers null, or why not.
const char *devtrxappend(devfile &claimed, const char *s, size_t n);
// Lets go of the file claimed; nothing was written through it, so nothing is lost.
void devtrxclose(devfile &claimed);

// What a device may use of the console, and nothing more: the UTF-8 encoder (utf8.h), and
// on a console that takes no sequence the player of ours (player.h).
