// The receipt threads of host messaging print the record as it was when their
// print started: the flow reuses g_TranObj at once, and under ThreadSanitizer
// any read of it from a receipt thread shows as a race.
#include <stdio.h>
#include <string.h>

#include "OnlineEngine.h"
#include "PrintReceipt.h"
#include "print_env.h"

namespace {

// What a flow does with its record right after starting a print: the next
// transaction's card, issuer, amount and time go in.
void FlowReusesTheRecord() {
  for (int i = 0; i < 50; ++i) {
    memset(&g_TranObj, 0, sizeof g_TranObj);
    g_TranObj.TransType = 5;
    g_TranObj.AcqNo = 1;
    snprintf(g_TranObj.szIssuerName, sizeof g_TranObj.szIssuerName, "%s", "بانک سپه");
    pt::setField(0, "0210");
    pt::setField(2, "5892101234567891");
    pt::setField(4, "000000990000");
    pt::setField(12, "235959");
    pt::setField(41, "87654321");
    pt::setResp("51");
  }
}

class ReceiptThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    pt::approvedPurchase();
    pt::setCfg("TERMINAL.LIMITPRINT", "");
    pt::setCfg("RECEIPT.HEADER.LN1", "فروشگاه نمونه");
    pt::setCfg("RECEIPT.HEADER.LN2", "تهران");
  }
  void TearDown() override { pt::setCfg("TERMINAL.FIRSTPRINT", "0"); }
};

TEST_F(ReceiptThreads, ThePrintThreadPrintsTheRecordHandedOver) {
  m_ucRetComm = 0;
  const int before = pt::jobCount();
  ASSERT_EQ(StartThreadPrintTran(), 0);
  FlowReusesTheRecord();
  WaitPrintTransaction();
  std::vector<pt::Job> jobs = pt::jobsSince(before);
  ASSERT_EQ(jobs.size(), 1u);
  const pt::Job &j = jobs[0];
  for (const char *want : {"603799******7890", "بانک ملی", "1,500,000 ریال", "*خرید(رسید مشتری)تراکنش موفق*"})
    EXPECT_TRUE(j.has(want)) << want << " in " << j.png;
  for (const char *not_ : {"589210******7891", "بانک سپه", "990,000 ریال"}) EXPECT_FALSE(j.has(not_)) << not_;
  // The flow's record is its own: the print wrote nothing into it.
  EXPECT_STREQ(g_TranObj.szIssuerName, "بانک سپه");
}

TEST_F(ReceiptThreads, TheReceiptHeadPrintsTheRecordAsTheExchangeBegan) {
  g_TranObj.TransType = 5;
  g_TranObj.bBalanceFromMenu = 1;
  pt::setCfg("TERMINAL.FIRSTPRINT", "1");
  const int before = pt::jobCount();
  ASSERT_EQ(StartThreadPreprintFunc(), 0);
  // The engine packs the request and writes the answer meanwhile.
  FlowReusesTheRecord();
  WaitPreprintDone();
  std::vector<pt::Job> jobs = pt::jobsSince(before);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].has("603799******7890")) << jobs[0].png;
  EXPECT_TRUE(jobs[0].has("بانک ملی")) << jobs[0].png;
  EXPECT_FALSE(jobs[0].has("بانک سپه"));
  EXPECT_EQ(g_PrePrintFlag, 1);
}

}  // namespace
