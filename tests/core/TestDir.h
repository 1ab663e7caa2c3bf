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
    char tmpl[] = "/tmp/zavcoreXXXXXX";
    if (mkdtemp(tmpl)) path_ = tmpl;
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
