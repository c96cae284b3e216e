// The fixture of the Windows device's own tests: a fresh console on the Windows console's
// device, which, with standard output no console, writes only trans.txt and standard error.
#pragma once

#include <gtest/gtest.h>

#include "console/console.h"

class Fresh : public ::testing::Test {
 protected:
  void SetUp() override { anew(); }
  void TearDown() override { conclose(con); }
  // A console made anew, letting go of the one before and its transcript.
  void anew() {
    conclose(con);
    con = ttyopen();
    ASSERT_NE(con, nullptr);
  }
  console *con = nullptr;
};
