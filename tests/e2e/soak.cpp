// Seeded random conversations with the real program on a pseudo-terminal, with libedit or
// with our own editor: text in several scripts and bytes that are none, editing keys, keys
// and sequences that do nothing, pastes typed and between their markers and pastes a stop
// cuts short, resizes, stops and continues, paused output and every way out. Each must keep the program alive until
// its end, end it as asked at once, leave the terminal's modes as found and record in
// trans.txt exactly the lines that were answered; our own editor must show the line as it
// is typed. The command line gives how many conversations
// run and the first seed.
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "tests/run.h"

#ifdef HAVE_VTERM

// What a person types, a character at a time: ASCII, accents, CJK, Cyrillic, and a
// Latin-1 byte that is no UTF-8 at all.
static const char *const glyphs[] = {
    "a", "b", "s", "o", " ", "?", "!", "w", "h", "t", "e", "l",
    "\xc3\xa9", "\xc3\xa8", "\xe6\x97\xa5", "\xe6\x9c\xac", "\xd0\xbf", "\xd1\x80", "\xe9", "\xe8",
};
// Lines with answers of their own, pasted in a run: none of them waits for the clock.
static const char *const fixed[] = {"hello", "hi", "help"};
static const char *const locales[] = {nullptr, "LANG=C", "LANG=C.UTF-8", "LANG=xx_YY.UTF-8"};
static const char *const homes[] = {"\001", "\033[H", "\033[1~", "\033[7~", "\033OH"};
static const char *const ends[] = {"\005", "\033[F", "\033[4~", "\033[8~", "\033OF"};
// Keys that leave the line as it is on either editor: sequences neither knows (F-keys,
// Insert, PgUp, modifiers, mouse and focus reports, the terminal's strings, a stray end of
// a paste) and Alt keys that do nothing.
static const char *const nothings[] = {
    "\033[2~",    "\033[5~",        "\033[6~",     "\033OP",   "\033[15~",           "\033[24~", "\033[1;2D",
    "\033[1;5A",  "\033[3;2~",      "\033[1;2H",   "\033[[A",  "\033[<0;10;5M",      "\033[M !!", "\033[I",
    "\033[O",     "\033]11;rgb:0/0/0\007", "\033P1$r0m\033\\", "\033x", "\033X", "\033p", "\0335",
    "\033[201~",  "\033\033x",     "\033\014",    "\033[a",
    // rxvt's shifted, Ctrl and Ctrl-Shift keys, a mouse report in UTF-8, and the strings
    // other than OSC and DCS.
    "\033[2$", "\033[3$", "\033[5$", "\033[6$", "\033[7$", "\033[8$", "\033[13$", "\033[23$", "\033[2^",
    "\033[2@", "\033[M#\xc3\xa8!", "\033_Gi=31;OK\033\\", "\033^note\033\\", "\033Xsome text\033\\",
};
// What a paste may hold besides text: control bytes, which stay in the line as they are.
static const char *const pastedcontrols[] = {"\001", "\025", "\027", "\177", "\t"};
// The line breaks a paste may hold.
static const char *const breaks[] = {"\r", "\n", "\r\n"};
static const char pastein[] = "\033[200~", pasteout[] = "\033[201~";

// The line being typed, as characters, and the cursor among them.
struct Line {
  std::vector<std::string> chars;
  size_t at = 0;
  std::string text() const {
    std::string s;
    for (const auto &c : chars) s += c;
    return s;
  }
};

class Talk {
 public:
  explicit Talk(unsigned seed) : rng(seed) {}
  ~Talk() {
    if (testing::Test::HasFailure()) std::fprintf(stderr, "soak: what was done: %s\n", done.c_str());
  }

  void run() {
    const char *loc = locales[pick(4)];
    own = pick(4) == 0;
    Env env;
    if (loc) env.push_back(loc);
    if (own) env.push_back(none.env());
    Terminal t({"/t"}, pick(2) ? "xterm-256color" : "xterm", env);
    ASSERT_TRUE(t.prompt());
    for (int n = 1 + static_cast<int>(pick(4)); n > 0 && !testing::Test::HasFatalFailure(); --n) {
      step(t);
      ASSERT_TRUE(t.alive()) << "the program died before its end";
    }
    settle(t);
    ASSERT_TRUE(t.alive()) << "the program died before its end";
    ending(t);
    EXPECT_TRUE(t.asfound()) << "the terminal's modes are not as found";
    EXPECT_EQ(typed(t.dir.read("trans.txt")), want);
  }

 private:
  // What was done, to be told with a failure.
  std::string done;
  // Our own editor rather than libedit: the same moves and erasing keys, drawn by its own
  // code. Whether the line being typed had a Backspace.
  bool own = false, erased = false;
  NoLibedit none;
  void type(Terminal &t, const std::string &keys) {
    done += testing::PrintToString(keys) + " ";
    t.type(keys);
  }
  void resize(Terminal &t, int r, int c) {
    done += "[" + std::to_string(r) + "x" + std::to_string(c) + "] ";
    t.resize(r, c);
  }

  size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng); }

  // One thing a person does: a line typed and edited, a paste, or something to the window.
  void step(Terminal &t) {
    switch (pick(6)) {
      case 0:
      case 1:
        return typeline(t);
      case 2: {
        // As typed, or between the markers a terminal sends them in, with any line break.
        bool marked = pick(2);
        std::string paste = marked ? pastein : "";
        for (size_t k = 1 + pick(3); k > 0; --k) {
          const char *l = fixed[pick(3)];
          paste += std::string(l) + (marked ? breaks[pick(3)] : "\r");
          want.push_back(l);
        }
        type(t, marked ? paste + pasteout : paste);
        return;
      }
      case 3:
        return pick(2) ? stopandgo(t) : flow(t);
      case 4:
        return cutpaste(t);
      default:
        return resize(t, 1 + static_cast<int>(pick(40)), 1 + static_cast<int>(pick(160)));
    }
  }

  static std::string screen(const Terminal &t) {
    std::string s = "\nthe screen:\n";
    for (int r = 0; r < t.height; ++r) s += t.row(r) + "\n";
    return s;
  }

  // Waits, at the window's first size, until every line is answered and the program waits
  // at the next prompt: a person types at a prompt.
  void settle(Terminal &t) {
    if (t.height != Terminal::rows || t.width != Terminal::cols) resize(t, Terminal::rows, Terminal::cols);
    bool ok = t.idle([&] { return typed(t.dir.read("trans.txt")) == want; });
    ASSERT_TRUE(ok) << "answered " << testing::PrintToString(typed(t.dir.read("trans.txt"))) << "\nwanted "
                    << testing::PrintToString(want) << "\nat the cursor " << t.row(t.cursor().row) << screen(t);
  }

  // A line of random characters with editing keys, a resize or a stop now and then, and
  // Enter; the line kept follows what the keys do.
  void typeline(Terminal &t) {
    settle(t);
    if (testing::Test::HasFatalFailure()) return;
    Line l;
    bool resized = false;
    erased = false;
    for (size_t k = 3 + pick(25); k > 0; --k) {
      std::string one = key(l);
      type(t, one);
      if (pick(12) == 0) resize(t, 1 + static_cast<int>(pick(30)), 1 + static_cast<int>(pick(120))), resized = true;
    }
    if (own && !resized && !erased) showsasis(t, l);
    std::string line = l.text();
    if (line.empty()) line = "z", type(t, "z");
    type(t, "\r");
    if (line == "x" || line == "X") return;  // not to be taken for the exit line
    if (line.back() == '.') line.pop_back();
    want.push_back(line);
  }

  // What the editor shows of a character: a control as ^ and its letter, a byte that is no
  // UTF-8 as its number, and how many columns that takes.
  std::pair<std::string, size_t> onscreen(const std::string &c) const {
    auto b = static_cast<unsigned char>(c[0]);
    if (c.size() == 1 && (b < 0x20 || b == 0x7f)) return {std::string("^") + static_cast<char>(b ^ 64), 2};
    if (c.size() == 1 && b >= 0x80) return {"\\U+DC" + std::string(1, "0123456789ABCDEF"[b >> 4]) + "0123456789ABCDEF"[b & 15], 7};
    return {c, c.size() == 3 ? 2 : 1};
  }

  // The prompt's row as the editor shows the line; empty where the line does not fit it.
  std::string rowof(const Terminal &t, const Line &l) const {
    std::string row = "YOU:  ";
    size_t cols = row.size();
    for (const auto &c : l.chars) {
      auto [shown, width] = onscreen(c);
      row += shown;
      cols += width;
    }
    if (cols >= static_cast<size_t>(t.width)) return "";
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }

  // A row without its U+FFFD, and without the blanks that then end it: libvterm shows a
  // byte that is no UTF-8 as one, or as nothing when the next byte comes in a later write,
  // and a lead byte's one it may draw only at the next character it is sent, rows later.
  static std::string bare(std::string row) {
    for (size_t at; (at = row.find("\xef\xbf\xbd")) != std::string::npos;) row.erase(at, 3);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  }

  // Our own editor shows the line as it stands, each character whole, where it fits a row.
  // Not after a Backspace was typed (the caller looks): libvterm may move the cursor for a
  // Backspace before it draws the character sent before it, where a terminal draws both;
  // and a U+FFFD it owes an earlier line's lone lead byte may land in this one, hence bare.
  void showsasis(Terminal &t, const Line &l) {
    std::string row = rowof(t, l);
    if (row.empty()) return;
    EXPECT_TRUE(t.until([&] { return bare(t.row(t.cursor().row)) == bare(row); }))
        << "our own editor shows " << testing::PrintToString(t.row(t.cursor().row)) << "\nnot "
        << testing::PrintToString(row);
  }

  // A key, and what it does to the line, the same on either editor.
  std::string key(Line &l) {
    switch (pick(14)) {
      case 0:
        if (l.at > 0) l.chars.erase(l.chars.begin() + static_cast<long>(--l.at));
        erased = true;
        return "\177";
      case 1:
        if (l.at < l.chars.size()) {
          l.chars.erase(l.chars.begin() + static_cast<long>(l.at));
          return "\033[3~";
        }
        return "";
      case 2:
        if (l.at > 0) --l.at;
        return "\033[D";
      case 3:
        if (l.at < l.chars.size()) ++l.at;
        return "\033[C";
      case 4:
        l.at = 0;
        return homes[pick(5)];
      case 5:
        l.at = l.chars.size();
        return ends[pick(5)];
      case 6:
        return nothings[pick(std::size(nothings))];
      case 7: {
        // A paste at the cursor: text, and control bytes that stay in the line as they are.
        std::string paste = pastein;
        for (size_t k = 1 + pick(4); k > 0; --k) {
          std::string g = pick(4) ? glyphs[pick(std::size(glyphs))] : pastedcontrols[pick(std::size(pastedcontrols))];
          l.chars.insert(l.chars.begin() + static_cast<long>(l.at++), g);
          paste += g;
        }
        return paste + pasteout;
      }
      default: {
        std::string g = glyphs[pick(sizeof glyphs / sizeof *glyphs)];
        l.chars.insert(l.chars.begin() + static_cast<long>(l.at++), g);
        return g;
      }
    }
  }

  // A paste that Ctrl-Z cuts short, once all of it is read: its whole lines are answered, the
  // part of the next it brought stays in the line, and after fg the keys are typed again,
  // Backspace erasing and Enter ending the line.
  void cutpaste(Terminal &t) {
    settle(t);
    if (testing::Test::HasFatalFailure()) return;
    std::string paste = pastein;
    for (size_t k = pick(3); k > 0; --k) {
      const char *l = fixed[pick(3)];
      paste += std::string(l) + breaks[pick(3)];
      want.push_back(l);
    }
    Line part;
    for (size_t k = 1 + pick(5); k > 0; --k) part.chars.push_back(glyphs[pick(std::size(glyphs))]);
    type(t, paste + part.text());
    // The terminal throws away what is not yet read at the stop: all of it must be, and shown
    // but for a last byte that may begin a character, which waits for the next.
    Line seen = part;
    if (seen.chars.back().size() == 1 && static_cast<unsigned char>(seen.chars.back()[0]) >= 0x80) seen.chars.pop_back();
    std::string row = rowof(t, seen);
    bool read = t.idle([&] { return typed(t.dir.read("trans.txt")) == want && bare(t.row(t.cursor().row)) == bare(row); });
    ASSERT_TRUE(read) << "the paste before the stop was not all answered, or its last line not shown as "
                      << testing::PrintToString(row) << screen(t);
    type(t, "\032");
    ASSERT_TRUE(t.stopped()) << "Ctrl-Z did not stop the program";
    t.shellsays("\r\n[1]+  Stopped                 palaver\r\n$ fg\r\npalaver\r\n");
    t.fg();
    ASSERT_TRUE(t.until([&] { return !(t.modes().c_lflag & ECHO); })) << "the modes were not taken back";
    part.chars.pop_back();
    type(t, "\177z\r");
    want.push_back(part.text() + "z");
  }

  // At a prompt, once every line is answered: a stop throws away what is still unread, and
  // a paused terminal holds up the answers.
  void flow(Terminal &t) {
    settle(t);
    type(t, "\023\021");  // Ctrl-S, Ctrl-Q
  }

  void stopandgo(Terminal &t) {
    settle(t);
    if (testing::Test::HasFatalFailure()) return;
    type(t, "\032");
    ASSERT_TRUE(t.stopped()) << "Ctrl-Z did not stop the program";
    t.shellsays("\r\n[1]+  Stopped                 palaver\r\n$ fg\r\npalaver\r\n");
    t.fg();
    // A person types on once the conversation is back: before that, keys go to the shell's modes.
    ASSERT_TRUE(t.until([&] { return !(t.modes().c_lflag & ECHO); })) << "the modes were not taken back";
  }

  // x, Ctrl-D or a fatal signal; each ends the program at once, as it should end.
  void ending(Terminal &t) {
    const struct {
      const char *keys;
      int sig;
    } ways[] = {{"x\r", 0}, {"\004", 0}, {"\003", SIGINT}, {"\034", SIGQUIT}, {"", SIGTERM}, {"", SIGHUP}};
    const auto &w = ways[pick(6)];
    if (*w.keys)
      type(t, w.keys);
    else
      t.signal(w.sig);
    int status = t.finish(endwithin);
    ASSERT_NE(status, -1) << "still there " << endwithin << " s after the ending " << t.doing() << ", " << testing::PrintToString(w.keys) << " "
                          << w.sig;
    if (w.sig) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == w.sig) << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
  }

  // Far more than a program that ends needs, even on a busy machine; one that does not end
  // is what is caught.
  static constexpr int endwithin = 10;
  std::mt19937 rng;
  std::vector<std::string> want;
};

// How many conversations, and the first seed: from the command line, the seed random
// unless given.
static unsigned long conversations = 200, firstseed = 0;

// The first seed is told first and last, so that it stands just above the summary that
// CTest prints after the test's output.
TEST(Soak, RandomConversationsOnATerminal) {
  std::fprintf(stderr, "soak: %lu conversations from seed %lu\n", conversations, firstseed);
  for (unsigned long i = 0; i < conversations; ++i) {
    unsigned seed = static_cast<unsigned>(firstseed + i);
    SCOPED_TRACE("seed " + std::to_string(seed));
    Talk(seed).run();
    if (testing::Test::HasFailure()) {
      std::fprintf(stderr, "soak: conversation %lu of %lu failed; again with: soak %s 1 %u\n", i + 1, conversations,
                   program.c_str(), seed);
      return;
    }
  }
  std::fprintf(stderr, "soak: %lu conversations from seed %lu, all as they should be\n", conversations, firstseed);
}

#else

TEST(Soak, NeedsLibvterm) { GTEST_SKIP() << "libvterm is not installed: apt-get install libvterm-dev"; }

#endif  // HAVE_VTERM

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: soak PATH-TO-PALAVER [CONVERSATIONS [FIRST-SEED]]\n");
    return 2;
  }
  program = fs::absolute(argv[1]).string();
  if (argc > 2) conversations = std::strtoul(argv[2], nullptr, 10);
  firstseed = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : std::random_device{}();
  // Five seconds a conversation at most in all, well under the timeout CTest gives each run
  // (120 s for 20, 1200 s for 200).
  budgeted(std::chrono::seconds(5 * conversations));
  asfromaterminal();
  std::signal(SIGPIPE, SIG_IGN);  // a program that ends early must not take the soak with it
  return RUN_ALL_TESTS();
}
