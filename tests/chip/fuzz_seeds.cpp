// Writes card answers of the simulated EMV card as seeds for the TLV fuzz target.
#include <stdio.h>

#include <string>

#include "hexbytes.h"

// Exits with 2 on wrong usage and with 1 on the first file that fails. The directory must already
// exist.
int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  // The last two are cut short on purpose: 81 FF announces 255 bytes and 82 01 2C announces 300,
  // with a single byte behind each.
  static const char *const answers[] = {
      "6F2F840E325041592E5359532E4444463031A51DBF0C1A61184F07A0000000031010500A56495341204445424954870101"
      "9000",
      "770E82021980940C08010200100101009000",
      "70 2C 57 13 6037991234567890123D29122011234567890F 5F 34 01 01 9F 08 02 00 02 9F 25 02 1234 9F 60 02 "
      "ABCD 90 00",
      "77 29 9F 27 01 80 9F 36 02 00 01 9F 26 08 1122334455667788 9F 10 12 0110A00003220000000000000000000000FF "
      "90 00",
      "7081FF00",
      "9F2682012C00",
  };
  int n = 0;
  for (const char *a : answers) {
    const auto bytes = Hex(a);
    const std::string path = std::string(argv[1]) + "/seed" + std::to_string(n);
    FILE *f = fopen(path.c_str(), "wb");
    // The result of fclose counts too, because buffered bytes may only fail to be written there.
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
      perror(path.c_str());
      return 1;
    }
    ++n;
  }
  return 0;
}
