// Byte strings written as hex ("02 00 | 20 00 ...") and quoted text ('KH10037')
// for the golden messages. Blanks and "|" separate; text between single quotes
// is taken as its ASCII bytes; "**" is a byte of any value (read as '?').
#pragma once
#include <stdexcept>
#include <string>
#include <vector>

inline std::vector<unsigned char> Hex(const std::string &s, std::vector<bool> *wild = nullptr) {
  std::vector<unsigned char> out;
  if (wild) wild->clear();
  // Call it after push_back: it grows the flags to the length of out and marks the last byte, so
  // an empty out would have no last flag to set.
  auto mark = [&](bool w) {
    if (wild) wild->resize(out.size(), false), wild->back() = w;
  };
  // Holds the first digit of a pair; -1 means none is waiting. Separators leave it alone, so "0 2"
  // still reads as 02.
  int hi = -1;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\'') {
      size_t j = s.find('\'', i + 1);
      if (j == std::string::npos) throw std::invalid_argument("unterminated text in " + s);
      for (size_t k = i + 1; k < j; ++k) {
        out.push_back(static_cast<unsigned char>(s[k]));
        mark(false);
      }
      // Lands on the closing quote, which the loop's own step then passes.
      i = j;
      continue;
    }
    // Recognised between whole bytes only; after a single digit, as in "4**", the asterisk is
    // refused as a bad character.
    if (c == '*' && hi < 0 && i + 1 < s.size() && s[i + 1] == '*') {
      out.push_back('?');
      mark(true);
      ++i;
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
      mark(false);
      hi = -1;
    }
  }
  if (hi >= 0) throw std::invalid_argument("odd hex digits in " + s);
  return out;
}

// Writes capitals with single blanks between bytes and none at the end, so expected texts must be
// written the same way, such as "04 56".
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
