// The line editor: libedit, loaded only when a person types at a terminal, so that pipes
// and scripts never pay for it in start-up time or memory.
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <dlfcn.h>
#include <histedit.h>
#include <poll.h>
#include <unistd.h>

#include "console/inner.h"

// What we use of libedit, looked up by name; the history lives as long as the conversation
// and no file is ever read or written for it.
static struct {
  decltype(&el_init) init;
  decltype(&el_set) set;
  decltype(&el_gets) gets;
  decltype(&el_resize) resize;
  decltype(&history_init) hinit;
  decltype(&history) hist;
} ed;

static EditLine *el = nullptr;
static History *lines = nullptr;
static char promptbuf[512];

static char *showprompt(EditLine *) { return promptbuf; }

// The editor's characters, read by us so that a resize or a resumption redraws instead of
// ending the line, and a descriptor that would block is waited on.
static int readchar(EditLine *e, wchar_t *wc) {
  char bytes[MB_LEN_MAX];
  size_t n = 0;
  for (;;) {
    if (takeresize()) ed.resize(e);
    if (takeresume()) ed.set(e, EL_REFRESH);
    ssize_t k = read(STDIN_FILENO, bytes + n, 1);
    if (k == 0) return 0;
    if (k < 0 && errno == EINTR) continue;
    if (k < 0 && errno == EAGAIN) {
      pollfd p = {STDIN_FILENO, POLLIN, 0};
      (void)poll(&p, 1, -1);  // whatever it answers, the read tells
      continue;
    }
    if (k < 0) return -1;
    ++n;
    mbstate_t state{};
    size_t r = std::mbrtowc(wc, bytes, n, &state);
    if (r == static_cast<size_t>(-2) && n < sizeof bytes) continue;
    if (r == static_cast<size_t>(-1) || r == static_cast<size_t>(-2)) {
      n = 0;  // no character in this locale: dropped, as libedit's own reader does
      continue;
    }
    return 1;
  }
}

template <class F>
static bool find(void *lib, F &f, const char *name) {
  f = reinterpret_cast<F>(dlsym(lib, name));
  return f != nullptr;
}

static bool load() {
  void *lib = dlopen("libedit.so.2", RTLD_NOW | RTLD_LOCAL);
  return lib && find(lib, ed.init, "el_init") && find(lib, ed.set, "el_set") && find(lib, ed.gets, "el_gets") &&
         find(lib, ed.resize, "el_resize") && find(lib, ed.hinit, "history_init") && find(lib, ed.hist, "history");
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
  if (!load()) return false;
  std::setlocale(LC_CTYPE, "");  // the person's characters, as the terminal encodes them
  lines = ed.hinit();
  if (!lines) return false;
  el = begin();
  if (!el) return false;
  HistEvent ev;
  ed.hist(lines, &ev, H_SETSIZE, 1000);
  ed.set(el, EL_EDITOR, "emacs");
  ed.set(el, EL_SIGNAL, 0);  // the handlers are ours
  ed.set(el, EL_PROMPT_ESC, showprompt, '\1');
  ed.set(el, EL_HIST, ed.hist, lines);
  ed.set(el, EL_GETCFN, readchar);
  // Between lines the terminal stays as we keep it: nothing typed shows until it is read.
  ed.set(el, EL_SETTY, "-x", "-echo", nullptr);
  ed.set(el, EL_BIND, "^W", "ed-delete-prev-word", nullptr);
  return true;
}

const char *edline(const char *prompt, size_t n, long *len) {
  zerowidth(prompt, n, promptbuf, sizeof promptbuf, '\1');
  int count = 0;
  const char *line = ed.gets(el, &count);
  std::fflush(stdout);  // the editor writes through stdio; ours goes straight to the descriptor
  if (!line || count <= 0) {
    *len = count < 0 ? -1 : 0;
    return nullptr;
  }
  if (count > 1) {
    HistEvent ev;
    ed.hist(lines, &ev, H_ENTER, line);
  }
  *len = count;
  return line;
}
