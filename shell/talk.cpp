// The conversation: start-up, the turn cycle and the exit.
#include <cstring>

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

static void start(int argc, char **argv, conversation &c, clocks &clk) {
  setcursor(block);
  if (argc > 1 && std::strcmp(argv[1], "/t") == 0) trxstart();
  setfg(white);
  setbg(black);
  cls();
  o(banner);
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

static void finish(conversation &c) {
  o("\r\n\r\n{TERMINATING CONVERSATION}\r\n\r\n");
  const char *bye = pick(c.engine, farewell);
  // Cleared on the terminal's own background, and the parting in its own colours: the
  // person's window is not ours to keep black, nor pale grey on a light one.
  ownfg();
  ownbg();
  cls();
  if (c.dia >= longtalk) {
    o(bye);
  } else {
    raw(shortbye, sizeof shortbye - 1);  // standard output as it stands, never the transcript
  }
  setcursor(normal);
  ttyclose();
}

// The person sees the lead-in while the answer waits for its second.
class shown : public clocks {
 public:
  explicit shown(clocks &clk) : clk(clk) {}
  time_t now() override { return clk.now(); }
  time_t next(time_t second) override {
    flush();
    return clk.next(second);
  }

 private:
  clocks &clk;
};

// Every answer begins with the lead-in, written before the engine is asked.
static void respond(conversation &c, const char *line, clocks &clk) {
  o(leadin);
  shown waiting(clk);
  reply r = answer(c.engine, line, c.dia, waiting);
  o(said(r));
}

int talk(int argc, char **argv, int in, clocks &clk, conversation &c) {
  lnopen(in);
  start(argc, argv, c, clk);
  char line[255];
  int status = 0;
  for (;;) {
    // The end of the input parts like the exit line; a failed read too, but not in silence.
    int got = getln(line, you);
    c.dia++;
    if (got <= 0) {
      status = got < 0;
      break;
    }
    normalise(line);
    if (!*line) {
      c.dia--;
      o("\n");
      continue;
    }
    if (isexit(line)) break;
    if (trxon()) {
      of(line);
      of("\n");
    }
    setfg(green);
    respond(c, line, clk);
  }
  finish(c);
  return status;
}
