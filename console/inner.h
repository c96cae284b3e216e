// What the console's own files share, and nobody above them: the console value and the
// calls its files make of each other. No two files call each other: console.cpp, which
// makes and frees the console, stands above the rest.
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
// at the exit, so a turn costs one write. rowat: where the cursor's row begins in it.
// Warnings told before the screen's first clear would be wiped by it: while waitclear,
// they wait in waiting and go out after it; clearend: where that clear ends in pending, or
// 0. row: the cursor's row as it was sent, to be shown again after a resumption.
struct outqueue {
  char pending[4096];
  size_t npending, rowat;
  char waiting[1024];
  size_t nwaiting;
  bool waitclear;
  size_t clearend;
  char row[1024];
  size_t rowlen;
};

// How the console looks on this device, decided at its start: on a terminal that takes
// sequences; with colour; the typing ours to show; a bare LF keeping the column by itself
// (else ours, down, does); a record kept to draw the window again at a new size; the
// cursor's shapes; the colours in force (a palette index, or -1: the terminal's own); and
// the paste's markers asked for.
struct looks {
  bool onterm, colour, ownecho, lfkeeps, records;
  const char *const *shapes;
  int fgnow, bgnow;
  bool pastes;
};

// What the source handed over and is not yet taken, from inat on; seen: an editor has
// shown it. ended: the input has ended, for good; failed: by a read error yet to be
// answered. back: bytes given back to be read again before inat, last first (the rest of
// a character an input could not hold, or bytes looked at to find a character's end),
// kept apart from the pieces so that the cut does not hang on how the reads fell. cut: an
// input ends once what stands at inat is taken.
struct linereader {
  const char *in;
  size_t inat, inlen;
  bool seen, ended, failed, cut;
  unsigned char back[8];
  size_t nback;
};

// The way lines are read, chosen at the first line: each read as it comes (a pipe, a file,
// or a terminal that edits and shows the typing itself), or an editor, libedit or our own,
// on a terminal that is standard input.
enum class how { undecided, asread, libedit, editor };

// The conversation's input: how it is read, from where, the bytes read and not yet taken
// (a piece read as it comes, or the keys typed ahead of an editor), what the keys so far
// tell about the next, and the line libedit hands back. Our own editor's: its line, the
// window's columns as it last learned them (0: not yet needed), and the lines before. And
// libedit, where it reads the lines.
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
// goes there, so that it never resumes with a hole in it. claimed: trans.txt as the device
// holds it, open for its lock while we live.
struct transcript {
  bool on, gone;
  devfile claimed;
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
// while warnings wait, once the screen's first clear has gone out.
void tell(console &c, const char *what, const char *why, const char *then = "");
// Makes what is told wait for the first clear (a terminal's start), or sends what waits now.
void waitwarnings(console &c, bool on);
// Sends the row the cursor is on again from its start, after the shell had the terminal.
void reshow(console &c);

// The terminal's looks (terminal.cpp).

// The looks of this device's terminal: of its type (none, or dumb: no sequences) and its
// NO_COLOR.
looks lookof(device &d, const char *term);
// Sets what a handler sends as it gives the terminal back and takes it again, after the
// colours or the paste mode changed.
void updatehandover(console &c);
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
// and its letter, a C1 control as \U+00 and its number, a byte that begins no character
// (a lead the text ends before too) as \U+DC and its own, as libedit shows it; so no byte
// reaches the terminal as a control, nor as one it draws as nothing. Writes it to out (7
// bytes at most), its length, which is its columns, in *shown, and answers the bytes of s
// it stands for; 0 when the character shows as itself.
size_t safeform(const char *s, size_t n, char *out, size_t *shown);
// Gives put the n bytes at s as the terminal would have echoed them, but each in its safe
// form where it has one, in pieces that end between characters.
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
long flushread(console &c, char *buf, size_t cap, int patience = -1);
// What the editors' one key loop meets first: a key whole at the front of what was read;
// the window resized, or the terminal taken again (to be drawn again before the loop is
// asked again); the end of the input; a read error (in errno).
enum class keynews { key, resized, resumed, ended, failed };
// The next key at the input's buf + at, not yet taken (later: what the keys tell once it
// is), or the news that came first. What is queued goes out before each wait; a key that a
// pause decides waits a moment for what may follow it.
keynews nextinput(console &c, key &k, keyscan &later);

// Our own line editor (editor.cpp), where libedit cannot be had. Starts it; false if the
// keys cannot be read one by one.
bool editoropen(console &c);
// Draws the prompt if draw, shows the typing as it comes and answers the line with its
// newline, good until the next line; or the end of the input, or a read error.
piece editorline(console &c, const promptpart *prompt, size_t parts, bool draw);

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

// Adds bytes sent to the terminal to the record: text, CR, LF, ours that moves down a row
// and keeps the column, and colours.
void recordbytes(console &c, const char *s, size_t n);
// The screen was cleared: the record begins anew, in the colours in force.
void restart(console &c);
// Queues the window blanked and the record drawn again on a window of this size, with room
// below for an editor's line of this many columns, whose first row the cursor is then at
// the start of.
void drawagain(console &c, int rows, int cols, size_t linecols);
// After a resize: the window drawn again at the size the device tells. Answers its columns.
int repaint(console &c, size_t linecols);
