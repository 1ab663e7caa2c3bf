// Compares a packed message with its golden text; "**" bytes match anything.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hexbytes.h"

inline ::testing::AssertionResult MatchesGolden(const std::vector<unsigned char> &got, const char *golden) {
  std::vector<bool> wild;
  const std::vector<unsigned char> want = Hex(golden, &wild);
  bool same = got.size() == want.size();
  size_t at = 0;
  // The step runs once more after a mismatch, so at ends one past it: a difference at byte 4
  // leaves 5, hence the at - 1 below. Unequal sizes skip the loop and report byte 0.
  for (; same && at < want.size(); ++at)
    if (!wild[at] && got[at] != want[at]) same = false;
  if (same) return ::testing::AssertionSuccess();
  std::vector<unsigned char> shown(want);
  // Wildcards take the received byte, so they do not look like differences.
  for (size_t i = 0; i < shown.size() && i < got.size(); ++i)
    if (wild[i]) shown[i] = got[i];
  return ::testing::AssertionFailure() << "first difference at byte " << (at ? at - 1 : 0) << "\n got:  " << ToHex(got)
                                       << "\n want: " << ToHex(shown);
}
