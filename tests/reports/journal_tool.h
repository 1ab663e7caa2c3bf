// tools/journal from the tests: writes TRANSACTION.DB in the working directory
// and reads back the totals it computes.
#pragma once
#include <gtest/gtest.h>
#include <stdio.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Journal.h"
#include "TranObj.h"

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

// The digits of v grouped by three with ",", as the reports print sums.
inline std::string Grouped(long long v) {
  std::string d = std::to_string(v), out;
  for (size_t i = 0; i < d.size(); ++i) {
    if (i && (d.size() - i) % 3 == 0) out += ',';
    out += d[i];
  }
  return out;
}

// tools/journal's totals of TRANSACTION.DB: kind -> count, sum, quantity.
inline std::map<std::string, std::vector<long long>> ToolTotals(const std::string &options) {
  std::map<std::string, std::vector<long long>> t;
  std::istringstream in(JournalTotals(options));
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream w(line);
    std::string kind;
    w >> kind;
    long long v;
    while (w >> v) t[kind].push_back(v);
  }
  return t;
}

// Writes the journal with tools/journal and opens it, the records cleared.
inline void WriteJournal(const std::string &records) {
  WriteJournalFile(records);
  Journal_Init();
  ClearTranObjs();
}
