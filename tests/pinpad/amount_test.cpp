// The amount devices' parsers as tables: the scale's frame, the TLV walk and
// frame, the calculator's scrambler and message; what a device sends past its
// bounds publishes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AmountDevice.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Parser callback: `ctx` is the test's vector, and each call appends to it. An amount published
// twice or out of order therefore fails the comparison, as does one that is missing.
void Collect(int amount, void *ctx) { static_cast<std::vector<int> *>(ctx)->push_back(amount); }

// Takes ints so that computed lengths and shifted counts fit in a braced list without narrowing
// errors; the cast keeps the low eight bits of each.
Bytes B(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) b.push_back((unsigned char)x);
  return b;
}
// `a` is taken by value, so a shared prefix such as `head` stays unchanged and can start several
// cases.
Bytes Cat(Bytes a, const Bytes &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Bytes Text(const std::string &s) { return Bytes(s.begin(), s.end()); }
// A scale field: tag, length, digits.
Bytes Field(int tag, const std::string &digits) { return Cat(B({tag, (int)digits.size()}), Text(digits)); }

// An amount is published as soon as its field 6 is complete: the 42 and 9 cases have no end field
// 13. A bad digit or the end field makes the parser ignore later fields until 0x00 0x17 comes
// again. In the noise case the bytes 00 00 17 must still match, so a repeated 0x00 may not lose
// the start.
TEST(AmountDevice, ScaleFrames) {
  const Bytes head = B({0x00, 0x17});
  struct Case {
    const char *name;
    Bytes bytes;
    std::vector<int> amounts;
  } cases[] = {
      {"amount then end", Cat(Cat(head, Field(6, "150000")), Field(13, "")), {150000}},
      {"other fields around it", Cat(Cat(Cat(head, Field(2, "77")), Field(6, "1234")), Field(13, "01")), {1234}},
      {"noise before the start", Cat(Cat(B({0x41, 0x17, 0x00, 0x00}), B({0x17})), Field(6, "42")), {42}},
      {"two frames", Cat(Cat(Cat(head, Field(6, "5")), Field(13, "")), Cat(head, Field(6, "6"))), {5, 6}},
      {"a letter drops the frame", Cat(Cat(head, Field(6, "15x000")), Field(6, "7")), {}},
      {"the frame after a dropped one", Cat(Cat(head, Field(6, "1x")), Cat(head, Field(6, "9"))), {9}},
      {"no sync byte", Cat(B({0x00, 0x18}), Field(6, "42")), {}},
      {"13 digits are no amount", Cat(head, Field(6, "1000000000000")), {}},
      {"past the shared word", Cat(head, Field(6, "2147483648")), {}},
      {"largest", Cat(head, Field(6, "2147483647")), {2147483647}},
      {"empty amount field", Cat(Cat(head, Field(6, "")), Field(13, "")), {}},
      {"nothing after the end", Cat(Cat(head, Field(13, "")), Field(6, "5")), {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Serial reads can split a frame anywhere, so both ways of feeding must give the same amounts.
    // This holds only if all progress is kept in `p` between calls.
    for (bool byByte : {false, true}) {
      ExtDevScaleParser p;
      // Reset for each run, as some cases leave the parser inside an open or dropped frame.
      ExtDevScaleReset(&p);
      std::vector<int> got;
      if (byByte) {
        for (unsigned char b : c.bytes) ExtDevScaleFeed(&p, &b, 1, Collect, &got);
      } else {
        ExtDevScaleFeed(&p, c.bytes.data(), c.bytes.size(), Collect, &got);
      }
      EXPECT_EQ(got, c.amounts) << (byByte ? "byte by byte" : "at once");
    }
  }
}

// An element: tag, (a skipped byte after 0x72,) length, value.
Bytes El(int tag, const Bytes &value) {
  Bytes b = B({tag});
  // If the walk took this filler for a length, 0xEE would claim 238 bytes, far past the data, and
  // the amount would be lost.
  if (tag == 0x72) b.push_back(0xEE);
  b.push_back((unsigned char)value.size());
  return Cat(b, value);
}

TEST(AmountDevice, TlvWalkAndFrames) {
  // Nested sizes: the 0x81 element takes 2 + 6 = 8 bytes, 0xB1 around it 10, and 0x72 with its
  // extra byte 13.
  const Bytes amount = El(0x72, El(0xB1, El(0x81, Text("250000"))));
  struct Case {
    const char *name;
    Bytes tlv;
    std::vector<int> amounts;
    // Bytes the walk reports as consumed. Elements that publish nothing still count when they are
    // whole, so another path gives 13, while an incomplete outer element is left out: 0x81 0x09
    // with one byte after the amount still gives 13, and a head cut after two bytes gives 0.
    int used;
  } cases[] = {
      {"the amount's path", amount, {250000}, (int)amount.size()},
      {"beside other elements", Cat(El(0x80, Text("x")), Cat(amount, El(0x85, Text("1")))), {250000}, 19},
      {"another path", El(0x72, El(0xB2, El(0x81, Text("250000")))), {}, 13},
      {"not decimal", El(0x72, El(0xB1, El(0x81, Text("25O000")))), {}, 13},
      {"too long", El(0x72, El(0xB1, El(0x81, Text("1234567890123")))), {}, 20},
      {"a length past the data", Cat(amount, B({0x81, 0x09, '1'})), {250000}, (int)amount.size()},
      {"an inner length past its element", B({0x72, 0xEE, 0x05, 0xB1, 0x09, 0x81, 0x01, '5'}), {}, 8},
      {"cut inside the head", B({0x72, 0xEE}), {}, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> got;
    EXPECT_EQ(WalkExtDevTlv(c.tlv.data(), (int)c.tlv.size(), "", Collect, &got), c.used);
    EXPECT_EQ(got, c.amounts);
  }
  // Deep nesting ends at its bound instead of overrunning the path.
  Bytes deep = El(0x81, Text("1"));
  // Each wrap adds two bytes, so 40 of them around the 3-byte core make 83, which still fits the
  // one-byte length.
  for (int i = 0; i < 40; ++i) deep = El(0xA0, deep);
  std::vector<int> none;
  EXPECT_EQ(WalkExtDevTlv(deep.data(), (int)deep.size(), "", Collect, &none), (int)deep.size());

  // Frames: STX, a two-byte count, 0x01, the TLV data.
  auto frame = [](const Bytes &tlv) {
    // The count includes the 0x01 byte, so the 13-byte amount gives 14, sent as 0x00 0x0E.
    int n = (int)tlv.size() + 1;
    return Cat(B({0x02, n >> 8, n & 0xFF, 0x01}), tlv);
  };
  // Named because the cut case needs `begin()` and `end()` from one vector; two calls of `frame`
  // would return separate temporaries.
  const Bytes whole = frame(amount);
  struct FrameCase {
    const char *name;
    Bytes bytes;
    std::vector<int> amounts;
  } frames[] = {
      {"one frame", frame(amount), {250000}},
      {"noise, then two frames", Cat(B({0x33, 0x44}), Cat(frame(amount), frame(amount))), {250000, 250000}},
      {"cut frame", Bytes(whole.begin(), whole.end() - 1), {}},
      {"no 0x01 byte", Cat(B({0x02, 0x00, 0x0E, 0x05}), amount), {}},
      {"count past the buffer", Cat(B({0x02, 0x7F, 0xFF, 0x01}), amount), {}},
      {"count of zero, then a frame", Cat(B({0x02, 0x00, 0x00}), frame(amount)), {250000}},
  };
  for (const FrameCase &c : frames) {
    SCOPED_TRACE(c.name);
    ExtDevTlvParser p;
    ExtDevTlvReset(&p);
    std::vector<int> got;
    // Only single bytes are fed, so the parser has to carry a partial count or body over every
    // possible split.
    for (unsigned char b : c.bytes) ExtDevTlvFeed(&p, &b, 1, Collect, &got);
    EXPECT_EQ(got, c.amounts);
  }
}

const CalcScrambler kDefaults = {
    {0x5A, 0x3C, 0x96, 0xE1, 0x0F, 0x7B, 0x24, 0xD8}, {0x5A, 0x3C, 0x96, 0xE1, 0x0F, 0x7B, 0x24, 0xD8}, 0xA5, 0x3E};

// Two digits make one byte, so the 34-digit example gives 17. An odd last digit would be dropped.
Bytes Hex(const std::string &h) {
  Bytes b;
  for (size_t i = 0; i + 1 < h.size(); i += 2) b.push_back((unsigned char)std::stoi(h.substr(i, 2), nullptr, 16));
  return b;
}

TEST(AmountDevice, CalculatorBlockAndMessage) {
  // The worked example of docs/amount-devices.md.
  const Bytes scrambled = Hex("CF1BA8B145217E820066CCBA50217E824F");
  // A copy, because both scrambler functions work in place and the original is compared again
  // after the way back.
  Bytes block = scrambled;
  UnscrambleBlock(block.data(), block.size(), kDefaults);
  EXPECT_EQ(std::string(block.begin(), block.end()), "AMT: 000000150000");
  ScrambleBlock(block.data(), block.size(), kDefaults);
  EXPECT_EQ(block, scrambled);
  // Each size the other way round too, and only the block's bytes change.
  for (size_t n : {1u, 2u, 8u, 9u, 17u, 40u}) {
    // One 0x77 byte stands on each side of the block. Comparing the whole vector afterwards shows
    // a change to either neighbour as well as a failed round trip.
    Bytes b(n + 2, 0x77);
    for (size_t i = 0; i < n; ++i) b[i + 1] = (unsigned char)(i * 37 + 11);
    Bytes before = b;
    ScrambleBlock(b.data() + 1, n, kDefaults);
    UnscrambleBlock(b.data() + 1, n, kDefaults);
    EXPECT_EQ(b, before) << n;
  }

  Bytes head = Text("CALC0001-XYZ-000000");  // 19 bytes before the block
  ASSERT_EQ(head.size(), 19u);
  Bytes message = Cat(head, scrambled);
  Bytes bad = scrambled;
  // Index 5, since "AMT: " fills positions 0 to 4.
  bad[5] ^= 0x40;  // the amount's first character no longer a digit
  // A whole message is 19 + 17 = 36 bytes: 35 is short, and more than 36 is accepted with the rest
  // ignored. A zero first byte reads as empty even at full length.
  struct Case {
    const char *name;
    Bytes bytes;
    int result;
    const char *amount;
  } cases[] = {
      {"a message", message, CALC_MESSAGE_OK, "000000150000"},
      {"with more after the block", Cat(message, Text("tail")), CALC_MESSAGE_OK, "000000150000"},
      {"first byte 0", Cat(B({0}), Bytes(message.begin() + 1, message.end())), CALC_MESSAGE_EMPTY, ""},
      {"nothing", {}, CALC_MESSAGE_EMPTY, ""},
      {"9 bytes", Bytes(message.begin(), message.begin() + 9), CALC_MESSAGE_SHORT, ""},
      {"10 bytes", Bytes(message.begin(), message.begin() + 10), CALC_MESSAGE_SHORT, ""},
      {"the block cut by one", Bytes(message.begin(), message.end() - 1), CALC_MESSAGE_SHORT, ""},
      {"no amount in the block", Cat(head, bad), CALC_MESSAGE_BAD, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Room for 12 digits and the terminator. The "x" put in beforehand shows that a refused
    // message clears the buffer instead of leaving old text in it.
    char amount[13] = "x";
    EXPECT_EQ(CalcMessageAmount(c.bytes.data(), c.bytes.size(), kDefaults, amount), c.result);
    EXPECT_STREQ(amount, c.amount);
  }
}

}  // namespace
