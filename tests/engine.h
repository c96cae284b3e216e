// The reply engine's tests: a fresh state and a clock that the test lists, in UTC.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <ostream>
#include <utility>
#include <vector>

#include "replies/replies.h"

// Hands out these seconds, one per read, then stands on the last one; a wait for the next
// second moves a standing clock on by one. Counts its reads and its waits. Its zone is UTC.
class listclock : public clocks {
 public:
  listclock(std::initializer_list<int64_t> list = {0}) : seconds(list) {}
  int64_t now() override {
    size_t i = static_cast<size_t>(reads++);
    return i < seconds.size() ? seconds[i] : seconds.back();
  }
  int64_t next(int64_t) override {
    ++waits;
    if (static_cast<size_t>(reads) >= seconds.size()) seconds.push_back(seconds.back() + 1);
    return now();
  }
  int offset(int64_t) override { return 0; }
  virtual ~listclock() = default;  // the tests make clocks of their own from it
  int reads = 0, waits = 0;

 private:
  std::vector<int64_t> seconds;
};

// The generator as the draws test pins it: the state times 22695477 plus 1, and the
// result bits 16 to 30 of the new state.
inline int advance(uint32_t &s) {
  s = s * 22695477u + 1u;
  return static_cast<int>((s >> 16) & 32767u);
}

// Whether the draws from state s give, in turn, each result mod its modulus as asked.
inline bool drawsfrom(uint32_t s, std::initializer_list<std::pair<int, int>> want) {
  for (auto [mod, is] : want)
    if (advance(s) % mod != is) return false;
  return true;
}

// The first state from which the draws come as asked.
inline uint32_t statefor(std::initializer_list<std::pair<int, int>> want) {
  uint32_t s = 0;
  while (!drawsfrom(s, want)) ++s;
  return s;
}

// The first second whose seed (its low 16 bits) gives the draws as asked; -1 if none does.
inline int64_t secondfor(std::initializer_list<std::pair<int, int>> want) {
  for (int64_t t = 0; t < 65536; ++t)
    if (drawsfrom(static_cast<uint32_t>(t), want)) return t;
  return -1;
}

// A rule as a failure names it: its number, and its name as the table has it.
inline void PrintTo(rule r, std::ostream *os) {
  static const char *const names[] = {"none", "canq", "letme", "shortq", "time", "date", "help", "hello",
                                      "iam", "saidno", "saidyes", "unsure", "cause", "willdo", "wont", "dont",
                                      "feel", "aboutme", "want", "ifq", "sayso", "leave", "single"};
  *os << "rule " << number(r) << " (" << (number(r) >= 0 && number(r) <= nrules ? names[number(r)] : "?") << ")";
}

class Engine : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC0", 1);
    tzset();
  }
  talkstate st;
  listclock clk;
};
