// Keys typed into the selection dialogs of the reports and screens, and the two
// merchants their merchant choice offers.
#pragma once
#include <initializer_list>
#include <string>
#include <vector>

#include "ScreenLib.h"
#include "print_env.h"

// An entry typed over a prefilled field of `clear` characters, then Enter.
inline std::vector<int> Entry(const std::string &digits, int clear) {
  std::vector<int> k(clear, KEY_BACKSPACE);
  for (char c : digits) k.push_back(c);
  k.push_back(KEY_ENTER);
  return k;
}

inline std::vector<int> Join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> all;
  for (const auto &p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A multi-merchant terminal of 11111111 and 22222222; choosing the second one
// takes the keys {'2', '2'}, every merchant {'1'}.
inline void SetTwoMerchants() {
  pt::setCfg("MUlTIMERCHANT.STATUS", "1");
  pt::setCfg("MUlTIMERCHANT.ALL", "1");
  pt::setCfg("MUlTIMERCHANT.COUNT", "2");
  const char *tids[] = {"11111111", "22222222"};
  for (int n = 1; n <= 2; ++n) {
    pt::setCfg("MUlTIMERCHANT._" + std::to_string(n) + ".STATUS", "1");
    pt::setCfg("MUlTIMERCHANT._" + std::to_string(n) + ".TID", tids[n - 1]);
    pt::setCfg("MUlTIMERCHANT._" + std::to_string(n) + ".NAME", n == 1 ? "شعبه یک" : "شعبه دو");
  }
}
