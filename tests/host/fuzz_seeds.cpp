// Writes the golden messages as the seed corpus of the unpacker fuzz target,
// and the golden answers as the engine target's, with answers carrying the
// additional data of each kind: a kind byte, then the answer as the link
// receives it (a length word and the TPDU on the framed link).
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "IsoCodec.h"
#include "golden.h"
#include "hexbytes.h"

namespace {

bool Write(const std::string &path, const std::vector<unsigned char> &bytes) {
  FILE *f = fopen(path.c_str(), "wb");
  if (f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && fclose(f) == 0) return true;
  perror(path.c_str());
  return false;
}

// The kind byte, the length word on the framed link, the TPDU and the message.
std::vector<unsigned char> Received(int pick, const std::vector<unsigned char> &message) {
  std::vector<unsigned char> in(1, static_cast<unsigned char>(pick));
  const size_t length = 5 + message.size();
  if (pick & 0x10) {
    in.push_back(static_cast<unsigned char>(length >> 8));
    in.push_back(static_cast<unsigned char>(length));
  }
  const unsigned char tpdu[5] = {0x60, 0x00, 0x01, 0x00, 0x00};
  in.insert(in.end(), tpdu, tpdu + 5);
  in.insert(in.end(), message.begin(), message.end());
  return in;
}

// An approved answer to the engine target's request with one data field.
std::vector<unsigned char> Approved(const char *mti, int field, const std::string &data) {
  unsigned char image[ISO_IMAGE_SIZE] = {};
  const std::pair<int, const char *> texts[] = {{0, mti}, {3, "000000"}, {11, "000123"}, {39, "00"}, {41, "12345678"}};
  for (const auto &t : texts) {
    IsoSetText(image, t.first, t.second);
    if (t.first > 1) BitmapSetBit(IsoSlot(image, 1), t.first);
  }
  IsoSetBytes(image, field, data.data(), static_cast<int>(data.size()));
  BitmapSetBit(IsoSlot(image, 1), field);
  unsigned char out[ISO_FRAME_SIZE];
  unsigned short len = 0;
  if (IsoPack(g_IsoFieldDefinition, image, out, &len, sizeof out) != 1) return {};
  return std::vector<unsigned char>(out, out + len);
}

std::string Item(const char *tag, const std::string &data) {
  const size_t n = strlen(tag) + data.size();
  return std::string(1, static_cast<char>(n >> 8)) + std::string(1, static_cast<char>(n)) + tag + data;
}

}  // namespace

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
    for (int pick :
         {0x00, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F})
      if (!Write(std::string(argv[2]) + "/" + g.name + "_" + std::to_string(pick), Received(pick, bytes))) return 1;
  }
  if (argc == 3) {
    // The kind bytes are those of the engine target's table.
    const std::string balance =
        "0101C000000123456789"
        "0102D000000000050000";
    const struct {
      const char *name;
      int pick, field;
      const char *mti;
      std::string data;
    } data[] = {
        {"balance_kh26", 0x32, 63, "0110", Item("KH26", balance)},
        {"credit_sale_kh26", 0x31, 63, "0210", Item("KH99", "abcd") + Item("KH26", balance)},
        {"fuel_card_kh21", 0x3B, 63, "0210", Item("KH21", "00000001000000012345670000000123")},
        {"topup", 0x34, 60, "0210",
         std::string("\x00\x12\x08\x12\x34\x56\x78\x90\x12\x11\x22\x33\x44\x55\x66\x77\x88", 17)},
        {"qr_list", 0x35, 48, "0210",
         "2|12345;000000150000;000123;123456789012;6037991234567890;20250101123000;ABC|"
         "T;1;2;3;4;5;6|"},
        {"naan_list", 0x3A, 48, "0210", "a|b|c|d|2|4162;7;25000|A1B2C3;8;30000|"},
        {"gas_movaze", 0x36, 60, "0210", "2|Movaze*12|Other*7|"},
        {"gas_inquiry", 0x37, 48, "0210", "C|100|x|y|30|"},
        {"oil_inquiry", 0x38, 48, "0210", "ABCDEF3|45|"},
        {"campaigns", 0x39, 48, "0210", "2|4162*C1*0*10*200000*50000*a*b*c*d|41624344*C2*1*5*90000*1000*a*b*c*d"},
    };
    for (const auto &d : data) {
      const std::vector<unsigned char> message = Approved(d.mti, d.field, d.data);
      if (message.empty() || !Write(std::string(argv[2]) + "/" + d.name, Received(d.pick, message))) return 1;
    }
  }
  printf("%d seeds\n", n);
  return n > 0 ? 0 : 1;
}
