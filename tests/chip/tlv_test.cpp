// BER-TLV walkers: well-formed answers as a table, malformed ones refused
// without reading past the buffer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tlv.h"
#include "hexbytes.h"

namespace {

using Bytes = std::vector<unsigned char>;

// A PPSE answer as cards send it: 6F { 84, A5 { BF0C { 61 { 4F, 50, 87 } } } }.
const Bytes kPpse =
    Hex("6F2F840E325041592E5359532E4444463031A51DBF0C1A61184F07A0000000031010500A56495341204445424954870101"
        "9000");

std::string HexOf(const unsigned char *p, size_t n) {
  static const char d[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; i++) s += d[p[i] >> 4], s += d[p[i] & 15];
  return s;
}

TEST(Tlv, HeadersOfSingleObjects) {
  struct Case {
    const char *obj;
    int tagSize;
    unsigned tag;
    int lenSize;
    unsigned len;
  } cases[] = {
      {"9F260812", 2, 0x9F26, 1, 8}, {"5F2A020364", 2, 0x5F2A, 1, 2},  {"6F8105", 1, 0x6F, 2, 5},
      {"708201F4", 1, 0x70, 3, 500}, {"57830000", 1, 0x57, 4, 0xFFFF}, {"BF0C1A", 2, 0xBF0C, 1, 0x1A},
      {"82021980", 1, 0x82, 1, 2},
  };
  for (const Case &c : cases) {
    Bytes b = Hex(c.obj);
    b.resize(8, 0);
    SCOPED_TRACE(c.obj);
    EXPECT_EQ(TlvTagSize(b.data()), c.tagSize);
    EXPECT_EQ(TlvTagValue(b.data()), c.tag);
    EXPECT_EQ(TlvLenSize(b.data()), c.lenSize);
    EXPECT_EQ(TlvLenValue(b.data()), c.len);
  }
  EXPECT_EQ(TlvTagSize(nullptr), 0);
  EXPECT_EQ(TlvIsConstructed(0x6F), 1);
  EXPECT_EQ(TlvIsConstructed(0xBF0C), 1);
  EXPECT_EQ(TlvIsConstructed(0x9F26), 0);
  EXPECT_EQ(TlvIsConstructed(0x84), 0);
}

TEST(Tlv, CountAndCopyNthStopAtTheEnd) {
  struct Case {
    const char *buf;
    uint64_t count;
  } cases[] = {
      {"", 0},
      {"5A0812345678901234565F340101", 2},
      {"9F2701809F3602000190", 2},  // trailing 90: no length byte, not an object
      {"9F2701800000", 2},          // 00 00 padding is a whole (empty) object
      {"57055566", 0},              // value runs past the buffer
      {"8301AA9F36", 1},            // tag without length
      {"9F268308000000", 0},        // long form 83 refused
  };
  for (const Case &c : cases) {
    Bytes b = Hex(c.buf);
    SCOPED_TRACE(c.buf);
    EXPECT_EQ(TlvCount(b.data(), b.size()), c.count);
  }

  Bytes b = Hex("5A0812345678901234565F340101");
  unsigned char out[16];
  uint16_t size = sizeof out;
  EXPECT_EQ(TlvCopyNth(out, &size, b.data(), b.size(), 1), 1);
  EXPECT_EQ(HexOf(out, size), "5F340101");
  size = sizeof out;
  EXPECT_EQ(TlvCopyNth(out, &size, b.data(), b.size(), 2), -1);
  EXPECT_EQ(size, 0);
  size = 9;  // the 10-byte PAN object does not fit
  EXPECT_EQ(TlvCopyNth(out, &size, b.data(), b.size(), 0), -1);
  EXPECT_EQ(size, 0);
}

TEST(Tlv, DeepSearchInPreOrder) {
  struct Case {
    unsigned tag;
    const char *found;  // nullptr: not found
  } cases[] = {
      {0x84, "840E325041592E5359532E4444463031"},
      {0x4F, "4F07A0000000031010"},
      {0x50, "500A56495341204445424954"},
      {0x87, "870101"},
      {0x61, "61184F07A0000000031010500A56495341204445424954870101"},
      {0x9F26, nullptr},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.tag);
    unsigned char out[64];
    uint16_t size = sizeof out;
    int r = FindTlv(kPpse.data(), kPpse.size(), out, &size, (uint16_t)c.tag);
    if (c.found) {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(HexOf(out, size), c.found);
    } else {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(size, 0);
    }
  }
  // The constructed object with the wanted tag comes whole, before its children.
  unsigned char big[64];
  uint16_t size = sizeof big;
  EXPECT_EQ(TlvFindTagDeep(big, &size, kPpse.data(), kPpse.size(), 0x6F), 1);
  EXPECT_EQ(size, kPpse.size() - 2);  // without the status word
  // A match that does not fit the output is refused, not cut.
  size = 20;
  EXPECT_EQ(TlvFindTagDeep(big, &size, kPpse.data(), kPpse.size(), 0x6F), 0);
  EXPECT_EQ(size, 0);
}

TEST(Tlv, MalformedInsideAConstructedObjectEndsTheSearch) {
  // 70 claims 6 bytes; inside, 57 claims 9 of the remaining 4: nothing past it is read.
  Bytes b = Hex("7006570955669F36");
  unsigned char out[32];
  uint16_t size = sizeof out;
  EXPECT_EQ(FindTlv(b.data(), b.size(), out, &size, 0x57), 0);
  size = sizeof out;
  EXPECT_EQ(FindTlv(b.data(), b.size(), out, &size, 0x9F36), 0);
  // Objects before the fault are found.
  Bytes c = Hex("77089F2701809F360200");
  size = sizeof out;
  EXPECT_EQ(FindTlv(c.data(), c.size(), out, &size, 0x9F27), 1);
  EXPECT_EQ(HexOf(out, size), "9F270180");
}

TEST(Tlv, ValuesAndTheirLengths) {
  Bytes r =
      Hex("77819F9F2608"
          "1122334455667788"
          "9F10"
          "8190" +
          std::string(0x90 * 2, 'A'));
  unsigned char v[300];
  uint16_t size = sizeof v;
  EXPECT_EQ(GetTlvValue(r.data(), r.size(), v, &size, 0x9F26), 8);
  EXPECT_EQ(HexOf(v, size), "1122334455667788");
  size = sizeof v;
  EXPECT_EQ(GetTlvValue(r.data(), r.size(), v, &size, 0x9F10), 0x90);
  size = 4;
  EXPECT_EQ(GetTlvValue(r.data(), r.size(), v, &size, 0x9F26), 0);
  EXPECT_EQ(size, 0);

  // A value of 300 bytes is refused whole rather than reported as 44 (its low byte).
  Bytes long300 =
      Hex("9F10"
          "82012C" +
          std::string(600, 'B'));
  size = sizeof v;
  EXPECT_EQ(GetTlvValue(long300.data(), long300.size(), v, &size, 0x9F10), 0);
  EXPECT_EQ(size, 0);
  unsigned char whole[400];
  size = sizeof whole;
  ASSERT_EQ(FindTlv(long300.data(), long300.size(), whole, &size, 0x9F10), 1);
  uint16_t vs = sizeof v;
  EXPECT_EQ(TlvCopyValue(v, &vs, whole), 300);
  EXPECT_EQ(vs, 300);
  EXPECT_EQ(TlvTotalSize(whole), 305);
  EXPECT_EQ(TlvObjectSize(whole, size), 305);
  EXPECT_EQ(TlvObjectSize(whole, size - 1), -1);
  vs = 299;
  EXPECT_EQ(TlvCopyValue(v, &vs, whole), -1);
  EXPECT_EQ(vs, 0);
}

TEST(Tlv, DeepNestingIsBounded) {
  // 300 nested constructed objects of one byte length each cannot fit 0x7F;
  // build them with 82 lengths instead: still walked without recursion.
  Bytes b;
  const int levels = 300;
  for (int i = 0; i < levels; i++) {
    unsigned rest = (unsigned)(levels - i - 1) * 4 + 3;
    b.push_back(0x70), b.push_back(0x82), b.push_back((unsigned char)(rest >> 8)), b.push_back((unsigned char)rest);
  }
  b.push_back(0x9A), b.push_back(0x01), b.push_back(0x26);
  unsigned char out[8];
  uint16_t size = sizeof out;
  // Deeper than any answer can be: refused, and nothing overflows.
  EXPECT_EQ(FindTlv(b.data(), b.size(), out, &size, 0x9A), 0);
  Bytes shallow(b.end() - 4 * 10 - 3, b.end());
  size = sizeof out;
  EXPECT_EQ(FindTlv(shallow.data(), shallow.size(), out, &size, 0x9A), 1);
  EXPECT_EQ(HexOf(out, size), "9A0126");
}

}  // namespace
