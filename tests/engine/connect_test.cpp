// The dial link: bare frames, and the second line only after a failed first dial.
#include "engine_env.h"

using namespace engine_test;

namespace {

class Connect : public Terminal {
 protected:
  void Dial(int acq, const char *line1, const char *line2) {
    Key("TRANSACTION.MEDIA", "DIAL");
    Key("TRANSACTION.CONNECT_RETRY.PERLINE", "1");
    Key(ConfigPath("ACQS._%d.HOST.MODEM._%d.PREFIX", acq, 1), "NONE");
    Key(ConfigPath("ACQS._%d.HOST.MODEM._%d.NUMBER", acq, 1), line1);
    Key(ConfigPath("ACQS._%d.HOST.MODEM._%d.PREFIX", acq, 2), "0");
    Key(ConfigPath("ACQS._%d.HOST.MODEM._%d.NUMBER", acq, 2), line2);
  }
};

TEST_F(Connect, SecondDialOnlyAfterAFailedFirstOnTheTransactionsAcquirer) {
  HostProc other("", {"--dial"});
  StartHost("", {"--dial"});
  const std::string book = dir_ + "/phonebook";
  std::ofstream(book) << "111=127.0.0.1:" << other.port() << "\n0222=127.0.0.1:" << host_->port() << "\n";
  setenv("TERMINAL_PHONEBOOK", book.c_str(), 1);
  // Acquirer 2's first line is not in the network: its second line is dialled.
  Dial(2, "999", "222");
  FillPurchase();
  g_TranObj.AcqNo = 2;
  bIsThreadIsAliveCOM = 1;
  EXPECT_EQ(ConnectHost(0), 0);
  EXPECT_EQ(g_TranObj.nCommType, COMM_MODEM);
  // The purchase goes over that line with bare frames.
  EXPECT_EQ(OnlineCommProc(0, 0), 0);
  WaitPendingTrans();
  DisconnectHost(1);
  EXPECT_EQ(Received("0200").size(), 1u);
  EXPECT_EQ(std::string(g_TranObj.RespCode, 2), "00");
  // A first dial that connects is the only one.
  Dial(2, "111", "222");
  FillPurchase();
  g_TranObj.AcqNo = 2;
  bIsThreadIsAliveCOM = 1;
  EXPECT_EQ(ConnectHost(0), 0);
  DisconnectHost(1);
  EXPECT_TRUE(other.WaitLines(1, "conn"));
  EXPECT_EQ(host_->Lines("conn").size(), 1u);
  unsetenv("TERMINAL_PHONEBOOK");
}

TEST_F(Connect, WifiScanGivesTheStrongestNetworks) {
  StartHost("");
  const std::string nets = dir_ + "/wifi-networks";
  std::ofstream(nets) << "weak 10 wpa\nshop-ap 80 wpa\ncafe 40 open\n";
  setenv("TERMINAL_WIFI_NETWORKS", nets.c_str(), 1);
  unsigned char area[10 * WIFI_SCAN_ENTRY_SIZE];
  int count = 2;
  ASSERT_EQ(wifi_scan_ssid(area, &count), 0);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(reinterpret_cast<char *>(area), "shop-ap");
  EXPECT_STREQ(reinterpret_cast<char *>(area + WIFI_SCAN_ENTRY_SIZE), "cafe");
  unsetenv("TERMINAL_WIFI_NETWORKS");
}

}  // namespace
