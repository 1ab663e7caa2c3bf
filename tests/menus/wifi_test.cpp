// WiFi: the platform's scan and connection block, the network list with hidden
// names, and the settings menu's connection.
#include <string.h>

#include <fstream>
#include <iterator>
#include <thread>

#include "DeviceStatus.h"
#include "MenuEntries.h"
#include "WifiSettings.h"
#include "menus_env.h"
#include "wifi.h"

using namespace drv;

namespace {

class Wifi : public ::testing::Test {
 protected:
  void SetUp() override {
    mt::Reset();
    unsetenv("TERMINAL_WIFI_NETWORKS");
    Networks("\"\" 90 open\nshop 80 wpa secret\ncafe 40 open\n");
  }
  void Networks(const std::string &lines) { std::ofstream(st::root() + "/wifi-networks") << lines; }
  std::vector<unsigned char> Block() {
    std::ifstream f(st::root() + "/wifi-connect.bin", std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
  }
};

uint32_t Word(const unsigned char *p) {
  uint32_t v;
  memcpy(&v, p, 4);
  return v;
}

TEST_F(Wifi, ConnectionBlockByteForByte) {
  WifiScanRecord found[WIFI_SCAN_ROOM];
  int count = WIFI_SCAN_ROOM;
  ASSERT_EQ(WifiScan(found, &count), 0);
  ASSERT_EQ(count, 3);
  EXPECT_STREQ(found[1].name, "shop");
  WifiConnectRequest req;
  memset(&req, 0, sizeof req);
  req.flag = 1;
  req.security = 2;
  req.word = found[1].word;
  strcpy(req.name, "shop");
  memset(req.password, 'p', sizeof req.password);  // 100 characters, no terminator
  memcpy(req.texts[4], "0123456789abcdef", 16);    // no terminator: cut to 15
  unsigned char block[WIFI_CONNECT_BLOCK_SIZE];
  WifiBuildBlock(req, block);
  unsigned char want[WIFI_CONNECT_BLOCK_SIZE] = {0};
  want[3] = 1;
  uint32_t mode = 2;
  memcpy(want + 4, &mode, 4);
  memcpy(want + 8, &req.word, 4);
  memcpy(want + 12, "shop", 4);
  memset(want + 144, 'p', 63);
  memcpy(want + 464, "0123456789abcde", 15);
  EXPECT_EQ(memcmp(block, want, sizeof want), 0);

  // The platform keeps the block it was given; a wrong password is refused.
  size_t mark = st::logMark();
  EXPECT_NE(wifi_connect_ssid(block), 0);
  EXPECT_EQ(Block(), std::vector<unsigned char>(block, block + sizeof block));
  memset(req.password, 0, sizeof req.password);
  strcpy(req.password, "secret");
  EXPECT_EQ(WifiConnect(&req), 0);
  EXPECT_EQ(mt::LogCount(mark, "wifi connect shop mode 2 ok"), 1);
  EXPECT_EQ(mt::LogCount(mark, "secret"), 0) << "never the password in the log";
  EXPECT_EQ(WifiConnect(nullptr), -1);
  int none = 0;
  EXPECT_EQ(WifiScan(found, &none), -1);
  EXPECT_EQ(WifiScan(found, nullptr), -1);
}

// The library's scan with the number it reports found changed by g_countSkew.
int g_countSkew = 0;

TEST_F(Wifi, ScanTakesNoMoreThanItsRoom) {
  // A library that reports more networks than the room it was given, or a
  // negative number: only what fits is read.
  const struct { int skew, room, count; } rows[] = {{40, 2, 2}, {40, WIFI_SCAN_ROOM, WIFI_SCAN_ROOM}, {-10, 3, 0}};
  for (const auto &r : rows) {
    SCOPED_TRACE(testing::Message() << "skew " << r.skew << " room " << r.room);
    WifiScanRecord found[WIFI_SCAN_ROOM];
    memset(found, 0x55, sizeof found);
    int count = r.room;
    g_countSkew = r.skew;
    EXPECT_EQ(WifiScan(found, &count), 0);
    g_countSkew = 0;
    EXPECT_EQ(count, r.count);
    if (r.count >= 2) {
      EXPECT_STREQ(found[1].name, "shop");
    }
  }
}

TEST_F(Wifi, ChosenNetworkIsTheOneShownBehindHiddenNames) {
  size_t mark = st::logMark();
  // No forgetting; the second network shown (the hidden one is not); an open network.
  int r = Play({Ask(KEY_CANCEL), Menu('2'), Menu('1')}, WifiSettingsMenu);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(mt::LogCount(mark, "wifi connect cafe mode 0 ok"), 1);
  EXPECT_EQ(mt::LogCount(mark, "wifi scan 3 of 32"), 1);
  EXPECT_EQ(mt::LogCount(mark, "wifi disconnect"), 0);
  std::vector<unsigned char> b = Block();
  ASSERT_EQ(b.size(), (size_t)WIFI_CONNECT_BLOCK_SIZE);
  EXPECT_STREQ((const char *)b.data() + 12, "cafe");
  EXPECT_EQ(Word(b.data() + 4), 0u);
}

TEST_F(Wifi, ForgetThenLeaveTheListAndRescanWithFullRoom) {
  size_t mark = st::logMark();
  // A network comes into reach after the first scan, so that the second list differs.
  std::thread arrives([&] {
    for (unsigned t0 = st::now(); st::now() - t0 < 60000 && mt::LogCount(mark, "wifi scan") < 1;) usleep(20000);
    Networks("\"\" 90 open\nshop 80 wpa secret\ncafe 40 open\nlibrary 30 open\n");
  });
  // Forget; leave the list; scan again; leave again; no more scans.
  int r =
      Play({Ask(KEY_ENTER), Menu(KEY_CANCEL), Ask(KEY_ENTER), Menu(KEY_CANCEL), More(KEY_CANCEL)}, WifiSettingsMenu);
  arrives.join();
  EXPECT_EQ(r, -1);
  EXPECT_EQ(mt::LogCount(mark, "wifi disconnect"), 1);
  EXPECT_EQ(mt::LogCount(mark, "wifi scan 3 of 32"), 1);
  EXPECT_EQ(mt::LogCount(mark, "wifi scan 4 of 32"), 1) << "a repeated scan has the whole room again";
  EXPECT_EQ(mt::LogCount(mark, "wifi connect"), 0);
}

TEST_F(Wifi, NothingInReachOrNoModule) {
  Networks("\"\" 90 open\n");
  EXPECT_EQ(Play({Ask(KEY_CANCEL), Ask(KEY_ENTER)}, WifiSettingsMenu), -1) << "only a hidden name: nothing to choose";
  mt::absent.insert("wifi");
  size_t mark = st::logMark();
  EXPECT_EQ(Play({Ask(KEY_ENTER)}, WifiSettingsMenu), 0);
  EXPECT_EQ(mt::LogCount(mark, "wifi"), 0);
  EXPECT_EQ(WifiPowerOn(), 0);
  mt::absent.clear();
  EXPECT_EQ(WifiPowerOn(), 1);
}

TEST_F(Wifi, WirelessAttachTriesUntilItsDeadline) {
  size_t mark = st::logMark();
  EXPECT_EQ(WaitWirelessAttach(5000), 0);
  EXPECT_EQ(mt::LogCount(mark, "wnet attach 1 ok"), 1);
  mt::absent.insert("wireless");
  mark = st::logMark();
  unsigned t0 = st::now();
  EXPECT_EQ(WaitWirelessAttach(1200), -1);
  EXPECT_GE(st::now() - t0, 1200u);
  EXPECT_GE(mt::LogCount(mark, "wnet attach 1 failed"), 2);
  EXPECT_EQ(mt::LogCount(mark, "wnet attach 0"), 1) << "detached at the deadline";
  EXPECT_EQ(WaitWirelessAttach(0), -4);
}

}  // namespace

extern "C" int __real_wifi_scan_ssid(void *entries, int *count);
extern "C" int __wrap_wifi_scan_ssid(void *entries, int *count) {
  int r = __real_wifi_scan_ssid(entries, count);
  if (r == 0) *count += g_countSkew;
  return r;
}
