// Communication settings: the medium chooser by keys and touches, the access
// point with its restart, checked addresses, ports and numbers.
#include <string.h>

#include <atomic>
#include <thread>

#include "MenuEntries.h"
#include "Menus.h"
#include "PrintPending.h"
#include "TranObj.h"
#include "menus_env.h"
#include "steps_env.h"

using namespace drv;

namespace {

struct AnbarCall {
  int calls = 0, predial = -1;
  std::string media, label;
} g_anbar;

class Comm : public ::testing::Test {
 protected:
  void SetUp() override {
    mt::Reset();
    Put("TRANSACTION.MEDIA", "DIAL");
    Put("TMS.SETTING.MEDIA", "DIAL");
    Put("TRANSACTION.GPRSAPN", "mcinet");
    g_anbar = AnbarCall();
  }
};

TEST_F(Comm, TextsForTheOutsideAreChecked) {
  struct Row {
    bool (*check)(const char *);
    const char *text;
    bool ok;
  } rows[] = {
      {ValidApn, "mcinet", true},
      {ValidApn, "my-apn.ir", true},
      {ValidApn, "", false},
      {ValidApn, "apn\"\nATD", false},
      {ValidApn, "a b", false},
      {ValidDialText, "021,9*#+PTW", true},
      {ValidDialText, "", true},
      {ValidDialText, "12;ATH", false},
      {ValidDialText, "12\r", false},
      {ValidIpAddress, "10.0.0.1", true},
      {ValidIpAddress, "256.1.1.1", false},
      {ValidIpAddress, "1.2.3", false},
      {ValidIpAddress, "1.2.3.4 ", false},
      {ValidPort, "1", true},
      {ValidPort, "65535", true},
      {ValidPort, "0", false},
      {ValidPort, "65536", false},
      {ValidPort, "80a", false},
  };
  for (const Row &r : rows) EXPECT_EQ(r.check(r.text), r.ok) << "\"" << r.text << "\"";
}

TEST_F(Comm, MediumChooserSkipsMissingHardwareAndReopensTheLibrary) {
  mt::absent.insert("modem");
  size_t mark = st::logMark();
  // "2" is the missing modem's key: ignored; "3" chooses the mobile link.
  Play({Mark(), Type("23"), Ask(KEY_ENTER)}, [] {
    SelectCommMedia(0);
    return 0;
  });
  EXPECT_EQ(Get("TRANSACTION.MEDIA"), "GPRS");
  EXPECT_EQ(Get("TMS.SETTING.MEDIA"), "GPRS");
  std::vector<std::string> calls;
  for (const std::string &l : st::logSince(mark))
    if (l.find(" comms ") != std::string::npos) calls.push_back(l.substr(l.find(" comms ") + 1));
  EXPECT_EQ(calls, (std::vector<std::string>{"comms deinit", "comms init apn=mcinet"}));
  // Left with cancel: the current medium is still copied and confirmed.
  Put("TMS.SETTING.MEDIA", "IP");
  mark = st::logMark();
  Play({Ask(KEY_CANCEL), Ask(KEY_ENTER)}, [] {
    SelectCommMedia(0);
    return 0;
  });
  EXPECT_EQ(Get("TRANSACTION.MEDIA"), "GPRS");
  EXPECT_EQ(Get("TMS.SETTING.MEDIA"), "GPRS");
  EXPECT_EQ(mt::LogCount(mark, "comms init"), 1);
}

TEST_F(Comm, MediumChosenByTouch) {
  ASSERT_TRUE(st::touchReady());
  mt::absent.insert("modem");
  // One chooser, two touches, each once the chooser asks: the top-left quadrant
  // is the missing modem's and is discarded, the chooser asking again as it
  // was; the wired one's is taken.
  Blank();
  st::Shot blank = st::shot(), chooser;
  std::atomic<bool> returned{false};
  bool asked = false, askedAgain = false;
  std::thread hand([&] {
    if (!probe::awaitNewScreen(blank, chooser, returned)) return;
    asked = true;
    st::touch(40, 40);
    askedAgain = probe::awaitKeyWait() && !returned && probe::sameScreen(st::shot(), chooser);
    if (askedAgain) st::touch(250, 60);
  });
  SelectCommMedia(0);
  returned = true;
  hand.join();
  ASSERT_TRUE(asked) << "the chooser never asked";
  EXPECT_TRUE(askedAgain) << "a touch on a missing medium chooses nothing";
  EXPECT_EQ(Get("TRANSACTION.MEDIA"), "IP");
  EXPECT_EQ(Get("TMS.SETTING.MEDIA"), "IP");
}

TEST_F(Comm, AccessPointRestartsOnlyWhenItChanged) {
  Put("APN.MCI.NAME", "mcinet");
  Put("APN.IRANCELL.NAME", "mtnirancell");
  Put("APN.RIGHTEL.NAME", "rightel\nATH");
  struct Row {
    int item;
    const char *apn;
    int restarts;
  } rows[] = {{'1', "mcinet", 0}, {'3', "mcinet", 0}, {'2', "mtnirancell", 1}};
  for (const Row &r : rows) {
    mt::restarts = 0;
    Play({Menu(r.item), Ask(KEY_ENTER)}, [] {
      SetGprsApn();
      return 0;
    });
    EXPECT_EQ(Get("TRANSACTION.GPRSAPN"), r.apn) << r.item;
    EXPECT_EQ(mt::restarts, r.restarts) << r.item;
  }
  mt::absent.insert("wireless");
  Play({Ask(KEY_ENTER)}, [] {
    SetGprsApn();
    return 0;
  });
  EXPECT_EQ(Get("TRANSACTION.GPRSAPN"), "mtnirancell");
}

TEST_F(Comm, BadPortIsRefusedAndAskedAgain) {
  Put("ACQS.COUNT", "1");
  Put("ACQS._1.NAME", "A");
  Put("ACQS._1.HOST.ETH.COUNT", "1");
  Put("ACQS._1.HOST.ETH._1.IP", "10.0.0.1");
  Put("ACQS._1.HOST.ETH._1.PORT", "NONE");
  Put("VOUCHER.HOST.ETH.COUNT", "0");
  Play({Ask(KEY_ENTER), Ask('7'), Type("0000\r"), Ask(KEY_ENTER), Type("8443\r")}, [] {
    SetAcqHostIPs();
    return 0;
  });
  EXPECT_EQ(Get("ACQS._1.HOST.ETH._1.IP"), "10.0.0.1");
  EXPECT_EQ(Get("ACQS._1.HOST.ETH._1.PORT"), "8443");
}

TEST_F(Comm, DialNumbersOnlyOfTheFirstAcquirer) {
  mt::serial = "9000000001";
  Put("ACQS._1.HOST.MODEM._1.NUMBER", "111");
  Play({Ask(KEY_ENTER)}, [] {
    SetAcqDialNumbers();
    return 0;
  });
  EXPECT_EQ(Get("ACQS._1.HOST.MODEM._1.NUMBER"), "111") << "a mobile terminal dials nothing";
}

// The terminal-management editors through their menus: each row opens one item,
// answers its entries and leaves the menu; a refused or left entry ends its
// editor with what was accepted before it written.
TEST_F(Comm, TerminalManagementEditors) {
  const struct Row {
    const char *name;
    int (*menu)();
    int item;
    std::vector<std::pair<const char *, const char *>> before;
    std::vector<Act> answers;
    std::vector<std::pair<const char *, const char *>> after;
  } rows[] = {
      {"terminal number",
       TMSCenterMenu2,
       '1',
       {{"ACQS._1.HOST.TID", "NONE"}, {"VOUCHER.HOST.TID", "11111111"}},
       {Type("87654321\r")},
       {{"ACQS._1.HOST.TID", "87654321"}, {"VOUCHER.HOST.TID", "87654321"}}},
      {"host and port",
       TMSCenterMenu2,
       '2',
       {{"TMS.HOST.TCP.IP", "10.2.3.4"}, {"TMS.HOST.TCP.PORT", "NONE"}},
       {Ask(KEY_ENTER), Type("8080\r")},
       {{"TMS.HOST.TCP.IP", "10.2.3.4"}, {"TMS.HOST.TCP.PORT", "8080"}}},
      {"bad host, then left",
       TMSCenterMenu2,
       '2',
       {{"TMS.HOST.TCP.IP", "999.1.1.1"}, {"TMS.HOST.TCP.PORT", "NONE"}},
       {Ask(KEY_ENTER), Ask(KEY_ENTER) /* refused */, Ask(KEY_CANCEL)},
       {{"TMS.HOST.TCP.IP", "999.1.1.1"}, {"TMS.HOST.TCP.PORT", "NONE"}}},
      {"dial prefix and number",
       TMSCenterMenu2,
       '3',
       {{"TMS.HOST.DIAL.PREFIX", "NONE"}, {"TMS.HOST.DIAL.NUMBER", "NONE"}},
       {Type("9\r"), Type("02188776655\r")},
       {{"TMS.HOST.DIAL.PREFIX", "9"}, {"TMS.HOST.DIAL.NUMBER", "02188776655"}}},
      {"prefix, number left",
       TMSCenterMenu2,
       '3',
       {{"TMS.HOST.DIAL.PREFIX", "NONE"}, {"TMS.HOST.DIAL.NUMBER", "123"}},
       {Type("0\r"), Ask(KEY_CANCEL)},
       {{"TMS.HOST.DIAL.PREFIX", "0"}, {"TMS.HOST.DIAL.NUMBER", "123"}}},
      // The medium list opens on the transactions' medium.
      {"medium as the transactions'",
       TMSCenterMenu2,
       '4',
       {{"TRANSACTION.MEDIA", "GPRS"}},
       {Menu(KEY_ENTER)},
       {{"TMS.SETTING.MEDIA", "GPRS"}}},
      {"medium chosen", TMSCenterMenu2, '4', {}, {Menu('1')}, {{"TMS.SETTING.MEDIA", "IP"}}},
      {"operator's prefix",
       TMSCenterMenu,
       '1',
       {{"TMS_BORLU.HOST.DIAL.PREFIX", "NONE"}},
       {Type("90\r")},
       {{"TMS_BORLU.HOST.DIAL.PREFIX", "90"}}},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    for (const auto &kv : r.before) Put(kv.first, kv.second);
    std::vector<Act> acts{Menu(r.item)};
    acts.insert(acts.end(), r.answers.begin(), r.answers.end());
    acts.push_back(Menu(KEY_CANCEL));
    EXPECT_EQ(Play(acts, r.menu), 22);
    for (const auto &kv : r.after) EXPECT_EQ(Get(kv.first), kv.second) << kv.first;
  }
}

// One warehouse sale over the medium chosen for it; the medium kept before
// comes back afterwards, and the library is opened again only by the chooser.
TEST_F(Comm, WarehouseSaleOverAMediumOfItsOwn) {
  size_t mark = st::logMark();
  Play({Menu('1'), Ask(KEY_ENTER)}, [] {
    SwitchCommMedia();
    return 0;
  });
  EXPECT_EQ(g_anbar.calls, 1);
  EXPECT_EQ(g_anbar.predial, 1);
  EXPECT_EQ(g_anbar.media, "IP");
  EXPECT_EQ(g_anbar.label, "ارتباط از طریق شبکه");
  EXPECT_EQ(Get("TRANSACTION.MEDIA"), "DIAL");
  EXPECT_EQ(Get("TMS.SETTING.MEDIA"), "DIAL");
  EXPECT_EQ(g_TranObj.bAnbar, 0);
  EXPECT_EQ(gszMediaAnbar[0], 0);
  EXPECT_EQ(mt::LogCount(mark, "comms init"), 1);
  // The chooser left: the sale runs over the kept medium.
  g_anbar = AnbarCall();
  Play({Menu(KEY_CANCEL), Ask(KEY_ENTER)}, [] {
    SwitchCommMedia();
    return 0;
  });
  EXPECT_EQ(g_anbar.media, "DIAL");
  EXPECT_EQ(g_anbar.label, "ارتباط از طریق تلفن");
}

}  // namespace

// The warehouse sale, wrapped at link time: the medium and receipt label it ran with.
extern "C" int __wrap__Z14AnbarSaleTransi(int predial) {
  g_anbar.calls++;
  g_anbar.predial = predial;
  g_anbar.media = Get("TRANSACTION.MEDIA");
  g_anbar.label = gszMediaAnbar;
  g_TranObj.bAnbar = 1;
  return 22;
}
