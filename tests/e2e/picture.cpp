// The picture at the top of the README: a real conversation on a pseudo-terminal, drawn
// cell by cell from the screen libvterm holds, as SVG. With --write it makes the picture;
// without, its test fails when the picture kept no longer matches what palaver draws.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/common.h"
#include "tests/run.h"

static std::string frozen;   // the preloaded clock that stands still
static std::string kept;     // the picture in the repository
static const char *const lines[] = {"I want a new car", "What time is it?", "Is it raining?"};

// The classic text console's sixteen colours, by the terminal's palette index.
static const char *const palette[16] = {
    "#000000", "#aa0000", "#00aa00", "#aa5500", "#0000aa", "#aa00aa", "#00aaaa", "#aaaaaa",
    "#555555", "#ff5555", "#55ff55", "#ffff55", "#5555ff", "#ff55ff", "#55ffff", "#ffffff",
};
static const int cw = 9, ch = 18, pad = 12;  // a cell and the margin, in pixels

// A cell's colour; palaver sets only the sixteen, and the terminal's own are grey on black.
static std::string colour(const VTermColor &c, bool back) {
  if (VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx < 16) return palette[c.indexed.idx];
  if (VTERM_COLOR_IS_RGB(&c)) {
    char s[8];
    std::snprintf(s, sizeof s, "#%02x%02x%02x", c.rgb.red, c.rgb.green, c.rgb.blue);
    return s;
  }
  return back ? palette[0] : palette[7];
}

// A cell's character as UTF-8, with what XML reserves escaped. Only the first character
// of a cell is drawn: the conversation in the picture has no combining marks.
static std::string glyph(uint32_t u) {
  if (u == 0) return " ";
  if (u == '&') return "&amp;";
  if (u == '<') return "&lt;";
  if (u == '>') return "&gt;";
  return utf8(u);
}

// Where a cell's top left corner is drawn, lowered by so many pixels.
static std::string at(int r, int c, int down = 0) {
  return "x=\"" + std::to_string(pad + c * cw) + "\" y=\"" + std::to_string(pad + r * ch + down) + "\"";
}

// A cell filled from its foot up to the height given.
static std::string rect(int r, int c, int high, const std::string &fill) {
  return "<rect " + at(r, c, ch - high) + " width=\"" + std::to_string(cw) + "\" height=\"" +
         std::to_string(high) + "\" fill=\"" + fill + "\"/>\n";
}

static std::string fore(const Terminal &t, int r, int c) { return colour(t.cell(r, c).fg, false); }

// The cells from one column to another, in the first one's colour; nothing for blanks.
static std::string run(const Terminal &t, int r, int from, int to) {
  std::string s;
  for (int c = from; c < to; ++c) s += glyph(t.cell(r, c).chars[0]);
  if (s.find_first_not_of(' ') == std::string::npos) return "";
  return "<text " + at(r, from, 14) + " fill=\"" + fore(t, r, from) + "\">" + s + "</text>\n";
}

// One row: a background where it is not black, then its text in runs of one colour.
static std::string drawrow(const Terminal &t, int r) {
  std::string out;
  for (int c = 0; c < Terminal::cols; ++c)
    if (std::string back = colour(t.cell(r, c).bg, true); back != palette[0]) out += rect(r, c, ch, back);
  const int end = static_cast<int>(t.row(r).size());
  for (int from = 0, c = 1; from < end; ++c) {
    if (c < end && fore(t, r, c) == fore(t, r, from)) continue;
    out += run(t, r, from, c);
    from = c;
  }
  return out;
}

// The cursor where it stands, in the colour of its cell: a block, or the underline of a
// terminal's own cursor.
static std::string cursor(const Terminal &t) {
  VTermPos p = t.cursor();
  const int high = t.shape == VTERM_PROP_CURSORSHAPE_BLOCK ? ch : 2;
  return rect(p.row, p.col, high, fore(t, p.row, p.col));
}

// The whole screen on a black ground.
static std::string svg(const Terminal &t) {
  const std::string w = std::to_string(2 * pad + Terminal::cols * cw);
  const std::string h = std::to_string(2 * pad + Terminal::rows * ch);
  std::string out = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + w + "\" height=\"" + h +
                    "\" viewBox=\"0 0 " + w + " " + h + "\">\n";
  out += "<rect width=\"100%\" height=\"100%\" rx=\"6\" fill=\"#000000\"/>\n";
  out += "<g font-family=\"DejaVu Sans Mono, Menlo, Consolas, monospace\" font-size=\"15\"";
  out += " xml:space=\"preserve\" style=\"white-space: pre\">\n";
  for (int r = 0; r < Terminal::rows; ++r) out += drawrow(t, r);
  return out + cursor(t) + "</g>\n</svg>\n";
}

// The conversation in the picture: the banner, three turns and the prompt. Each line is
// answered by a keyword rule, the clock or a counter-question, or at most once by a general
// prompt, so no answer waits for a second the clock that stands still never reaches.
static std::string converse() {
  setenv("LD_PRELOAD", frozen.c_str(), 1);
  setenv("TZ", "UTC0", 1);
  unsetenv("NO_COLOR");
  // The sanitizers' runtime wants to come first; the clock that stands still must.
  const char *asan = std::getenv("ASAN_OPTIONS");
  setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
  Terminal t;
  if (!t.prompt()) return "";
  for (const char *line : lines) {
    t.type(std::string(line) + "\r");
    if (!t.prompt()) return "";
  }
  return svg(t);
}

TEST(Picture, StillShowsWhatPalaverDraws) {
  std::string now = converse();
  ASSERT_FALSE(now.empty()) << "palaver did not come back to its prompt";
  if (now == slurp(kept)) return;
  std::ofstream("picture.svg", std::ios::binary) << now;
  ADD_FAILURE() << kept << " no longer shows what palaver draws (now in picture.svg here);"
                << " make it anew with: cmake --build --preset default --target picture-update";
}

// picture PALAVER FROZEN-CLOCK PICTURE [--write]
int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  if (argc < 4 || (argc == 5 && std::string(argv[4]) != "--write") || argc > 5) {
    std::fprintf(stderr, "usage: picture PATH-TO-PALAVER PATH-TO-FROZEN-CLOCK PICTURE [--write]\n");
    return 2;
  }
  program = fs::absolute(argv[1]).string();
  frozen = fs::absolute(argv[2]).string();
  kept = argv[3];
  budgeted(std::chrono::seconds(45));  // of the 60 s CTest gives
  std::signal(SIGPIPE, SIG_IGN);
  if (argc == 4) return RUN_ALL_TESTS();
  std::string now = converse();
  if (now.empty()) {
    std::fprintf(stderr, "picture: palaver did not come back to its prompt\n");
    return 1;
  }
  std::ofstream f(kept, std::ios::binary);
  f << now;
  f.close();
  if (!f) std::fprintf(stderr, "picture: cannot write %s\n", kept.c_str());
  return f ? 0 : 1;
}
