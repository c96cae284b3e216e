// What the console's own files share, and nobody above them: the console value and the
// portable calls its files make of each other, each file's beneath the ones that use it.
#pragma once
#ifndef PALAVER_IN_CONSOLE
#error "the console's inner workings are the console's own: see console/console.h"
#endif

#include <cstddef>

#include "console/console.h"
#include "console/device.h"
#include "console/keyseq.h"
#include "console/line.h"

// What the console is yet to be sent: it goes out whole before each read, each wait and
// at the exit, so a turn costs one write on a terminal, and lines read ahead off one
// share a write with the turns after them. rowat is where the cursor's row began in it.
// Warnings told before the screen's first clear has gone out would be wiped by it: they
// wait in held, and go out after it and the rows that came with it. clearend: where that
// clear ends in pending, or 0. row: the row the cursor is on, as it was sent, to be shown
// again after the terminal was handed back and taken again.
struct outqueue {
  char pending[4096];
  size_t npending, rowat;
  char held[1024];
  size_t nheld;
  bool holding;
  size_t clearend;
  char row[1024];
  size_t rowlen;
};

// How the console looks on this device, decided at its start: on a terminal that takes
// sequences, with colour; the typing ours to show; a bare LF keeping the column by itself
// (else ours, down, does); a record kept to draw the window again at a new size; the
// cursor's sequences; the colours in force (a palette index, or -1 for the terminal's own);
// and the paste's markers asked for.
struct looks {
  bool onterm, colour, ownecho, lfkeeps, records;
  const char *const *shapes;
  int fgnow, bgnow;
  bool pastes;
};

// What the source handed over and is not yet taken, from inat on; seen: the editor has
// shown what stands at inat. ended: the input has ended, for good; failed: by a read
// error that is yet to be answered. back: bytes read and given back, the rest of a
// character that an input could not hold or bytes looked at to tell where a character
// ends; they come before what stands at inat, last given back first, and are kept here,
// apart from the piece the next read brings, so that where an input is cut does not hang
// on how the reads fell. cut: an input ends once what stands at inat is taken.
struct linereader {
  const char *in;
  size_t inat, inlen;
  bool seen, ended, failed, cut;
  unsigned char back[8];
  size_t nback;
};

// The way lines are read, chosen at the first line: an editor reads the terminal that is
// standard input, and only that; without either editor the terminal shows the typing itself.
enum class how { undecided, plain, libedit, keys };


// The conversation's input: how it is read, from where, the bytes read and not yet taken
// (a plain read's whole piece, or the keys typed ahead of an editor), what the keys so far
// tell about the next (a paste under way, and the like), and the line libedit hands back,
// as the bytes that were typed, and its newline. Our own editor's: its line, the window's
// columns as it last learned them (0 while it has not needed them), and the lines before;
// and libedit, where it reads the lines.
struct lineeditor;
struct typedinput {
  how kind;
  int fd;
  char buf[4096];
  size_t at, len;
  keyscan keys;
  text line;
  editline edit;
  int cols;
  pastlines past;
  lineeditor *libedit;
};

// on: "/t" started it. gone: the person has been told that it is lost, and nothing more
// goes there, so that it never resumes with a hole in it. held: the file we write, held
// open while we live for the lock that keeps a second palaver out.
struct transcript {
  bool on, gone;
  devfile held;
};

// What was drawn since the last clear, from at (made on a terminal's first draw); fg and
// bg: the colours' SGR numbers in force where it begins, or 0 for the terminal's own.
struct windowrecord {
  char *at;
  size_t len;
  int fg, bg;
};

struct console {
  outqueue out;
  looks look;
  linereader reader;
  typedinput input;
  transcript trx;
  windowrecord record;
  handover say;
  device *dev;
};

// Takes the console on this device, which it owns from then on, as ttyopen takes the
// program's: null, told on standard error, when there is no memory for it (or no device).
console *conon(device *d);

// The screen's queue (screen.cpp).

// Queues bytes for the console; the console's row begins anew after them if newrow.
void queue(console &c, const char *s, size_t n, bool newrow = false);
// Marks the end of the queue as where a clear of the screen was queued.
void cleared(console &c);
// Tells standard error "palaver: cannot <what>: <why><then>", below the rows already queued;
// while held, once the screen's first clear has gone out.
void tell(console &c, const char *what, const char *why, const char *then = "");
// Holds what is told until the first clear has gone out (a terminal's start), or sends it now.
void holdwarnings(console &c, bool on);
// Sends the row the cursor is on again from its start, after the shell had the terminal.
void reshow(console &c);

// The terminal's looks (terminal.cpp).

// The looks of this device's terminal: of its type (none, or dumb: no sequences) and its
// NO_COLOR.
looks lookof(device &d, const char *term);
// Sets what a handler sends as it gives the terminal back and takes it again, after a
// change of the colours or of the paste mode.
void sayso(console &c);
// Queues text for the console: a bare LF moves down a row and keeps the column.
void queuetext(console &c, const char *s, size_t n);
// Queues the prompt's texts in their colours, for input that answers it without a read.
void showprompt(console &c, const promptpart *prompt, size_t parts);
// The prompt as a line editor draws it: its colours' sequences between marks, so that
// they take no room, and its texts; answers the length. Its last colour is ours from now on.
size_t promptform(console &c, const promptpart *prompt, size_t parts, char *out, size_t cap, char mark);
// Shows a piece that was read but not yet seen, where the typing is ours to show.
void echo(console &c, const char *s, size_t n);
// Adds a line that an editor drew and ended, as the terminal shows it now, to the record
// the window is drawn again from.
void recordline(console &c, const promptpart *prompt, size_t parts, const char *line, size_t n);
// Moves the cursor up one row.
void rowup(console &c);
// Sends the cursor to the start of its row and blanks the row, at once.
void rowfresh(console &c);
// Gives the paste's markers up, where the terminal's own line editing would keep them.
void pastesoff(console &c);

// The safe echo (safe.cpp).

// The safe form of the character at s, of n bytes, as a line is shown: a control byte as ^
// and its letter, a C1 control (U+0080 to U+009F) as \U+00 and its number, and a byte that
// begins no character (or ends the text in one cut short) as \U+DC and its own, as libedit
// shows it: none reaches the terminal as a control, nor as a byte the terminal may draw as
// nothing while the editor counts a column for it. Writes it to out (7 bytes at most), its length and columns in *shown, and
// answers the bytes of s it stands for; 0 when the character shows as itself.
size_t safeform(const char *s, size_t n, char *out, size_t *shown);
// Hands put the n bytes at s as the terminal would have echoed them, but with each control
// in its safe form and every other character whole, in pieces that end between characters.
void showsafe(console &c, const char *s, size_t n, void (*put)(console &, const char *, size_t));

// The reader's source (source.cpp) and the keys (input.cpp).

// What the reader's source hands it: at most len bytes of input at at, good until the next
// piece; len 0 at the end of the input, -1 on a read error (in errno). shown: the bytes are
// on the screen already, as a line editor showed them. cut: an input ends where the piece
// does, as where a line editor handed on a line too long to hold whole.
struct piece {
  const char *at;
  long len;
  bool shown;
  bool cut = false;
};
// The conversation's input from this descriptor from now on; nothing read yet.
void sourceopen(console &c, int fd);
// Shows the prompt, unless it is already shown (prompted), and takes the next piece of input.
piece nextpiece(console &c, const promptpart *prompt, size_t parts, bool prompted);
// Sends what is queued and reads what there is into buf, waiting patience milliseconds at
// most unless it is -1 (see devread).
long keyread(console &c, char *buf, size_t cap, int patience = -1);
// What the editors' one loop over the keys meets first: a key, whole at the front of what
// was read; the window resized or the terminal taken again (both to be drawn again, and
// then the loop asked again); the end of the input; or a read error (in errno).
enum class keynews { key, resized, resumed, ended, failed };
// The next key at the input's buf + at, not yet taken (later: what the keys will tell once
// it is), or the news that came first. What is queued goes out before each wait, and a key
// that a pause decides waits a moment for what may follow it.
keynews nextinput(console &c, key &k, keyscan &later);

// Our own line editor (editor.cpp), where libedit cannot be had. Starts it; false if it cannot be.
bool keyopen(console &c);
// Draws the prompt if draw, shows the typing as it comes and answers the line with its
// newline, good until the next line; or the end of the input, or a read error.
piece keyline(console &c, const promptpart *prompt, size_t parts, bool draw);

#ifdef PALAVER_LIBEDIT
// libedit (posix/libedit.cpp), where it can be had: on a terminal that is standard input
// and output. Starts it for this console; false if it cannot be had, and another reader
// goes on.
bool libeditopen(console &c);
// Draws the prompt and lets the person edit one line: answers it with its newline, good
// until the next line; or the end of the input, or a read error.
piece libeditline(console &c, const promptpart *prompt, size_t parts);
// Lets go of the console's libedit, if it has one, leaving the terminal's modes as they are.
void libeditclose(console &c);
#endif

// The window's record (window.cpp).

// Keeps bytes sent to the terminal (text, ours that moves down a row and keeps the column,
// CR, LF as the terminal shows it, and colours) in the record.
void remember(console &c, const char *s, size_t n);
// The screen was cleared: the record begins anew, in the colours in force.
void restart(console &c);
// Queues the window blanked and the record drawn again on a window of this size, with room
// below for an editor's line of this many columns, whose first row the cursor is then at
// the start of.
void drawagain(console &c, int rows, int cols, size_t linecols);
// After a resize: the window drawn again at the size the device tells. Answers its columns.
int repaint(console &c, size_t linecols);
