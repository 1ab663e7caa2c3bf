// A terminal for the engine tests: a scratch install directory with its key
// store and journals, the acquirer on tools/host over loopback, and a purchase
// record filled and prepared the way the purchase flow does it.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "HostCounters.h"
#include "HostDeps.h"
#include "HostEntries.h"
#include "IsoCodec.h"
#include "OnlineEngine.h"
#include "ReqHeader.h"
#include "ReqMakers.h"
#include "host_proc.h"
#include "wifi.h"

namespace engine_test {

inline const char *Slot(const TranObj &t, int f) { return reinterpret_cast<const char *>(IsoSlot(t.IsoImage, f)); }

inline void Key(const char *k, const std::string &v) {
  ASSERT_EQ(PutCfgData(k, v.c_str(), static_cast<int>(v.size())), 0) << k;
}

// The terminal in dir (made when empty), its acquirer at 127.0.0.1:port.
inline void SetUpTerminal(const std::string &dir, int port, bool fresh) {
  if (chdir(dir.c_str()) != 0) abort();
  if (fresh) unlink("INTERNALCFG.XML");
  ASSERT_EQ(InitializeConfig("INTERNALCFG.XML", "", nullptr), 0);
  if (fresh) {
    const char *keys[][2] = {
        {"TRANSACTION.STAN", "123"},
        {"TRANSACTION.AUTO_RRN", "0"},
        {"TRANSACTION.MEDIA", "IP"},
        {"TRANSACTION.PREDIAL", "N"},
        {"TRANSACTION.TIMEOUT.CONNECT.ETH", "5"},
        {"TRANSACTION.TIMEOUT.RECEIVE.ETH", "3"},
        {"ACQS._1.HOST.TID", "12345678"},
        {"ACQS._1.HOST.MID", "123456789012345"},
        {"ACQS._1.HOST.NII", "0123"},
        {"ACQS._1.HOST.TPDU", "6001230000"},
        {"ACQS._1.HOST.ETH._1.IP", "127.0.0.1"},
        {"TERMINAL.VERSION", "2.1"},
        {"TERMINAL.FIRSTPRINT", "0"},
    };
    for (auto &kv : keys) Key(kv[0], kv[1]);
    for (int id = 0; id < JOURNAL_COUNT; ++id)
      if (id != JOURNAL_NONE) unlink(REC_FILE_NAME[id]);
  }
  Key("ACQS._1.HOST.ETH._1.PORT", std::to_string(port));
  Journal_Init();
  ClearTranObjs();
}

// What the purchase flow has in the record when it goes online.
inline void FillPurchase(const char *amount = "000000050000", int type = TRANS_SALE) {
  ResetTran();
  // A second bill payment goes out with the header of the first.
  g_TranObj.TransType = type == TRANS_BILL_PAY2 ? TRANS_BILL_PAY : type;
  g_TranObj.AcqNo = 1;
  g_TranObj.CardEntryMethod = 1;
  IsoSetText(g_TranObj.IsoImage, 2, "6037991234567890");
  IsoSetText(g_TranObj.IsoImage, 35, "6037991234567890=2512101");
  IsoSetText(g_TranObj.IsoImage, 4, amount);
  static const unsigned char pin[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  memcpy(IsoSlot(g_TranObj.IsoImage, 52), pin, 8);
  SetCommReqField();
  if (type == TRANS_BILL_PAY || type == TRANS_BILL_PAY2) {
    memcpy(g_TranObj.szBillID, "1234567890123", 14);
    memcpy(g_TranObj.szPayID, "50000123", 9);
    SetCommonReqFields();
    MakeReqBillPay();
  } else {
    MakeReqSale();
  }
  g_TranObj.TransType = type;
}

// What a flow has in the record when it sends an inquiry of type (balance, bill inquiry).
inline void FillInquiry(int type) {
  ResetTran();
  g_TranObj.TransType = type;
  g_TranObj.AcqNo = 1;
  g_TranObj.CardEntryMethod = 1;
  IsoSetText(g_TranObj.IsoImage, 2, "6037991234567890");
  IsoSetText(g_TranObj.IsoImage, 35, "6037991234567890=2512101");
  static const unsigned char pin[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  memcpy(IsoSlot(g_TranObj.IsoImage, 52), pin, 8);
  memcpy(g_TranObj.szBillID, "1234567890123", 14);
  memcpy(g_TranObj.szPayID, "50000123", 9);
  SetCommReqField();
}

inline int JournalCount(int id) {
  Journal_Init();
  return Journal_Count(id) < 0 ? 0 : Journal_Count(id);
}

// The STANs of the records of journal id, oldest first.
inline std::vector<std::string> JournalStans(int id) {
  std::vector<std::string> out;
  TranObj *t = new TranObj;
  if (Journal_First(id) == 0) {
    do {
      if (Journal_Read(id, t) < 0) break;
      out.emplace_back(Slot(*t, 11), 6);
    } while (Journal_Next(id) >= 0);
  }
  delete t;
  return out;
}

inline std::string Stan() { return std::to_string(GetCfgInt("TRANSACTION.STAN")); }

// A scratch terminal directory and the host, with one purchase's helpers.
class Terminal : public ::testing::Test {
 protected:
  void StartHost(const std::string &script, const std::vector<std::string> &extra = {}) {
    host_.reset(new HostProc(script, extra));
    ASSERT_GT(host_->port(), 0);
    SetUpTerminal(dir_, host_->port(), fresh_);
    fresh_ = false;
  }
  void SetUp() override {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) old_ = cwd;
    char tmpl[] = "/tmp/zavengineXXXXXX";
    if (!mkdtemp(tmpl)) abort();
    dir_ = tmpl;
    m_bIsCheck400220 = 0;
    m_Count_E_Connect = 0;
    iCurrentLine = 0;
    bIsRelease = 0;
  }
  void TearDown() override {
    WaitPendingTrans();
    DisconnectHost(1);
    host_.reset();
    if (chdir(old_.c_str()) != 0) return;
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) return;
  }
  // A purchase as the flow runs it: filled, then online with the advice thread.
  int Purchase(const char *amount = "000000050000", int type = TRANS_SALE) {
    FillPurchase(amount, type);
    const int r = OnlineCommProc(0, 0);
    WaitPendingTrans();
    DisconnectHost(1);
    return r;
  }
  std::vector<std::string> Received(const std::string &mti) const { return host_->Lines("recv", {"mti=" + mti}); }

  std::unique_ptr<HostProc> host_;
  std::string dir_, old_;
  bool fresh_ = true;
};

}  // namespace engine_test
