// Arbitrary bytes typed into a whole conversation, with a clock that moves on: the program
// must neither crash nor hang, and every answer must be one of its own texts.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "replies/replies.h"
#include "console/console.h"
#include "shell/talk.h"
#include "tests/fakes.h"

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

static time_t ticks = 0;
// The clock moves on by a second every third read, and at once when waited for.
static time_t movingnow() { return 900000000 + ticks++ / 3; }
static void movingnextsecond() { ticks += 3 - ticks % 3; }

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
  bool ok = eat(s, at, "\nPALAVER\r\n\r\n\r\nEnter 'x' to exit.\r\n\r\n\r\n\r\n\r\nCOMPUTER:  Talk to me.\r\n\r\n");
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  installfakes();
  now = movingnow;
  nextsecond = movingnextsecond;
  ticks = size;  // a different second for each length
  std::string typed(reinterpret_cast<const char *>(data), size);
  std::FILE *in = streamof(typed);
  char name[] = "palaver";
  char *argv[] = {name, nullptr};
  talk(1, argv, in);
  std::fclose(in);
  check(screen);
  removefakes();
  return 0;
}
