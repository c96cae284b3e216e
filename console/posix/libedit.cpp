// The line editor: libedit, loaded only when a person types at a terminal, so that pipes
// and scripts never pay for it in start-up time or memory.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <dlfcn.h>
#include <histedit.h>
#include <iterator>
#include <unistd.h>

#include "console/inner.h"
#include "console/posix/device.h"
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

// The console it edits for; the library and the editor; the prompt as it draws it, and its
// columns; and the stream its drawing goes through, into our queue. The keys read and not
// yet made characters are the input's. What the editor is handed next is ours too: the
// characters of a key it knows, in order (hand), the run of text our own command puts in
// the line at once (run), and a line break that hands on a full line (full, and handedon
// once the editor took it). back: how far the line shown stands back in the history. cols
// and rows: the window libedit knows of, as we last told it or it last read it (cols -1:
// to be looked up), and winrows the rows it last read itself. One for each console whose
// person types at a terminal, made at its first line and let go of with it.
struct lineeditor {
  console *c;
  calls call;
  void *lib;
  EditLine *el;
  HistoryW *lines;
  char prompt[512];
  size_t promptcols;
  FILE *out;
  wchar_t hand[8];
  size_t handat, handlen;
  wchar_t run[lineinputs * maxln + 1];
  bool full, handedon;
  size_t back;
  int cols, rows, winrows;
};

// libedit hands its callbacks the EditLine alone; ours is its client data, had through
// el_get, which is the library's and the same for every editor made from it.
static decltype(&el_get) clientof;

static lineeditor &ours(EditLine *e) {
  void *ed = nullptr;
  clientof(e, EL_CLIENTDATA, &ed);
  return *static_cast<lineeditor *>(ed);
}

static char *drawnprompt(EditLine *e) { return ours(e).prompt; }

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
static size_t linecols(const lineeditor &ed) {
  size_t cols = ed.promptcols;
  const LineInfoW *li = ed.call.wline(ed.el);
  for (const wchar_t *w = li->buffer; w < li->lastchar; ++w) cols += static_cast<size_t>(cells(*w));
  return cols;
}

// The window libedit knows of, looked up once it read the real one: at the start, and
// after a resize.
static void learnsize(lineeditor &ed) {
  if (ed.call.get(ed.el, EL_GETTC, "co", &ed.cols) != 0 || ed.call.get(ed.el, EL_GETTC, "li", &ed.rows) != 0) ed.cols = 0;
  ed.winrows = ed.rows;
}

// libedit draws a line longer than the window it knows of by scrolling its own picture of
// the rows, and loses its place doing so once its size changed under a line: it wrote
// through a null row after resizes down to a few cells. So it is always told of a window
// with room for the whole line, however small the real one: beyond that the terminal
// scrolls, and the line is drawn again at the next resize.
// Whether libedit knows of room for the line and a character of more columns after it: at
// once where every character takes at most two columns, counted out where it is close.
static bool roomy(const lineeditor &ed, size_t more = 0) {
  if (ed.cols <= 0) return true;
  const LineInfoW *li = ed.call.wline(ed.el);
  size_t most = ed.promptcols + 2 * static_cast<size_t>(li->lastchar - li->buffer) + more;
  auto fits = [&](size_t n) { return n / static_cast<size_t>(ed.cols) + 2 <= static_cast<size_t>(ed.rows); };
  return fits(most) || fits(linecols(ed) + more);
}

// Told of half as many rows again as the line takes, so that the count is seldom made.
static void makeroom(lineeditor &ed) {
  if (roomy(ed)) return;
  size_t need = linecols(ed) / static_cast<size_t>(ed.cols) + 2;
  char rows[24];
  std::snprintf(rows, sizeof rows, "%zu", need + need / 2);
  if (ed.call.set(ed.el, EL_SETTC, "li", rows, nullptr) == 0) ed.rows = static_cast<int>(need + need / 2);
}

// After a resize the window is drawn again from our record at its new size, and the
// editor draws the prompt and the line below it (libedit left to itself keeps drawing
// with the old size, and from the row it thinks it is on, leaving copies above). After a
// resumption it redraws from where it takes the cursor to be, the start of a blank row;
// the prompt may already stand there, drawn after the shell's last line.
static void redraw(lineeditor &ed, bool resized) {
  if (resized) {
    repaint(*ed.c, linecols(ed));
    ed.call.resize(ed.el);
    learnsize(ed);
    makeroom(ed);
  } else {
    rowfresh(*ed.c);
  }
  ed.call.set(ed.el, EL_REFRESH);
}

// libedit's own name for what each key the editors know does, in edit's order.
static const char *const commands[] = {
    "ed-prev-history", "ed-next-history", "ed-next-char", "ed-prev-char",        "ed-move-to-beg",
    "ed-move-to-end",  "ed-delete-next-char", "em-delete-next-word", "ed-prev-word", "em-next-word",
    "ed-delete-prev-word", "em-upper-case", "em-lower-case", "em-capitol-case",
};
static_assert(std::size(commands) == static_cast<size_t>(edit::capital) + 1);

// The editor's own keys that leave the line or hold up what follows: its command prompt
// and a count (strayaltkeys), searching the history as typed, a character taken as it
// stands, and a lead-in that swallows the key after it. None can be typed: the keys the
// editors know and the control keys below are all that reach the editor; these do nothing
// even so.
static const char *const off[] = {"^R", "^V", "^X"};

// Control keys that never reach the editor: the three above.
static bool dropped(unsigned char c) { return c == 18 || c == 22 || c == 24; }

// Our command, bound to a sequence no key sends: puts the run of text in the line at the
// cursor, as typing it would, in one step, with room for it in the window libedit knows of.
static const char *const insertkey = nokey;
static unsigned char inserted(EditLine *e, int) {
  lineeditor &ed = ours(e);
  ed.call.insert(e, ed.run);
  if (!roomy(ed)) redraw(ed, true);
  return CC_REFRESH;
}

// Hands the editor these characters next.
static void handkeys(lineeditor &ed, const char *s, size_t n) {
  if (n > sizeof ed.hand / sizeof *ed.hand) n = sizeof ed.hand / sizeof *ed.hand;  // every key known is shorter
  ed.handat = 0;
  ed.handlen = n;
  for (size_t i = 0; i < n; ++i) ed.hand[i] = static_cast<unsigned char>(s[i]);
}

// The inputs the editor's line takes so far.
static cutcount linecount(const lineeditor &ed) {
  cutcount c;
  const LineInfoW *li = ed.call.wline(ed.el);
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

// Whether the line can be full once it takes n bytes more: each input it is cut into but
// the last holds more than maxln - 3 bytes, and each character of it at most 4.
static bool nearfull(const lineeditor &ed, size_t n) {
  const LineInfoW *li = ed.call.wline(ed.el);
  return 4 * static_cast<size_t>(li->lastchar - li->buffer) + n > (lineinputs - 1) * static_cast<size_t>(maxln - 3);
}

// One character alone is the editor's own to insert, as a key typed at its end is drawn
// without the line again, where there is room for it: any but the controls, which its
// keys' map takes for commands (in a UTF-8 locale it takes the printable ones from U+00A0
// to U+00FF for text, not for Alt's).
static bool ownkey(const lineeditor &ed, wchar_t c) {
  if (c < 0x20 || (c >= 0x7f && c < 0xa0)) return false;
  return roomy(ed, static_cast<size_t>(cells(c)));
}

// Takes the run of text that stands next in what was read, up to the key after it, and
// hands the editor our command to put it in the line. Once the line is full its break is
// handed over instead, and the text waits for the next line.
static void takerun(lineeditor &ed) {
  typedinput &typed = ed.c->input;
  bool counting = nearfull(ed, typed.len - typed.at);
  cutcount c = counting ? linecount(ed) : cutcount{};
  size_t n = 0;
  while (n + 1 < sizeof ed.run / sizeof *ed.run) {
    auto p = reinterpret_cast<const unsigned char *>(typed.buf + typed.at);
    keyscan after = typed.keys;
    key k = nextkey(after, p, typed.len - typed.at);
    if (!runs(k, p)) break;
    if (counting && c.inputs >= lineinputs && c.bytes + k.len > static_cast<size_t>(maxln)) {
      ed.full = true;
      break;
    }
    if (counting) counted(c, k.len);
    ed.run[n++] = widechar(p, k);
    typed.keys = after;
    typed.at += k.len;
  }
  ed.run[n] = 0;
  if (n == 1 && ownkey(ed, ed.run[0])) {
    ed.hand[0] = ed.run[0];
    ed.handat = 0;
    ed.handlen = 1;
  } else if (n > 0) {
    handkeys(ed, insertkey, std::strlen(insertkey));
  }
}

// Down at the line being typed would put in its place the line libedit kept when Up last
// left one (or an empty one): it does nothing there, as in readline, and the line typed
// stays the newest. So the steps are counted: Up goes back while the history goes further,
// Down comes on. Answers whether the editor is to have the key that does this.
static bool walks(lineeditor &ed, edit does) {
  if (does == edit::nexthistory) {
    if (ed.back == 0) return false;
    --ed.back;
  } else if (does == edit::prevhistory) {
    HistEventW ev;
    if (ed.call.hist(ed.lines, &ev, H_GETSIZE) == 0 && ed.back < static_cast<size_t>(ev.num)) ++ed.back;
  }
  return true;
}

// Hands the editor a key of these bytes, if it is one the editors know and it does something.
static void known(lineeditor &ed, const unsigned char *p, size_t len) {
  for (const editkey &k : editkeys) {
    if (std::strlen(k.seq) == len && std::memcmp(k.seq, p, len) == 0 && walks(ed, k.does)) handkeys(ed, k.seq, len);
  }
}

// What a key makes for the editor: characters handed over, or nothing when it is thrown away.
static void takekey(lineeditor &ed, const key &k, const keyscan &after) {
  typedinput &typed = ed.c->input;
  auto p = reinterpret_cast<const unsigned char *>(typed.buf + typed.at);
  if (runs(k, p)) return takerun(ed);
  typed.keys = after;
  typed.at += k.len;
  if (k.kind == keykind::text && k.pasted) {
    handkeys(ed, "\r", 1);  // a line break in a paste ends the line, as Enter does
  } else if (k.kind == keykind::text && (p[0] == 16 || p[0] == 14)) {
    known(ed, p, 1);  // Ctrl-P and Ctrl-N, Up and Down
  } else if (k.kind == keykind::text) {
    if (!dropped(p[0])) handkeys(ed, reinterpret_cast<const char *>(p), 1);
  } else if (k.kind == keykind::alt || k.kind == keykind::seq) {
    known(ed, p, k.len);
  }
}

// The editor's characters, read by us so that a resize or a resumption redraws instead of
// ending the line, a descriptor that would block is waited on, and no byte is lost. What
// one read brings is kept, so that keys typed ahead cost no read of their own.
static int readchar(EditLine *e, wchar_t *wc) {
  lineeditor &ed = ours(e);
  if (ed.cols < 0) learnsize(ed);  // libedit has read the window's size as the line began
  for (;;) {
    if (ed.handat < ed.handlen) {
      *wc = ed.hand[ed.handat++];
      return 1;
    }
    if (ed.full) {
      ed.full = false;
      ed.handedon = true;
      *wc = '\n';
      return 1;
    }
    if (!roomy(ed)) redraw(ed, true);
    key k;
    keyscan after;
    switch (nextinput(*ed.c, k, after)) {
      case keynews::key: takekey(ed, k, after); break;
      case keynews::resized: redraw(ed, true); break;
      case keynews::resumed: redraw(ed, false); break;
      case keynews::ended: return 0;
      case keynews::failed: return -1;
    }
  }
}

template <class F>
static bool find(void *from, F &f, const char *name) {
  f = reinterpret_cast<F>(dlsym(from, name));
  return f != nullptr;
}

// Never unloaded once loaded: what it and the terminal database beneath it keep for the
// process stays theirs, and el_get stays where clientof found it.
static bool load(lineeditor &ed) {
  void *lib = ed.lib = dlopen("libedit.so.2", RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  return lib && find(lib, ed.call.init, "el_init_fd") && find(lib, ed.call.wline, "el_wline") && find(lib, ed.call.insert, "el_winsertstr") && find(lib, ed.call.end, "el_end") && find(lib, ed.call.set, "el_set") && find(lib, ed.call.get, "el_get") &&
         find(lib, ed.call.wset, "el_wset") && find(lib, ed.call.gets, "el_wgets") && find(lib, ed.call.resize, "el_resize") &&
         find(lib, ed.call.hinit, "history_winit") && find(lib, ed.call.hend, "history_wend") && find(lib, ed.call.hist, "history_w");
}

// Gives back all the editor took, leaving the terminal as it is: the editor would put back
// the modes it found when it began, which are ours, not the person's.
static void unload(lineeditor *ed) {
  if (ed->el) {
    ed->call.set(ed->el, EL_EDITMODE, 0);
    ed->call.end(ed->el);
  }
  if (ed->lines) ed->call.hend(ed->lines);
  if (ed->out) std::fclose(ed->out);
  if (ed->lib) dlclose(ed->lib);
  std::free(ed);
}

static void setup(lineeditor &ed) {
  typedinput &typed = ed.c->input;
  EditLine *el = ed.el;
  HistEventW ev;
  ed.call.set(el, EL_CLIENTDATA, &ed);
  ed.call.hist(ed.lines, &ev, H_SETSIZE, 1000);
  ed.call.set(el, EL_EDITOR, "emacs");
  ed.call.set(el, EL_SIGNAL, 0);  // the handlers are ours
  ed.call.set(el, EL_PROMPT_ESC, drawnprompt, '\1');
  ed.call.wset(el, EL_HIST, ed.call.hist, ed.lines);
  ed.call.set(el, EL_GETCFN, readchar);
  // Between lines the terminal stays as we keep it: nothing typed shows until it is read,
  // and keys typed ahead wait as they are, so a Ctrl-D is still a Ctrl-D at the prompt
  // (the terminal's own line editing would turn it into an empty read, and then a NUL).
  // A CR stays a CR, while a line is edited and between lines: a pasted CR LF is one line's
  // end, not two.
  ed.call.set(el, EL_SETTY, "-x", "-echo", "-icanon", "-icrnl", "-inlcr", "-igncr", nullptr);
  ed.call.set(el, EL_SETTY, "-d", "-icrnl", "-inlcr", "-igncr", nullptr);
  for (const editkey &k : editkeys) ed.call.set(el, EL_BIND, k.seq, commands[static_cast<size_t>(k.does)], nullptr);
  for (const char *k : strayaltkeys) ed.call.set(el, EL_BIND, k, "ed-ignore", nullptr);
  for (const char *k : off) ed.call.set(el, EL_BIND, k, "ed-ignore", nullptr);
  // Named in wide characters, which the editor keeps as they are: the narrow names it would
  // copy, and never free.
  ed.call.wset(el, EL_ADDFN, L"palaver-insert", L"puts typed text in the line", inserted);
  ed.call.set(el, EL_BIND, insertkey, "palaver-insert", nullptr);
  typed.keys = {};
  ed.handat = ed.handlen = 0;
  ed.full = ed.handedon = false;
  ed.cols = -1;
}

// libedit tells a terminal type it cannot find in its own words, and before the screen's
// first clear has gone out: caught here and told once in ours, waiting with the other
// start-up warnings. Later complaints of its own go to standard error.
static EditLine *begin(lineeditor &ed) {
  char *said = nullptr;
  size_t n = 0;
  FILE *caught = open_memstream(&said, &n);
  EditLine *e = ed.call.init("palaver", stdin, ed.out, caught ? caught : stderr, STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO);
  if (e && caught) ed.call.set(e, EL_SETFP, 2, stderr);
  if (caught) std::fclose(caught);
  std::free(said);  // what it said is not ours to repeat
  if (n > 0) {
    char what[160];
    const char *term = std::getenv("TERM");
    std::snprintf(what, sizeof what, "look up terminal type %s", term ? term : "");
    tell(*ed.c, what, "not in the terminal database", "; lines are edited as on a dumb terminal");
  }
  return e;
}

// What the editor draws joins our queue, in order with ours, and goes out with it: a key
// costs one write, and Enter's newline goes out with the answer and the next prompt.
static ssize_t drawn(void *to, const char *s, size_t n) {
  queue(*static_cast<console *>(to), s, n);
  return static_cast<ssize_t>(n);
}

static FILE *drawing(console &c) {
  FILE *f = fopencookie(&c, "w", cookie_io_functions_t{nullptr, drawn, nullptr, nullptr});
  if (f) setvbuf(f, nullptr, _IONBF, 0);
  return f;
}

bool libeditopen(console &c) {
  if (c.input.libedit) return true;
  auto ed = static_cast<lineeditor *>(std::calloc(1, sizeof(lineeditor)));
  if (!ed) return false;
  ed->c = &c;
  bool made = load(*ed);
  if (made) {
    clientof = ed->call.get;
    pickcharset();
    ed->out = drawing(c);
  }
  made = made && ed->out && (ed->lines = ed->call.hinit()) != nullptr && (ed->el = begin(*ed)) != nullptr;
  if (!made) {
    unload(ed);  // what a half-made start took is given back, so that the next reader goes on clean
    return false;
  }
  setup(*ed);
  c.input.libedit = ed;
  return true;
}

void libeditclose(console &c) {
  if (!c.input.libedit) return;
  unload(c.input.libedit);
  c.input.libedit = nullptr;
}

// The line as the bytes that were typed: characters in UTF-8, carried bytes as themselves.
// False, with errno set, when there is no room for them.
static bool encode(typedinput &typed, const wchar_t *w, int count) {
  typed.line.len = 0;
  for (int i = 0; i < count; ++i) {
    char bytes[4];
    size_t k = 1;
    if (carried(w[i]))
      bytes[0] = static_cast<char>(w[i] & 0xff);
    else
      k = static_cast<size_t>(utf8put(static_cast<char32_t>(w[i]), bytes));
    if (!add(typed.line, bytes, k)) return false;
  }
  return true;
}

// Whether the prompt and the line end exactly at the window's edge. The editor has then
// already gone on to the next row, and its newline at Enter goes one row too far.
static bool fillsrow(const lineeditor &ed, const wchar_t *w, int count) {
  int cols = ed.cols;
  if (cols <= 0) return false;
  int col = static_cast<int>(ed.promptcols % static_cast<size_t>(cols));
  for (int i = 0; i < count && w[i] != L'\n'; ++i) {
    int cw = cells(w[i]);
    col = col + cw > cols ? cw : col + cw;  // a character that does not fit begins the next row
  }
  return col == cols;
}

piece libeditline(console &c, const promptpart *prompt, size_t parts) {
  lineeditor &ed = *c.input.libedit;
  typedinput &typed = c.input;
  promptform(c, prompt, parts, ed.prompt, sizeof ed.prompt, '\1');
  ed.promptcols = shown(ed.prompt);
  devhold(*c.dev, true);
  if (devheard(*c.dev, devnews::resumed)) reshow(c);  // stopped during the answer: its row first, then the rest of it
  if (devheard(*c.dev, devnews::resized)) {
    (void)repaint(c, 0);  // a resize during the answer: the window at its new size first
    ed.cols = -1;
  }
  if (ed.rows != ed.winrows) ed.cols = -1;  // told of more rows for the last line, which libedit forgets as this one begins
  ed.handedon = false;
  ed.back = 0;
  int count = 0;
  const wchar_t *line = ed.call.gets(ed.el, &count);
  int err = errno;
  devhold(*c.dev, false);
  errno = err;
  if (!line || count <= 0) return {nullptr, count < 0 ? -1 : 0, true};
  // A line handed on because it was full goes on in the next: its break is none of the
  // person's, and the piece is no line for the history.
  bool handedon = ed.handedon;
  if (count > 1 && !handedon) {
    HistEventW ev;
    ed.call.hist(ed.lines, &ev, H_ENTER, line);
  }
  if (fillsrow(ed, line, count)) rowup(c);
  if (!encode(typed, line, handedon ? count - 1 : count)) return {nullptr, -1, true};  // no room: told as a failed read
  recordline(c, prompt, parts, typed.line.at, handedon ? typed.line.len : typed.line.len - 1);
  return {typed.line.at, static_cast<long>(typed.line.len), true, handedon};
}
