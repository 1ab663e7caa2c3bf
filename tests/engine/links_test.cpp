// The engine's other exchanges against tools/host: the bread, gas and fuel
// payments, the terminal-management exchange and its hosts, and the link
// release thread.
#include "engine_env.h"

using namespace engine_test;

namespace {

class Links : public Terminal {};

void Bread() {
  g_TranObj.TransType = TRANS_NAAN_SALE;
  memset(&g_SabadNaanObj, 0, sizeof g_SabadNaanObj);
  g_SabadNaanObj.nCount = 1;
  SabadNaanRow &row = g_SabadNaanObj.rows[0];
  memcpy(row.szNameHex, "4E41414E", 8);
  memcpy(row.szId, "1001", 4);
  memcpy(row.szAmount, "000000010000", 12);
}
void Gas() {
  g_TranObj.TransType = TRANS_SALE;
  g_TranObj.bGasCard = 1;
  g_TranObj.nGasUnit = 2;
  g_TranObj.nQuantity = 3;
  g_TranObj.nTypeOil = 7;
}
void Fuel() {
  g_TranObj.TransType = TRANS_SALE;
  g_TranObj.bFuelCard = 1;
}

// The payment wrappers build their own request and exchange it with its
// reversal on file; a bread payment goes with the STAN of the inquiry before it.
TEST_F(Links, BreadGasAndFuelPayments) {
  struct Case {
    const char *name;
    void (*fill)();
    int (*exchange)();
    const char *pc;
    const char *sentStan;  // with the counter at 123
    const char *stanAfter;
    int reversalsOnSilence;  // a gas or fuel payment keeps no reversal
  } cases[] = {
      {"bread", Bread, OnlineCommProcNaan, "190031", "000122", "123", 1},
      {"gas", Gas, OnlineCommProcGas, "170003", "000123", "124", 0},
      {"fuel", Fuel, OnlineCommProcFuel, "170005", "000123", "124", 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh_ = true;
    StartHost("0200 approve\n0200 decline 51\n0200 silence\n");
    for (const char *answer : {"00", "51"}) {
      FillPurchase();
      c.fill();
      bIsRelease = 0;
      EXPECT_EQ(c.exchange(), 0);
      EXPECT_EQ(std::string(Slot(g_TranObj, 39), 2), answer);
      // A bread approval is advised: its advice is on file, and its reversal
      // stays until the flow has journalled it.
      const int advised = c.exchange == OnlineCommProcNaan && std::string(answer) == "00";
      EXPECT_EQ(JournalCount(JOURNAL_ADVICE), advised);
      EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), advised);
      DeleteReversalOfAnswer();
      EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), 0);
      Journal_Clear(JOURNAL_ADVICE);
      EXPECT_EQ(bIsRelease, 0);
      DisconnectHost(1);
      Key("TRANSACTION.STAN", "123");
    }
    auto sent = Received("0200");
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(RecordField(sent[0], 3), c.pc);
    EXPECT_EQ(RecordField(sent[0], 11), c.sentStan);

    FillPurchase();
    c.fill();
    EXPECT_EQ(c.exchange(), E_RECV_PACKET);
    EXPECT_EQ(bIsRelease, 1);
    EXPECT_EQ(JournalCount(JOURNAL_REVERSAL), c.reversalsOnSilence);
    EXPECT_EQ(Stan(), c.stanAfter);
    DisconnectHost(1);
  }
}

// The terminal-management exchange goes to its own host, framed, and reads
// the answer of its request; a failure of the host or the link is an error.
TEST_F(Links, TerminalManagementExchange) {
  struct Case {
    const char *rule;
    bool address;
    int result;
    const char *resp;
  } cases[] = {
      {"", true, 0, "00"},
      {"0300 decline 05", true, 0, "05"},
      {"0300 silence", true, E_RECV_PACKET, ""},
      {"0300 drop", true, E_RECV_PACKET, ""},
      {"0300 garbage", true, E_RECV_PACKET, ""},
      {"", false, E_CONNECT, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rule);
    fresh_ = true;
    StartHost(c.rule);
    // The acquirer's address leads nowhere: only the management host's is used.
    Key("ACQS._1.HOST.ETH._1.PORT", "1");
    Key("TMS_BORLU.HOST.TCP.IP", c.address ? "127.0.0.1" : "");
    Key("TMS_BORLU.HOST.TCP.PORT", std::to_string(host_->port()));
    ResetTran();
    g_TranObj.TransType = TRANS_BORLU_TMS;
    g_TranObj.AcqNo = 1;
    SetCommReqField();
    MakeReqTMSParam();
    EXPECT_EQ(SendRecvPacketTMS(), c.result);
    EXPECT_EQ(std::string(Slot(g_TranObj, 39), strnlen(Slot(g_TranObj, 39), 2)), c.resp);
    auto sent = Received("0300");
    ASSERT_EQ(sent.size(), c.address ? 1u : 0u);
    if (c.address) {
      EXPECT_EQ(RecordField(sent[0], 3), "999997");
      EXPECT_EQ(RecordField(sent[0], 41), "12345678");
    }
    DisconnectHost(1);
  }
}

// The maker's management host is connected for the download and released after it.
TEST_F(Links, MakersManagementHost) {
  StartHost("");
  Key("TMS.SETTING.MEDIA", "IP");
  Key("TMS.HOST.TCP.IP", "127.0.0.1");
  Key("TMS.HOST.TCP.PORT", std::to_string(host_->port()));
  EXPECT_EQ(ConnectHost_TMS(), 1);
  EXPECT_LT(Comms_GetSocketHandle(), 0);
  EXPECT_EQ(g_CommTxnParams.ucCommType, COMM_NONE);
  EXPECT_TRUE(host_->WaitLines(1, "conn"));
  EXPECT_TRUE(host_->WaitLines(1, "close"));
  for (const char *port : {"1", ""}) {
    SCOPED_TRACE(port);
    Key("TMS.HOST.TCP.PORT", port);
    EXPECT_EQ(ConnectHost_TMS(), 0);
  }
  Key("TMS.HOST.TCP.PORT", std::to_string(host_->port()));
  Key("TMS.HOST.TCP.IP", "");
  EXPECT_EQ(ConnectHost_TMS(), 0);
  EXPECT_EQ(host_->Lines("conn").size(), 1u);
}

// The link release (the body of its detached thread) hangs up, except a GPRS
// link that no one asked to release.
TEST_F(Links, LinkRelease) {
  struct Case {
    const char *media;
    int release;
    bool kept;
  } cases[] = {
      {"IP", 0, false},
      {"IP", 1, false},
      {"GPRS", 1, false},
      {"GPRS", 0, true},
  };
  StartHost("");
  size_t closes = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.media) + " release " + std::to_string(c.release));
    Key("TRANSACTION.MEDIA", c.media);
    FillPurchase();
    ASSERT_EQ(ConnectHost(0), 0);
    ASSERT_GE(Comms_GetSocketHandle(), 0);
    bIsRelease = c.release;
    DoDCNetwork(nullptr);
    EXPECT_EQ(g_CommTxnParams.ucCommType, COMM_NONE);
    EXPECT_EQ(bIsThreadIsAliveCOM, 0);
    EXPECT_EQ(Comms_GetSocketHandle() >= 0, c.kept);
    if (!c.kept) {
      ++closes;
      EXPECT_TRUE(host_->WaitLines(closes, "close"));
    }
    Comms_Disconnect();
    bIsRelease = 0;
  }
}

}  // namespace
