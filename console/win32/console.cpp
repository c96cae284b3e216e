// The Windows console: the only file that knows a console mode, a code page or a console
// event.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "console/platform.h"
#include "console/win32/host.h"

// Every sequence we send: the POSIX terminal's, but for a bare LF, at which the console
// itself keeps the column once it is told so.
extern const char erase[] = "\033[2J\033[H";
extern const char plain[] = "\033[0m";
extern const char ownfore[] = "\033[39m";
extern const char ownback[] = "\033[49m";
// Palette colours as SGR, by palette index (bits blue, green, red, bright, as the
// console's own colour attributes).
extern const char *const fgseq[16] = {
    "\033[30m", "\033[34m", "\033[32m", "\033[36m", "\033[31m", "\033[35m", "\033[33m", "\033[37m",
    "\033[90m", "\033[94m", "\033[92m", "\033[96m", "\033[91m", "\033[95m", "\033[93m", "\033[97m",
};
extern const char *const bgseq[16] = {
    "\033[40m",  "\033[44m",  "\033[42m",  "\033[46m",  "\033[41m",  "\033[45m",  "\033[43m",  "\033[47m",
    "\033[100m", "\033[104m", "\033[102m", "\033[106m", "\033[101m", "\033[105m", "\033[103m", "\033[107m",
};
extern const char *const shapes[2] = {"\033[0 q", "\033[2 q"};  // DECSCUSR: the console's own, the block
// Where the shell's words begin once we are done: a bare LF of ours kept the column.
static const char linestart[] = "\r";

// Decided at start-up, or by a test: on a console (sequences go out), and colour on it.
static struct screenmode {
  bool on, colour;
} con;

// The console as we found it, to be given back, and how we took it: in its virtual-
// terminal mode, or as an old console that takes no sequence. The console-event handler
// runs on a thread of its own and reads it: held, while we hold the console; stopping,
// once an event is ending us.
static struct taken {
  HANDLE out, in;
  DWORD outmode, inmode;
  bool inmodeset, vt;
  UINT outcp;
  CONSOLE_CURSOR_INFO cursor;
  conattrs attrs;
  char partial[4];  // the start of a UTF-8 character cut off by the end of an old console's write
  size_t npartial;
  DWORD failed;     // an old console's write that failed, to be told
  volatile LONG held, stopping;
} was;

// One write at a time: the conversation's, or the handler's as it gives the console back.
// Unlocked is all zero, as SRWLOCK_INIT has it, whose {0} stands for a null pointer.
static SRWLOCK writing = {};

bool ending() { return was.stopping != 0; }

// The modes, the code page, the cursor and the colours as we found them; writes nothing.
static void modesback() {
  (void)SetConsoleCursorInfo(was.out, &was.cursor);  // nothing more to be done if it fails
  if (!was.vt) (void)SetConsoleTextAttribute(was.out, was.attrs.own);
  (void)SetConsoleMode(was.out, was.outmode);
  (void)SetConsoleOutputCP(was.outcp);
  if (was.inmodeset) (void)SetConsoleMode(was.in, was.inmode);
}

// Nobody is reading: say so, give the console its modes back, and end at once.
[[noreturn]] static void conlost(DWORD err) {
  tell("write to standard output", why(err));
  if (InterlockedExchange(&was.held, 0)) modesback();
  ExitProcess(1);
}

static void streamwrite(const char *s, size_t n) {
  if (DWORD err = textwrite(was.out, s, n)) conlost(err);
}

static void vtwrite(const char *s, size_t n) {
  AcquireSRWLockExclusive(&writing);
  DWORD err = rawwrite(was.out, s, n);
  ReleaseSRWLockExclusive(&writing);
  if (err) conlost(err);
}

// How many bytes at the end of b (k bytes) begin a UTF-8 character whose rest is still to come.
static size_t cutoff(const char *b, size_t k) {
  size_t back = 0;
  while (back < 3 && back < k && (b[k - 1 - back] & 0xc0) == 0x80) ++back;
  if (back == k) return 0;
  unsigned char lead = static_cast<unsigned char>(b[k - 1 - back]);
  size_t need = lead >= 0xf0 ? 4 : lead >= 0xe0 ? 3 : lead >= 0xc0 ? 2 : 1;
  return back + 1 < need ? back + 1 : 0;
}

// The old console's calls. Text goes out as UTF-16, since such a console mangles UTF-8
// written to it whatever its code page; a character the queue's end cut in two waits for
// its rest.
static void oldtext(const char *s, size_t n) {
  char bytes[4 + 1024];
  wchar_t wide[4 + 1024];
  while (n > 0) {
    size_t k = was.npartial, take = n < 1024 ? n : 1024;
    std::memcpy(bytes, was.partial, k);
    std::memcpy(bytes + k, s, take);
    k += take;
    s += take;
    n -= take;
    was.npartial = cutoff(bytes, k);
    k -= was.npartial;
    std::memcpy(was.partial, bytes + k, was.npartial);
    int w = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(k), wide, 4 + 1024);
    DWORD done;
    if (w > 0 && !WriteConsoleW(was.out, wide, static_cast<DWORD>(w), &done, nullptr)) was.failed = GetLastError();
  }
}

static void oldattr(WORD a) { (void)SetConsoleTextAttribute(was.out, a); }  // colours are not worth ending for

// The window, as an erase of the display blanks it, in the colours in force; the cursor
// to its top left.
static void oldclear() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(was.out, &info)) return;
  SHORT width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  DWORD done;
  for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom; ++row) {
    COORD at = {info.srWindow.Left, row};
    (void)FillConsoleOutputCharacterW(was.out, L' ', static_cast<DWORD>(width), at, &done);
    (void)FillConsoleOutputAttribute(was.out, info.wAttributes, static_cast<DWORD>(width), at, &done);
  }
  (void)SetConsoleCursorPosition(was.out, COORD{info.srWindow.Left, info.srWindow.Top});
}

// The console's own LF scrolls at the bottom and returns to the first column: the column
// is put back after it.
static void olddown() {
  CONSOLE_SCREEN_BUFFER_INFO before, after;
  if (!GetConsoleScreenBufferInfo(was.out, &before)) return;
  DWORD done;
  if (!WriteConsoleW(was.out, L"\n", 1, &done, nullptr)) was.failed = GetLastError();
  if (GetConsoleScreenBufferInfo(was.out, &after))
    (void)SetConsoleCursorPosition(was.out, COORD{before.dwCursorPosition.X, after.dwCursorPosition.Y});
}

// The block fills the cell; the console's own is the one we found.
static void oldshape(bool block) {
  CONSOLE_CURSOR_INFO c = was.cursor;
  if (block) c = {100, TRUE};
  (void)SetConsoleCursorInfo(was.out, &c);
}

static const conops oldconsole = {oldtext, oldattr, oldclear, olddown, oldshape};

static void oldwrite(const char *s, size_t n) {
  AcquireSRWLockExclusive(&writing);
  play(s, n, oldconsole, was.attrs);
  DWORD err = was.failed;
  ReleaseSRWLockExclusive(&writing);
  if (err) conlost(err);
}

// How long the handler waits for a write under way (the person may have paused the output
// by selecting text) before it gives the modes back without its sequences.
static const int patience = 100;  // milliseconds

// The console's own cursor, colours and modes; at the end the window blanked on its own
// background with the cursor at the top left, as the exit line leaves it. The lock is kept:
// nothing is written after this.
static void giveback(bool end) {
  if (InterlockedCompareExchange(&was.held, 0, 1) != 1) return;
  bool mine = false;
  for (int waited = 0; waited < patience && !(mine = TryAcquireSRWLockExclusive(&writing)); waited += 10) Sleep(10);
  if (mine && was.vt) {
    char seqs[64];
    size_t n = 0;
    for (const char *seq : {shapes[0], plain, end ? erase : ""}) {
      std::memcpy(seqs + n, seq, std::strlen(seq));
      n += std::strlen(seq);
    }
    (void)rawwrite(was.out, seqs, n);  // past this there is nowhere to complain
  } else if (mine) {
    oldshape(false);
    oldattr(was.attrs.own);
    if (end) oldclear();
  }
  modesback();
}

// Ctrl-C, Ctrl-Break and the window's closing end us as they end any console program
// (with STATUS_CONTROL_C_EXIT), once the console is given back; the rest is not ours.
static BOOL WINAPI onevent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  InterlockedExchange(&was.stopping, 1);
  giveback(true);
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

// Takes the console: virtual-terminal mode, where a bare LF keeps the column, with UTF-8
// output; an old console that takes neither is played our sequences' calls instead. The
// input is read as the console edits a line, with its echo and its Ctrl-C.
static void take(DWORD mode) {
  was.outmode = mode;
  was.outcp = GetConsoleOutputCP();
  if (!GetConsoleCursorInfo(was.out, &was.cursor)) was.cursor = {25, TRUE};
  CONSOLE_SCREEN_BUFFER_INFO info;
  was.attrs.own = was.attrs.now = GetConsoleScreenBufferInfo(was.out, &info) ? info.wAttributes : 7;
  const DWORD vt = ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;
  was.vt = SetConsoleMode(was.out, mode | vt) != 0;
  if (!was.vt) (void)SetConsoleMode(was.out, mode | ENABLE_PROCESSED_OUTPUT);  // CR and LF as moves
  (void)SetConsoleOutputCP(CP_UTF8);  // an old one that refuses is written UTF-16 anyway
  was.in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD inmode;
  if (GetConsoleMode(was.in, &inmode)) {
    DWORD cooked = inmode | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
    if (cooked != inmode && SetConsoleMode(was.in, cooked)) {
      was.inmode = inmode;
      was.inmodeset = true;
    }
  }
  was.held = 1;
}

void ttyopen() {
  was.out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode;
  if (!GetConsoleMode(was.out, &mode)) {
    conopen(streamwrite, nullptr, nullptr);
    return;
  }
  take(mode);
  conopen(was.vt ? vtwrite : oldwrite, "console", std::getenv("NO_COLOR"));
  (void)SetConsoleCtrlHandler(onevent, TRUE);  // without it Ctrl-C still ends us, as it would anyway
}

void conopen(writer out, const char *name, const char *nocolor, bool ownecho) {
  (void)ownecho;  // the console shows the typing itself, as it edits the line
  bool on = name && *name && std::strcmp(name, "dumb") != 0;
  con.on = on;
  con.colour = on && !(nocolor && *nocolor);
  freshscreen(out, on);
  freshtranscript();
  freshreader();
}

void place(const char *s, size_t n) {
  if (!con.on) {
    queue(s, n);
    return;
  }
  // A bare LF moves down and keeps the column, on the console as we set it; the row
  // begins anew after it.
  const char *end = s + n;
  while (s < end) {
    const char *lf = static_cast<const char *>(std::memchr(s, '\n', static_cast<size_t>(end - s)));
    if (!lf) {
      queue(s, static_cast<size_t>(end - s));
      return;
    }
    queue(s, static_cast<size_t>(lf + 1 - s), true);
    s = lf + 1;
  }
}

static void send(const char *seq) {
  if (con.on) queue(seq, std::strlen(seq));
}

void setfg(int p) {
  if (con.colour) send(fgseq[p & 15]);
}

void setbg(int p) {
  if (con.colour) send(bgseq[p & 15]);
}

void ownfg() {
  if (con.colour) send(ownfore);
}

void ownbg() {
  if (con.colour) send(ownback);
}

void cls() {
  send(erase);
  cleared();
}

void setcursor(cursor c) { send(shapes[c == block]); }

void ttyclose() {
  send(plain);
  send(linestart);
  flush();
  hold(false);
  if (InterlockedExchange(&was.held, 0)) modesback();
}

void showprompt(const promptpart *prompt, size_t parts) {
  for (size_t i = 0; i < parts; ++i) {
    setfg(prompt[i].colour);
    place(prompt[i].text, std::strlen(prompt[i].text));
  }
}

// The console has shown what it read as the person typed it; what comes from a pipe or a
// file is not shown, as on a terminal that is not standard input.
void echo(const char *, size_t) {}
