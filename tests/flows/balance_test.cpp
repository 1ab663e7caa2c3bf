// The balance inquiry by keys against tools/host: the request the host saw,
// the balances read from its answer, the receipt, and the answers that stop it.
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "HostEntries.h"
#include "IsoCodec.h"
#include "Journal.h"
#include "PrintCanvas.h"
#include "PurchasePending.h"
#include "RespAddData.h"
#include "Startup.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "flow_env.h"
#include "host_proc.h"
#include "kb_watch.h"
#include "steps_env.h"

namespace {

// A KH26 entry: account type, balance type, sign and the 12-digit balance.
std::string Entry(const char *acct, const char *kind, char sign, const char *balance12) {
  return std::string(acct) + kind + "000" + sign + balance12;
}

class Balance : public flows::Flow {
 protected:
  void Start(const std::string &script) {
    flows::Flow::Start(script, TRANS_BALANCE);
    ps::put("TRANSACTION.CONFIRMATIONMSG.BALANCE", "NONE");
  }
  // The PIN typed, then, once the host has answered and a screen waits for keys, the keys after.
  int Run(std::vector<std::vector<int>> after) {
    std::atomic<bool> done{false};
    std::thread answer([&] {
      if (after.empty() || !host_->WaitLines(1, "sent")) return;
      // The first screen after the answer that looks for keys.
      const unsigned from = kbEmptyPolls();
      while (!done && kbEmptyPolls() - from < 3) usleep(1000);
      if (!done) st::sendKeys(after[0]);
    });
    const int r = ps::runShown([] { return BalanceTrans(); }, {'1', '2', '3', '4', 13}).result;
    done = true;
    answer.join();
    return r;
  }
  int JournalRecords() {
    int n = 0;
    for (int id = 0; id < JOURNAL_COUNT; ++id)
      if (id != JOURNAL_NONE && Journal_Count(id) > 0) n += Journal_Count(id);
    return n;
  }
};

TEST_F(Balance, OneEntryTheRequestAndTheReceipt) {
  Start("0100 approve f4=000001234567 f63items=KH26:" + Entry("01", "02", 'C', "000001234567") + "\n");
  EXPECT_EQ(Run({{13}}), 22);
  auto recv = host_->Lines("recv");
  ASSERT_EQ(recv.size(), 1u);
  EXPECT_EQ(RecordMti(recv[0]), "0100");
  EXPECT_EQ(RecordField(recv[0], 3), "310000");
  EXPECT_EQ(RecordField(recv[0], 4), "");  // an inquiry carries no amount
  EXPECT_EQ(RecordField(recv[0], 41), "12345678");
  EXPECT_EQ(RecordField(recv[0], 42), "123456789012345");
  EXPECT_EQ(RecordField(recv[0], 11), "000123");
  EXPECT_NE(RecordField(recv[0], 52), "");
  EXPECT_NE(RecordField(recv[0], 35), "");
  EXPECT_EQ(g_BalanceTranObj.nCount, 1);
  EXPECT_EQ(std::string(g_BalanceTranObj.rows[0].szBalance), "000001234567");
  EXPECT_EQ(g_BalanceTranObj.rows[0].nSign, 1);
  EXPECT_EQ(Printed(), printed_ + 1);
  EXPECT_NE(PrintedText(printed_).find("1,234,567"), std::string::npos) << PrintedText(printed_);
  EXPECT_EQ(JournalRecords(), 0);  // an inquiry is not journalled
  EXPECT_EQ(m_ucRetComm, 0);
}

TEST_F(Balance, FourEntriesEachOnTheReceipt) {
  const char *amounts[] = {"000000001000", "000000020000", "000000300000", "000004000000"};
  std::string items = "KH26:";
  const char *kinds[] = {"01", "02", "03", "41"};
  for (int i = 0; i < 4; ++i) items += Entry("01", kinds[i], i == 2 ? 'D' : 'C', amounts[i]);
  Start("0100 approve f4=000000001000 f63items=" + items + "\n");
  EXPECT_EQ(Run({{13}}), 22);
  ASSERT_EQ(g_BalanceTranObj.nCount, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(std::string(g_BalanceTranObj.rows[i].szBalance), amounts[i]) << i;
  EXPECT_EQ(g_BalanceTranObj.rows[2].nSign, 0);
  const std::string text = PrintedText(printed_);
  for (const char *shown : {"1,000", "20,000", "300,000", "4,000,000"})
    EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
}

// Malformed entries stay off the receipt; one entry well formed prints alone, none
// at all prints the answer's balance.
TEST_F(Balance, MalformedEntriesLeftOffTheReceipt) {
  struct Row {
    const char *name, *items;
    std::vector<std::string> shown, absent;
  } rows[] = {
      {"a letter and a bad sign beside a good one",
       "KH26:0102000C0000012345670101000C00000ABC45670305000X000000009999",
       {"1,234,567", "مانده دسترس"},
       {"A,BC", "ABC", "9,999", "بدهی", "مانده واقعی"}},
      {"none well formed", "KH26:0102000C00000012345X", {"50,000"}, {"12,345", "مانده دسترس"}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start(std::string("0100 approve f4=000000050000 f63items=") + r.items + "\n");
    EXPECT_EQ(Run({{13}}), 22);
    const std::string text = PrintedText(printed_);
    for (const std::string &s : r.shown) EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    for (const std::string &s : r.absent) EXPECT_EQ(text.find(s), std::string::npos) << s << "\n" << text;
    TearDown();
  }
}

// Each row: the host's script, the keys after the PIN, the result, receipts printed.
TEST_F(Balance, AnswersThatEndIt) {
  struct Row {
    const char *name, *script;
    std::vector<std::vector<int>> after;
    int result, receipts;
    size_t requests;
  } rows[] = {
      {"receipt declined", "0100 approve f4=000000050000\n", {{27}}, 0, 0, 1},
      {"zero balance", "0100 approve f4=000000000000\n", {}, 0, 0, 1},
      {"declined", "0100 decline 51\n", {{13}}, 22, 1, 1},
      {"silence", "always 0100 silence\n", {{13}}, 22, 1, 1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start(r.script);
    EXPECT_EQ(Run(r.after), r.result);
    EXPECT_EQ(Printed(), printed_ + r.receipts);
    EXPECT_EQ(host_->Lines("recv", {"mti=0100"}).size(), r.requests);
    EXPECT_EQ(JournalRecords(), 0);
    TearDown();
  }
}

TEST_F(Balance, CancelledBeforeTheHost) {
  struct Row {
    const char *name;
    std::vector<int> keys;
    int result;
  } rows[] = {
      {"PIN cancelled", {27}, 22},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    Start("");
    EXPECT_NE(ps::runShown([] { return BalanceTrans(); }, r.keys).result, 0);
    EXPECT_TRUE(host_->Lines("recv").empty());
    EXPECT_EQ(Printed(), printed_);
    TearDown();
  }
  // A card of algorithm 60's special range has no balance request: refused.
  Start("");
  ps::put("SALE_ALGORITHM.NO", "60");
  EXPECT_EQ(ps::runShown([] { return BalanceTrans(); }, {13}).result, 22);
  EXPECT_EQ(g_TranObj.TransType, TRANS_BALANCE);
  EXPECT_TRUE(host_->Lines("recv").empty());
  // A confirmation text asked and answered "no" ends it with that answer.
  Start("");
  ps::put("TRANSACTION.CONFIRMATIONMSG.BALANCE", "موجودی گرفته شود؟");
  EXPECT_EQ(ps::runShown([] { return BalanceTrans(); }, {27}).result, 0);
  EXPECT_TRUE(host_->Lines("recv").empty());
  // From the customer menu the text is not asked.
  Start("0100 approve f4=000000050000\n");
  ps::put("TRANSACTION.CONFIRMATIONMSG.BALANCE", "موجودی گرفته شود؟");
  g_TranObj.bBalanceFromMenu = 1;
  EXPECT_EQ(Run({{27}}), 0);
  EXPECT_EQ(host_->Lines("recv").size(), 1u);
}

}  // namespace
