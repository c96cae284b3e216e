// The reply engine's tests: a fresh state and a clock that the test lists, in UTC.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <ostream>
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
