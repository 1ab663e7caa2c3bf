// The PIN prompt and the format-0 PIN block: the known blocks, each
// recomputed from its clear block by openssl, the prompt's screens, and no
// trace of PIN, block or PAN on the console.
#include <stdio.h>
#include <string.h>

#include "InputDialogs.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "steps_env.h"

namespace {

// The one DES key behind both sides of the comparison: SetUp gives it to the terminal's
// configuration and opensslDes gets it directly. The expected blocks in
// KnownBlocksAgreeWithOpenssl hold only for this key, so a new key needs new blocks.
const char *kKey = "9E3F61BD27C5A04D";

// Takes a length because a binary block may contain zero bytes; upper case, so the text compares
// directly with the expected blocks and with xxd -u.
std::string hex(const unsigned char *p, size_t n) {
  std::string s;
  char b[3];
  for (size_t i = 0; i < n; i++) {
    snprintf(b, sizeof b, "%02X", p[i]);
    s += b;
  }
  return s;
}

// ISO 9564 format 0, built here from the definition.
std::string clearBlock(const std::string &pin, const std::string &pan) {
  std::string pinField = "0" + std::to_string(pin.size()) + pin + std::string(14 - pin.size(), 'F');
  // The 12 digits before the check digit: starting 13 from the end and taking 12 leaves the last
  // one out.
  std::string panField = "0000" + pan.substr(pan.size() - 13, 12);
  std::string out;
  for (int i = 0; i < 16; i++) {
    int v = std::stoi(pinField.substr(i, 1), nullptr, 16) ^ std::stoi(panField.substr(i, 1), nullptr, 16);
    out += "0123456789ABCDEF"[v];
  }
  return out;
}

// Both arguments go into a shell command unescaped, so pass hex digits only. When the pipeline
// prints nothing the result is empty, which fails the caller's comparison.
std::string opensslDes(const std::string &clearHex, const std::string &key) {
  // Without -nopad, openssl would add a whole padding block to the 8 bytes and the output would no
  // longer be 16 digits. OpenSSL 3 keeps single DES in the legacy provider.
  std::string cmd = "printf '%s' '" + clearHex + "' | xxd -r -p | openssl enc -des-ecb -nopad -K " + key +
                    " -provider legacy -provider default | xxd -p -u";
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return "";
  char buf[64] = "";
  if (!fgets(buf, sizeof buf, p)) buf[0] = 0;
  pclose(p);
  std::string s = buf;
  while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
  return s;
}

// The PIN's digits as key codes, closed by Enter (13).
std::vector<int> keysOf(const std::string &pin) {
  std::vector<int> k(pin.begin(), pin.end());
  k.push_back(13);
  return k;
}

class PinBlock : public ::testing::Test {
 protected:
  // Runs before each test, so the key that NoKeyNoBlock clears is back for the next one.
  void SetUp() override {
    ps::put("TRANSACTION.PINBLOCKKEY", kKey);
    ps::put("TRANSACTION.CARDPROGPINBLOCK", "d14e0b7f93c2a865");
  }
};

TEST_F(PinBlock, KnownBlocksAgreeWithOpenssl) {
  struct Case {
    const char *pan, *pin, *block;
  } cases[] = {
      {"4111111111111111", "1234", "C0C1CD7B90A64C66"},
      {"6037991234567890", "0000", "A11B55D46878EFD5"},
      {"6274121234567890123", "9876", "B2277605E91AD047"},
      {"5022291234567", "1234", "CBB0A4F64BEAE25C"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pan);
    ps::newRecord(TRANS_SALE, c.pan, "000000150000");
    // Drops keys left from the previous case, so that GetPin reads only the PIN queued next.
    kbFlush();
    st::sendKeys(keysOf(c.pin));
    int r = -1;
    std::string console = ps::stdoutOf([&] { r = GetPin(); });
    ASSERT_EQ(r, 0);
    EXPECT_STREQ(g_TranObj.szPinBlockHex, c.block);
    const unsigned char *f52 = reinterpret_cast<const unsigned char *>(TranSlot(&g_TranObj, TRAN_SLOT_F52));
    EXPECT_EQ(hex(f52, 8), c.block);
    // The slot's two bytes after the 8-byte block must be zero.
    EXPECT_EQ(f52[8], 0);
    EXPECT_EQ(f52[9], 0);
    EXPECT_EQ(opensslDes(clearBlock(c.pin, c.pan), kKey), c.block);
    EXPECT_EQ(console.find(c.pan), std::string::npos);
    EXPECT_EQ(console.find(c.block), std::string::npos);
    EXPECT_EQ(console.find(clearBlock(c.pin, c.pan)), std::string::npos);
  }
}

TEST_F(PinBlock, PanFieldAndLengths) {
  char out[20];
  EXPECT_EQ(MakePanBlock("4111111111111111", out), 0);
  EXPECT_STREQ(out, "0000111111111111");
  EXPECT_EQ(MakePanBlock("6274121234567890123", out), 0);
  EXPECT_STREQ(out, "0000123456789012");  // digits 7 to 18
  // 12 here is an error code, not a length: PANs of 12 and of 20 digits are both refused with it.
  EXPECT_EQ(MakePanBlock("411111111111", out), 12);
  EXPECT_EQ(MakePanBlock("41111111111111111111", out), 12);
  // Track-2 form: the PAN ends at '='.
  char pin[20] = "1234";
  // The buffer is both input and output: the PIN is replaced by 16 hex digits and a terminator, so
  // it needs at least 17 bytes.
  CalcPinBlock(pin, "4111111111111111=2512");
  EXPECT_STREQ(pin, "C0C1CD7B90A64C66");

  // A PAN of 12 digits ends the step before any prompt.
  ps::newRecord(TRANS_SALE, "411111111111", "000000150000");
  EXPECT_EQ(GetOnlinePin(), 12);
  EXPECT_EQ(GetPin(), 22);
}

TEST_F(PinBlock, CardProgrammeGetsTheFixedValueWithoutPrompt) {
  ps::newRecord(TRANS_SALE, "6037991234567890", "000000150000");
  g_TranObj.bCardProg = 1;
  g_TranObj.nCardProgKind = 1;
  ps::Shown s = ps::runShown([] { return GetPin(); }, {});
  EXPECT_EQ(s.result, 0);
  EXPECT_FALSE(s.settled);  // nothing was drawn
  // The setting is lower-case hex text; the slot holds its 8 raw bytes, which hex() prints in
  // upper case.
  EXPECT_EQ(hex(reinterpret_cast<const unsigned char *>(TranSlot(&g_TranObj, TRAN_SLOT_F52)), 8), "D14E0B7F93C2A865");
  EXPECT_STREQ(g_TranObj.szPinBlockHex, "");
}

TEST_F(PinBlock, NoKeyNoBlock) {
  ps::put("TRANSACTION.PINBLOCKKEY", "");
  ps::newRecord(TRANS_SALE, "4111111111111111", "000000150000");
  kbFlush();
  st::sendKeys(keysOf("1234"));
  EXPECT_EQ(GetPin(), 22);
  EXPECT_STREQ(g_TranObj.szPinBlockHex, "");
  const char *f52 = TranSlot(&g_TranObj, TRAN_SLOT_F52);
  // Compares 8 bytes by explicit length; a plain C string would end at the first zero and prove
  // nothing about the rest.
  EXPECT_EQ(std::string(f52, 8), std::string(8, '\0'));
}

// The prompt's screen is the password dialog with the amount line, or the plain
// line for types without an amount; a cancel gives 2013.
TEST_F(PinBlock, PromptScreens) {
  struct Case {
    int type;
    const char *amount;
    // Multiplies the amount shown: 3 vouchers of 20,000 must appear as 60,000.
    int vouchers;
    const char *line;
    bool big;
  } cases[] = {
      {TRANS_SALE, "000001500000", 0, "مبلغ 1,500,000 ریال", true},
      {TRANS_SALE_SPECIAL_BIN, "000000000900", 0, "مبلغ 900 ریال", true},
      {TRANS_TOPUP, "000000020000", 3, "مبلغ 60,000 ریال", true},
      {TRANS_BALANCE, "", 0, " رمز کارت را وارد کنید\u200e", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.line);
    ps::newRecord(c.type, "6037991234567890", c.amount);
    g_TranObj.nVoucherCount = c.vouchers;
    kbFlush();
    // One digit, then cancel (27). The reference dialog below gets the same keys, so both screens
    // are compared in the same state.
    ps::Shown got = ps::runShown([] { return GetOnlinePin(); }, {'1', 27});
    EXPECT_EQ(got.result, 2013);
    ASSERT_TRUE(got.settled);
    kbFlush();
    ps::Shown want = ps::runShown(
        [&] {
          char buf[8] = "";
          return c.big ? GetPassword2("ورود رمز", c.line, "الزاما توسط مشتری", 4, 4, buf)
                       : GetPassword("ورود رمز", c.line, "الزاما توسط مشتری", 4, 4, buf);
        },
        {'1', 27});
    ASSERT_TRUE(want.settled);
    EXPECT_TRUE(ps::sameScreen(got.shot, want.shot));
  }
  // Three digits are not a PIN.
  ps::newRecord(TRANS_SALE, "6037991234567890", "000000001000");
  kbFlush();
  // Enter after three digits must not end the prompt; the cancel that follows does, hence 2013.
  st::sendKeys({'1', '2', '3', 13, 27});
  EXPECT_EQ(GetOnlinePin(), 2013);
}

}  // namespace
