// The fixture of the console's and the shell's tests: a fresh console, captured, in UTC.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "console/console.h"
#include "tests/fakes.h"

class Fresh : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC0", 1);
    tzset();
    installfakes();
  }
  void TearDown() override { removefakes(); }
};
