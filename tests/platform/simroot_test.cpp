/*
 * Checks how absolute paths are moved below the directory named by an environment variable, and
 * that sys_log writes its lines to terminal.log in that directory. Both tests set SIM_ROOT_ENV and
 * unset it before they end, because the variable holds for the whole process and would move the
 * paths of later tests too.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "pos_system.h"
#include "simroot.h"

// The simulator's mapping and the platform call the library uses give the
// same paths, with a root and without one.
TEST(SimRoot, MapsAbsolutePathsBelowTheRoot) {
  using Map = char *(*)(const char *, char *, size_t);
  for (Map map : {Map(simPath), Map(sys_fs_path)}) {
    char out[64];
    setenv(SIM_ROOT_ENV, "/tmp/t1", 1);
    EXPECT_STREQ(map("/dev/ttyS3", out, sizeof out), "/tmp/t1/dev/ttyS3");
    EXPECT_STREQ(map("../fonts/a.ttf", out, sizeof out), "../fonts/a.ttf");
    // Only 16 of the 64 bytes are offered, so the result cannot fit and must be a null pointer,
    // not a shortened path.
    EXPECT_EQ(map("/dev/a-very-long-device-name-that-cannot-fit-here-at-all-really", out, 16), nullptr);
    unsetenv(SIM_ROOT_ENV);
    EXPECT_STREQ(map("/dev/ttyS3", out, sizeof out), "/dev/ttyS3");
  }
}

TEST(SimRoot, DeviceLogLinesGoToTheTerminalLog) {
  // A writable array, since mkdtemp puts the chosen name over the X's.
  char dir[] = "/tmp/simroot_testXXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  setenv(SIM_ROOT_ENV, dir, 1);
  sys_log("zavpos: start-up done %d", 7);
  sys_log("%s", std::string(2000, 'x').c_str());  // cut to one line
  unsetenv(SIM_ROOT_ENV);
  const std::string log = std::string(dir) + "/terminal.log";
  std::ifstream in(log);
  std::string first, second, more;
  ASSERT_TRUE(std::getline(in, first));
  ASSERT_TRUE(std::getline(in, second));
  EXPECT_FALSE(std::getline(in, more));
  // "<monotonic ms> <text>"
  std::istringstream w(first);
  long long ms = -1;
  std::string text;
  // The number stops at the space, which is why the text compared below still begins with one.
  w >> ms;
  std::getline(w, text);
  EXPECT_GE(ms, 0);
  EXPECT_EQ(text, " zavpos: start-up done 7");
  EXPECT_NE(second.find(" xxxx"), std::string::npos);
  EXPECT_LT(second.size(), 1100u);
  unlink(log.c_str());
  rmdir(dir);
}
