// The field codec on a bare field image: the wire forms of every data and
// length type, the bounds of answers and frames, and the bitmap and number
// helpers.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "Conv.h"
#include "IsoCodec.h"
#include "golden.h"
#include "hexbytes.h"

namespace {

// A zeroed field image that a test fills by field number. The bitmap lives in the slot of field 1,
// and set and bytes raise the field's bit there as they store the value. Writing through slot
// alone leaves the bitmap as it was, so such a test must call bit itself.
struct Image {
  std::vector<unsigned char> b = std::vector<unsigned char>(ISO_IMAGE_SIZE, 0);
  unsigned char *p() { return b.data(); }
  unsigned char *slot(int f) { return IsoSlot(b.data(), f); }
  // Reads up to the first zero byte, so it suits text slots. Slots that begin with a length word
  // need slot or IsoGetLength, since a length below 256 starts with a zero byte.
  std::string text(int f) { return std::string(reinterpret_cast<char *>(slot(f))); }
  void bit(int f) { BitmapSetBit(slot(1), f); }
  void set(int f, const char *t) {
    IsoSetText(p(), f, t);
    // The MTI has no bit of its own, and bit 1 would announce a secondary bitmap, which IsoUnpack
    // refuses with -1.
    if (f > 1) bit(f);
  }
  void bytes(int f, const std::vector<unsigned char> &v) {
    // The bit is raised even when IsoSetBytes refuses an oversized value, which leaves a field
    // marked as present but with length 0.
    IsoSetBytes(p(), f, v.data(), static_cast<int>(v.size()));
    bit(f);
  }
};

// Returns the packed message, or an empty vector when IsoPack gives anything but 1; the code
// itself goes out through result. Since len starts at 0xFFFF, a success that never set it would
// yield 65535 bytes and fail the comparisons.
std::vector<unsigned char> Pack(Image &im, int *result = nullptr, unsigned short max = ISO_MAX_MESSAGE_LEN) {
  std::vector<unsigned char> out(ISO_FRAME_SIZE + 1024);
  unsigned short len = 0xFFFF;
  int r = IsoPack(g_IsoFieldDefinition, im.p(), out.data(), &len, max);
  if (result) *result = r;
  if (r != 1) return {};
  out.resize(len);
  return out;
}

// Unpacks from a heap buffer of exactly the message's size, so that any read
// beyond the received bytes is caught by the address sanitizer.
int Unpack(const std::vector<unsigned char> &msg, Image &im) {
  std::vector<unsigned char> exact(msg);
  // Null is passed explicitly for an empty message, because data() of an empty vector may or may
  // not be null. The image is not cleared first, so slots of absent fields keep what the test put
  // there.
  return IsoUnpack(g_IsoFieldDefinition, exact.empty() ? nullptr : exact.data(),
                   static_cast<unsigned short>(exact.size()), im.p());
}

// The smallest message that packs: 2 bytes of MTI, 8 of bitmap and 3 of field 3, 13 in all. An
// empty pc still raises bit 3, which makes IsoPack fail with -3.
Image Basic(const char *mti = "0200", const char *pc = "000000") {
  Image im;
  im.set(0, mti);
  im.set(3, pc);
  return im;
}

}  // namespace

// The slots lie end to end: field 0 at 3364 with 6 bytes puts field 1 at 3370, and its 10 bytes
// put field 2 at 3380. Changing one slot's size therefore moves all slots after it.
TEST(IsoTable, SlotOffsetsAreTheJournalLayout) {
  // Field, record offset, slot size: the whole table.
  const int rows[][3] = {
      {0, 3364, 6},     {1, 3370, 10},   {2, 3380, 21},   {3, 3401, 8},    {4, 3409, 14},    {5, 3423, 14},
      {7, 3437, 12},    {9, 3449, 10},   {11, 3459, 8},   {12, 3467, 8},   {13, 3475, 6},    {14, 3481, 6},
      {16, 3487, 6},    {17, 3493, 6},   {19, 3499, 5},   {20, 3504, 5},   {21, 3509, 5},    {22, 3514, 5},
      {23, 3519, 5},    {24, 3524, 4},   {25, 3528, 4},   {26, 3532, 4},   {27, 3536, 13},   {28, 3549, 10},
      {29, 3559, 10},   {32, 3569, 10},  {33, 3579, 13},  {34, 3592, 30},  {35, 3622, 64},   {37, 3686, 14},
      {38, 3700, 8},    {39, 3708, 4},   {41, 3712, 10},  {42, 3722, 17},  {43, 3739, 42},   {44, 3781, 27},
      {46, 3808, 902},  {47, 4710, 902}, {48, 5612, 902}, {49, 6514, 5},   {50, 6519, 5},    {52, 6524, 10},
      {54, 6534, 14},   {55, 6548, 902}, {56, 7450, 31},  {60, 7481, 202}, {61, 7683, 1001}, {62, 8684, 202},
      {63, 8886, 1002}, {64, 9888, 10},
  };
  int defined = 0;
  for (auto &r : rows) {
    SCOPED_TRACE(r[0]);
    EXPECT_EQ(IsoRecordOffset(r[0]), r[1]);
    // A slot is two bytes larger than the longest value. Field 60 takes 200 bytes behind a
    // two-byte length word, 202 together; in text slots the extra room holds the terminator.
    EXPECT_EQ(IsoSlotMaxLen(r[0]) + 2, r[2]);
    ++defined;
  }
  // These 15 numbers and the 50 rows above together cover 0 to 64, so a row added to or dropped
  // from the table fails here or in the count below.
  for (int f : {6, 8, 10, 15, 18, 30, 31, 36, 40, 45, 51, 53, 57, 58, 59}) {
    EXPECT_EQ(IsoSlotOffset(f), -1) << f;
    EXPECT_EQ(IsoFieldFind(g_IsoFieldDefinition, f), nullptr) << f;
  }
  EXPECT_EQ(defined, 50);
  EXPECT_EQ(g_IsoFieldDefinition[50].FieldNo, -1);
  EXPECT_EQ(g_IsoFieldDefinition[50].DataType, ISO_END);
  for (int i = 51; i < 65; ++i) EXPECT_EQ(g_IsoFieldDefinition[i].FieldNo, 0);
  EXPECT_EQ(IsoFieldFind(nullptr, 3), nullptr);
  // The all-zero rows past the end are never reached: field 0 is the first row.
  EXPECT_EQ(IsoFieldFind(g_IsoFieldDefinition, 0), &g_IsoFieldDefinition[0]);
  // The end row carries FieldNo -1, so a search that compared before checking for the end would
  // return that row.
  EXPECT_EQ(IsoFieldFind(g_IsoFieldDefinition, -1), nullptr);
}

TEST(IsoPack, WireFormsOfEachType) {
  struct Case {
    const char *what;
    int field;
    std::vector<unsigned char> slot;  // empty: text below
    const char *text;
    const char *wire;  // the field's bytes after MTI, bitmap and field 3
  };
  // Variable-length digits are packed from the left with a zero nibble after an odd count, and
  // their prefix counts digits, not bytes: 19 digits become 19 and ten bytes ending in 30.
  // Fixed-length digits are packed to the right, so "021" becomes 00 21. Short ASCII is filled
  // with spaces at the end.
  const Case cases[] = {
      {"19-digit PAN", 2, {}, "6037991234567890123", "19 60 37 99 12 34 56 78 90 12 30"},
      {"track 2 with separator", 35, {}, "6037991234567890=2512", "21 60 37 99 12 34 56 78 90 D2 51 20"},
      {"8-digit amount, right-justified", 4, {}, "12345678", "00 00 12 34 56 78"},
      {"odd fixed BCD", 22, {}, "021", "00 21"},
      {"BCD letters either case", 7, {}, "00abCDef01", "00 AB CD EF 01"},
      {"TID padded to 8", 41, {}, "123456", "'123456  '"},
      {"full-width fixed ASCII", 37, {}, "123456789012", "'123456789012'"},
      {"NII, fixed binary", 24, {0x01, 0x23}, nullptr, "01 23"},
      {"field 48 of 25 bytes", 48, std::vector<unsigned char>(25, 'x'), nullptr, "00 25 'xxxxxxxxxxxxxxxxxxxxxxxxx'"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Image im = Basic();
    if (c.text) {
      im.set(c.field, c.text);
    } else if (c.field == 24) {
      // Field 24 is fixed binary, so its two bytes start at the slot's first byte, with no length
      // word as in field 48.
      memcpy(im.slot(24), c.slot.data(), 2);
      im.bit(24);
    } else {
      im.bytes(c.field, c.slot);
    }
    std::vector<unsigned char> want = Hex("02 00");
    // The expected bitmap is built separately from the image's own, so the whole message is
    // compared and not just the field.
    std::vector<unsigned char> bm(8, 0);
    BitmapSetBit(bm.data(), c.field);
    BitmapSetBit(bm.data(), 3);
    want.insert(want.end(), bm.begin(), bm.end());
    const auto pc = Hex("00 00 00");
    const auto f = Hex(c.wire);
    // Fields follow the bitmap in ascending order: field 2 goes before the processing code, the
    // others after it.
    if (c.field < 3) want.insert(want.end(), f.begin(), f.end());
    want.insert(want.end(), pc.begin(), pc.end());
    if (c.field > 3) want.insert(want.end(), f.begin(), f.end());
    EXPECT_EQ(ToHex(Pack(im)), ToHex(want));
  }
}

// On the wire the first length byte holds the hundreds and the second the remaining two digits in
// BCD, so 300 becomes 03 00. The prefix starts at offset 13, right behind MTI, bitmap and field 3.
TEST(IsoPack, LengthPrefixes) {
  Image im = Basic();
  im.bytes(63, std::vector<unsigned char>(300, 0xAB));
  auto m = Pack(im);
  ASSERT_EQ(m.size(), 13u + 2 + 300);
  EXPECT_EQ(ToHex(&m[13], 2), "03 00");
  im.bytes(63, std::vector<unsigned char>(1000, 1));
  m = Pack(im);
  ASSERT_EQ(m.size(), 13u + 2 + 1000);
  EXPECT_EQ(ToHex(&m[13], 2), "0A 00");  // hundreds as a plain byte value
  // Reading back shows that the unpacker takes the first byte as a plain number too: 0x0A is 10
  // hundreds, giving 1000.
  Image back;
  ASSERT_EQ(Unpack(m, back), 0);
  EXPECT_EQ(IsoGetLength(back.p(), 63), 1000);
}

TEST(IsoPack, OnlyMtiBitmapAndProcessingCode) {
  Image im = Basic("0800", "920000");
  // Bit 3 is the third from the top of the first bitmap byte, hence 20.
  EXPECT_EQ(ToHex(Pack(im)), "08 00 20 00 00 00 00 00 00 00 92 00 00");
}

// A refused field is reported as its negated number. The MTI has a code of its own, since field
// number 0 cannot be negated into an error.
TEST(IsoPack, RefusesEmptyAndOverlongFields) {
  int r = 0;
  Image noPc = Basic("0200", "");
  EXPECT_TRUE(Pack(noPc, &r).empty());
  EXPECT_EQ(r, -3);

  Image noMti = Basic("", "000000");
  Pack(noMti, &r);
  EXPECT_EQ(r, ISO_ERR_MTI);

  Image marked = Basic();
  marked.bit(48);  // present but never filled
  Pack(marked, &r);
  EXPECT_EQ(r, -48);

  Image overlong = Basic();
  overlong.bit(60);
  // The length word in the slot is binary with the high byte first, unlike the BCD form on the
  // wire, so 0 and 201 mean 201, one more than field 60 holds.
  overlong.slot(60)[0] = 0;
  overlong.slot(60)[1] = 201;  // a length word above MaxLen
  Pack(overlong, &r);
  EXPECT_EQ(r, -60);

  Image unterminated = Basic();
  // With no zero byte in the slot, the length scan has to stop at the slot's end; running on would
  // take in the next field's bytes.
  memset(unterminated.slot(11), '7', 8);  // the whole slot, no terminator
  unterminated.bit(11);
  Pack(unterminated, &r);
  EXPECT_EQ(r, -11);

  unsigned short len = 77;
  unsigned char out[16];
  EXPECT_LT(IsoPack(nullptr, noPc.p(), out, &len), 0);
  EXPECT_EQ(len, 77);  // untouched on failure
}

TEST(IsoPack, MessageMustFitTheFrame) {
  // MTI 2 + bitmap 8 + field 3 = 13; field 61 with 999 bytes = 1001; field 62
  // of one byte = 3: exactly the 1,017 bytes left beside TPDU and length word.
  ASSERT_EQ(ISO_MAX_MESSAGE_LEN, 1017);
  int r = 0;
  Image fits = Basic();
  fits.bytes(61, std::vector<unsigned char>(999, 'a'));
  fits.bytes(62, std::vector<unsigned char>(1, 'b'));
  EXPECT_EQ(Pack(fits, &r).size(), static_cast<size_t>(ISO_MAX_MESSAGE_LEN));
  EXPECT_EQ(r, 1);

  // Fields up to 61 take 13 + 1001 = 1014 bytes. Field 62 now needs 2 + 2, which makes 1018, one
  // above the limit.
  Image tooBig = Basic();
  tooBig.bytes(61, std::vector<unsigned char>(999, 'a'));
  tooBig.bytes(62, std::vector<unsigned char>(2, 'b'));
  EXPECT_TRUE(Pack(tooBig, &r).empty());
  EXPECT_EQ(r, -62);  // the field that would cross the end

  // Either field would fit alone; 13 + 602 = 615 leaves too little for the second 602.
  Image twoBig = Basic();
  twoBig.bytes(61, std::vector<unsigned char>(600, 'a'));
  twoBig.bytes(63, std::vector<unsigned char>(600, 'b'));
  Pack(twoBig, &r);
  EXPECT_EQ(r, -63);

  // MTI and bitmap use 10 of the 12 bytes allowed, so the three bytes of field 3 cross the end.
  Image small = Basic();
  Pack(small, &r, 12);
  EXPECT_EQ(r, -3);
}

TEST(IsoUnpack, RoundTripOfEveryTextType) {
  Image im = Basic("0210", "310000");
  im.set(2, "6037991234567890123");
  im.set(35, "6037991234567890=2512");
  im.set(4, "5000");
  im.set(22, "021");
  im.set(41, "123456");
  im.set(39, "00");
  auto m = Pack(im);
  Image back;
  // Stored without a bit and before unpacking, to show that Unpack does not wipe slots the message
  // leaves out.
  IsoSetText(back.p(), 38, "KEEP");
  ASSERT_EQ(Unpack(m, back), 0);
  EXPECT_EQ(back.text(0), "0210");
  EXPECT_EQ(back.text(3), "310000");
  EXPECT_EQ(back.text(2), "6037991234567890123");
  EXPECT_EQ(back.text(35), "6037991234567890=2512");
  // Some texts come back in their wire form rather than as entered: the amount with leading zeros
  // to 12 digits, the terminal number with its spaces. Field 22 loses its filler nibble and is
  // three digits again.
  EXPECT_EQ(back.text(4), "000000005000");
  EXPECT_EQ(back.text(22), "021");
  EXPECT_EQ(back.text(41), "123456  ");
  EXPECT_EQ(back.text(39), "00");
  EXPECT_EQ(back.text(38), "KEEP");  // absent: slot untouched
  EXPECT_EQ(memcmp(back.slot(1), im.slot(1), 8), 0);
}

TEST(IsoUnpack, AbsentFieldThirtyNineKeepsItsSlot) {
  Image req = Basic("0210", "000000");
  req.set(11, "000123");
  auto m = Pack(req);
  Image rec;
  // Only two bytes are copied; the terminator is the zero already in the fresh image.
  memcpy(rec.slot(39), "-3", 2);
  IsoSetText(rec.p(), 11, "999999");
  ASSERT_EQ(Unpack(m, rec), 0);
  EXPECT_EQ(rec.text(39), "-3");
  EXPECT_EQ(rec.text(11), "000123");
}

TEST(IsoUnpack, FieldSixtyLongerThanItsSlotStops) {
  // MTI, bitmap with 3, 11 and 60; field 60 says 250 bytes.
  std::vector<unsigned char> m = Hex("02 10 | 20 20 00 00 00 00 00 10 | 00 00 00 | 00 12 34 | 02 50");
  m.resize(m.size() + 250, 'z');
  Image rec;
  EXPECT_EQ(Unpack(m, rec), -60);
  EXPECT_EQ(rec.text(11), "001234");  // the fields before it stay unpacked
  // The length bytes stand just before the 250 data bytes, so the second is at size - 251. Setting
  // it turns 02 50 into 02 00. It must be done before the resize, which changes the size the index
  // is taken from.
  m[m.size() - 251] = 0x00;           // 200 fits the slot
  m.resize(m.size() - 50);
  EXPECT_EQ(Unpack(m, rec), 0);
  EXPECT_EQ(IsoGetLength(rec.p(), 60), 200);
}

TEST(IsoUnpack, NothingIsReadPastTheAnswer) {
  Image im = Basic("0210", "000000");
  im.set(2, "6037991234567890123");
  im.set(35, "6037991234567890=2512");
  im.set(37, "123456789012");
  im.set(39, "00");
  im.bytes(48, std::vector<unsigned char>(40, 'q'));
  im.bytes(63, std::vector<unsigned char>(33, 'k'));
  auto full = Pack(im);
  // The bitmap still announces the fields that were cut off, and field 63 is the last, so each
  // shorter prefix must be refused, the empty one included.
  for (size_t n = 0; n < full.size(); ++n) {
    Image rec;
    std::vector<unsigned char> cut(full.begin(), full.begin() + n);
    EXPECT_LT(Unpack(cut, rec), 0) << "accepted " << n << " of " << full.size() << " bytes";
  }
  Image rec;
  EXPECT_EQ(Unpack(full, rec), 0);
}

TEST(IsoUnpack, RefusesWhatThisProtocolDoesNotCarry) {
  // Bitmap bytes here: A0 is bits 1 and 3, 24 is bits 3 and 6, 60 is bits 2 and 3. Trouble with
  // the bitmap itself gives -1, trouble with a field its negated number.
  Image rec;
  // Secondary bitmap announced.
  EXPECT_EQ(Unpack(Hex("02 10 A0 00 00 00 00 00 00 00 | 00 00 00 | 00 00 00 00 00 00 00 00"), rec), -1);
  // Bit 6 set: the table has no row for field 6, its length is unknown.
  EXPECT_EQ(Unpack(Hex("02 10 24 00 00 00 00 00 00 00 | 00 00 00 | 00 00 00 00 00 00"), rec), -6);
  // A BCD length byte above the slot (0x99 on a 19-digit field).
  EXPECT_EQ(Unpack(Hex("02 10 60 00 00 00 00 00 00 00 | 99 11 11"), rec), -2);
  // Fewer bytes than the bitmap.
  EXPECT_EQ(Unpack(Hex("02 10 20 00"), rec), -1);
  EXPECT_EQ(Unpack(Hex("02"), rec), ISO_ERR_MTI);
  EXPECT_LT(IsoUnpack(g_IsoFieldDefinition, nullptr, 0, rec.p()), 0);
}

TEST(IsoUnpack, NibblesBecomeDigitsLettersAndSeparator) {
  // Field 3 as hex digits; track 2 nibble D becomes "=", nibble A becomes ':'.
  Image rec;
  // In track 2 a nibble is added to '0', so A gives ':' and D gives '='. The length 03 counts
  // digits, so the last nibble of A0 is filler and is dropped.
  ASSERT_EQ(Unpack(Hex("02 10 20 00 00 00 20 00 00 00 | 1A BC 0F | 03 5D A0"), rec), 0);
  EXPECT_EQ(rec.text(3), "1ABC0F");
  EXPECT_EQ(rec.text(35), "5=:");
}

TEST(Bitmap, BitsAndBounds) {
  unsigned char bm[8] = {};
  // Bits are numbered 1 to 64; other numbers change nothing and test as clear.
  BitmapSetBit(bm, 0);
  BitmapSetBit(bm, 65);
  BitmapSetBit(bm, -3);
  for (unsigned char b : bm) EXPECT_EQ(b, 0);
  EXPECT_EQ(BitmapTestBit(bm, 0), 0);
  EXPECT_EQ(BitmapTestBit(bm, 65), 0);
  BitmapSetBit(bm, 2);
  BitmapSetBit(bm, 8);
  BitmapSetBit(bm, 9);
  BitmapSetBit(bm, 64);
  // Bit 1 is the top bit of the first byte. Bits 2 and 8 give 0x40 + 0x01 = 0x41, bit 9 the 0x80
  // of the second byte and bit 64 the lowest bit of the last.
  EXPECT_EQ(ToHex(bm, 8), "41 80 00 00 00 00 00 01");
  EXPECT_TRUE(BitmapTestBit(bm, 64));
  EXPECT_FALSE(BitmapTestBit(bm, 63));
  BitmapClearBit(bm, 8);
  EXPECT_EQ(bm[0], 0x40);
  EXPECT_EQ(BitmapLength(bm), 8);
  // The top bit of an 8-byte block says that another block follows. The second argument limits how
  // far BitmapLength looks, and is 8 when left out.
  unsigned char two[24] = {0x80};
  two[8] = 0x80;
  EXPECT_EQ(BitmapLength(two), 8);  // an 8-byte bitmap is never read beyond
  EXPECT_EQ(BitmapLength(two, 16), 16);
  EXPECT_EQ(BitmapLength(two, 24), 24);
}

TEST(Numbers, DecimalHexAndBcd) {
  char buf[32];
  // The width is a minimum: shorter numbers get leading zeros, longer ones are kept whole, and
  // zero still gives one digit. The result is the text's length.
  EXPECT_EQ(IntToDecStr(buf, 0, 0), 1);
  EXPECT_STREQ(buf, "0");
  EXPECT_EQ(IntToDecStr(buf, 42, 6), 6);
  EXPECT_STREQ(buf, "000042");
  EXPECT_EQ(IntToDecStr(buf, 1234567, 3), 7);
  EXPECT_STREQ(buf, "1234567");
  EXPECT_EQ(IntToDecStr(buf, 5, 256 + 2), 2);  // width modulo 256
  EXPECT_STREQ(buf, "05");
  EXPECT_EQ(ByteToBcd(0), 0x00);
  EXPECT_EQ(ByteToBcd(99), 0x99);
  EXPECT_EQ(ByteToBcd(25), 0x25);
  EXPECT_EQ(BcdToByte(0x47), 47);
  EXPECT_EQ(NibbleToHexChar(9), '9');
  EXPECT_EQ(NibbleToHexChar(12), 'C');
  const unsigned char b[] = {0x00, 0x9F, 0xA5};
  EXPECT_EQ(BinToHexText(buf, b, 3), 6);
  EXPECT_STREQ(buf, "009FA5");
  // Zero bytes must still write the terminator, or buf would keep the text of the call before.
  EXPECT_EQ(BinToHexText(buf, b, 0), 0);
  EXPECT_STREQ(buf, "");
}

TEST(IsoSlots, WritersRefuseWhatDoesNotFit) {
  Image im;
  // The limit is the field's length, not the slot's size: nine characters and a terminator would
  // fit the 10-byte slot, yet are refused and the slot stays as it was.
  IsoSetText(im.p(), 41, "123456789");  // 9 characters for an 8-character field
  EXPECT_EQ(im.text(41), "");
  IsoSetText(im.p(), 41, "12345678");
  EXPECT_EQ(im.text(41), "12345678");
  std::vector<unsigned char> big(201, 1);
  IsoSetBytes(im.p(), 60, big.data(), 201);
  EXPECT_EQ(IsoGetLength(im.p(), 60), 0);
  IsoSetBytes(im.p(), 60, big.data(), 30);
  EXPECT_EQ(ToHex(im.slot(60), 2), "00 1E");
}

// Entries marked build are skipped. The others must come back byte for byte, so padding, length
// prefixes and field order all have to survive both directions.
TEST(IsoUnpack, GoldenAnswersUnpackAndPackBack) {
  for (const GoldenMessage &g : GoldenMessages()) {
    if (g.build) continue;
    SCOPED_TRACE(g.name);
    const auto wire = Hex(g.wire);
    Image rec;
    ASSERT_EQ(Unpack(wire, rec), 0);
    EXPECT_EQ(ToHex(Pack(rec)), ToHex(wire));
  }
}
