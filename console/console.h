// The console: the screen, the transcript, the terminal's modes and the typed lines.
#pragma once
#ifdef PALAVER_IN_REPLIES
#error "the reply engine writes nothing: it knows no console"
#endif

#include <cstddef>

// Where the console's bytes go: the terminal, or a test's capture.
using writer = void (*)(const char *s, size_t n);

// Answers whether "/t" started the transcript: o records only while it is on.
bool trxon();
// Writes text to the console and, with the transcript on, to trans.txt.
void o(const char *s);
// Appends text to trans.txt only.
void of(const char *s);
// Turns the transcript on and empties trans.txt down to one newline.
void trxstart();
// Queues bytes for the console as they stand, never for the transcript.
void raw(const char *s, size_t n);
// Sends everything queued for the console.
void flush();
// Tells standard error this line (with its newline) below the rows already queued; at a
// terminal's start, once the first clear has gone out, below what came with it.
void warn(const char *line);
// Tells standard error this line (with its newline) below the rows already queued; at a
// terminal's start, once the first clear has gone out, below what came with it.
void warn(const char *line);

enum cursor { normal, block };

// Decides once whether standard output is a terminal that takes control sequences;
// on one that is also standard input, takes the echo and arms the signal handlers.
void ttyopen();
// A fresh console whose bytes go to out, as on a terminal of this TERM (none: off) with
// this NO_COLOR; with ownecho the typing is ours to show. ttyopen decides; tests set it.
void conopen(writer out, const char *term, const char *nocolor, bool ownecho = false);
// Sets the text colour, palette index 0 to 15.
void setfg(int p);
// Sets the background colour, palette index 0 to 15.
void setbg(int p);
// Gives the text colour back to the terminal's own.
void ownfg();
// Gives the background back to the terminal's own colour.
void ownbg();
// Blanks the screen in the current colours and homes the cursor.
void cls();
// Sets the cursor shape.
void setcursor(cursor c);
// Sends what is queued, then gives the terminal back its attributes and modes.
void ttyclose();

// One text of a prompt, in its palette colour.
struct promptpart {
  int colour;
  const char *text;
};

// Reads the conversation's lines from this descriptor from now on, from the start.
void lnopen(int fd);
// Shows the prompt's texts in their colours (recording them as o does) and reads one
// input of at most 254 bytes into buf (which holds 255): answers 1, or 0 at the end of
// the input and on every read after it, or -1 once a read failed (told on standard
// error), and 0 after that.
int getln(char *buf, const promptpart *prompt, size_t parts);
template <size_t n>
int getln(char *buf, const promptpart (&prompt)[n]) {
  return getln(buf, prompt, n);
}
