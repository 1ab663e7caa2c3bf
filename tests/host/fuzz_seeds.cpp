// Writes the golden messages as the seed corpus of the unpacker fuzz target,
// and the golden answers as the engine target's: a kind byte, then the answer
// as the link receives it (a length word and the TPDU on the framed link).
#include <stdio.h>

#include <string>
#include <vector>

#include "golden.h"
#include "hexbytes.h"

int main(int argc, char **argv) {
  if (argc != 2 && argc != 3) {
    fprintf(stderr, "usage: %s DIR [ENGINE_DIR]\n", argv[0]);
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
    if (argc < 3 || std::string(g.name).rfind("answer_", 0) != 0) continue;
    // Every kind, framed and matched; the dial link's bare frame once.
    for (int pick : {0x00, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F}) {
      std::vector<unsigned char> in(1, static_cast<unsigned char>(pick));
      const size_t length = 5 + bytes.size();
      if (pick & 0x10) {
        in.push_back(static_cast<unsigned char>(length >> 8));
        in.push_back(static_cast<unsigned char>(length));
      }
      const unsigned char tpdu[5] = {0x60, 0x00, 0x01, 0x00, 0x00};
      in.insert(in.end(), tpdu, tpdu + 5);
      in.insert(in.end(), bytes.begin(), bytes.end());
      const std::string seed = std::string(argv[2]) + "/" + g.name + "_" + std::to_string(pick);
      FILE *e = fopen(seed.c_str(), "wb");
      if (!e || fwrite(in.data(), 1, in.size(), e) != in.size() || fclose(e) != 0) {
        perror(seed.c_str());
        return 1;
      }
    }
  }
  printf("%d seeds\n", n);
  return n > 0 ? 0 : 1;
}
