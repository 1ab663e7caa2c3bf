// Transaction journals for the idle-loop tests: records whose STAN slots count
// 1..n, and the STANs a journal holds after the terminal has worked on it.
#pragma once
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include "TranObj.h"
#include "text_files.h"

inline void WriteStanJournal(const std::string &file, int n) {
  std::ofstream f(file, std::ios::binary);
  TranObj t;
  for (int i = 1; i <= n; i++) {
    memset(&t, 0, sizeof t);
    t.TransType = TRANS_SALE;
    snprintf(TranSlot(&t, TRAN_SLOT_F11), 8, "%06d", i % 1000000);
    f.write(reinterpret_cast<const char *>(&t), sizeof t);
  }
}

// STANs in file order; with markTornTail a trailing partial record reads as -1.
inline std::vector<int> ReadJournalStans(const std::string &file, bool markTornTail) {
  std::string data = textfiles::ReadFile(file);
  std::vector<int> out;
  for (size_t off = 0; off + sizeof(TranObj) <= data.size(); off += sizeof(TranObj))
    out.push_back(atoi(data.c_str() + off + TRAN_SLOT_F11));
  if (markTornTail && data.size() % sizeof(TranObj)) out.push_back(-1);
  return out;
}
