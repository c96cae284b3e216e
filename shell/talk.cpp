// The conversation: start-up, the turn cycle and the exit.
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "console/console.h"
#include "replies/replies.h"
#include "shell/talk.h"

// The colours of the palette we use.
enum { black = 0, green = 10, yellow = 14, white = 15 };

static const char banner[] =
    "\nPALAVER"
    "\r\n\r\n\r\nEnter 'x' to exit.\r\n\r\n\r\n\r\n\r\nCOMPUTER:  Talk to me.\r\n\r\n";

// The leave-taking texts; the index is drawn whether or not one is shown.
static const char *const farewell[] = {
    "\r\n\r\nIt was nice speaking with you.\r\n\r\n",
    "\r\n\r\nLet's talk again soon.\r\n\r\n",
    "\r\n\r\nTake care.\r\n\r\n",
    "\r\n\r\nGood-bye for now.\r\n\r\n",
    "\r\n\r\nKeep in touch.\r\n\r\n",
    "\r\n\r\nSee you soon.\r\n\r\n",
    "\r\n\r\nI really enjoyed our conversation.\r\n\r\n",
    "\r\n\r\nSo long.\r\n\r\n",
    "\r\n\r\nBye.\r\n\r\n",
    "\r\n\r\nDon't be a stranger.\r\n\r\n",
};

// Below this many counted lines the parting is a plain "Bye." that stays out of the transcript.
static const int longtalk = 10;
static const char shortbye[] = "Bye.\n\n";

static const char leadin[] = "\nCOMPUTER:  ";

// The one switch, which counts only as the first argument.
static const char trxswitch[] = "/t";

// Whether an argument is the transcript switch as a person may mistype it: -t, /T, t,
// --transcript and the like.
static bool likeswitch(const char *a) {
  static const char *const meant[] = {"t", "trans", "transcript", "trans.txt"};
  for (int marks = 0; marks < 2 && (*a == '-' || *a == '/'); ++marks) ++a;
  for (const char *m : meant)
    if (strcasecmp(a, m) == 0) return true;
  return false;
}

// A line put together in a buffer of its own, cut short rather than overrun.
struct line {
  char at[320];
  size_t n = 0;
  void add(const char *s, size_t k) {
    if (k > sizeof at - 1 - n) k = sizeof at - 1 - n;
    std::memcpy(at + n, s, k);
    n += k;
    at[n] = '\0';
  }
  void add(const char *s) { add(s, std::strlen(s)); }
};

// An argument as it is told: quoted, a byte that would steer the terminal shown as '?',
// and a long one cut between characters.
static void quoted(line &l, const char *a) {
  const size_t most = 40;
  size_t k = std::strlen(a), cut = k;
  if (k > most)
    for (cut = most; cut > most - 3 && (static_cast<unsigned char>(a[cut]) & 0xc0) == 0x80;) --cut;
  l.add("'");
  for (size_t i = 0; i < cut; ++i) {
    unsigned char u = static_cast<unsigned char>(a[i]);
    l.add(u < 32 || u == 127 ? "?" : a + i, 1);
  }
  l.add(cut < k ? "...'" : "'");
}

// Tells, in one line, the arguments the conversation goes on without: every one but a
// first "/t". A few are named; the switch, when one of them was probably meant, is pointed to.
static void tellignored(console &con, int argc, char **argv) {
  const int shown = 4;
  int from = argc > 1 && std::strcmp(argv[1], trxswitch) == 0 ? 2 : 1;
  if (from >= argc) return;
  line l;
  l.add("palaver: ignoring ");
  bool late = false, meant = false;
  for (int i = from; i < argc; ++i) {
    late = late || std::strcmp(argv[i], trxswitch) == 0;
    meant = meant || likeswitch(argv[i]);
    if (i - from >= shown) continue;
    if (i > from) l.add(", ");
    quoted(l, argv[i]);
  }
  if (argc - from > shown) {
    char more[32];
    std::snprintf(more, sizeof more, " and %d more", argc - from - shown);
    l.add(more);
  }
  l.add(late ? ": /t must come first\n" : meant ? ": the transcript switch is /t\n" : ": palaver takes only /t\n");
  warn(con, l.at);
}

static void start(int argc, char **argv, console &con, conversation &c, clocks &clk) {
  setcursor(con, block);
  tellignored(con, argc, argv);
  if (argc > 1 && std::strcmp(argv[1], trxswitch) == 0) trxstart(con);
  setfg(con, white);
  setbg(con, black);
  cls(con);
  o(con, banner);
  seed(c.engine, clk.now());
}

// "YOU:" and two blanks, the second in the colour of the typing.
static const promptpart you[] = {{yellow, "YOU: "}, {green, " "}};

// Strips the one final full stop that every line is read without.
static void normalise(char *line) {
  size_t n = std::strlen(line);
  if (n > 0 && line[n - 1] == '.') line[n - 1] = '\0';
}

static bool isexit(const char *line) { return (line[0] == 'x' || line[0] == 'X') && line[1] == '\0'; }

static void finish(console &con, conversation &c) {
  o(con, "\r\n\r\n{TERMINATING CONVERSATION}\r\n\r\n");
  const char *bye = pick(c.engine, farewell);
  // Cleared on the terminal's own background, and the parting in its own colours: the
  // person's window is not ours to keep black, nor pale grey on a light one.
  ownfg(con);
  ownbg(con);
  cls(con);
  if (c.dia >= longtalk) {
    o(con, bye);
  } else {
    asis(con, shortbye, sizeof shortbye - 1);  // standard output as it stands, never the transcript
  }
  setcursor(con, normal);
  ttyclose(con);
}

// A clock whose wait first sends what is queued: the person sees the lead-in while the
// answer waits for its second.
class leadinfirst final : public clocks {
 public:
  leadinfirst(clocks &real, console &to) : clk(real), con(to) {}
  int64_t now() override { return clk.now(); }
  int offset(int64_t second) override { return clk.offset(second); }
  int64_t next(int64_t second) override {
    flush(con);
    return clk.next(second);
  }

 private:
  clocks &clk;
  console &con;
};

// Every answer begins with the lead-in, written before the engine is asked.
static void respond(console &con, conversation &c, const char *line, clocks &clk) {
  o(con, leadin);
  leadinfirst waiting(clk, con);
  reply r = answer(c.engine, line, c.dia, waiting);
  o(con, said(r));
}

int talk(int argc, char **argv, int in, console &con, clocks &clk, conversation &c) {
  lnopen(con, in);
  start(argc, argv, con, c, clk);
  char line[255];
  int status = 0;
  for (;;) {
    // The end of the input parts like the exit line; a failed read too, but not in silence.
    int got = getln(con, line, you);
    c.dia++;
    if (got <= 0) {
      status = got < 0;
      break;
    }
    normalise(line);
    if (!*line) {
      c.dia--;
      o(con, "\n");
      continue;
    }
    if (isexit(line)) break;
    if (trxon(con)) {
      of(con, line);
      of(con, "\n");
    }
    setfg(con, green);
    respond(con, c, line, clk);
  }
  finish(con, c);
  return status;
}
