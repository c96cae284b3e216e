// The Windows console: the only file that knows a console mode, a code page or a console
// event. What it is sent is the console's; where it takes no sequence, the player plays
// them as the calls they stand for.
#include <io.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "console/win32/device.h"
#include "console/player.h"
#include "console/utf8.h"
#include "console/win32/host.h"

// The console as we found it, to be given back, and how we took it: in its virtual-
// terminal mode, or as an old console that takes no sequence, played our sequences' calls.
// The console-event handler runs on a thread of its own and reads it: ours, while we hold
// the console; stopping, once an event is ending us; say, what the console has it send;
// writing, one write at a time, the conversation's or the handler's (unlocked is all zero,
// as SRWLOCK_INIT has it, whose {0} stands for a null pointer). Nothing else is
// program-wide.
static struct consolestate {
  HANDLE out, in;
  DWORD outmode, inmode;
  bool inmodeset, vt;
  UINT outcp;
  CONSOLE_CURSOR_INFO cursor;
  conattrs attrs;
  char partial[4];  // the start of a UTF-8 character cut off by the end of an old console's write
  size_t npartial;
  DWORD failed;     // an old console's write that failed, to be told
  volatile LONG ours, stopping;
  const handover *volatile say;
  SRWLOCK writing;
} state;

// Standard error is a text stream too, and on a console that keeps the column at a bare LF
// a message must still begin its own line.
void deverror(const char *s, size_t n) { (void)textwrite(GetStdHandle(STD_ERROR_HANDLE), s, n); }

// The modes, the code page, the cursor and the colours as we found them; writes nothing.
static void modesback() {
  (void)SetConsoleCursorInfo(state.out, &state.cursor);  // nothing more to be done if it fails
  if (!state.vt) (void)SetConsoleTextAttribute(state.out, state.attrs.own);
  (void)SetConsoleMode(state.out, state.outmode);
  (void)SetConsoleOutputCP(state.outcp);
  if (state.inmodeset) (void)SetConsoleMode(state.in, state.inmode);
}

[[noreturn]] void devquit(device &, int status) {
  if (InterlockedExchange(&state.ours, 0)) modesback();
  ExitProcess(static_cast<UINT>(status));
}

bool devmode(device &, devmodes m) {
  if (m != devmodes::found) return false;  // the console edits the line itself, and shows it
  if (InterlockedExchange(&state.ours, 0)) modesback();
  return true;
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
    size_t k = state.npartial, take = n < 1024 ? n : 1024;
    std::memcpy(bytes, state.partial, k);
    std::memcpy(bytes + k, s, take);
    k += take;
    s += take;
    n -= take;
    state.npartial = cutoff(bytes, k);
    k -= state.npartial;
    std::memcpy(state.partial, bytes + k, state.npartial);
    int w = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(k), wide, 4 + 1024);
    DWORD done;
    if (w > 0 && !WriteConsoleW(state.out, wide, static_cast<DWORD>(w), &done, nullptr)) state.failed = GetLastError();
  }
}

static void oldattr(unsigned short a) { (void)SetConsoleTextAttribute(state.out, a); }  // colours are not worth ending for

// The window, as an erase of the display blanks it, in the colours in force; the cursor
// to its top left.
static void oldclear() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(state.out, &info)) return;
  SHORT width = static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1);
  DWORD done;
  for (SHORT row = info.srWindow.Top; row <= info.srWindow.Bottom; ++row) {
    COORD at = {info.srWindow.Left, row};
    (void)FillConsoleOutputCharacterW(state.out, L' ', static_cast<DWORD>(width), at, &done);
    (void)FillConsoleOutputAttribute(state.out, info.wAttributes, static_cast<DWORD>(width), at, &done);
  }
  (void)SetConsoleCursorPosition(state.out, COORD{info.srWindow.Left, info.srWindow.Top});
}

// The console's own LF scrolls at the bottom and returns to the first column: the column
// is put back after it.
static void olddown() {
  CONSOLE_SCREEN_BUFFER_INFO before, after;
  if (!GetConsoleScreenBufferInfo(state.out, &before)) return;
  DWORD done;
  if (!WriteConsoleW(state.out, L"\n", 1, &done, nullptr)) state.failed = GetLastError();
  if (GetConsoleScreenBufferInfo(state.out, &after))
    (void)SetConsoleCursorPosition(state.out, COORD{before.dwCursorPosition.X, after.dwCursorPosition.Y});
}

// The block fills the cell; the console's own is the one we found.
static void oldshape(bool block) {
  CONSOLE_CURSOR_INFO c = state.cursor;
  if (block) c = {100, TRUE};
  (void)SetConsoleCursorInfo(state.out, &c);
}

static const conops oldconsole = {oldtext, oldattr, oldclear, olddown, oldshape};

// Under the lock: the bytes as they stand on a console that takes sequences, or played.
static DWORD consolewrite(const char *s, size_t n) {
  if (state.vt) return rawwrite(state.out, s, n);
  play(s, n, oldconsole, state.attrs);
  DWORD err = state.failed;
  state.failed = 0;
  return err;
}

const char *devwrite(device &d, const char *s, size_t n, const char *, size_t) {
  DWORD err;
  if (!d.taken) {
    err = textwrite(d.out, s, n);
  } else {
    AcquireSRWLockExclusive(&state.writing);
    err = consolewrite(s, n);
    ReleaseSRWLockExclusive(&state.writing);
  }
  return err ? why(err, d.words) : nullptr;
}

// How long the handler waits for a write under way (the person may have paused the output
// by selecting text) before it gives the modes back without its sequences.
static const int patience = 100;  // milliseconds

// The console's own cursor, colours and modes, and the window blanked on its own
// background with the cursor at the top left, as the exit line leaves it. The lock is kept:
// nothing is written after this.
static void leave() {
  if (InterlockedCompareExchange(&state.ours, 0, 1) != 1) return;
  bool mine = false;
  for (int waited = 0; waited < patience && !(mine = TryAcquireSRWLockExclusive(&state.writing)); waited += 10) Sleep(10);
  const handover *say = state.say;
  if (mine && say) {
    // In one write, as the console draws each write whole.
    char seqs[64];
    size_t n = 0;
    auto add = [&](const char *seq) {
      size_t k = seq ? std::strlen(seq) : 0;
      if (k == 0 || k > sizeof seqs - n) return;
      std::memcpy(seqs + n, seq, k);
      n += k;
    };
    for (const char *seq : say->leave) add(seq);
    add(say->end);
    (void)consolewrite(seqs, n);  // past this there is nowhere to complain
  }
  modesback();
}

// Ctrl-C, Ctrl-Break and the window's closing end us as they end any console program
// (with STATUS_CONTROL_C_EXIT), once the console is given back; the rest is not ours.
static BOOL WINAPI onevent(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  InterlockedExchange(&state.stopping, 1);
  leave();
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

device *devmake() {
  void *at = std::malloc(sizeof(device));
  return at ? new (at) device : nullptr;
}

void devfree(device *d) { std::free(d); }

const char *devnocolor(device &) { return std::getenv("NO_COLOR"); }

// The console keeps the column at a bare LF, as we set it, and the old one as we play it;
// a resized console window is the console's own to draw.
bool devlfkeeps(device &) { return true; }
bool devresizes(device &) { return false; }

const char *devterm(device &d) {
  d.out = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode;
  if (!GetConsoleMode(d.out, &mode)) return nullptr;
  state.outmode = mode;
  return "console";
}

// Takes the console: virtual-terminal mode, where a bare LF keeps the column, with UTF-8
// output; an old console that takes neither is played our sequences' calls instead. The
// input is read as the console edits a line, with its echo and its Ctrl-C.
bool devtake(device &d, const handover &say) {
  state.out = d.out;
  state.outcp = GetConsoleOutputCP();
  if (!GetConsoleCursorInfo(state.out, &state.cursor)) state.cursor = {25, TRUE};
  CONSOLE_SCREEN_BUFFER_INFO info;
  state.attrs.own = state.attrs.now = GetConsoleScreenBufferInfo(state.out, &info) ? info.wAttributes : 7;
  const DWORD vt = ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING | DISABLE_NEWLINE_AUTO_RETURN;
  state.vt = SetConsoleMode(state.out, state.outmode | vt) != 0;
  if (!state.vt) (void)SetConsoleMode(state.out, state.outmode | ENABLE_PROCESSED_OUTPUT);  // CR and LF as moves
  (void)SetConsoleOutputCP(CP_UTF8);  // an old one that refuses is written UTF-16 anyway
  state.in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD inmode;
  if (GetConsoleMode(state.in, &inmode)) {
    DWORD cooked = inmode | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;
    if (cooked != inmode && SetConsoleMode(state.in, cooked)) {
      state.inmode = inmode;
      state.inmodeset = true;
    }
  }
  state.say = &say;
  state.ours = 1;
  d.taken = true;
  (void)SetConsoleCtrlHandler(onevent, TRUE);  // without it Ctrl-C still ends us, as it would anyway
  return false;  // the console shows the typing itself, as it edits the line
}

void devinput(device &d, int fd) {
  // A descriptor without a handle (standard input closed) answers -2, which would be taken
  // for the thread's own pseudo-handle: none, so that a read is refused as a bad one.
  intptr_t h = _get_osfhandle(fd);
  d.in = h == -1 || h == -2 ? nullptr : reinterpret_cast<HANDLE>(h);
  DWORD mode;
  d.typed = GetConsoleMode(d.in, &mode) != 0;
  d.carry = 0;
  d.tries = 0;
}

static bool ishigh(wchar_t c) { return c >= 0xd800 && c <= 0xdbff; }
static bool islow(wchar_t c) { return c >= 0xdc00 && c <= 0xdfff; }

size_t utf8of(const wchar_t *w, size_t n, char *out, size_t cap) {
  size_t k = 0;
  for (size_t i = 0; i < n && k + 4 <= cap; ++i) {
    char32_t c = static_cast<char32_t>(w[i]);
    if (ishigh(w[i]) && i + 1 < n && islow(w[i + 1])) {
      c = 0x10000 + ((c - 0xd800) << 10) + (static_cast<char32_t>(w[++i]) - 0xdc00);
    } else if (ishigh(w[i]) || islow(w[i])) {
      c = 0xfffd;
    }
    k += static_cast<size_t>(utf8put(c, out + k));
  }
  return k;
}

// How many empty reads in a row, 10 ms apart, are taken for a Ctrl-C's whose handler has
// not begun yet; after that the console has nothing more to give, as at the end of input.
static const int readpatience = 100;

// One line as the console's own editing hands it over (it has shown the typing), in UTF-8.
static long typed(device &d, char *buf, size_t cap) {
  for (;;) {
    DWORD got = 0;
    const DWORD room = static_cast<DWORD>(sizeof d.wide / sizeof *d.wide - d.carry);
    if (!ReadConsoleW(d.in, d.wide + d.carry, room, &got, nullptr)) {
      DWORD err = GetLastError();
      if (err != ERROR_OPERATION_ABORTED) {
        errno = errnoof(err);
        return -1;
      }
      got = 0;  // a Ctrl-C stopped it: as an empty read
    }
    if (got == 0) {
      // A Ctrl-C or Ctrl-Break ends the read with nothing, and its handler is ending us.
      if (state.stopping != 0 || ++d.tries < readpatience) {
        Sleep(10);
        continue;
      }
      return 0;
    }
    d.tries = 0;
    size_t n = d.carry + got;
    d.carry = 0;
    wchar_t kept = 0;
    if (ishigh(d.wide[n - 1])) {
      kept = d.wide[--n];  // its pair comes with the next read
    }
    size_t len = utf8of(d.wide, n, buf, cap);
    if (kept) {
      d.wide[0] = kept;
      d.carry = 1;
    }
    if (len > 0) return static_cast<long>(len);
  }
}

// A pipe or a file: its bytes as they stand; the reader drops the CRs.
static long readfile(device &d, char *buf, size_t cap) {
  DWORD got = 0;
  if (ReadFile(d.in, buf, static_cast<DWORD>(cap), &got, nullptr)) return static_cast<long>(got);
  DWORD err = GetLastError();
  if (err == ERROR_BROKEN_PIPE || err == ERROR_HANDLE_EOF) return 0;  // the writer is gone
  errno = errnoof(err);
  return -1;
}

long devread(device &d, char *buf, size_t cap, int) { return d.typed ? typed(d, buf, cap) : readfile(d, buf, cap); }

// No signal reaches a Windows program to be held, and the console window is the console's
// own to draw at a new size.
void devhold(device &, bool) {}
bool devheard(device &, devnews) { return false; }
void devsize(device &, int &rows, int &cols) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(state.out, &info)) {
    rows = cols = 0;
    return;
  }
  rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  cols = info.srWindow.Right - info.srWindow.Left + 1;
}
// Every character a cell: the console draws no wider ones where it edits the line itself.
int devcells(char32_t ch) { return ch < 0x20 || (ch >= 0x7f && ch < 0xa0) ? -1 : 1; }
