// The contactless EMV read against the simulated card: the six commands byte
// for byte from the reader log, field 55 decoded by a TLV reader of the test's
// own, the record's card fields, and the ways a card can fail the read.
#include <gtest/gtest.h>
#include <stdio.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DeviceStatus.h"
#include "EmvRead.h"
#include "ReqMakers.h"
#include "TranObj.h"
#include "cards.h"
#include "nfc_reader.h"

namespace {

// Built during static initialisation, so the reader's device file is in place before a fixture
// opens it.
const std::string g_root = cards::makeRoot("emv");
// Used twice: written into the card file, and given to openssl to work out the cryptogram
// independently.
const char kKey[] = "2B7E151628AED2A6ABF7158809CF4F3C";

// Tests append lines to this text to change the card. A repeated key takes its last value, as the
// second label= in the long label test shows.
std::string BaseCard(const std::string &pan = "6037991234567893") {
  return "type=emv\npan=" + pan +
         "\nexpiry=2912\nservice=201\ndiscretionary=0000012345\naid=A0000000031010\n"
         "label=SHETAB DEBIT\npsn=01\natc=1\n9F60=1A2B3C\nkey=" +
         kKey + "\n";
}

std::string Hex(const unsigned char *p, size_t n) {
  static const char d[] = "0123456789ABCDEF";
  std::string s;
  for (size_t i = 0; i < n; i++) s += d[p[i] >> 4], s += d[p[i] & 15];
  return s;
}

std::string AsciiHex(const std::string &s) { return Hex((const unsigned char *)s.data(), s.size()); }

// A BER-TLV reader after the EMV rules (Book 3, Annex B), independent of the
// program's: a tag continues while its bytes (after a first with 1F) have bit 8
// set; lengths in short form or 81..84 long form. Gives (tag, value) as hex,
// or nothing when the bytes are not a whole sequence.
std::vector<std::pair<std::string, std::string>> Decode(const unsigned char *p, size_t n) {
  std::vector<std::pair<std::string, std::string>> out;
  size_t i = 0;
  while (i < n) {
    size_t start = i;
    // 9F 26 is a two-byte tag: the low five bits of 9F are all set, and 26 has bit 8 clear and
    // ends it. 82 stands alone.
    if ((p[i++] & 0x1F) == 0x1F) {
      while (i < n && (p[i] & 0x80)) i++;
      i++;
    }
    // At least the length byte must follow; this also catches a tag that ran off the end.
    if (i >= n) return {};
    std::string tag = Hex(p + start, i - start);
    size_t len = p[i++];
    if (len & 0x80) {
      size_t k = len & 0x7F;
      // Refuses the indefinite form 80 and lengths of more than four bytes before reading them. 81
      // 91 gives k = 1 and a length of 145.
      if (k == 0 || k > 4 || i + k > n) return {};
      len = 0;
      while (k--) len = len << 8 | p[i++];
    }
    if (i + len > n) return {};
    out.push_back({tag, Hex(p + i, len)});
    i += len;
  }
  return out;
}

// Error output is discarded and a failed start gives an empty string, so a missing tool shows up
// as a wrong MAC size in the caller.
std::string Openssl(const std::string &args) {
  FILE *f = popen(("openssl " + args + " 2>/dev/null").c_str(), "r");
  if (!f) return "";
  char buf[256] = "";
  std::string s;
  while (fgets(buf, sizeof buf, f)) s += buf;
  pclose(f);
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

class EmvRead : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearTranObjs();
    // Marked before the reader opens, so that the log helpers leave out the lines of earlier
    // tests.
    mark_ = simtest::logLines(g_root).size();
    _NFC_Handle = mif_open("/dev/nfc");
    ASSERT_GE(_NFC_Handle, 0);
    // The card interface is activated before a read; tests that read more than once activate it
    // again themselves.
    emv_contactless_active_picc(_NFC_Handle);
  }
  void TearDown() override { mif_close(_NFC_Handle); }
  // Writes the card file, puts it in the field for the default 60 seconds and returns the read's
  // own result: 1 for success, 2 for no card, 3 for failure.
  int Read(const std::string &card, const char *amount = "5000") {
    cards::tap(g_root, cards::card(g_root, "card", card));
    return ReadContactlessEmv(amount);
  }
  std::vector<std::string> Log() { return simtest::logSince(g_root, mark_); }
  // The commands sent, as hex.
  std::vector<std::string> Commands() {
    std::vector<std::string> c;
    for (const std::string &l : Log())
      if (l.rfind("nfc > ", 0) == 0) c.push_back(l.substr(6));
    return c;
  }
  bool Deactivated() {
    for (const std::string &l : Log())
      if (l == "nfc deactivate") return true;
    return false;
  }
  size_t mark_ = 0;
};

TEST_F(EmvRead, SixCommandsAndField55ForAPurchaseOf5000) {
  char before[9] = "", after[9] = "";
  // The date is taken on both sides of the read, so that midnight passing in between does not fail
  // the date check.
  GetDateTime(before, nullptr);
  ASSERT_EQ(Read(BaseCard()), 1);
  GetDateTime(after, nullptr);

  const std::vector<std::string> c = Commands();
  ASSERT_EQ(c.size(), 6u);
  // 0E is the 14 characters of the name. With the five header bytes and the two at the end that
  // makes the 21 bytes expected below.
  EXPECT_EQ(c[0], "00A404000E" + AsciiHex("2PAY.SYS.DDF01") + "0200");
  EXPECT_EQ(c[1], "00A4040007A0000000031010");
  EXPECT_EQ(c[2],
            "80A800001383112400400288000000005000036403642101"
            "0200");
  // The last byte of the header, 0C, is file 1 shifted left by three with the low bits 100; the
  // byte before it is the record number.
  EXPECT_EQ(c[3], "00B2010C0200");
  EXPECT_EQ(c[4], "00B2020C0200");
  const size_t lengths[] = {21, 12, 26, 6, 6, 63};
  // The lengths are in bytes while the log is hex, hence the factor of two: 63 bytes are 126
  // digits.
  for (int i = 0; i < 6; i++) EXPECT_EQ(c[i].size(), 2 * lengths[i]) << i;
  // GENERATE AC: the fixed parts byte for byte, then the clock and the number.
  const std::string &g = c[5];
  ASSERT_EQ(g.size(), 126u);
  // 38 is 56 data bytes, which are the digits from 10 up to 122. The offsets below count hex
  // digits, so a six-byte amount takes twelve.
  EXPECT_EQ(g.substr(0, 10), "80AE800038");
  EXPECT_EQ(g.substr(10, 12), "000000005000");
  EXPECT_EQ(g.substr(22, 12), "000000000000");
  EXPECT_EQ(g.substr(34, 18), "036480000080000364");
  const std::string date = g.substr(52, 6), un = g.substr(60, 8), time = g.substr(76, 6);
  // Skips the first two digits of the year, since the command carries the date as YYMMDD.
  EXPECT_TRUE(date == std::string(before + 2) || date == std::string(after + 2)) << date;
  EXPECT_EQ(g.substr(58, 2), "01");
  EXPECT_EQ(g.substr(68, 8), "21240002");
  EXPECT_EQ(g.substr(82, 40), AsciiHex("ZAVP") + std::string(32, '0'));
  EXPECT_EQ(g.substr(122), "0100");
  for (char d : un) EXPECT_TRUE(d >= '0' && d <= '9') << un;
  for (char d : time) EXPECT_TRUE(d >= '0' && d <= '9') << time;

  const auto f = Decode(_Field55, (size_t)_Field55_Len);
  // The order is checked as well as the values. The date, time and number must equal those sent in
  // GENERATE AC, and 9F36 is 0002 although the card file starts at atc=1.
  const std::vector<std::pair<std::string, std::string>> want = {{"5F2A", "0364"},
                                                                 {"5F34", "01"},
                                                                 {"82", "1980"},
                                                                 {"84", AsciiHex("2PAY.SYS.DDF01")},
                                                                 {"95", "8000008000"},
                                                                 {"9A", date},
                                                                 {"9C", "01"},
                                                                 {"9F02", "000000005000"},
                                                                 {"9F03", "000000000000"},
                                                                 {"9F08", "0002"},
                                                                 {"9F10", "06010A03A00000"},
                                                                 {"9F1A", "0364"},
                                                                 {"9F21", time},
                                                                 {"9F26", "(cryptogram)"},
                                                                 {"9F27", "80"},
                                                                 {"9F34", "240002"},
                                                                 {"9F35", "21"},
                                                                 {"9F36", "0002"},
                                                                 {"9F37", un}};
  ASSERT_EQ(f.size(), want.size());
  for (size_t i = 0; i < want.size(); i++) {
    EXPECT_EQ(f[i].first, want[i].first) << i;
    // The text for 9F26 is only a placeholder; its value is checked against openssl further down,
    // at index 13 of this list.
    if (want[i].first != "9F26") {
      EXPECT_EQ(f[i].second, want[i].second) << want[i].first;
    }
  }

  // The cryptogram is the card's: CMAC under its key over the command data, AIP and counter.
  char tmpl[] = "/tmp/emvmacXXXXXX";
  int fd = mkstemp(tmpl);
  ASSERT_GE(fd, 0);
  std::vector<unsigned char> data;
  // The 56 data bytes of GENERATE AC, then the AIP and the counter as the card returned them: 60
  // bytes in all.
  const std::string macData = g.substr(10, 112) + "1980" + "0002";
  for (size_t i = 0; i < macData.size(); i += 2)
    data.push_back((unsigned char)std::stoi(macData.substr(i, 2), nullptr, 16));
  ASSERT_EQ(write(fd, data.data(), data.size()), (ssize_t)data.size());
  close(fd);
  std::string mac = Openssl(std::string("mac -cipher AES-128-CBC -macopt hexkey:") + kKey + " -in " + tmpl + " CMAC");
  unlink(tmpl);
  // A full CMAC is 16 bytes, or 32 digits. The card returns the first eight bytes, so the checks
  // compare 16 digits.
  ASSERT_EQ(mac.size(), 32u) << "openssl mac: " << mac;
  EXPECT_EQ(f[13].second, mac.substr(0, 16));
  EXPECT_EQ(std::string(g_TranObj.szEmvCryptogram), mac.substr(0, 16));

  // The record's card fields.
  EXPECT_EQ(g_TranObj.CardEntryMethod, 2);
  // The number, D, expiry 2912, service 201 and the card file's discretionary digits 0000012345.
  EXPECT_STREQ(TranSlot(&g_TranObj, TRAN_SLOT_F35),
               "6037991234567893D2912201000001234"
               "5");
  EXPECT_STREQ(EMV_Track2, "6037991234567893D29122010000012345");
  EXPECT_STREQ(TranSlot(&g_TranObj, TRAN_SLOT_F2), "6037991234567893");
  EXPECT_STREQ(g_TranObj.szEmvAID, "A0000000031010");
  // Compares all 16 bytes: twelve characters and four zeros. The explicit length keeps those zeros
  // in the expected string.
  EXPECT_EQ(std::string(g_TranObj.szEmvAppLabel, sizeof g_TranObj.szEmvAppLabel),
            std::string("SHETAB DEBIT\0\0\0\0", 16));
  EXPECT_STREQ(g_TranObj.szPanTail, "7893");
  EXPECT_STREQ(EMV_9F60, "\x1A\x2B\x3C");
  // A successful read leaves the card active; the failing reads further down must deactivate it.
  EXPECT_FALSE(Deactivated());

  // The reader log holds no card number, track data or cryptogram.
  for (const std::string &l : Log()) {
    // Looks for the last ten digits only, which also catches the number inside track data.
    EXPECT_EQ(l.find("1234567893"), std::string::npos) << l;
    EXPECT_EQ(l.find(mac.substr(0, 16)), std::string::npos) << l;
  }
}

// The accepted cases have 13, 17 and 19 digits and the refused ones 12 and 20, which brackets the
// range 13 to 19.
TEST_F(EmvRead, CardNumberUpToTheSeparatorWhateverItsLength) {
  struct {
    std::string pan;
    int result;
  } cases[] = {{"6037991234567", 1},
               {"60379912345678901", 1},
               {"6037991234567890123", 1},
               {"603799123456", 3},
               {"60379912345678901234", 3}};
  for (auto &c : cases) {
    ClearTranObjs();
    emv_contactless_active_picc(_NFC_Handle);
    ASSERT_EQ(Read(BaseCard(c.pan)), c.result) << c.pan;
    // A refused number must not stay behind in the record, so its slot is expected to be empty.
    EXPECT_STREQ(TranSlot(&g_TranObj, TRAN_SLOT_F2), c.result == 1 ? c.pan.c_str() : "") << c.pan;
  }
}

TEST_F(EmvRead, WithoutTag84Field55LeavesThatObjectOut) {
  ASSERT_EQ(Read(BaseCard() + "omit=84\n"), 1);
  const auto f = Decode(_Field55, (size_t)_Field55_Len);
  // One object fewer than the 19 of the full read, with 82 and 95 now side by side.
  ASSERT_EQ(f.size(), 18u);
  EXPECT_EQ(f[2].first, "82");
  EXPECT_EQ(f[3].first, "95");
}

TEST_F(EmvRead, ALabelLongerThanItsFieldKeepsItsTerminator) {
  ASSERT_EQ(Read(BaseCard() + "label=SIXTEEN CHARS 16\n"), 1);
  // The label has 16 characters and the field 16 bytes, so the last character gives way to the
  // terminating zero.
  EXPECT_EQ(std::string(g_TranObj.szEmvAppLabel, 16), std::string("SIXTEEN CHARS 1\0", 16));
}

// The number of commands shows where each read stopped. Without 9F26 all six are sent and the last
// answer is refused; without 57 the read ends after the first record, at four.
TEST_F(EmvRead, FailingCardsEndWithFailureAndADeactivate) {
  struct {
    const char *fault;
    size_t commands;  // commands sent before the read gave up
  } cases[] = {
      {"omit=9F26", 6},       {"empty=PPSE", 1},      {"empty=AID", 2},         {"empty=GPO", 3},
      {"empty=READ1", 4},     {"empty=READ2", 5},     {"empty=GENAC", 6},       {"status.PPSE=6A82", 1},
      {"status.AID=6A81", 2}, {"status.GPO=6985", 3}, {"status.READ1=6A83", 4}, {"status.GENAC=6985", 6},
      {"omit=57", 4},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.fault);
    ClearTranObjs();
    // Marked again for each case; otherwise the commands and deactivations of earlier cases would
    // be counted too.
    mark_ = simtest::logLines(g_root).size();
    emv_contactless_active_picc(_NFC_Handle);
    EXPECT_EQ(Read(BaseCard() + c.fault + "\n"), 3);
    EXPECT_EQ(Commands().size(), c.commands);
    EXPECT_TRUE(Deactivated());
    EXPECT_STREQ(g_TranObj.szEmvCryptogram, "");
  }
  // READ RECORD 2 is not used: its error status does not stop the read.
  mark_ = simtest::logLines(g_root).size();
  emv_contactless_active_picc(_NFC_Handle);
  // An error status on the second record is tolerated, while an empty answer to the same command
  // ends the read in the table above.
  EXPECT_EQ(Read(BaseCard() + "status.READ2=6A83\n"), 1);
  EXPECT_FALSE(Deactivated());
}

TEST_F(EmvRead, NoCardReadyAndBadAmounts) {
  cards::leaveField(g_root);
  EXPECT_EQ(ReadContactlessEmv("5000"), 2);
  // With nothing in the field the read ends with 2 before it sends a command.
  EXPECT_TRUE(Commands().empty());
  emv_contactless_active_picc(_NFC_Handle);
  // Thirteen digits do not fit the six-byte amount, and a letter is no digit. Both are refused
  // before the first command, as the empty list at the end shows.
  EXPECT_EQ(Read(BaseCard(), "1234567890123"), 3);
  emv_contactless_active_picc(_NFC_Handle);
  EXPECT_EQ(Read(BaseCard(), "12a4"), 3);
  EXPECT_TRUE(Commands().empty());
}

TEST_F(EmvRead, UnpredictableNumbersDifferWithinOneSecond) {
  std::vector<std::string> seen;
  for (int i = 0; i < 3; i++) {
    emv_contactless_active_picc(_NFC_Handle);
    ASSERT_EQ(Read(BaseCard()), 1);
    const auto f = Decode(_Field55, (size_t)_Field55_Len);
    // 9F37 is the last object of field 55, so back() holds the number. Reads this close together
    // would repeat a number drawn from the clock's seconds alone.
    seen.push_back(f.back().second);
  }
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_NE(seen[1], seen[2]);
}

TEST(EmvAmount, PaddingAndBcd) {
  char out[16];
  PadLeft(12, '0', "5000", out);
  EXPECT_STREQ(out, "000000005000");
  // Padding never cuts: a text longer than the width comes back whole.
  PadLeft(3, '*', "12345", out);
  EXPECT_STREQ(out, "12345");
  unsigned char b[6];
  ASSERT_EQ(AmountToBcd6("5000", b), 0);
  EXPECT_EQ(Hex(b, 6), "000000005000");
  ASSERT_EQ(AmountToBcd6("999999999999", b), 0);
  EXPECT_EQ(Hex(b, 6), "999999999999");
  // Twelve digits fill the six bytes exactly and a thirteenth is refused; an empty amount counts
  // as zero.
  EXPECT_EQ(AmountToBcd6("1000000000000", b), -1);
  EXPECT_EQ(AmountToBcd6("", b), 0);
  EXPECT_EQ(Hex(b, 6), "000000000000");
}

}  // namespace
