// The console and the transcript: everything the person sees goes through here.
#pragma once

#include <cstddef>
#include <cstdio>

// 1 once "/t" started the transcript; o records only while it is exactly 1.
extern int trxon;
// Non-empty lines read so far, the current one included.
extern int dia;

// Bytes to the console, as they stand. Tests swap it for a capture.
extern void (*conout)(const char *s, size_t n);

// Writes all n bytes to fd, through interruptions and short writes; answers 0 or the errno.
int writeall(int fd, const char *s, size_t n);

// Writes text to the console and, with the transcript on, to trans.txt.
void o(const char *s);
// Appends text to trans.txt only.
void of(const char *s);
// Turns the transcript on and empties trans.txt down to one newline.
void trxstart();
// Clears the once-only warning about a lost transcript write (tests only).
void trxreset();

enum cursor { normal, block };

// Decides once whether standard output is a terminal that takes control sequences,
// and if so arms the signal handlers that give the terminal back on the way out.
void ttyopen();
// Sets the control-sequence path on or off (ttyopen decides it; tests set it).
void ansi(bool on);
// Writes text at the cursor: a bare LF moves down a row and keeps the column.
void put(const char *s, size_t n);
// Sets the text colour, palette index 0 to 15.
void setfg(int p);
// Sets the background colour, palette index 0 to 15.
void setbg(int p);
// Blanks the screen in the current colours and homes the cursor.
void cls();
// Sets the cursor shape.
void setcursor(cursor c);
// Gives the terminal back its default attributes.
void ttyclose();

// Reads one input of at most 254 bytes into buf (which holds 255) and answers true,
// or answers false at the end of the input, and so on every read after it.
bool getln(std::FILE *in, char *buf);

// The whole conversation: start-up, the turn cycle and the exit. Answers the exit status.
int talk(int argc, char **argv, std::FILE *in);
