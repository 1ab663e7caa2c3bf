// The contactless purchase on the headless display: amount first, the card
// tapped once its box shows, PIN, then the request as packed for the host
// (field 22 "071", field 55 of the card read) over a scripted exchange; and
// with CHIP_ONLINE the same purchase through the online engine to tools/host.
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "EmvRead.h"
#include "HostEntries.h"
#include "IsoCodec.h"
#include "Journal.h"
#include "PrintEntries.h"
#include "PurchasePending.h"
#include "ReqMakers.h"
#include "Startup.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "cards.h"
#include "magcard.h"
#include "magstripe.h"
#include "steps_env.h"
#ifdef CHIP_ONLINE
#include "host_proc.h"
#endif

// The receipts (and without CHIP_ONLINE the exchange) as this test scripts them;
// everything else is the program's.
namespace {
// Names of the scripted calls in the order the flow made them. The tests compare the whole list,
// so an extra, missing or reordered call fails them.
std::vector<std::string> g_seen;
[[maybe_unused]] unsigned char g_sent[ISO_IMAGE_SIZE];  // the request as the host would unpack it
// Stays -1 until the scripted exchange runs, then holds IsoPack's result, or -2 when the packed
// frame could not be unpacked again.
int g_packed = -1;
}  // namespace

#ifndef CHIP_ONLINE
// Stands in for the exchange: packs the record's image as a request, unpacks that frame into
// g_sent for the checks, then writes an approval into the record.
int OnlineCommProcNoVerify(uint8_t, uint8_t) {
  g_seen.push_back("online");
  IsoSetText(g_TranObj.IsoImage, 11, "000123");  // the engine's STAN
  unsigned char frame[ISO_FRAME_SIZE];
  unsigned short len = 0;
  // The request is packed before the response code and the 0210 type go into the same image;
  // packed later, g_sent would show the answer instead of the request.
  g_packed = IsoPack(g_IsoFieldDefinition, g_TranObj.IsoImage, frame, &len, sizeof frame);
  memset(g_sent, 0, sizeof g_sent);
  if (g_packed == 1 && IsoUnpack(g_IsoFieldDefinition, frame, len, g_sent) != 0) g_packed = -2;
  memcpy(g_TranObj.RespCode, "00", 2);
  IsoSetText(g_TranObj.IsoImage, 39, "00");
  IsoSetText(g_TranObj.IsoImage, 0, "0210");
  // Needs the approval already in the record. The chip purchase test then expects one entry from
  // Journal_Count(2).
  SaveVerifyTranData();  // as the engine keeps an approval's advice
  return 0;
}
#endif
int PrintTransaction(int r) {
  // Customer_Copy is 0 while the customer's copy prints and nonzero for the merchant's, which is
  // what SetMerchantCopy sets.
  g_seen.push_back((Customer_Copy ? "merchant copy " : "customer copy ") + std::to_string(r));
  return 0;
}
void SetMerchantCopy(void) { Customer_Copy = 1; }
int SaveLastTicket() { return 0; }
void DisplayResp(void) { g_seen.push_back("result screen"); }
// Draws a real frame as well as recording the call, because RunSteps only moves to its next step
// when the display changes.
void ShowTranSuccess(void) {
  g_seen.push_back("success screen");
  UIDispCls();
  UIDispText(10, 10, 300, 40, 1, "OK", 1, 0);
  UIDispFlip();
}

namespace {

using Step = std::function<void()>;

// Runs fn; another thread takes each step once a new screen waits for keys.
int RunSteps(const std::function<int()> &fn, const std::vector<Step> &steps) {
  // Starts from a blank frame, and takes the first shot before fn runs, so that even the first
  // screen of the flow counts as new.
  UIDispCls();
  UIDispFlip();
  st::Shot before = st::shot();
  std::atomic<bool> done{false};
  std::thread watcher([&] {
    for (const Step &step : steps) {
      st::Shot s;
      // Without a new screen the remaining steps are dropped, so a flow that ends early leaves its
      // later keys unsent.
      if (!probe::awaitNewScreen(before, s, done, 30000)) return;
      // Moves the baseline before acting, so the screen that this step brings up is already a new
      // one for the next step.
      before = s;
      step();
    }
  });
  int r = fn();
  // Must be set before the join: it is what the watcher's wait is given to learn that no further
  // screen will come.
  done = true;
  watcher.join();
  return r;
}

// The keys are captured by value, since the step runs later on the watcher thread, after the
// caller's vector is gone.
Step Keys(std::vector<int> k) {
  return [k] { st::sendKeys(k); };
}

[[maybe_unused]] std::string Text(const unsigned char *image, int field) {
  return std::string((const char *)IsoSlot(image, field));
}

// A binary slot starts with a two-byte big-endian length: 00 91 means that 145 bytes follow.
[[maybe_unused]] std::vector<unsigned char> Bytes(const unsigned char *image, int field) {
  const unsigned char *s = IsoSlot(image, field);
  int n = s[0] << 8 | s[1];
  return std::vector<unsigned char>(s + 2, s + 2 + n);
}

class ContactlessSale : public ::testing::Test {
 protected:
  // The magnetic reader's simulated device has to exist before magOpen opens it, and it is then
  // shared by the whole suite.
  static void SetUpTestSuite() {
    cards::writeFile(st::root() + "/dev/nfc", "");
    simMagCreate("/dev/magcard0");
    magOpen();
  }
  void SetUp() override {
    // The issuer is found through linked keys: BINRANGES._1 names RANGE_1, whose bounds are both
    // 603799, the first six digits of the tapped and of the swiped card.
    const char *lines[][2] = {
        {"TERMINAL.NEEDTMS", "1"},
        {"TERMINAL.FIRSTPRINT", "0"},
        {"TERMINAL.LIMITPRINT", "0"},
        {"TERMINAL.SECONDPRINT", "1"},
        {"TERMINAL.SECONDPRINTFAST", "0"},
        {"TRANSACTION.TIP", "0"},
        {"TRANSACTION.PINPAD", "0"},
        {"TRANSACTION.CONFIRMATIONMSG.SALE", "NONE"},
        {"TRANSACTION.PINBLOCKKEY", "9E3F61BD27C5A04D"},
        {"RECEIPT.HEADER.LN1", "فروشگاه نمونه"},
        {"TRANSACTION.PREDIAL", "N"},
        {"TRANSACTION.PCPOSPLOVEN", "0"},
        {"ACQS._1.HOST.TID", "12345678"},
        {"ACQS._1.HOST.MID", "123456789012345"},
        {"ACQS._1.HOST.NII", "0001"},
        {"ACQS._1.HOST.TPDU", "6000010000"},
        {"CARDBINS.COUNT", "1"},
        {"CARDBINS.RANGE_1.LOW", "603799"},
        {"CARDBINS.RANGE_1.HIGH", "603799"},
        {"ACQS.COUNT", "1"},
        {"ACQS._1.ISSUERS.COUNT", "1"},
        {"ACQS._1.ISSUERS._1.ID", "MELLI"},
        {"ACQS._1.ISSUERS._1.BINRANGES.COUNT", "1"},
        {"ACQS._1.ISSUERS._1.BINRANGES._1", "RANGE_1"},
        {"ISSUER.MELLI.NAME", "ملی"},
    };
    for (auto &l : lines) ps::put(l[0], l[1]);
    // These globals outlive a test, so each one is put back before the next flow starts.
    g_seen.clear();
    g_packed = -1;
    Customer_Copy = 0;
    m_bIs3000seri = 0;
    Journal_Clear(2);
    // A tapped card stays for 60 seconds by default, long enough to be still in the field when the
    // next test begins.
    cards::leaveField(st::root());
    magReset();
    ps::newRecord(TRANS_SALE);
    g_TranObj.CardEntryMethod = 2;  // the customer menu's contactless purchase
    kbFlush();
    // Taken last, so that Logged sees only what the flow under test writes and none of the setup.
    mark_ = st::logMark();
  }
  // The card file is written when the step runs, not when the list is built. Expiry 2912, service
  // 201 and 9F60 come back in the checks on fields 35 and 56.
  Step Tap() {
    return [] {
      cards::tap(st::root(), cards::card(st::root(), "tapped",
                                         "type=emv\npan=6037991234567893\nexpiry=2912\nservice=201\n"
                                         "aid=A0000000031010\nlabel=SHETAB DEBIT\npsn=01\n9F60=1A2B3C\n"
                                         "key=2B7E151628AED2A6ABF7158809CF4F3C\n"));
    };
  }
  bool Logged(const std::string &line) {
    for (const std::string &l : st::logSince(mark_))
      if (l.find(line) != std::string::npos) return true;
    return false;
  }
  size_t mark_ = 0;
};

// Ends with the Enter code 13. The digits 15000 become 000000015000 in field 4 and 00 00 00 01 50
// 00 in tag 9F02.
const std::vector<int> kAmount = {'1', '5', '0', '0', '0', 13};
const std::vector<int> kPin = {'1', '2', '3', '4', 13};

#ifndef CHIP_ONLINE
TEST_F(ContactlessSale, AmountThenTapThenPinGoesOnlineWithTheChipData) {
  // Each step answers one new screen, so adding or removing a screen in the flow shifts the steps
  // that follow.
  EXPECT_EQ(RunSteps([] { return Sale_EMV(1); }, {Keys(kAmount), Tap(), Keys(kPin), Keys({8}), Keys({13})}), 22);
  EXPECT_EQ(g_seen, std::vector<std::string>({"online", "success screen", "customer copy 0", "merchant copy 0"}));
  ASSERT_EQ(g_packed, 1);
  EXPECT_EQ(Text(g_sent, 22), "071");
  EXPECT_EQ(Text(g_sent, 25), "00");
  EXPECT_EQ(Text(g_sent, 4), "000000015000");
  // The host reads the separator nibble D as "=".
  EXPECT_EQ(Text(g_sent, 35), "6037991234567893=29122010000000000");
  const std::vector<unsigned char> f55 = Bytes(g_sent, 55);
  ASSERT_EQ(f55.size(), (size_t)_Field55_Len);
  // What went to the host must be the very bytes the card read left in _Field55, not a rebuilt
  // copy.
  EXPECT_EQ(memcmp(f55.data(), _Field55, f55.size()), 0);
  // 9F02 in field 55 carries the amount typed before the tap.
  const unsigned char amount[] = {0x9F, 0x02, 0x06, 0x00, 0x00, 0x00, 0x01, 0x50, 0x00};
  // Searches the whole field, so the check does not depend on where 9F02 stands among the objects.
  EXPECT_NE(std::search(f55.begin(), f55.end(), amount, amount + sizeof amount), f55.end());
  // Field 56 begins with the raw bytes of the card's 9F60, not with their hex text.
  EXPECT_EQ(Text(g_sent, 56).substr(0, 3), "\x1A\x2B\x3C");
  EXPECT_EQ(g_TranObj.CardEntryMethod, 2);
  EXPECT_STREQ(g_TranObj.szMerchantName, "فروشگاه نمونه");
  EXPECT_EQ(Journal_Count(2), 1);  // the advice is kept for sending
  EXPECT_TRUE(Logged("nfc close"));
}

TEST_F(ContactlessSale, CancelOnTheAmountLeavesBeforeTheReaderOpens) {
  EXPECT_EQ(RunSteps([] { return Sale_EMV(1); }, {Keys({27})}), 25);
  EXPECT_FALSE(Logged("nfc open"));
  EXPECT_TRUE(g_seen.empty());
}

// The record starts with entry method 2 and must end with 1. The stripe's number ends in 7890 and
// the chip card's in 7893, so field 35 shows which card was used.
TEST_F(ContactlessSale, ASwipeDuringTheWaitMakesAStripePurchase) {
  Step swipe = [] {
    SimMagTrack t[3] = {{nullptr, 0}, {"6037991234567890=2512101000012345678", 0}, {nullptr, 0}};
    simMagFeed("/dev/magcard0", t);
  };
  EXPECT_EQ(RunSteps([] { return Sale_EMV(1); }, {Keys(kAmount), swipe, Keys(kPin), Keys({8}), Keys({13})}), 22);
  ASSERT_EQ(g_packed, 1);
  EXPECT_EQ(g_TranObj.CardEntryMethod, 1);
  EXPECT_NE(Text(g_sent, 22), "071");
  EXPECT_EQ(IsoGetLength(g_sent, 55), 0);
  EXPECT_EQ(Text(g_sent, 35), "6037991234567890=2512101000012345678");
}

TEST_F(ContactlessSale, FifteenSecondsWithoutACardEndTheFlow) {
  unsigned t0 = st::now();
  // The result is 22, the same as for a finished purchase; the empty g_seen is what shows that
  // nothing was sent or printed.
  EXPECT_EQ(RunSteps([] { return Sale_EMV(1); }, {Keys(kAmount)}), 22);
  EXPECT_GE(st::now() - t0, 15000u);
  EXPECT_TRUE(g_seen.empty());
  EXPECT_TRUE(Logged("nfc close"));
}

#else
TEST_F(ContactlessSale, ATappedCardPaysThroughTheHost) {
  HostProc host;  // approves every request
  ASSERT_GT(host.port(), 0);
  const char *keys[][2] = {{"TRANSACTION.MEDIA", "IP"},
                           {"TRANSACTION.TIMEOUT.CONNECT.ETH", "5"},
                           {"TRANSACTION.TIMEOUT.RECEIVE.ETH", "5"},
                           {"ACQS._1.HOST.ETH._1.IP", "127.0.0.1"},
                           {"TRANSACTION.STAN", "123"},
                           {"TRANSACTION.AUTO_RRN", "0"},
                           {"TERMINAL.VERSION", "2.1"}};
  for (auto &k : keys) ps::put(k[0], k[1]);
  // Set apart from the table because the port is known only once the host process runs.
  ps::put("ACQS._1.HOST.ETH._1.PORT", std::to_string(host.port()));
  const int r = RunSteps([] { return Sale_EMV(1); }, {Keys(kAmount), Tap(), Keys(kPin), Keys({8}), Keys({13})});
  WaitPendingTrans();
  DisconnectHost(1);
  EXPECT_EQ(r, 22);
  const std::vector<std::string> sale = host.Lines("recv", {"mti=0200"});
  ASSERT_EQ(sale.size(), 1u);
  EXPECT_EQ(RecordField(sale[0], 22), "071");
  EXPECT_EQ(RecordField(sale[0], 4), "000000015000");
  // The host's record shows two stars for each byte, so this proves the length of field 55 and not
  // its content.
  EXPECT_EQ(RecordField(sale[0], 55), std::string(2 * (size_t)_Field55_Len, '*'));  // chip data, masked
  // Keeps the masked comparison from passing on an empty field, where both sides would be empty
  // strings.
  EXPECT_GT(_Field55_Len, 60);
  EXPECT_EQ(std::string(g_TranObj.RespCode, 2), "00");
  // There is no "online" entry here, since the real engine takes the place of the scripted
  // exchange.
  EXPECT_EQ(g_seen, std::vector<std::string>({"success screen", "customer copy 0", "merchant copy 0"}));
  // The advice goes out apart from the sale, so the check waits for its line instead of reading
  // the log once.
  EXPECT_TRUE(host.WaitLines(1, "recv", {"mti=0220"}));  // the advice follows
}

#endif

}  // namespace
