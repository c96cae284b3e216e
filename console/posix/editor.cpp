// The line editor: libedit, loaded only when a person types at a terminal, so that pipes
// and scripts never pay for it in start-up time or memory.
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <dlfcn.h>
#include <langinfo.h>
#include <histedit.h>
#include <unistd.h>

#include "console/posix/editors.h"
#include "console/posix/keyseq.h"
#include "console/posix/terminal.h"
#include "console/utf8.h"

// What we use of libedit, looked up by name; the history lives as long as the conversation
// and no file is ever read or written for it.
struct calls {
  decltype(&el_init_fd) init;
  decltype(&el_end) end;
  decltype(&el_set) set;
  decltype(&el_get) get;
  decltype(&el_wset) wset;
  decltype(&el_wgets) gets;
  decltype(&el_resize) resize;
  decltype(&history_winit) hinit;
  decltype(&history_wend) hend;
  decltype(&history_w) hist;
  decltype(&el_wline) wline;
  decltype(&el_winsertstr) insert;
};

// The library and the editor; the prompt as it draws it; and the stream its drawing goes
// through, into our queue. The keys read and not yet made characters are the input's.
// What the editor is handed next is ours too: the
// characters of a key it knows, in order (hand), the run of text our own command puts in
// the line at once (run), and a line break that hands on a full line (full, and handedon
// once the editor took it). back: how far the line shown stands back in the history.
static struct libedit {
  calls ed;
  void *lib;
  EditLine *el;
  HistoryW *lines;
  char prompt[512];
  FILE *out;
  wchar_t hand[8];
  size_t handat, handlen;
  wchar_t run[lineinputs * maxln + 1];
  bool full, handedon;
  size_t back;
} le;

static char *drawnprompt(EditLine *) { return le.prompt; }

// A byte that is no part of a UTF-8 character rides through the editor as a lone low
// surrogate, which no typed character can be, and leaves it as the byte it was: the same
// carrier as Python's, drawn by the editor as its number. So does NUL, which the editor's
// line cannot hold, so that the line ends its text there as a piped one does.
static const wchar_t carrier = 0xdc00;
static bool carried(wchar_t c) { return c == carrier || (c >= carrier + 0x80 && c <= carrier + 0xff); }

// The editor's character for a key of the typed text: the character, or the carried byte.
static wchar_t widechar(const unsigned char *p, const key &k) {
  if (k.kind == keykind::byte || p[0] == 0) return carrier | p[0];
  return static_cast<wchar_t>(utf8point(p, static_cast<int>(k.len)));
}

// The bytes a character of the editor's line stands for.
static size_t bytesof(wchar_t c) {
  if (carried(c)) return 1;
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

// Makes room for the next read: what is begun and not yet a character moves to the start.
static void compact() {
  size_t n = src.len - src.at;
  std::memmove(src.buf, src.buf + src.at, n);
  src.at = 0;
  src.len = n;
}

// The columns a character takes as the editor draws it: a control as ^X, a character
// with no width of its own as its \U+ number.
static int cells(wchar_t c) {
  if (c < 32 || (c >= 127 && c < 0xa0)) return 2;
  int w = wcwidth(c);
  return w >= 0 ? w : c > 0xffff ? 8 : 7;
}

// The prompt's columns: what stands outside the marks around its control sequences.
static size_t shown(const char *p) {
  size_t n = 0;
  for (bool in = false; *p; ++p) {
    if (*p == '\1') in = !in;
    else if (!in) ++n;
  }
  return n;
}

// The columns the prompt and the line take, as drawn.
static size_t linecols(EditLine *e) {
  size_t cols = shown(le.prompt);
  const LineInfoW *li = le.ed.wline(e);
  for (const wchar_t *w = li->buffer; w < li->lastchar; ++w) cols += static_cast<size_t>(cells(*w));
  return cols;
}

// libedit draws a line longer than the window it knows of by scrolling its own picture of
// the rows, and loses its place doing so once its size changed under a line: it wrote
// through a null row after resizes down to a few cells. So it is always told of a window
// with room for the whole line, however small the real one: beyond that the terminal
// scrolls, and the line is drawn again at the next resize.
// Whether libedit knows of room for the line: at once where every character takes at most
// two columns, counted out where it is close.
static bool roomy(EditLine *e) {
  int cols = 0, rows = 0;
  if (le.ed.get(e, EL_GETTC, "co", &cols) != 0 || le.ed.get(e, EL_GETTC, "li", &rows) != 0 || cols <= 0) return true;
  const LineInfoW *li = le.ed.wline(e);
  size_t most = shown(le.prompt) + 2 * static_cast<size_t>(li->lastchar - li->buffer);
  auto fits = [&](size_t n) { return n / static_cast<size_t>(cols) + 2 <= static_cast<size_t>(rows); };
  return fits(most) || fits(linecols(e));
}

// Told of half as many rows again as the line takes, so that the count is seldom made.
static void makeroom(EditLine *e) {
  int cols = 0;
  if (roomy(e) || le.ed.get(e, EL_GETTC, "co", &cols) != 0 || cols <= 0) return;
  size_t need = linecols(e) / static_cast<size_t>(cols) + 2;
  char rows[24];
  std::snprintf(rows, sizeof rows, "%zu", need + need / 2);
  le.ed.set(e, EL_SETTC, "li", rows, nullptr);
}

// After a resize the window is drawn again from our record at its new size, and the
// editor draws the prompt and the line below it (libedit left to itself keeps drawing
// with the old size, and from the row it thinks it is on, leaving copies above). After a
// resumption it redraws from where it takes the cursor to be, the start of a blank row;
// the prompt may already stand there, drawn after the shell's last line.
static void redraw(EditLine *e, bool resized) {
  if (resized) {
    repaint(linecols(e));
    le.ed.resize(e);
    makeroom(e);
  } else {
    rowfresh();
  }
  le.ed.set(e, EL_REFRESH);
}

// The keys the editor knows, in the forms terminals send them, whatever TERM says they
// send, and what each does; no other sequence and no other Alt key reaches it. Only these
// Alt keys: the word keys, and those that change a word's case.
static const char *const keys[][2] = {
    {"\033[A", "ed-prev-history"},      {"\033OA", "ed-prev-history"},     {"\033[B", "ed-next-history"},
    {"\033OB", "ed-next-history"},      {"\033[C", "ed-next-char"},        {"\033OC", "ed-next-char"},
    {"\033[D", "ed-prev-char"},         {"\033OD", "ed-prev-char"},        {"\033[1~", "ed-move-to-beg"},
    {"\033[7~", "ed-move-to-beg"},      {"\033[H", "ed-move-to-beg"},      {"\033OH", "ed-move-to-beg"},
    {"\033[4~", "ed-move-to-end"},      {"\033[8~", "ed-move-to-end"},     {"\033[F", "ed-move-to-end"},
    {"\033OF", "ed-move-to-end"},       {"\033[3~", "ed-delete-next-char"}, {"\033[3;5~", "em-delete-next-word"},
    {"\033[1;5D", "ed-prev-word"},      {"\033[1;5C", "em-next-word"},     {"\033[5D", "ed-prev-word"},
    {"\033[5C", "em-next-word"},        {"\033Od", "ed-prev-word"},        {"\033Oc", "em-next-word"},
    {"\033[1;3D", "ed-prev-word"},      {"\033[1;3C", "em-next-word"},     {"\033\033[D", "ed-prev-word"},
    {"\033\033[C", "em-next-word"},     {"\033b", "ed-prev-word"},         {"\033B", "ed-prev-word"},
    {"\033f", "em-next-word"},          {"\033F", "em-next-word"},         {"\033d", "em-delete-next-word"},
    {"\033D", "em-delete-next-word"},   {"\033\177", "ed-delete-prev-word"}, {"\033\010", "ed-delete-prev-word"},
    {"\033u", "em-upper-case"},         {"\033U", "em-upper-case"},        {"\033l", "em-lower-case"},
    {"\033L", "em-lower-case"},         {"\033c", "em-capitol-case"},      {"\033C", "em-capitol-case"},
    {"\020", "ed-prev-history"},        {"\016", "ed-next-history"},
};

// The editor's own keys that leave the line or hold up what follows: its command prompt
// (where vi's mode is one command away), a count, searching the history as typed, a
// character taken as it stands, and a lead-in that swallows the key after it. None can be
// typed: the keys above and the control keys below are all that reach the editor; these
// do nothing even so.
static const char *const off[] = {"\033x", "\033X", "^R", "^V", "^X", "\0330", "\0331", "\0332", "\0333",
                                  "\0334", "\0335", "\0336", "\0337", "\0338", "\0339"};

// Control keys that never reach the editor: the three above.
static bool dropped(unsigned char c) { return c == 18 || c == 22 || c == 24; }

// Our command, bound to a sequence no key sends: puts the run of text in the line at the
// cursor, as typing it would, in one step, with room for it in the window libedit knows of.
static const char insertkey[] = "\033\001";
static unsigned char inserted(EditLine *e, int) {
  le.ed.insert(e, le.run);
  if (!roomy(e)) redraw(e, true);
  return CC_REFRESH;
}

// Hands the editor these characters next.
static void handover(const char *s, size_t n) {
  if (n > sizeof le.hand / sizeof *le.hand) n = sizeof le.hand / sizeof *le.hand;  // every key known is shorter
  le.handat = 0;
  le.handlen = n;
  for (size_t i = 0; i < n; ++i) le.hand[i] = static_cast<unsigned char>(s[i]);
}

// The inputs the editor's line takes so far.
static cutcount linecount(EditLine *e) {
  cutcount c;
  const LineInfoW *li = le.ed.wline(e);
  for (const wchar_t *w = li->buffer; w < li->lastchar; ++w) counted(c, bytesof(*w));
  return c;
}

// Whether a key of the typed text goes into a run: a character or a byte, and NUL, which
// is text in the line as it is on a pipe; but not the control keys (pasted, only the line
// breaks).
static bool runs(const key &k, const unsigned char *p) {
  if (k.kind == keykind::byte) return true;
  if (k.kind != keykind::text) return false;
  if (k.len > 1 || (p[0] >= 0x20 && p[0] != 0x7f) || p[0] == 0) return true;
  return k.pasted && p[0] != '\r' && p[0] != '\n';
}

// Takes the run of text that stands next in what was read, up to the key after it, and
// hands the editor our command to put it in the line. Once the line is full its break is
// handed over instead, and the text waits for the next line.
static void takerun(EditLine *e) {
  cutcount c = linecount(e);
  size_t n = 0;
  while (n + 1 < sizeof le.run / sizeof *le.run) {
    auto p = reinterpret_cast<const unsigned char *>(src.buf + src.at);
    keyscan after = src.keys;
    key k = nextkey(after, p, src.len - src.at);
    if (!runs(k, p)) break;
    if (c.inputs >= lineinputs && c.bytes + k.len > static_cast<size_t>(maxln)) {
      le.full = true;
      break;
    }
    counted(c, k.len);
    le.run[n++] = widechar(p, k);
    src.keys = after;
    src.at += k.len;
  }
  le.run[n] = 0;
  if (n > 0) handover(insertkey, sizeof insertkey - 1);
}

// Down at the line being typed would put in its place the line libedit kept when Up last
// left one (or an empty one): it does nothing there, as in readline, and the line typed
// stays the newest. So the steps are counted: Up goes back while the history goes further,
// Down comes on. Answers whether the editor is to have the key, bound to this.
static bool walks(const char *binding) {
  if (std::strcmp(binding, "ed-next-history") == 0) {
    if (le.back == 0) return false;
    --le.back;
  } else if (std::strcmp(binding, "ed-prev-history") == 0) {
    HistEventW ev;
    if (le.ed.hist(le.lines, &ev, H_GETSIZE) == 0 && le.back < static_cast<size_t>(ev.num)) ++le.back;
  }
  return true;
}

// Hands the editor a key of these bytes, if it is one the editor knows and it does something.
static void known(const unsigned char *p, size_t len) {
  for (const auto &k : keys) {
    if (std::strlen(k[0]) == len && std::memcmp(k[0], p, len) == 0 && walks(k[1])) handover(k[0], len);
  }
}

// What the next key read makes for the editor: characters handed over, or nothing when it
// is thrown away. Answers its kind: more or pause when it is not all read yet, and quiet
// once nothing came after it for a moment.
static keykind takekey(EditLine *e, bool quiet) {
  auto p = reinterpret_cast<const unsigned char *>(src.buf + src.at);
  keyscan after = src.keys;
  key k = nextkey(after, p, src.len - src.at, quiet);
  if (k.kind == keykind::more || k.kind == keykind::pause) return k.kind;
  if (runs(k, p)) return takerun(e), k.kind;
  src.keys = after;
  src.at += k.len;
  if (k.kind == keykind::text && k.pasted) {
    handover("\r", 1);  // a line break in a paste ends the line, as Enter does
  } else if (k.kind == keykind::text && (p[0] == 16 || p[0] == 14)) {
    known(p, 1);  // Ctrl-P and Ctrl-N, Up and Down
  } else if (k.kind == keykind::text) {
    if (!dropped(p[0])) handover(reinterpret_cast<const char *>(p), 1);
  } else if (k.kind == keykind::alt || k.kind == keykind::seq) {
    known(p, k.len);
  }
  return k.kind;
}

// The editor's characters, read by us so that a resize or a resumption redraws instead of
// ending the line, a descriptor that would block is waited on, and no byte is lost. What
// one read brings is kept, so that keys typed ahead cost no read of their own.
static int readchar(EditLine *e, wchar_t *wc) {
  bool quiet = false;
  for (;;) {
    if (le.handat < le.handlen) {
      *wc = le.hand[le.handat++];
      return 1;
    }
    if (le.full) {
      le.full = false;
      le.handedon = true;
      *wc = '\n';
      return 1;
    }
    if (takeresize() || !roomy(e)) redraw(e, true);
    if (takeresume()) redraw(e, false);
    keykind got = src.at < src.len ? takekey(e, quiet) : keykind::more;
    if (got != keykind::more && got != keykind::pause) continue;
    compact();
    if (takeflushed()) cutpaste(src.keys, src.len);
    long k = keyread(STDIN_FILENO, src.buf + src.len, sizeof src.buf - src.len, got == keykind::pause ? keypause : -1);
    if (k == lull) quiet = true;
    if (k == woken || k == lull) continue;
    if (k == 0) return 0;
    if (k < 0) return -1;
    quiet = false;
    src.len += static_cast<size_t>(k);
  }
}

template <class F>
static bool find(void *from, F &f, const char *name) {
  f = reinterpret_cast<F>(dlsym(from, name));
  return f != nullptr;
}

static bool load() {
  void *lib = le.lib = dlopen("libedit.so.2", RTLD_NOW | RTLD_LOCAL);
  return lib && find(lib, le.ed.init, "el_init_fd") && find(lib, le.ed.wline, "el_wline") && find(lib, le.ed.insert, "el_winsertstr") && find(lib, le.ed.end, "el_end") && find(lib, le.ed.set, "el_set") && find(lib, le.ed.get, "el_get") &&
         find(lib, le.ed.wset, "el_wset") && find(lib, le.ed.gets, "el_wgets") && find(lib, le.ed.resize, "el_resize") &&
         find(lib, le.ed.hinit, "history_winit") && find(lib, le.ed.hend, "history_wend") && find(lib, le.ed.hist, "history_w");
}

// What a half-made start took is given back, so that the plain reader goes on clean.
static bool unload() {
  if (le.el) le.ed.end(le.el);
  if (le.lines) le.ed.hend(le.lines);
  if (le.out) std::fclose(le.out);
  if (le.lib) dlclose(le.lib);
  le.el = nullptr;
  le.lines = nullptr;
  le.out = nullptr;
  le.lib = nullptr;
  return false;
}

// The person's characters as the terminal encodes them; where that is not UTF-8, UTF-8
// anyway, so that text in it is edited by character, and every other byte is carried.
void pickcharset() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

static void setup() {
  EditLine *el = le.el;
  HistEventW ev;
  le.ed.hist(le.lines, &ev, H_SETSIZE, 1000);
  le.ed.set(el, EL_EDITOR, "emacs");
  le.ed.set(el, EL_SIGNAL, 0);  // the handlers are ours
  le.ed.set(el, EL_PROMPT_ESC, drawnprompt, '\1');
  le.ed.wset(el, EL_HIST, le.ed.hist, le.lines);
  le.ed.set(el, EL_GETCFN, readchar);
  // Between lines the terminal stays as we keep it: nothing typed shows until it is read,
  // and keys typed ahead wait as they are, so a Ctrl-D is still a Ctrl-D at the prompt
  // (the terminal's own line editing would turn it into an empty read, and then a NUL).
  // A CR stays a CR, while a line is edited and between lines: a pasted CR LF is one line's
  // end, not two.
  le.ed.set(el, EL_SETTY, "-x", "-echo", "-icanon", "-icrnl", "-inlcr", "-igncr", nullptr);
  le.ed.set(el, EL_SETTY, "-d", "-icrnl", "-inlcr", "-igncr", nullptr);
  for (const auto &k : keys) le.ed.set(el, EL_BIND, k[0], k[1], nullptr);
  for (const char *k : off) le.ed.set(el, EL_BIND, k, "ed-ignore", nullptr);
  le.ed.set(el, EL_ADDFN, "palaver-insert", "puts typed text in the line", inserted);
  le.ed.set(el, EL_BIND, insertkey, "palaver-insert", nullptr);
  src.keys = {};
  le.handat = le.handlen = 0;
  le.full = le.handedon = false;
}

// libedit tells a terminal type it cannot find in its own words, and before the screen's
// first clear has gone out: caught here and told once in ours, held with the other
// start-up warnings. Later complaints of its own go to standard error.
static EditLine *begin() {
  char *said = nullptr;
  size_t n = 0;
  FILE *caught = open_memstream(&said, &n);
  EditLine *e = le.ed.init("palaver", stdin, le.out, caught ? caught : stderr, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
  if (e && caught) le.ed.set(e, EL_SETFP, 2, stderr);
  if (caught) std::fclose(caught);
  std::free(said);  // what it said is not ours to repeat
  if (n > 0) {
    char what[160];
    const char *term = std::getenv("TERM");
    std::snprintf(what, sizeof what, "look up terminal type %s", term ? term : "");
    tell(what, "not in the terminal database", "; lines are edited as on a dumb terminal");
  }
  return e;
}

// What the editor draws joins our queue, in order with ours, and goes out with it: a key
// costs one write, and Enter's newline goes out with the answer and the next prompt.
static ssize_t drawn(void *, const char *s, size_t n) {
  queue(s, n);
  return static_cast<ssize_t>(n);
}

static FILE *drawing() {
  FILE *f = fopencookie(nullptr, "w", cookie_io_functions_t{nullptr, drawn, nullptr, nullptr});
  if (f) setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

bool edopen() {
  if (le.el) return true;
  if (!load()) return unload();
  pickcharset();
  le.out = drawing();
  if (!le.out) return unload();
  le.lines = le.ed.hinit();
  if (!le.lines) return unload();
  le.el = begin();
  if (!le.el) return unload();
  setup();
  return true;
}

// The line as the bytes that were typed: characters in UTF-8, carried bytes as themselves.
// False, with errno set, when there is no room for them.
static bool encode(const wchar_t *w, int count) {
  src.line.len = 0;
  for (int i = 0; i < count; ++i) {
    char bytes[4];
    size_t k = 1;
    if (carried(w[i]))
      bytes[0] = static_cast<char>(w[i] & 0xff);
    else
      k = static_cast<size_t>(utf8put(static_cast<char32_t>(w[i]), bytes));
    if (!add(src.line, bytes, k)) return false;
  }
  return true;
}

// Whether the prompt and the line end exactly at the window's edge. The editor has then
// already gone on to the next row, and its newline at Enter goes one row too far.
static bool fillsrow(size_t promptcols, const wchar_t *w, int count) {
  int cols = 0;
  if (le.ed.get(le.el, EL_GETTC, "co", &cols) != 0 || cols <= 0) return false;
  int col = static_cast<int>(promptcols % static_cast<size_t>(cols));
  for (int i = 0; i < count && w[i] != L'\n'; ++i) {
    int cw = cells(w[i]);
    col = col + cw > cols ? cw : col + cw;  // a character that does not fit begins the next row
  }
  return col == cols;
}

piece edline(const promptpart *prompt, size_t parts) {
  EditLine *el = le.el;
  promptseq(prompt, parts, le.prompt, sizeof le.prompt, '\1');
  linebegin();
  if (takeresume()) reshow();  // stopped during the answer: its row first, then the rest of it
  if (takeresize()) (void)repaint(0);  // a resize during the answer: the window at its new size first
  le.handedon = false;
  le.back = 0;
  int count = 0;
  const wchar_t *line = le.ed.gets(el, &count);
  int err = errno;
  lineend();
  errno = err;
  if (!line || count <= 0) return {nullptr, count < 0 ? -1 : 0, true};
  // A line handed on because it was full goes on in the next: its break is none of the
  // person's, and the piece is no line for the history.
  bool handedon = le.handedon;
  if (count > 1 && !handedon) {
    HistEventW ev;
    le.ed.hist(le.lines, &ev, H_ENTER, line);
  }
  if (fillsrow(shown(le.prompt), line, count)) rowup();
  if (!encode(line, handedon ? count - 1 : count)) return {nullptr, -1, true};  // no room: told as a failed read
  recordline(prompt, parts, src.line.at, handedon ? src.line.len : src.line.len - 1);
  return {src.line.at, static_cast<long>(src.line.len), true, handedon};
}
