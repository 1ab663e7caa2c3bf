// libFuzzer target: any merchant's sale-ID list file against any ID. The input
// is the ID (its first 8 bytes) and then the file. The check takes the ID
// exactly when a whole line of the file is that ID (a line may end in CR LF).
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "SaleIdChecks.h"
#include "fuzz_line.h"

namespace {

// The lines of the file as a reader of text lines sees them.
bool Listed(const std::string &file, const std::string &id) {
  size_t from = 0;
  while (from < file.size()) {
    size_t end = file.find('\n', from);
    if (end == std::string::npos) end = file.size();
    std::string line = file.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line == id) return true;
    from = end + 1;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzzline::Store(nullptr, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 8) return 0;
  const std::string id(reinterpret_cast<const char *>(data), 8);
  const std::string file(reinterpret_cast<const char *>(data) + 8, size - 8);
  FILE *f = fopen(SALEID25_FILE, "wb");
  if (!f || fwrite(file.data(), 1, file.size(), f) != file.size() || fclose(f) != 0) abort();
  const bool digits = id.find_first_not_of("0123456789") == std::string::npos;
  if (CheckSaleID_Alg25(id.c_str()) != (digits && Listed(file, id) ? 1 : 0)) abort();
  return 0;
}
