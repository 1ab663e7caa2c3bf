// The online exchange of a purchase against tools/host: answers, failures of
// the host and the link, and what each leaves in the journals.
#include "engine_env.h"

using namespace engine_test;

namespace {

class Exchange : public Terminal {};

TEST_F(Exchange, ApprovedPurchaseIsJournalledAndAdvised) {
  StartHost("");
  EXPECT_EQ(Purchase(), 0);
  EXPECT_EQ(std::string(g_TranObj.RespCode, 2), "00");
  EXPECT_EQ(JournalStans(JOURNAL_TRAN), std::vector<std::string>{"000123"});
  EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
  EXPECT_EQ(JournalCount(JOURNAL_ADVICE), 0);
  EXPECT_EQ(Stan(), "124");
  ASSERT_EQ(Received("0200").size(), 1u);
  ASSERT_EQ(Received("0220").size(), 1u);
  EXPECT_EQ(RecordField(Received("0220")[0], 11), "000123");
  // The host's record shows the card masked, never whole.
  for (auto &l : host_->Record()) {
    EXPECT_EQ(l.find("6037991234567890"), std::string::npos) << l;
    EXPECT_EQ(l.find("11223344"), std::string::npos) << l;
  }
  EXPECT_EQ(RecordField(Received("0200")[0], 35), std::string(24, '*'));
  EXPECT_EQ(m_bIsCheck400220, 0);
}

// The flows that show and print an approval before they send its advice get
// it on file from the engine, with the reversal gone: a stop during their
// screens and receipts loses neither. A declined answer leaves neither.
TEST_F(Exchange, ApprovalIsOnFileAsAnAdviceBeforeTheFlowGoesOn) {
  struct Case {
    const char *rule;
    int advised;
  } cases[] = {{"", 1}, {"0200 decline 51", 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rule);
    fresh_ = true;
    StartHost(c.rule);
    FillPurchase();
    EXPECT_EQ(OnlineCommProcNoVerify(0, 0), 0);
    EXPECT_EQ(JournalStans(JOURNAL_ADVICE), std::vector<std::string>(c.advised, "000123"));
    EXPECT_EQ(JournalCount(JOURNAL_TRAN), c.advised);
    EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
    EXPECT_TRUE(Received("0220").empty());
    // The flow sends it at its end.
    EXPECT_EQ(SendPendingVerify(0), 1);
    EXPECT_EQ(Received("0220").size(), static_cast<size_t>(c.advised));
    EXPECT_EQ(JournalCount(JOURNAL_ADVICE), 0);
    DisconnectHost(1);
  }
}

// Answers that are no approval leave no journal entry; those that may have
// debited the card leave their reversal.
TEST_F(Exchange, AnswersAndFailures) {
  struct Case {
    const char *rule;
    int result;
    int reversals;
    const char *resp;
  } cases[] = {
      {"0200 decline 51", 0, 0, "51"},
      {"0200 decline 91", 0, 1, "91"},
      {"0200 silence", E_RECV_PACKET, 1, ""},
      {"0200 wrongstan", E_RECV_PACKET, 1, ""},
      {"0200 badlen -4", E_RECV_PACKET_TIMEOUT, 1, ""},
      {"0200 badlen 3", E_RECV_PACKET_TIMEOUT, 1, ""},
      {"0200 garbage", E_RECV_PACKET_TIMEOUT, 1, ""},
      {"0200 drop", E_RECV_PACKET_TIMEOUT, 1, ""},
      {"0200 approve rc=none", E_RECV_PACKET_TIMEOUT, 1, ""},
      {"0200 split 7 60", 0, 0, "00"},
      {"0200 late 1000", 0, 0, "00"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rule);
    fresh_ = true;
    StartHost(c.rule);
    // A response code left from before never reads as the answer's.
    IsoSetText(g_TranObj.IsoImage, 39, "00");
    testing::internal::CaptureStdout();
    const int r = Purchase();
    // Only a journal write that was lost warns that the memory failed.
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("IsBug220"), std::string::npos);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(std::string(g_TranObj.RespCode, strnlen(g_TranObj.RespCode, 2)), c.resp);
    EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), c.reversals);
    EXPECT_EQ(JournalCount(JOURNAL_TRAN), std::string(c.resp) == "00" ? 1 : 0);
    EXPECT_EQ(Received("0220").size(), std::string(c.resp) == "00" ? 1u : 0u);
    EXPECT_EQ(Stan(), "124");
    EXPECT_EQ(m_bIsCheck400220, std::string(c.resp) == "00" ? 0 : 1);
    if (std::string(c.rule) == "0200 wrongstan") {
      EXPECT_EQ(g_TranObj.bRespMismatch, 1);
      EXPECT_EQ(Slot(g_TranObj, 39)[0], 0);
    }
  }
}

// An answer is the purchase's own only with the answer's message type and
// the request's STAN, terminal and, when it approves, amount. Any other
// approves nothing and leaves the reversal; the record keeps the request's
// terminal and amount whatever the answer said.
TEST_F(Exchange, AnswerBelongsToItsRequestOnly) {
  struct Case {
    const char *rule;
    int result;
    const char *resp;
  } cases[] = {
      {"0200 approve mti=0230", E_RECV_PACKET, ""},        {"0200 approve mti=0410", E_RECV_PACKET, ""},
      {"0200 approve mti=0810", E_RECV_PACKET, ""},        {"0200 approve mti=0110", E_RECV_PACKET, ""},
      {"0200 approve mti=0200", E_RECV_PACKET, ""},        {"0200 approve f41=87654321", E_RECV_PACKET, ""},
      {"0200 decline 91 f41=87654321", E_RECV_PACKET, ""}, {"0200 approve f4=000009999999", E_RECV_PACKET, ""},
      {"0200 approve f4=ABCDEF123456", E_RECV_PACKET, ""}, {"0200 approve f4=000000050000 f41=12345678", 0, "00"},
      {"0200 decline 51 f4=000009999999", 0, "51"},        {"0200 decline 51 f4=ABCDEF123456", 0, "51"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rule);
    fresh_ = true;
    StartHost(c.rule);
    EXPECT_EQ(Purchase(), c.result);
    const bool approved = std::string(c.resp) == "00";
    EXPECT_EQ(std::string(g_TranObj.RespCode, strnlen(g_TranObj.RespCode, 2)), c.resp);
    EXPECT_EQ(g_TranObj.bRespMismatch, c.result != 0);
    EXPECT_STREQ(Slot(g_TranObj, 4), "000000050000");
    EXPECT_STREQ(Slot(g_TranObj, 41), "12345678");
    EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), c.result != 0 ? 1 : 0);
    EXPECT_EQ(JournalCount(JOURNAL_TRAN), approved ? 1 : 0);
    EXPECT_EQ(JournalCount(JOURNAL_ADVICE), 0);
    EXPECT_EQ(Received("0220").size(), approved ? 1u : 0u);
    if (approved) {
      EXPECT_EQ(RecordField(Received("0220")[0], 4), "000000050000");
      EXPECT_EQ(RecordField(Received("0220")[0], 41), "12345678");
    }
  }
}

// Where a flow reads the host's amount (a balance, a bill inquiry) the
// answer's digits replace the request's; an amount that is no number is no
// answer, and neither is one of another message type.
TEST_F(Exchange, InquiriesTakeTheAnswersAmountWhenItIsDigits) {
  struct Case {
    int type;
    const char *rule;
    int result;
    const char *amount;
  } cases[] = {
      {TRANS_BALANCE, "0100 approve f4=000001234567", 0, "000001234567"},
      {TRANS_BALANCE, "0100 approve f4=ABCDEF123456", E_RECV_PACKET, ""},
      {TRANS_BALANCE, "0100 approve f4=000001234567 mti=0210", E_RECV_PACKET, ""},
      {TRANS_BILL_PAY, "0100 approve f4=000000017000", 0, "000000017000"},
      {TRANS_BILL_PAY, "0100 approve f4=00000001700A", E_RECV_PACKET, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rule);
    fresh_ = true;
    StartHost(c.rule);
    FillInquiry(c.type);
    EXPECT_EQ(OnlineCommProc(0, 0), c.result);
    WaitPendingTrans();
    DisconnectHost(1);
    EXPECT_STREQ(Slot(g_TranObj, 4), c.amount);
    EXPECT_EQ(std::string(g_TranObj.RespCode, strnlen(g_TranObj.RespCode, 2)), c.result == 0 ? "00" : "");
  }
}

TEST_F(Exchange, QrAnswerOfAnotherRequestApprovesNothing) {
  StartHost("0200 wrongstan");
  FillPurchase();
  g_TranObj.TransType = TRANS_QR;
  EXPECT_EQ(OnlineCommProcNoVerify(0, 0), 0);
  EXPECT_EQ(g_TranObj.bRespMismatch, 1);
  EXPECT_EQ(Slot(g_TranObj, 39)[0], 0);
  EXPECT_NE(std::string(g_TranObj.RespCode, 2), "00");
}

// A bill payment whose answer does not decode is sent again once, on a new
// connection, as it was and with its STAN.
TEST_F(Exchange, BillPaymentRepeatsOnceAfterABadAnswer) {
  for (int type : {TRANS_BILL_PAY, TRANS_BILL_PAY2}) {
    SCOPED_TRACE(type);
    fresh_ = true;
    StartHost("0200 garbage\n0200 approve\n");
    EXPECT_EQ(Purchase("000000050000", type), 0);
    auto sent = Received("0200");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].substr(sent[0].find("mti=")), sent[1].substr(sent[1].find("mti=")));
    EXPECT_EQ(host_->Lines("conn").size(), 2u);

    fresh_ = true;
    StartHost("0200 garbage\n0200 garbage\n");
    EXPECT_EQ(Purchase("000000050000", type), E_RECV_PACKET);
    EXPECT_EQ(Received("0200").size(), 2u);
  }
  // A sale is not repeated.
  fresh_ = true;
  StartHost("0200 garbage\n");
  EXPECT_EQ(Purchase(), E_RECV_PACKET_TIMEOUT);
  EXPECT_EQ(Received("0200").size(), 1u);
}

// However long the length word says the answer is, only what arrived is read.
TEST_F(Exchange, LengthWordNeverReachesPastTheBytes) {
  StartHost("0200 badlen 60000");
  EXPECT_EQ(Purchase("000000050000", TRANS_BILL_PAY), 0);
  EXPECT_EQ(std::string(g_TranObj.RespCode, 2), "00");
}

TEST_F(Exchange, ClockYearNearestTheTerminalsDate) {
  StartHost("0200 approve clock=0101000100");
  ASSERT_EQ(SetDateTime("261231235900"), 0);
  EXPECT_EQ(Purchase(), 0);
  EXPECT_EQ(std::string(g_TranObj.szHostDateTime, 12), "270101000100");
  ASSERT_EQ(SetDateTime("270101000500"), 0);
  fresh_ = true;
  StartHost("0200 approve clock=1231235900");
  EXPECT_EQ(Purchase(), 0);
  EXPECT_EQ(std::string(g_TranObj.szHostDateTime, 12), "261231235900");
}

TEST_F(Exchange, NoLinkMeansNoReversalAndTheSameStan) {
  StartHost("");
  // Nobody listens on port 1: nothing leaves the terminal.
  Key("ACQS._1.HOST.ETH._1.PORT", "1");
  EXPECT_EQ(Purchase(), E_CONNECT);
  EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
  EXPECT_EQ(Stan(), "123");
  // Nor with no address at all.
  Key("ACQS._1.HOST.ETH._1.IP", "");
  EXPECT_EQ(Purchase(), E_CONNECT);
  EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
  EXPECT_EQ(host_->Lines("conn").size(), 0u);
}

TEST_F(Exchange, TlsHostIsVerified) {
  const std::string good = dir_ + "/good", other = dir_ + "/other";
  ASSERT_TRUE(HostProc::MakeCerts(good));
  ASSERT_TRUE(HostProc::MakeCerts(other, "another CA"));
  ASSERT_EQ(system(("cp " + good + "/CA.pem " + dir_ + "/CA.pem").c_str()), 0);
  StartHost("", {"--tls", good});
  Key("ACQS._1.HOST.ETH._1.SSL", "Y");
  Key("TRANSACTION.SSL.CAHOST", "127.0.0.1");
  EXPECT_EQ(Purchase(), 0);
  EXPECT_EQ(Received("0200").size(), 1u);
  StartHost("", {"--tls", other});
  EXPECT_EQ(Purchase(), E_CONNECT);
  EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
  EXPECT_TRUE(Received("0200").empty());
}

}  // namespace
