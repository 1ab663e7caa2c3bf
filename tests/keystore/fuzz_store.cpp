// libFuzzer target: any key store file and any delivered ZAVPOS.txt through
// the start-up's load and merge (the program's own merge callback, passwords
// hashed), and whatever the store then saved loads again with the same values.
// The first byte picks which file the rest is: bit 0 set, the store file;
// otherwise the delivered text, merged into a store of a few keys.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "Passwords.h"
#include "ZAVPOS.h"
#include "fuzz_line.h"

int PutAllTMSCfgToInternalCfg(void *, const char *key, const char *value);

namespace {

const char kStore[] = "INTERNALCFG.XML";
const char kText[] = "ZAVPOS.txt";
const char kBase[] =
    "<?xml version=\"1.0\"?>\n<config>\n"
    "  <key name=\"ACQS._1.HOST.TID\" value=\"12345678\"/>\n"
    "  <key name=\"TERMINAL.NAME\" value=\"&#1601; &amp; &lt;\"/>\n"
    "</config>\n";

void Write(const char *path, const void *data, size_t size) {
  FILE *f = fopen(path, "wb");
  if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0) abort();
}

// Keys the checks read back: those of the base, and those the seeds deliver.
const char *const kKeys[] = {"ACQS._1.HOST.TID", "TERMINAL.NAME",      "TERMINAL.PASSWORDS.TEST",
                             "TRANSACTION.STAN", "RECEIPT.HEADER.LN1", "MENU.CUSTOMER.COUNT"};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzzline::Store(nullptr, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  remove(kText);
  remove("INTERNALCFG.XML.damaged");
  if (data[0] & 1) {
    Write(kStore, data + 1, size - 1);
  } else {
    Write(kStore, kBase, sizeof kBase - 1);
    Write(kText, data + 1, size - 1);
  }
  if (InitializeConfig(kStore, kText, PutAllTMSCfgToInternalCfg) == 0) HashPlainPasswords();
  std::string before[sizeof kKeys / sizeof kKeys[0]];
  for (size_t i = 0; i < sizeof kKeys / sizeof kKeys[0]; ++i) {
    char value[1200];
    if (GetCfgData(kKeys[i], value, sizeof value) >= 0) before[i] = std::string("=") + value;
  }
  // What is on disk now is the store the next start loads: whole, and the same.
  if (InitializeConfig(kStore, nullptr, nullptr) != 0) abort();
  for (size_t i = 0; i < sizeof kKeys / sizeof kKeys[0]; ++i) {
    char value[1200];
    std::string after;
    if (GetCfgData(kKeys[i], value, sizeof value) >= 0) after = std::string("=") + value;
    if (after != before[i]) abort();
  }
  return 0;
}
