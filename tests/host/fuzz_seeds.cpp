// Writes the golden messages as the seed corpus of the unpacker fuzz target.
#include <stdio.h>

#include <string>

#include "golden.h"
#include "hexbytes.h"

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  int n = 0;
  for (const GoldenMessage &g : GoldenMessages()) {
    const auto bytes = Hex(g.wire);
    const std::string path = std::string(argv[1]) + "/" + g.name;
    FILE *f = fopen(path.c_str(), "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
      perror(path.c_str());
      return 1;
    }
    ++n;
  }
  printf("%d seeds\n", n);
  return n > 0 ? 0 : 1;
}
