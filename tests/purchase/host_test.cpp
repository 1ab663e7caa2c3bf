// The purchase end to end against tools/host on loopback: amount and PIN typed
// on the headless display, the real engine, receipts and journals; after each
// answer the journals, the reversal and advice files and what the host got.
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HostEntries.h"
#include "Journal.h"
#include "MsgBox.h"
#include "OnlineEngine.h"
#include "PrintCanvas.h"
#include "PrintReceipt.h"
#include "Startup.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "host_proc.h"
#include "steps_env.h"

namespace {

int count(int id) {
  int n = Journal_Count(id);
  return n < 0 ? 0 : n;
}

// The bytes of journal file id as they are on storage.
std::string FileOf(int id) {
  std::string out;
  FILE *f = fopen(REC_FILE_NAME[id], "rb");
  if (!f) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  fclose(f);
  return out;
}

bool Zeros(const std::string &bytes, size_t at, size_t n) {
  return bytes.size() >= at + n && bytes.find_first_not_of('\0', at) >= at + n;
}

// The jobs printed since job n, each as head (no result line), customer or
// merchant with ok or failed.
std::string jobsSince(int n) {
  std::string out;
  for (int i = n + 1; i <= ps::jobCount(); ++i) {
    const std::string t = ps::jobText(i);
    std::string what = "head";
    if (t.find("ناموفق") != std::string::npos || t.find("تراکنش موفق") != std::string::npos)
      what = std::string(t.find("پذیرنده") != std::string::npos ? "merchant" : "customer") +
             (t.find("ناموفق") != std::string::npos ? " failed" : " ok");
    out += (out.empty() ? "" : ", ") + what;
  }
  return out;
}

class Host : public ::testing::Test {
 protected:
  void start(const std::string &script) {
    host_.reset(new HostProc(script));
    ASSERT_GT(host_->port(), 0);
    ps::purchaseSettings(host_->port());
    ps::startPrinting();
    m_bIs3000seri = 0;
    Customer_Copy = 0;
    for (int id : {0, 2, 3, 4}) Journal_Clear(id);
    ps::swipedCard();
  }
  // Amount 150,000 and PIN 1234, then the keys for the screens after the answer.
  int purchase(std::vector<std::vector<int>> after = {}) {
    std::vector<std::vector<int>> answers = {{'1', '5', '0', '0', '0', '0', 13, '1', '2', '3', '4', 13}};
    for (auto &k : after) answers.push_back(k);
    int r = ps::runScreens([] { return SaleTrans(0); }, answers).result;
    // As the idle loop does after a transaction: the advice sender joined, the link released.
    WaitPendingTrans();
    DisconnectHostWithMsg(1);
    return r;
  }
  std::unique_ptr<HostProc> host_;
};

TEST_F(Host, ApprovedIsJournalledAndAdvised) {
  start("always 0200 approve\nalways 0220 approve\n");
  const int jobs = ps::jobCount();
  EXPECT_EQ(purchase({{8}}), 22);  // the yellow key on the success screen
  EXPECT_EQ(count(JOURNAL_TRAN), 1);
  // The customer's receipt of the answer the host gave.
  ASSERT_EQ(jobsSince(jobs), "customer ok");
  const std::string receipt = ps::jobText(jobs + 1);
  for (const char *line :
       {"603799******7890", "150,000 ریال", "*خرید(رسید مشتری)تراکنش موفق*", "/12345678", "200/1000000000"})
    EXPECT_NE(receipt.find(line), std::string::npos) << line << "\n" << receipt;
  EXPECT_EQ(receipt.find("6037991234567890"), std::string::npos);
  EXPECT_EQ(count(4), 0);  // the matched answer took the reversal back
  ASSERT_TRUE(host_->WaitLines(1, "recv", {"0200"}));
  std::string req = host_->Lines("recv", {"0200"})[0];
  EXPECT_NE(req.find("000000150000"), std::string::npos) << req;
  EXPECT_EQ(req.find("6037991234567890"), std::string::npos) << req;  // masked by the host's record
  // The advice reaches the host and leaves the advice file.
  EXPECT_TRUE(host_->WaitLines(1, "recv", {"0220"})) << testing::PrintToString(host_->Record());
  EXPECT_EQ(count(2), 0);
  // The journal's copy holds neither track 2 nor the PIN block.
  static TranObj kept;
  ASSERT_EQ(Journal_Last(JOURNAL_TRAN), 0);
  ASSERT_GE(Journal_Read(JOURNAL_TRAN, &kept), 0);
  EXPECT_STREQ(kept.szPinBlockHex, "");
  EXPECT_STREQ(TranSlot(&kept, TRAN_SLOT_F35), "");
  EXPECT_STREQ(TranSlot(&kept, TRAN_SLOT_F4), "000000150000");
  // On storage the transaction and last-ticket files hold the card number as
  // its first 6 and last 4 digits, and nothing of track 2 or the PIN block.
  for (int id : {JOURNAL_TRAN, JOURNAL_LASTTKT}) {
    SCOPED_TRACE(REC_FILE_NAME[id]);
    const std::string file = FileOf(id);
    ASSERT_GE(file.size(), static_cast<size_t>(TRAN_RECORD_SIZE));
    ASSERT_EQ(file.size() % TRAN_RECORD_SIZE, 0u);
    EXPECT_EQ(file.find("6037991234"), std::string::npos);  // no card number in full anywhere
    EXPECT_EQ(file.find("25121010000012345678"), std::string::npos);
    for (size_t at = 0; at < file.size(); at += TRAN_RECORD_SIZE) {
      const std::string rec = file.substr(at, TRAN_RECORD_SIZE);
      EXPECT_EQ(rec.compare(TRAN_SLOT_F2, 17, std::string("603799******7890\0", 17)), 0);
      EXPECT_TRUE(Zeros(rec, TRAN_SLOT_F35, 64));
      EXPECT_TRUE(Zeros(rec, TRAN_SLOT_F52, 10));
      EXPECT_TRUE(Zeros(rec, 1692, 20));  // the PIN block's hex text
    }
  }
}

TEST_F(Host, DeclinedKeepsNothing) {
  start("always 0200 decline 51\n");
  EXPECT_EQ(purchase({{27}}), 22);
  EXPECT_EQ(count(JOURNAL_TRAN), 0);
  EXPECT_EQ(count(2), 0);
  EXPECT_EQ(count(4), 0);
  EXPECT_TRUE(host_->Lines("recv", {"0220"}).empty());
}

TEST_F(Host, NoAnswerLeavesTheReversalOnFile) {
  start("always 0200 silence\nalways 0400 silence\n");
  EXPECT_EQ(purchase({{27}}), 22);
  EXPECT_EQ(count(JOURNAL_TRAN), 0);
  EXPECT_EQ(count(2), 0);
  EXPECT_GE(count(4), 1);
  // The reversal keeps what its 0400 sends (card number, track 2, the PIN
  // block of field 52) and not the PIN block's hex text.
  const std::string file = FileOf(JOURNAL_REVERSAL);
  ASSERT_GE(file.size(), static_cast<size_t>(TRAN_RECORD_SIZE));
  EXPECT_EQ(file.compare(TRAN_SLOT_F2, 17, std::string("6037991234567890\0", 17)), 0);
  EXPECT_EQ(file.compare(TRAN_SLOT_F35, 37, "6037991234567890=25121010000012345678"), 0);
  EXPECT_FALSE(Zeros(file, TRAN_SLOT_F52, 10));
  EXPECT_TRUE(Zeros(file, 1692, 20));
}

// An answer with another STAN approves nothing: no advice, the reversal stays.
TEST_F(Host, MismatchedStanIsNoApproval) {
  start("always 0200 wrongstan\nalways 0400 silence\n");
  EXPECT_EQ(purchase({{27}}), 22);
  EXPECT_EQ(g_TranObj.bRespMismatch, 1);
  EXPECT_EQ(count(JOURNAL_TRAN), 0);
  EXPECT_EQ(count(2), 0);
  EXPECT_GE(count(4), 1);
  EXPECT_TRUE(host_->Lines("recv", {"0220"}).empty());
}

// Answers that are not the purchase's own, one that does not decode, and an
// approval without an approval code: the screen the merchant sees, the
// receipt's amount, and what the journals and the host hold.
TEST_F(Host, FaultyAnswers) {
  const char *kRecvFailed = "اشکال در دریافت اطلاعات";
  struct Row {
    const char *name, *script;
    const char *box;  // the error box shown, or none
    std::vector<std::vector<int>> keys;
    const char *jobs;
    int journalled, reversals;
    const char *advisedF38;  // field 38 of the advice the host got, or none sent
  } rows[] = {
      {"answer to an advice", "0200 approve mti=0230", kRecvFailed, {}, "customer failed", 0, 1, nullptr},
      {"answer to a reversal", "0200 approve mti=0410", kRecvFailed, {}, "customer failed", 0, 1, nullptr},
      {"answer to a logon", "0200 approve mti=0810", kRecvFailed, {}, "customer failed", 0, 1, nullptr},
      {"another terminal", "0200 approve f41=87654321", kRecvFailed, {}, "customer failed", 0, 1, nullptr},
      {"another amount", "0200 approve f4=000009999999", kRecvFailed, {}, "customer failed", 0, 1, nullptr},
      {"an amount of letters", "0200 approve f4=ABCDEF123456", kRecvFailed, {}, "customer failed", 0, 1, nullptr},
      {"an answer that does not decode", "0200 garbage", kRecvFailed, {}, "customer failed", 0, 1, nullptr},
      {"declined with another amount",
       "0200 decline 51 f4=000009999999",
       nullptr,
       {},
       "customer failed",
       0,
       0,
       nullptr},
      {"approved without an approval code", "0200 approve f38=none", nullptr, {{8}}, "customer ok", 1, 0, ""},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    st::Shot box;
    if (r.box) {
      DispMsgBox(MSGBOX_ERROR, "در حال پردازش", r.box, nullptr, 0);
      box = st::shot();
    }
    start(std::string(r.script) + "\nalways 0400 silence\n");
    const int jobs = ps::jobCount();
    // The box stands a second: it is looked for while the purchase runs.
    std::atomic<bool> done{false}, seen{false};
    std::thread watch([&] {
      while (r.box && !done && !seen) {
        if (ps::sameScreen(st::shot(), box)) seen = true;
        else usleep(2000);
      }
    });
    EXPECT_EQ(purchase(r.keys), 22);
    done = true;
    watch.join();
    EXPECT_EQ(seen.load(), r.box != nullptr);
    std::string printed;
    for (int i = jobs + 1; i <= ps::jobCount(); ++i) printed += ps::jobText(i) + "\n";
    EXPECT_EQ(jobsSince(jobs), r.jobs) << printed;
    // The purchase's own amount, whatever the answer said.
    EXPECT_STREQ(TranSlot(&g_TranObj, TRAN_SLOT_F4), "000000150000");
    if (r.journalled) {
      EXPECT_NE(printed.find("150,000 ریال"), std::string::npos) << printed;
    }
    for (const char *foreign : {"9,999,999", "ABC", "87654321"})
      EXPECT_EQ(printed.find(foreign), std::string::npos) << printed;
    EXPECT_EQ(count(JOURNAL_TRAN), r.journalled);
    EXPECT_EQ(count(4), r.reversals);
    EXPECT_EQ(count(JOURNAL_SETASIDE), 0);
    if (r.advisedF38) {
      ASSERT_TRUE(host_->WaitLines(1, "recv", {"0220"}));
      EXPECT_EQ(RecordField(host_->Lines("recv", {"0220"})[0], 38), r.advisedF38);
      EXPECT_TRUE(host_->WaitLines(1, "sent", {"0230"}));
    } else {
      EXPECT_TRUE(host_->Lines("recv", {"0220"}).empty());
    }
    EXPECT_EQ(count(2), 0);
  }
}

// A purchase stopped at any step sends nothing, keeps nothing and prints nothing.
TEST_F(Host, StoppedPurchasesSendNothing) {
  struct Case {
    const char *name;
    bool swiped;
    std::vector<int> keys;
    int result;
  } cases[] = {
      {"card wait cancelled", false, {27}, 22},
      {"amount cancelled", true, {27}, 25},
      {"zero amount", true, {'0', 13}, 27},
      {"amount over the limit", true, {'1', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', '0', 13}, 72},
      {"PIN cancelled", true, {'5', '0', 13, 27}, 22},
  };
  start("always 0200 approve\n");
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ps::swipedCard();
    if (!c.swiped) g_TranObj.CardEntryMethod = 0;
    const int jobs = ps::jobCount();
    EXPECT_EQ(ps::runShown([] { return SaleTrans(0); }, c.keys).result, c.result);
    WaitPendingTrans();  // nothing sent behind the flow either
    DisconnectHostWithMsg(1);
    EXPECT_TRUE(host_->Lines("recv").empty());
    EXPECT_EQ(count(4), 0);
    EXPECT_EQ(count(2), 0);
    EXPECT_EQ(count(JOURNAL_TRAN), 0);
    EXPECT_EQ(ps::jobCount(), jobs);
  }
}

// The receipt table row by row against the host: which receipts print, which
// record is kept as the last ticket, and what the journals and the host hold.
TEST_F(Host, ReceiptsAfterEachAnswer) {
  struct Row {
    const char *name;
    const char *script;
    std::vector<std::pair<const char *, const char *>> settings;
    bool printer;
    std::vector<std::vector<int>> keys;  // for the screens after the exchange
    const char *jobs;
    bool lastTicket;
    int journalled, reversals;
    bool advised;
  } rows[] = {
      {"approved, first print 0", "", {}, true, {{8}, {13}}, "customer ok, merchant ok", 1, 1, 0, true},
      {"approved, merchant copy declined", "", {}, true, {{8}, {27}}, "customer ok", 1, 1, 0, true},
      // The purchase's head is compact: it comes out with the receipt.
      {"approved, first print 1",
       "",
       {{"TERMINAL.FIRSTPRINT", "1"}, {"TERMINAL.SECONDPRINTFAST", "1"}},
       true,
       {},
       "customer ok, merchant ok",
       1,
       1,
       0,
       true},
      {"approved, merchant copy without asking",
       "",
       {{"TERMINAL.SECONDPRINTFAST", "1"}},
       true,
       {{8}},
       "customer ok, merchant ok",
       1,
       1,
       0,
       true},
      {"approved under the limit, first print 0",
       "",
       {{"TERMINAL.LIMITPRINT", "200000"}},
       true,
       {{8}},
       "",
       1,
       1,
       0,
       true},
      {"approved under the limit, first print 1",
       "",
       {{"TERMINAL.LIMITPRINT", "200000"}, {"TERMINAL.FIRSTPRINT", "1"}},
       true,
       {{8}},
       "",
       1,
       1,
       0,
       true},
      {"approved, no printer", "", {{"TERMINAL.FIRSTPRINT", "1"}}, false, {}, "", 1, 1, 0, true},
      {"approved as 0230",
       "0200 approve mti=0230\nalways 0400 silence",
       {},
       true,
       {},
       "customer failed",
       0,
       0,
       1,
       false},
      {"declined, first print 0", "0200 decline 51", {}, true, {}, "customer failed", 0, 0, 0, false},
      {"declined, first print 1",
       "0200 decline 51",
       {{"TERMINAL.FIRSTPRINT", "1"}},
       true,
       {},
       "customer failed",
       0,
       0,
       0,
       false},
      {"declined, no printer", "0200 decline 51", {}, false, {}, "", 0, 0, 0, false},
      {"no answer", "0200 silence\nalways 0400 silence", {}, true, {}, "customer failed", 0, 0, 1, false},
      {"mismatched STAN", "0200 wrongstan\nalways 0400 silence", {}, true, {}, "customer failed", 0, 0, 1, false},
      {"mismatched STAN under the limit",
       "0200 wrongstan\nalways 0400 silence",
       {{"TERMINAL.LIMITPRINT", "200000"}},
       true,
       {},
       "customer failed",
       0,
       0,
       1,
       false},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    start(r.script);
    ps::put("TERMINAL.SECONDPRINT", "1");
    ps::put("TERMINAL.SECONDPRINTFAST", "0");
    for (auto &kv : r.settings) ps::put(kv.first, kv.second);
    m_bIs3000seri = r.printer ? 0 : 1;
    const int jobs = ps::jobCount();
    EXPECT_EQ(purchase(r.keys), 22);
    std::string printed;
    for (int i = jobs + 1; i <= ps::jobCount(); ++i) printed += ps::jobText(i) + "\n";
    EXPECT_EQ(jobsSince(jobs), r.jobs) << printed;
    // Kept as the last ticket: the newest one is this purchase.
    EXPECT_EQ(count(JOURNAL_LASTTKT) > 0, r.lastTicket);
    if (r.lastTicket) {
      static TranObj last;
      ASSERT_GE(Journal_Last(JOURNAL_LASTTKT), 0);
      ASSERT_GE(Journal_Read(JOURNAL_LASTTKT, &last), 0);
      EXPECT_STREQ(TranSlot(&last, TRAN_SLOT_F11), "000200");
    }
    EXPECT_EQ(count(JOURNAL_TRAN), r.journalled);
    EXPECT_EQ(count(4), r.reversals);
    EXPECT_EQ(count(2), 0);
    if (r.advised) EXPECT_TRUE(host_->WaitLines(1, "recv", {"0220"}));
    else EXPECT_TRUE(host_->Lines("recv", {"0220"}).empty());
  }
  m_bIs3000seri = 0;
}

}  // namespace
