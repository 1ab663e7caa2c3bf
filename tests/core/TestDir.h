// A fresh scratch directory that becomes the working directory for one test,
// as the install directory is on the terminal.
#pragma once
#include <stdlib.h>
#include <unistd.h>

#include <string>

class TestDir {
 public:
  TestDir() {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) old_ = cwd;
    // Memory-backed when the machine has it: the syncs of the journal tests
    // then cost nothing and do not slow the timing tests that run beside them.
    char shm[] = "/dev/shm/zavcoreXXXXXX";
    char tmp[] = "/tmp/zavcoreXXXXXX";
    if (mkdtemp(shm)) path_ = shm;
    else if (mkdtemp(tmp)) path_ = tmp;
    if (chdir(path_.c_str()) != 0) abort();
  }
  ~TestDir() {
    if (chdir(old_.c_str()) != 0) return;
    std::string cmd = "rm -rf '" + path_ + "'";
    if (system(cmd.c_str()) != 0) return;
  }
  const std::string &path() const { return path_; }

 private:
  std::string old_, path_;
};
