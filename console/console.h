// The console: the screen, the transcript, the terminal's modes and the typed lines, as one
// value that the shell makes once and hands to every call.
#pragma once
#ifdef PALAVER_IN_REPLIES
#error "the reply engine writes nothing: it knows no console"
#endif

#include <cstddef>

// One conversation's console: what is queued for the screen, the reader and its input, the
// transcript, the window's record, the line editor, and the device beneath them.
struct console;

// Takes the console this program runs on: decides once whether standard output is a
// terminal that takes control sequences, and on one that is also standard input takes the
// echo and arms the handlers. Null, told on standard error, when there is no memory for it.
console *ttyopen();
// Lets go of a console and all it holds (its transcript's file among them).
void conclose(console *c);

// Answers whether "/t" started the transcript: o records only while it is on.
bool trxon(const console &c);
// Writes text to the console and, with the transcript on, to trans.txt.
void o(console &c, const char *s);
// Appends text to trans.txt only.
void of(console &c, const char *s);
// Turns the transcript on and empties trans.txt down to one newline.
void trxstart(console &c);
// Queues bytes for the console as they stand, never for the transcript.
void asis(console &c, const char *s, size_t n);
// Sends everything queued for the console.
void flush(console &c);
// Tells standard error this line (with its newline) below the rows already queued; at a
// terminal's start, once the first clear has gone out, below what came with it.
void warn(console &c, const char *line);

enum cursor { normal, block };

// Sets the text colour, palette index 0 to 15.
void setfg(console &c, int p);
// Sets the background colour, palette index 0 to 15.
void setbg(console &c, int p);
// Gives the text colour back to the terminal's own.
void ownfg(console &c);
// Gives the background back to the terminal's own colour.
void ownbg(console &c);
// Blanks the screen in the current colours and homes the cursor.
void cls(console &c);
// Sets the cursor shape.
void setcursor(console &c, cursor k);
// Sends what is queued, then gives the terminal back its attributes and modes.
void ttyclose(console &c);

// One text of a prompt, in its palette colour.
struct promptpart {
  int colour;
  const char *text;
};

// Reads the conversation's lines from this descriptor from now on, from the start.
void lnopen(console &c, int fd);
// Shows the prompt's texts in their colours (recording them as o does) and reads one
// input of at most 254 bytes into buf (which holds 255): answers 1, or 0 at the end of
// the input and on every read after it, or -1 once a read failed (told on standard
// error), and 0 after that.
int getln(console &c, char *buf, const promptpart *prompt, size_t parts);
template <size_t n>
int getln(console &c, char *buf, const promptpart (&prompt)[n]) {
  return getln(c, buf, prompt, n);
}
