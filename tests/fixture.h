// The fixture every unit test uses: a fresh conversation in UTC with the fakes in.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "console/console.h"
#include "replies/replies.h"
#include "shell/talk.h"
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
