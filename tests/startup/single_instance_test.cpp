#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "Startup.h"

// This program holds this one test: other tests of the same executable running
// beside it would count as other instances.
namespace {

// A copy of this test program that only sleeps, so that it runs "the same executable".
__attribute__((constructor)) void sleepWhenAsked() {
  if (getenv("ZAV_STARTUP_TEST_SLEEP")) {
    for (;;) pause();
  }
}

void sleepMs(int ms) {
  struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

pid_t spawnSleeper(const std::string &exe) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("ZAV_STARTUP_TEST_SLEEP", "1", 1);
    execl(exe.c_str(), exe.c_str(), (char *)nullptr);
    _exit(127);
  }
  return pid;
}

void stop(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

TEST(SingleInstance, FindsAnotherProcessOfTheSameExecutableOnly) {
  EXPECT_EQ(IsAlreadyRunning(), 0);

  char self[1024];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  pid_t twin = spawnSleeper(self);
  for (int i = 0; i < 1500 && IsAlreadyRunning() == 0; ++i) sleepMs(20);  // up to 30 s to start
  EXPECT_EQ(IsAlreadyRunning(), twin);
  stop(twin);
  EXPECT_EQ(IsAlreadyRunning(), 0);

  // A copy whose path differs only in case is another program.
  std::string dir = ::testing::TempDir() + "instanceXXXXXX";
  ASSERT_NE(mkdtemp(&dir[0]), nullptr);
  std::string upper = dir + "/TEST_SINGLE_INSTANCE";
  ASSERT_EQ(system(("cp '" + std::string(self) + "' '" + upper + "'").c_str()), 0);
  pid_t cased = spawnSleeper(upper);
  sleepMs(300);
  EXPECT_EQ(IsAlreadyRunning(), 0);
  stop(cased);
  ASSERT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
