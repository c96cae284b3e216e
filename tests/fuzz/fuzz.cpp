// Arbitrary bytes typed into a whole conversation, with a clock that moves on: the program
// must neither crash nor hang, and every answer must be one of its own texts.
#include <unistd.h>

#include <cstdint>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "console/console.h"
#include "shell/talk.h"
#include "tests/common.h"
#include "tests/device.h"

// Every text the program answers with, written out once, apart from the program.
static const char known[] = {
#include "replies.inc"
};

static std::set<std::string> texts() {
  std::set<std::string> all;
  std::istringstream in(known);
  for (std::string line; std::getline(in, line);) all.insert(line);
  return all;
}

// The clock moves on by a second every third read, and at once when waited for.
class moving final : public clocks {
 public:
  explicit moving(size_t start) : ticks(static_cast<int64_t>(start)) {}
  int64_t now() override { return 900000000 + ticks++ / 3; }
  int offset(int64_t) override { return 0; }
  int64_t next(int64_t) override {
    ticks += 3 - ticks % 3;
    return now();
  }

 private:
  int64_t ticks;
};

static bool eat(const std::string &s, size_t &at, const std::string &what) {
  if (s.compare(at, what.size(), what) != 0) return false;
  at += what.size();
  return true;
}

// One answer: the lead-in, a known text or a clock sentence, and its ending.
static bool answer(const std::string &s, size_t &at) {
  static const std::set<std::string> all = texts();
  static const std::regex clock("It is now (1[0-2]|[1-9]):[0-5][0-9] [AP]M|Today is [A-Z][a-z]+ [1-9][0-9]?, [0-9]{4}\\.");
  size_t end = s.find("\r\n\r\n", at);
  if (end == std::string::npos) return false;
  std::string text = s.substr(at, end - at);
  if (!all.count(text) && !std::regex_match(text, clock)) return false;
  at = end + 4;
  return true;
}

static void check(const std::string &s) {
  size_t at = 0;
  bool ok = eat(s, at, banner);
  while (ok && eat(s, at, "YOU:  ")) {
    if (eat(s, at, "\r\n\r\n{TERMINATING CONVERSATION}\r\n\r\n")) {
      ok = (eat(s, at, "Bye.\n\n") || (eat(s, at, "\r\n\r\n") && answer(s, at))) && at == s.size();
      if (ok) return;
      break;
    }
    ok = eat(s, at, "\n") && (s.compare(at, 4, "YOU:") == 0 || (eat(s, at, "COMPUTER:  ") && answer(s, at)));
  }
  std::fprintf(stderr, "unexpected output at byte %zu:\n%s\n", at, s.substr(at, 200).c_str());
  std::abort();
}

// How many bytes the UTF-8 character at the start of s (n bytes) takes, or 0 when no
// valid sequence starts there: a byte of no sequence, an overlong form, a surrogate,
// anything past U+10FFFF, or a character the bytes end before.
static size_t charlen(const unsigned char *s, size_t n) {
  unsigned char b = s[0];
  size_t len = b >= 0xc2 && b <= 0xdf ? 2 : b >= 0xe0 && b <= 0xef ? 3 : b >= 0xf0 && b <= 0xf4 ? 4 : 0;
  if (len == 0 || len > n) return 0;
  unsigned lo = b == 0xe0 ? 0xa0 : b == 0xf0 ? 0x90 : 0x80;
  unsigned hi = b == 0xed ? 0x9f : b == 0xf4 ? 0x8f : 0xbf;
  if (s[1] < lo || s[1] > hi) return 0;
  for (size_t i = 2; i < len; ++i)
    if ((s[i] & 0xc0) != 0x80) return 0;
  return len;
}

// What a pipe's reader must make of the typed bytes, by a model of the fuzzer's own, from
// the rules a pipe follows rather than from the reader: the input ends at the first byte 26;
// a CR is dropped wherever it stands, even inside a character; an LF ends an input and is
// not kept; an input holds at most 254 bytes, cut between characters (a valid UTF-8
// sequence, or one byte that begins none), so that a run of single bytes is cut at exactly
// 254, and an LF right after a full input is an empty one; a last line without its LF is
// an input too. pieces: the inputs as typed; lines: what the conversation sees of each, up
// to its first NUL (a line is a C string) and less one final full stop.
struct inputs {
  std::vector<std::string> pieces, lines;
};

static inputs model(const std::string &raw) {
  inputs in;
  std::string typed;
  for (char c : raw.substr(0, raw.find('\x1a')))
    if (c != '\r') typed += c;
  auto at = reinterpret_cast<const unsigned char *>(typed.data());
  std::string cur;
  auto push = [&] {
    in.pieces.push_back(cur);
    cur.clear();
  };
  for (size_t i = 0; i < typed.size();) {
    if (typed[i] == '\n') {
      push();
      ++i;
      continue;
    }
    size_t len = charlen(at + i, typed.size() - i);
    if (len == 0) len = 1;
    if (cur.size() + len > 254) push();
    cur.append(typed, i, len);
    i += len;
    if (cur.size() == 254) push();  // an LF next is an empty input of its own
  }
  if (!cur.empty()) push();
  for (const std::string &p : in.pieces) {
    std::string line = p.substr(0, p.find('\0'));
    if (!line.empty() && line.back() == '.') line.pop_back();
    in.lines.push_back(line);
  }
  return in;
}

// The pipe's output as the model's lines make it: the banner; at each prompt an empty line
// gets a line feed and no count, "x" in either case ends, and any other is counted and
// answered with the lead-in and one of our texts; the end of the input ends as "x" does,
// and counts as it does. From ten counted lines the parting is a farewell, else "Bye.".
static void follows(const std::string &s, const inputs &in) {
  size_t at = 0;
  int dia = 0;
  bool ok = eat(s, at, banner);
  size_t k = 0;
  for (; ok && k < in.lines.size(); ++k) {
    const std::string &line = in.lines[k];
    ok = eat(s, at, "YOU:  ");
    if (!ok) break;
    if (line.empty()) {
      ok = eat(s, at, "\n");
      continue;
    }
    ++dia;
    if (line == "x" || line == "X") break;
    ok = eat(s, at, "\nCOMPUTER:  ") && answer(s, at);
  }
  if (ok && k == in.lines.size()) {
    ok = eat(s, at, "YOU:  ");
    ++dia;
  }
  ok = ok && eat(s, at, "\r\n\r\n{TERMINATING CONVERSATION}\r\n\r\n") &&
       (dia >= 10 ? eat(s, at, "\r\n\r\n") && answer(s, at) : eat(s, at, "Bye.\n\n")) && at == s.size();
  if (ok) return;
  std::fprintf(stderr, "the pipe's output is not what its input makes of it (line %zu, %d counted), at byte %zu:\n%s\n", k,
               dia, at, s.substr(at, 200).c_str());
  std::abort();
}

// The lines a transcript records after its prompts; an empty line and the exit record none.
static std::vector<std::string> recorded(const std::string &t) {
  std::vector<std::string> lines;
  for (size_t at = 0; (at = t.find("YOU:  ", at)) != std::string::npos;) {
    at += 6;
    if (at >= t.size() || t[at] == '\n' || t[at] == '\r') continue;
    size_t lf = t.find('\n', at);
    lines.push_back(t.substr(at, lf == std::string::npos ? std::string::npos : lf - at));
    at = lf == std::string::npos ? t.size() : lf;  // the line is the person's, whatever it holds
  }
  return lines;
}

// The lines the model says are recorded: every one that is counted and answered.
static std::vector<std::string> answered(const inputs &in) {
  std::vector<std::string> lines;
  for (const std::string &line : in.lines) {
    if (line == "x" || line == "X") break;
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// A line as our echo shows it: a control byte as ^ and its letter, a C1 control as \U+00
// and its number, a byte that begins no character as \U+DC and its own, and every other
// character as it is.
static std::string safely(const std::string &line) {
  static const char hex[] = "0123456789ABCDEF";
  auto number = [&](const char *lead, unsigned char b) { return lead + std::string{hex[b >> 4], hex[b & 15]}; };
  auto at = reinterpret_cast<const unsigned char *>(line.data());
  std::string shown;
  for (size_t i = 0; i < line.size();) {
    unsigned char u = at[i];
    size_t len = charlen(at + i, line.size() - i);
    if (u < 32 || u == 127) {
      shown += std::string{'^', static_cast<char>(u ^ 64)};
    } else if (len == 2 && u == 0xc2 && at[i + 1] < 0xa0) {
      shown += number("\\U+00", at[i + 1]);
    } else if (len == 0 && u >= 0x80) {
      shown += number("\\U+DC", u);
    } else {
      shown.append(line, i, len ? len : 1);
    }
    i += len ? len : 1;
  }
  return shown;
}

// The terminal's bytes as plain text: LF for the line feed that keeps the column, no other
// sequence, and each line we echoed after its prompt taken out again.
static std::string plaintext(const std::string &s, const std::vector<std::string> &typed) {
  std::string out;
  size_t next = 0;
  for (size_t i = 0; i < s.size();) {
    if (s[i] != '\033') {
      out += s[i++];
      if (out.ends_with("YOU:  ") && next < typed.size()) {
        std::string shown = safely(typed[next++]);
        shown += "\r\n";
        if (s.compare(i, shown.size(), shown) != 0) {
          std::fprintf(stderr, "line %zu not echoed at byte %zu\n", next, i);
          std::abort();
        }
        i += shown.size();
      }
      continue;
    }
    if (s.compare(i, 2, "\033D") == 0) {
      out += '\n';
      i += 2;
      continue;
    }
    size_t end = s.find_first_of("@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~", i + 2);
    if (s.compare(i, 2, "\033[") != 0 || end == std::string::npos) {
      std::fprintf(stderr, "a stray escape at byte %zu\n", i);
      std::abort();
    }
    i = end + 1;
  }
  return out;
}

// The transcript with the person's recorded lines taken out: what the console was sent,
// less the short parting that never goes into it, after its opening newline.
static std::string unrecorded(const std::string &t) {
  std::string out;
  for (size_t i = 0; i < t.size();) {
    out += t[i++];
    if (!out.ends_with("YOU:  ") || i >= t.size() || t[i] == '\n' || t[i] == '\r') continue;
    size_t lf = t.find('\n', i);
    i = lf == std::string::npos ? t.size() : lf + 1;
  }
  return out;
}

static std::string scratch;

// One conversation on these bytes, on the terminal path or a pipe's, with or without /t.
static std::string converse(const std::string &typed, bool terminal, bool transcript, size_t start) {
  moving clk(start);
  conversation c;
  auto dev = new device;
  if (terminal) dev->term = "xterm", dev->ownecho = true;
  dev->script = {::typed(typed)};
  console *con = conon(dev);
  char name[] = "palaver", t[] = "/t";
  char *argv[] = {name, t, nullptr};
  talk(transcript ? 2 : 1, argv, 3, *con, clk, c);  // not standard input: no editor, our own echo
  std::string got = dev->out;
  conclose(con);
  return got;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (scratch.empty()) {
    char dir[] = "/tmp/palaver-fuzz-XXXXXX";
    if (!mkdtemp(dir)) std::abort();
    scratch = dir;
  }
  // The first byte chooses the terminal path and the transcript; the rest is typed.
  const int mode = size ? data[0] & 3 : 0;
  std::string typed(reinterpret_cast<const char *>(data) + (size ? 1 : 0), size ? size - 1 : 0);
  const std::string plain = converse(typed, false, false, size);
  check(plain);
  const inputs in = model(typed);
  follows(plain, in);
  if (mode == 0) return 0;
  // trans.txt is made in a scratch directory; the fuzzer's own paths are relative to ours.
  char home[4096];
  if (!getcwd(home, sizeof home) || chdir(scratch.c_str()) != 0) std::abort();
  std::string seen = converse(typed, mode & 1, mode & 2, size);
  std::string trans = mode & 2 ? slurp("trans.txt") : "";
  if (chdir(home) != 0) std::abort();
  if (mode & 1) seen = plaintext(seen, in.pieces);
  if (seen != plain) {
    std::fprintf(stderr, "the terminal path said otherwise\n");
    std::abort();
  }
  if (mode & 2) {
    std::string want = "\n" + (plain.ends_with("Bye.\n\n") ? plain.substr(0, plain.size() - 6) : plain);
    if (unrecorded(trans) != want) {
      std::fprintf(stderr, "the transcript holds otherwise\n");
      std::abort();
    }
    if (recorded(trans) != answered(in)) {
      std::fprintf(stderr, "the transcript records other lines than were typed\n");
      std::abort();
    }
  }
  return 0;
}
