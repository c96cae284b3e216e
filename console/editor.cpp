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

#include "console/inner.h"

// What we use of libedit, looked up by name; the history lives as long as the conversation
// and no file is ever read or written for it.
static struct {
  decltype(&el_init) init;
  decltype(&el_end) end;
  decltype(&el_set) set;
  decltype(&el_get) get;
  decltype(&el_wset) wset;
  decltype(&el_wgets) gets;
  decltype(&el_resize) resize;
  decltype(&history_winit) hinit;
  decltype(&history_wend) hend;
  decltype(&history_w) hist;
} ed;

static void *lib = nullptr;
static EditLine *el = nullptr;
static HistoryW *lines = nullptr;
static char promptbuf[512];
// The line handed back, as the bytes that were typed, and its newline.
static text linebuf;

static char *showprompt(EditLine *) { return promptbuf; }

// A byte that is no part of a UTF-8 character rides through the editor as one of these
// private characters, one column wide, and leaves it as the byte it was.
static const wchar_t carried = 0x10ff00;

// Bytes read but not yet made characters.
static unsigned char pend[MB_LEN_MAX];
static size_t npend = 0;

// Makes the first character of what is pending, or carries its first byte alone when no
// character begins there; false while one is begun and not yet finished. Only the bytes
// decide, never the time they take: a lone byte that begins a character shows with the
// key after it.
static bool decode(wchar_t *wc) {
  mbstate_t state{};
  size_t r = std::mbrtowc(wc, reinterpret_cast<const char *>(pend), npend, &state);
  if (r == static_cast<size_t>(-2) && npend < 4) return false;
  size_t used = 1;
  if (r == static_cast<size_t>(-1) || r == static_cast<size_t>(-2)) {
    *wc = carried | pend[0];
  } else if (r > 1) {
    used = r;
  }
  npend -= used;
  std::memmove(pend, pend + used, npend);
  return true;
}

// The editor shown again from the start of its row, after a resize at the window's new
// size (libedit left to itself keeps drawing with the old one, past the end of the new).
// It redraws from where it takes the cursor to be, the start of a blank row; after a
// resumption the prompt may already stand there, drawn after the shell's last line.
static void redraw(EditLine *e, bool resized) {
  if (resized) ed.resize(e);
  rowfresh();
  ed.set(e, EL_REFRESH);
}

// The editor's characters, read by us so that a resize or a resumption redraws instead of
// ending the line, a descriptor that would block is waited on, and no byte is lost.
static int readchar(EditLine *e, wchar_t *wc) {
  for (;;) {
    if (npend && decode(wc)) return 1;
    holdwakes();
    if (takeresize()) redraw(e, true);
    if (takeresume()) redraw(e, false);
    if (!waitin(STDIN_FILENO)) continue;  // a resize or a resumption: drawn first
    ssize_t k = read(STDIN_FILENO, pend + npend, 1);
    if (k == 0) return 0;
    if (k < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (k < 0) return -1;
    ++npend;
  }
}

template <class F>
static bool find(void *from, F &f, const char *name) {
  f = reinterpret_cast<F>(dlsym(from, name));
  return f != nullptr;
}

static bool load() {
  lib = dlopen("libedit.so.2", RTLD_NOW | RTLD_LOCAL);
  return lib && find(lib, ed.init, "el_init") && find(lib, ed.end, "el_end") && find(lib, ed.set, "el_set") && find(lib, ed.get, "el_get") &&
         find(lib, ed.wset, "el_wset") && find(lib, ed.gets, "el_wgets") && find(lib, ed.resize, "el_resize") &&
         find(lib, ed.hinit, "history_winit") && find(lib, ed.hend, "history_wend") && find(lib, ed.hist, "history_w");
}

// What a half-made start took is given back, so that the plain reader goes on clean.
static bool unload() {
  if (el) ed.end(el);
  if (lines) ed.hend(lines);
  if (lib) dlclose(lib);
  el = nullptr;
  lines = nullptr;
  lib = nullptr;
  return false;
}

// The person's characters as the terminal encodes them; where that is not UTF-8, UTF-8
// anyway, so that text in it is edited by character, and every other byte is carried.
void pickcharset() {
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// Home, End, Delete and a word left or right, in the forms terminals send them, whatever
// TERM says they send.
static const char *const keys[][2] = {
    {"\033[1~", "ed-move-to-beg"},  {"\033[7~", "ed-move-to-beg"},   {"\033[H", "ed-move-to-beg"},
    {"\033OH", "ed-move-to-beg"},   {"\033[4~", "ed-move-to-end"},   {"\033[8~", "ed-move-to-end"},
    {"\033[F", "ed-move-to-end"},   {"\033OF", "ed-move-to-end"},    {"\033[3~", "ed-delete-next-char"},
    {"\033[1;5D", "ed-prev-word"},  {"\033[1;5C", "em-next-word"},   {"\033[5D", "ed-prev-word"},
    {"\033[5C", "em-next-word"},    {"\033Od", "ed-prev-word"},      {"\033Oc", "em-next-word"},
    {"\033[1;3D", "ed-prev-word"},  {"\033[1;3C", "em-next-word"},   {"^W", "ed-delete-prev-word"},
};

static void setup() {
  HistEventW ev;
  ed.hist(lines, &ev, H_SETSIZE, 1000);
  ed.set(el, EL_EDITOR, "emacs");
  ed.set(el, EL_SIGNAL, 0);  // the handlers are ours
  ed.set(el, EL_PROMPT_ESC, showprompt, '\1');
  ed.wset(el, EL_HIST, ed.hist, lines);
  ed.set(el, EL_GETCFN, readchar);
  // Between lines the terminal stays as we keep it: nothing typed shows until it is read,
  // and keys typed ahead wait as they are, so a Ctrl-D is still a Ctrl-D at the prompt
  // (the terminal's own line editing would turn it into an empty read, and then a NUL).
  ed.set(el, EL_SETTY, "-x", "-echo", "-icanon", nullptr);
  for (const auto &k : keys) ed.set(el, EL_BIND, k[0], k[1], nullptr);
}

// libedit tells a terminal type it cannot find in its own words, and before the screen's
// first clear has gone out: caught here and told once in ours, held with the other
// start-up warnings. Later complaints of its own go to standard error.
static EditLine *begin() {
  char *said = nullptr;
  size_t n = 0;
  FILE *caught = open_memstream(&said, &n);
  EditLine *e = ed.init("palaver", stdin, stdout, caught ? caught : stderr);
  if (e && caught) ed.set(e, EL_SETFP, 2, stderr);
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

bool edopen() {
  if (el) return true;
  if (!load()) return unload();
  pickcharset();
  lines = ed.hinit();
  if (!lines) return unload();
  el = begin();
  if (!el) return unload();
  setup();
  return true;
}

// The line as the bytes that were typed: characters in UTF-8, carried bytes as themselves.
// False, with errno set, when there is no room for them.
static bool encode(const wchar_t *w, int count) {
  linebuf.len = 0;
  mbstate_t state{};
  char bytes[MB_LEN_MAX];
  for (int i = 0; i < count; ++i) {
    size_t k = 1;
    if ((w[i] & ~0xff) == carried) {
      bytes[0] = static_cast<char>(w[i] & 0xff);
    } else {
      k = std::wcrtomb(bytes, w[i], &state);
      if (k == static_cast<size_t>(-1)) continue;  // every character the reader made has its bytes
    }
    if (!add(linebuf, bytes, k)) return false;
  }
  return true;
}

// The columns a character takes as the editor draws it: a control as ^X, a character
// with no width of its own as its \U+ number.
static int cells(wchar_t c) {
  if ((c & ~0xff) == carried) return 1;
  if (c < 32 || c == 127) return 2;
  int w = wcwidth(c);
  return w >= 0 ? w : c > 0xffff ? 8 : 7;
}

// Whether the prompt and the line end exactly at the window's edge. The editor has then
// already gone on to the next row, and its newline at Enter goes one row too far.
static bool fillsrow(size_t promptcols, const wchar_t *w, int count) {
  int cols = 0;
  if (ed.get(el, EL_GETTC, "co", &cols) != 0 || cols <= 0) return false;
  int col = static_cast<int>(promptcols % static_cast<size_t>(cols));
  for (int i = 0; i < count && w[i] != L'\n'; ++i) {
    int cw = cells(w[i]);
    col = col + cw > cols ? cw : col + cw;  // a character that does not fit begins the next row
  }
  return col == cols;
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

const char *edline(const char *prompt, size_t n, long *len) {
  zerowidth(prompt, n, promptbuf, sizeof promptbuf, '\1');
  int count = 0;
  const wchar_t *line = ed.gets(el, &count);
  int err = errno;
  std::fflush(stdout);  // the editor writes through stdio; ours goes straight to the descriptor
  errno = err;
  if (!line || count <= 0) {
    *len = count < 0 ? -1 : 0;
    return nullptr;
  }
  if (count > 1) {
    HistEventW ev;
    ed.hist(lines, &ev, H_ENTER, line);
  }
  if (fillsrow(shown(promptbuf), line, count)) rowup();
  if (!encode(line, count)) {
    *len = -1;  // no room for the line: told as a failed read
    return nullptr;
  }
  *len = static_cast<long>(linebuf.len);
  return linebuf.at;
}
