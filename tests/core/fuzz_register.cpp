// libFuzzer target: any registration file through its reading into the store:
// a read that succeeds stores a MID, TID and merchant count that fit their
// keys, and what it stored written back reads back the same.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "CfgBackup.h"
#include "ZAVPOS.h"
#include "fuzz_line.h"

namespace {

std::string Key(const char *key) {
  char value[256];
  return GetCfgData(key, value, sizeof value) >= 0 ? value : "<none>";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzzline::Store(nullptr, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  FILE *f = fopen(REGISTER_FILE, "wb");
  if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0) abort();
  for (const char *k : {"ACQS._1.HOST.MID", "ACQS._1.HOST.TID", "MUlTIMERCHANT.COUNT"}) PutCfgData(k, "", 0);
  if (ReadRegisterFile() != 0) return 0;
  const std::string mid = Key("ACQS._1.HOST.MID"), tid = Key("ACQS._1.HOST.TID"), count = Key("MUlTIMERCHANT.COUNT");
  if (mid.size() > 15 || tid.size() > 8 || count.size() > 11) abort();
  if (Key("VOUCHER.HOST.MID") != mid || Key("VOUCHER.HOST.TID") != tid) abort();
  // The file as the parameter exchange writes it, from what was read, reads the same.
  if (mid.find('|') != std::string::npos || tid.find('|') != std::string::npos) abort();
  if (WriteRegisterFile(mid.c_str(), tid.c_str(), atoi(count.c_str()), 23) != 0) abort();
  if (ReadRegisterFile() != 0 || Key("ACQS._1.HOST.MID") != mid || Key("ACQS._1.HOST.TID") != tid) abort();
  return 0;
}
