// The fixture of the console's and the shell's tests: a fresh console on a fresh test
// device, in UTC.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "console/console.h"
#include "tests/device.h"

class Fresh : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC0", 1);
    tzset();
    onterminal(nullptr);
  }
  void TearDown() override { conclose(con); }
  // A fresh console, its device as on a terminal of this TERM (none: off one) and NO_COLOR;
  // with ownecho the typing is ours to show.
  void onterminal(const char *term, const char *nocolor = nullptr, bool ownecho = false) {
    conclose(con);
    dev = new device;
    dev->term = term;
    dev->nocolor = nocolor;
    dev->ownecho = ownecho;
    con = conon(dev);
  }
  // Everything written to the terminal, once what is queued has been sent.
  const std::string &shown() {
    flush(*con);
    return dev->out;
  }
  console *con = nullptr;
  device *dev = nullptr;  // the console's, as long as it lives
};
