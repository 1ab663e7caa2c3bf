// Byte strings written as hex ("02 00 | 20 00 ...") and quoted text ('KH10037')
// for the golden messages. Blanks and "|" separate; text between single quotes
// is taken as its ASCII bytes.
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

inline std::vector<unsigned char> Hex(const std::string &s) {
  std::vector<unsigned char> out;
  int hi = -1;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\'') {
      size_t j = s.find('\'', i + 1);
      if (j == std::string::npos) throw std::invalid_argument("unterminated text in " + s);
      out.insert(out.end(), s.begin() + i + 1, s.begin() + j);
      i = j;
      continue;
    }
    if (c == ' ' || c == '|' || c == '\n') continue;
    int v;
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else throw std::invalid_argument(std::string("bad hex character in ") + s);
    if (hi < 0) {
      hi = v;
    } else {
      out.push_back(static_cast<unsigned char>(hi << 4 | v));
      hi = -1;
    }
  }
  if (hi >= 0) throw std::invalid_argument("odd hex digits in " + s);
  return out;
}

inline std::string ToHex(const unsigned char *p, size_t n) {
  static const char d[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; ++i) {
    if (i) s += ' ';
    s += d[p[i] >> 4];
    s += d[p[i] & 15];
  }
  return s;
}
inline std::string ToHex(const std::vector<unsigned char> &v) { return ToHex(v.data(), v.size()); }
