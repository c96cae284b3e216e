// The screens the Linux build draws on libvterm for a conversation, for the page's test to
// compare the browser's with: palaver on a pseudo-terminal with our own line editor (as in
// the page, which has no libedit) and a wall clock that stands still. The steps come on
// standard input, one a line: "keys HEX" types those bytes, "resize ROWS COLS" resizes the
// window, "look" waits until palaver waits for a key and tells the screen, "end" waits for
// palaver's end and tells the screen and trans.txt. What it tells is one JSON array.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "tests/common.h"
#include "tests/run.h"

// A string as JSON has it.
static std::string quoted(const std::string &s) {
  std::string q = "\"";
  for (char ch : s) {
    auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      q += '\\';
      q += ch;
    } else if (c < 0x20) {
      char e[8];
      std::snprintf(e, sizeof e, "\\u%04x", c);
      q += e;
    } else {
      q += ch;
    }
  }
  return q + "\"";
}

// A cell's colour: its palette index, or -1 for the terminal's own.
static int colour(const VTermColor &c) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
  return VTERM_COLOR_IS_INDEXED(&c) ? c.indexed.idx : -2;
}

// The screen: its rows' text, each cell's colours, and the cursor with its shape.
static std::string screen(const Terminal &t) {
  std::string rows, fg, bg;
  for (int r = 0; r < t.height; ++r) {
    rows += (r ? "," : "") + quoted(t.row(r));
    fg += r ? ",[" : "[";
    bg += r ? ",[" : "[";
    for (int c = 0; c < t.width; ++c) {
      VTermScreenCell cell = t.cell(r, c);
      fg += (c ? "," : "") + std::to_string(colour(cell.fg));
      bg += (c ? "," : "") + std::to_string(colour(cell.bg));
    }
    fg += "]";
    bg += "]";
  }
  VTermPos p = t.cursor();
  return "{\"rows\":[" + rows + "],\"fg\":[" + fg + "],\"bg\":[" + bg + "],\"cursor\":[" + std::to_string(p.row) + "," +
         std::to_string(p.col) + "],\"block\":" + (t.shape == VTERM_PROP_CURSORSHAPE_BLOCK ? "true" : "false") + "}";
}

static std::string bytes(const std::string &hex) {
  std::string s;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) s += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return s;
}

// Waits until palaver waits for a key with every key typed taken and all it drew read.
static bool settled(Terminal &t) { return t.idle([&] { return !t.raw.empty(); }); }

// screens PALAVER FROZEN-CLOCK [ARGUMENT...] < steps
int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: screens PATH-TO-PALAVER PATH-TO-FROZEN-CLOCK [ARGUMENT...] < steps\n");
    return 2;
  }
  program = fs::absolute(argv[1]).string();
  setenv("LD_PRELOAD", fs::absolute(argv[2]).c_str(), 1);
  setenv("TZ", "UTC0", 1);
  unsetenv("NO_COLOR");
  std::signal(SIGPIPE, SIG_IGN);
  caseends = std::chrono::steady_clock::now() + std::chrono::seconds(100);  // all the steps' waits, of page.mjs's 120 s
  std::vector<const char *> args(argv + 3, argv + argc);
  NoLibedit noedit;
  Terminal t(args, "xterm-256color", {noedit.env()});
  std::string out = "[", line;
  auto tell = [&](const std::string &s) { out += (out.size() > 1 ? "," : "") + s; };
  while (std::getline(std::cin, line)) {
    std::istringstream step(line);
    std::string what;
    step >> what;
    if (what == "keys") {
      std::string hex;
      step >> hex;
      t.type(bytes(hex));
    } else if (what == "resize") {
      int r = 0, c = 0;
      step >> r >> c;
      t.resize(r, c);
    } else if (what == "look") {
      if (!settled(t)) {
        std::fprintf(stderr, "screens: palaver did not come to wait for a key\n");
        return 1;
      }
      tell(screen(t));
    } else if (what == "end") {
      int status = t.finish();
      tell(screen(t));
      tell(quoted(t.dir.read("trans.txt")));
      if (status != 0) {
        std::fprintf(stderr, "screens: palaver ended with wait status %d\n", status);
        return 1;
      }
    }
  }
  std::cout << out << "]\n";
  return std::cout.good() ? 0 : 1;
}
