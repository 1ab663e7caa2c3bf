// tools/journal from the tests: writes TRANSACTION.DB in the working directory
// and reads back the totals it computes.
#pragma once
#include <gtest/gtest.h>
#include <stdio.h>

#include <string>

inline std::string Shell(const std::string &cmd) {
  std::string out;
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  EXPECT_EQ(pclose(p), 0) << cmd;
  return out;
}

// Records of tools/journal's record list, one a line.
inline void WriteJournalFile(const std::string &records) {
  FILE *f = fopen("records.txt", "w");
  ASSERT_TRUE(f);
  fputs(records.c_str(), f);
  fclose(f);
  Shell(std::string(ZAV_SOURCE_DIR) + "/tools/journal write TRANSACTION.DB records.txt");
}

// Lines of "kind count sum [quantity]" for the journal and the filter options.
inline std::string JournalTotals(const std::string &options) {
  return Shell(std::string(ZAV_SOURCE_DIR) + "/tools/journal totals TRANSACTION.DB " + options);
}
