#include <gtest/gtest.h>
#include <stdlib.h>

#include "simroot.h"

TEST(SimRoot, MapsAbsolutePathsBelowTheRoot) {
  char out[64];
  setenv(SIM_ROOT_ENV, "/tmp/t1", 1);
  EXPECT_STREQ(simPath("/dev/ttyS3", out, sizeof out), "/tmp/t1/dev/ttyS3");
  EXPECT_STREQ(simPath("../fonts/a.ttf", out, sizeof out), "../fonts/a.ttf");
  EXPECT_EQ(simPath("/dev/a-very-long-device-name-that-cannot-fit-here-at-all-really", out, 16), nullptr);
  unsetenv(SIM_ROOT_ENV);
  EXPECT_STREQ(simPath("/dev/ttyS3", out, sizeof out), "/dev/ttyS3");
}
