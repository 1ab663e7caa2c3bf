// Communication settings: the medium chooser by keys and touches, the access
// point with its restart, checked addresses, ports and numbers.
#include <string.h>

#include "MenuEntries.h"
#include "Menus.h"
#include "menus_env.h"
#include "steps_env.h"

using namespace drv;

namespace {

class Comm : public ::testing::Test {
 protected:
  void SetUp() override {
    mt::Reset();
    Put("TRANSACTION.MEDIA", "DIAL");
    Put("TMS.SETTING.MEDIA", "DIAL");
    Put("TRANSACTION.GPRSAPN", "mcinet");
  }
};

TEST_F(Comm, TextsForTheOutsideAreChecked) {
  struct Row {
    bool (*check)(const char *);
    const char *text;
    bool ok;
  } rows[] = {
      {ValidApn, "mcinet", true},          {ValidApn, "my-apn.ir", true},     {ValidApn, "", false},
      {ValidApn, "apn\"\nATD", false},     {ValidApn, "a b", false},          {ValidDialText, "021,9*#+PTW", true},
      {ValidDialText, "", true},           {ValidDialText, "12;ATH", false},  {ValidDialText, "12\r", false},
      {ValidIpAddress, "10.0.0.1", true},  {ValidIpAddress, "256.1.1.1", false}, {ValidIpAddress, "1.2.3", false},
      {ValidIpAddress, "1.2.3.4 ", false}, {ValidPort, "1", true},            {ValidPort, "65535", true},
      {ValidPort, "0", false},             {ValidPort, "65536", false},       {ValidPort, "80a", false},
  };
  for (const Row &r : rows) EXPECT_EQ(r.check(r.text), r.ok) << "\"" << r.text << "\"";
}

TEST_F(Comm, MediumChooserSkipsMissingHardwareAndReopensTheLibrary) {
  mt::absent.insert("modem");
  size_t mark = st::logMark();
  // "2" is the missing modem's key: ignored; "3" chooses the mobile link.
  Play({Mark(), Type("23"), Ask(KEY_ENTER)}, [] { SelectCommMedia(0); return 0; });
  EXPECT_EQ(Get("TRANSACTION.MEDIA"), "GPRS");
  EXPECT_EQ(Get("TMS.SETTING.MEDIA"), "GPRS");
  std::vector<std::string> calls;
  for (const std::string &l : st::logSince(mark))
    if (l.find(" comms ") != std::string::npos) calls.push_back(l.substr(l.find(" comms ") + 1));
  EXPECT_EQ(calls, (std::vector<std::string>{"comms deinit", "comms init apn=mcinet"}));
  // Left with cancel: the current medium is still copied and confirmed.
  Put("TMS.SETTING.MEDIA", "IP");
  mark = st::logMark();
  Play({Ask(KEY_CANCEL), Ask(KEY_ENTER)}, [] { SelectCommMedia(0); return 0; });
  EXPECT_EQ(Get("TRANSACTION.MEDIA"), "GPRS");
  EXPECT_EQ(Get("TMS.SETTING.MEDIA"), "GPRS");
  EXPECT_EQ(mt::LogCount(mark, "comms init"), 1);
}

TEST_F(Comm, MediumChosenByTouch) {
  ASSERT_TRUE(st::touchReady());
  mt::absent.insert("modem");
  // The top-left quadrant is the missing modem's: discarded; the wired one is taken.
  ps::runScreens([] { SelectCommMedia(0); return 0; }, {{-(40 << 12 | 40)}});
  EXPECT_EQ(Get("TRANSACTION.MEDIA"), "DIAL") << "a touch on a missing medium chooses nothing";
  ps::runScreens([] { SelectCommMedia(0); return 0; }, {{-(250 << 12 | 60)}});
  EXPECT_EQ(Get("TRANSACTION.MEDIA"), "IP");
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
    Play({Menu(r.item), Ask(KEY_ENTER)}, [] { SetGprsApn(); return 0; });
    EXPECT_EQ(Get("TRANSACTION.GPRSAPN"), r.apn) << r.item;
    EXPECT_EQ(mt::restarts, r.restarts) << r.item;
  }
  mt::absent.insert("wireless");
  Play({Ask(KEY_ENTER)}, [] { SetGprsApn(); return 0; });
  EXPECT_EQ(Get("TRANSACTION.GPRSAPN"), "mtnirancell");
}

TEST_F(Comm, BadPortIsRefusedAndAskedAgain) {
  Put("ACQS.COUNT", "1");
  Put("ACQS._1.NAME", "A");
  Put("ACQS._1.HOST.ETH.COUNT", "1");
  Put("ACQS._1.HOST.ETH._1.IP", "10.0.0.1");
  Put("ACQS._1.HOST.ETH._1.PORT", "NONE");
  Put("VOUCHER.HOST.ETH.COUNT", "0");
  Play({Ask(KEY_ENTER), Ask('7'), Type("0000\r"), Ask(KEY_ENTER), Type("8443\r")},
       [] { SetAcqHostIPs(); return 0; });
  EXPECT_EQ(Get("ACQS._1.HOST.ETH._1.IP"), "10.0.0.1");
  EXPECT_EQ(Get("ACQS._1.HOST.ETH._1.PORT"), "8443");
}

TEST_F(Comm, DialNumbersOnlyOfTheFirstAcquirer) {
  mt::serial = "9000000001";
  Put("ACQS._1.HOST.MODEM._1.NUMBER", "111");
  Play({Ask(KEY_ENTER)}, [] { SetAcqDialNumbers(); return 0; });
  EXPECT_EQ(Get("ACQS._1.HOST.MODEM._1.NUMBER"), "111") << "a mobile terminal dials nothing";
}

}  // namespace
