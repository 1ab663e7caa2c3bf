// Small helpers of tests that read what a program left in files and records.
#pragma once
#include <stdio.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace textfiles {

inline std::string ReadFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Occurrences of what in text, not overlapping.
inline int Count(const std::string &text, const std::string &what) {
  int n = 0;
  for (size_t p = 0; (p = text.find(what, p)) != std::string::npos; p += what.size()) n++;
  return n;
}

// n bytes as upper-case hexadecimal, two digits a byte.
inline std::string Hex(const void *bytes, size_t n) {
  std::string s;
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    snprintf(two, sizeof two, "%02X", static_cast<const unsigned char *>(bytes)[i]);
    s += two;
  }
  return s;
}

inline void SleepMs(int ms) { usleep((useconds_t)ms * 1000); }

}  // namespace textfiles
