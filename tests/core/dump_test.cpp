// Message traces never show card data; record dumps keep a longer file's tail.
#include <gtest/gtest.h>

#include <errno.h>
#include <string.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Dump.h"
#include "IsoCodec.h"
#include "TestDir.h"

namespace {

// The buffer has room for 549 bytes as hex, so the limit of 511 checked below comes from
// DumpHexText and not from here.
std::string Text(const std::vector<unsigned char> &b) {
  char out[1100];
  DumpHexText(b.data(), static_cast<int>(b.size()), out, sizeof out);
  return out;
}

// Takes two digits at a time and drops an odd last one. Text that is not hex makes stoi throw.
std::vector<unsigned char> Bytes(const char *hex) {
  std::vector<unsigned char> v;
  for (size_t i = 0; hex[i] && hex[i + 1]; i += 2)
    v.push_back(static_cast<unsigned char>(std::stoi(std::string(hex + i, 2), nullptr, 16)));
  return v;
}

// A purchase request packed by the codec itself: PAN, amount, STAN, track 2,
// terminal, PIN block and chip data.
std::vector<unsigned char> Request() {
  static unsigned char image[ISO_IMAGE_SIZE];
  // The image is static and keeps its contents between calls, so it is cleared before the slots
  // are filled.
  memset(image, 0, sizeof image);
  IsoSetText(image, 0, "0200");
  unsigned char *bitmap = IsoSlot(image, 1);
  // The bitmap tells the packer which fields are present, so this list must match the slots filled
  // below.
  for (int f : {2, 3, 4, 11, 35, 41, 52, 55}) BitmapSetBit(bitmap, f);
  IsoSetText(image, 2, "6037991234567890");
  IsoSetText(image, 3, "000000");
  IsoSetText(image, 4, "000000015000");
  IsoSetText(image, 11, "000123");
  IsoSetText(image, 35, "6037991234567890=29121010000000000");
  IsoSetText(image, 41, "87654321");
  memcpy(IsoSlot(image, 52), "\x11\x22\x33\x44\x55\x66\x77\x88", 8);
  unsigned char *f55 = IsoSlot(image, 55);
  // Field 55 starts with its length in two bytes, high byte first: 00 04 for the four bytes that
  // follow.
  f55[0] = 0;
  f55[1] = 4;
  memcpy(f55 + 2, "\x9F\x26\x01\xAB", 4);
  unsigned char out[1024];
  unsigned short len = 0;
  // ASSERT cannot be used in a function that returns a value, so the caller checks for an empty
  // message instead.
  EXPECT_EQ(IsoPack(g_IsoFieldDefinition, image, out, &len, sizeof out), 1);
  return std::vector<unsigned char>(out, out + len);
}

TEST(Dump, PlainBytesAsTheyAre) {
  EXPECT_EQ(Text({0x01, 0xAB, 0xFF}), "01ABFF");
  EXPECT_EQ(Text({}), "");
  std::vector<unsigned char> big(600, 0x5A);
  // 511 bytes at two digits each make 1022 characters.
  EXPECT_EQ(Text(big).size(), 1022u) << "at most 511 bytes are shown";
  testing::internal::CaptureStdout();
  DumpHexData(Bytes("01ABFF").data(), 3);
  DumpHexData(nullptr, 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Data:01ABFF\nData:\n");
}

TEST(Dump, CardDataOfAMessageIsMasked) {
  std::vector<unsigned char> msg = Request();
  ASSERT_FALSE(msg.empty());
  std::vector<unsigned char> tpdu = Bytes("6000030000");
  std::vector<unsigned char> withTpdu = tpdu;
  withTpdu.insert(withTpdu.end(), msg.begin(), msg.end());
  // The length prefix is two bytes, high byte first, and counts the TPDU with the message but not
  // itself.
  std::vector<unsigned char> framed = {static_cast<unsigned char>(withTpdu.size() >> 8),
                                       static_cast<unsigned char>(withTpdu.size())};
  framed.insert(framed.end(), withTpdu.begin(), withTpdu.end());
  // The message starts at offset 0, 5 or 7, and masking must find the card fields in all three.
  for (const auto *frame : {&msg, &withTpdu, &framed}) {
    std::string t = Text(*frame);
    SCOPED_TRACE(t);
    EXPECT_EQ(t.find("6037991234567890"), std::string::npos) << "PAN in clear";
    EXPECT_EQ(t.find("1234567890"), std::string::npos);
    // The leading 16 is the length of the PAN, which stays readable in front of the masked digits.
    EXPECT_NE(t.find("16603799******7890"), std::string::npos) << "PAN as first 6 and last 4";
    // The separator of track 2 is packed as the hex digit D, so this looks for it with the digits
    // that follow.
    EXPECT_EQ(t.find("D2912"), std::string::npos) << "track 2 in clear";
    EXPECT_EQ(t.find("1122334455667788"), std::string::npos) << "PIN block in clear";
    EXPECT_EQ(t.find("9F2601AB"), std::string::npos) << "chip data in clear";
    // What is not card data stays readable.
    EXPECT_NE(t.find("000000015000"), std::string::npos);
    EXPECT_NE(t.find("000123"), std::string::npos);
    // The terminal 87654321 is sent as ASCII, so 8 shows as 38 and 1 as 31.
    EXPECT_NE(t.find("3837363534333231"), std::string::npos);
  }
}

TEST(Dump, RecordLogKeepsALongerOldTail) {
  TestDir dir;
  {
    std::ofstream f("ctrl.log", std::ios::binary);
    f << std::string(5000, 'o');
  }
  std::string rec(4044, 'n');
  EXPECT_EQ(SaveRecordLog("ctrl.log", rec.data(), rec.size()), 0);
  std::ifstream f("ctrl.log", std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  // The new record overwrites from the start without truncating: 5000 old bytes less 4044 leave
  // 956.
  EXPECT_EQ(s.str(), rec + std::string(956, 'o'));
  EXPECT_EQ(SaveRecordLog("SysParam.log", rec.data(), 1920), 0);
}

TEST(Dump, FileErrorTexts) {
  struct Case {
    int err;
    const char *text;
  };
  // Codes 7 and 9 fall between named ones and still read as OTHER, like 0 and 40 outside the
  // range.
  for (Case c : {Case{1, "FILE EXISTED"}, Case{2, "FILE NO EXIST"}, Case{3, "MEM OVERFLOW"}, Case{4, "TOO MANY FILES"},
                 Case{5, "INVALID HANDLE"}, Case{6, "INVALID MODE"}, Case{7, "OTHER"}, Case{8, "NOT OPENED"},
                 Case{9, "OTHER"}, Case{10, "END OVERFLOW"}, Case{11, "TOP OVERFLOW"}, Case{12, "NO_PERMISSION"},
                 Case{0, "OTHER"}, Case{40, "OTHER"}}) {
    EXPECT_STREQ(FileErrorText(c.err), c.text) << c.err;
  }
}

}  // namespace
