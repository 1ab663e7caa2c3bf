// Helpers of the device tests: a simulated terminal root of their own and its event log.
#pragma once

#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "simroot.h"

namespace simtest {

// Makes a fresh terminal root below the build directory and points the platform at it.
inline std::string makeRoot(const char *tag) {
  std::string tmpl = std::string(ZAV_BINARY_DIR) + "/testroot-" + tag + "-XXXXXX";
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) abort();
  std::string root(buf.data());
  mkdir((root + "/dev").c_str(), 0755);
  setenv(SIM_ROOT_ENV, root.c_str(), 1);
  return root;
}

inline std::string readFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Event log lines of the root, without their time stamps.
inline std::vector<std::string> logLines(const std::string &root) {
  std::vector<std::string> out;
  std::istringstream in(readFile(root + "/terminal.log"));
  std::string line;
  while (std::getline(in, line)) {
    size_t sp = line.find(' ');
    out.push_back(sp == std::string::npos ? line : line.substr(sp + 1));
  }
  return out;
}

// Log lines added since a count taken earlier.
inline std::vector<std::string> logSince(const std::string &root, size_t mark) {
  std::vector<std::string> all = logLines(root);
  if (mark >= all.size()) return {};
  return std::vector<std::string>(all.begin() + mark, all.end());
}

}  // namespace simtest
