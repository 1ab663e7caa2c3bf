// Card routing on a small configuration: ranges, the acquirer and issuer
// lists, the counter of unserved cards and the configuration backup.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "Startup.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "steps_env.h"

namespace {

void configure() {
  const char *lines[][2] = {
      {"CARDBINS.COUNT", "7"},
      {"CARDBINS.RANGE_1.LOW", "603799"},
      {"CARDBINS.RANGE_1.HIGH", "603799"},
      {"CARDBINS.RANGE_2.LOW", "627412"},
      {"CARDBINS.RANGE_2.HIGH", "627412"},
      {"CARDBINS.RANGE_3.LOW", ""},
      {"CARDBINS.RANGE_3.HIGH", "999999"},
      {"CARDBINS.RANGE_4.LOW", "12A"},
      {"CARDBINS.RANGE_4.HIGH", "999"},
      {"CARDBINS.RANGE_5.LOW", "600000"},
      {"CARDBINS.RANGE_5.HIGH", "609999"},
      {"CARDBINS.RANGE_6.LOW", "501234"},
      {"CARDBINS.RANGE_6.HIGH", "501234"},
      {"CARDBINS.RANGE_7.LOW", "5"},
      {"CARDBINS.RANGE_7.HIGH", "5"},
      {"ACQS.COUNT", "2"},
      // The store a backup is taken of holds the terminal's identifiers.
      {"ACQS._1.HOST.TID", "12345678"},
      {"ACQS._1.HOST.MID", "123456789012345"},
      {"ACQS._1.NAME", "بانک یک"},
      {"ACQS._1.ISSUERS.COUNT", "2"},
      {"ACQS._1.ISSUERS._1.ID", "MELLI"},
      {"ACQS._1.ISSUERS._1.BINRANGES.COUNT", "2"},
      {"ACQS._1.ISSUERS._1.BINRANGES._1", "RANGE_1"},
      {"ACQS._1.ISSUERS._1.BINRANGES._2", "RANGE_5"},
      {"ACQS._1.ISSUERS._2.ID", "SADERAT"},
      {"ACQS._1.ISSUERS._2.BINRANGES.COUNT", "2"},
      {"ACQS._1.ISSUERS._2.BINRANGES._1", "RANGE_1"},
      {"ACQS._1.ISSUERS._2.BINRANGES._2", "RANGE_1"},
      {"ACQS._2.NAME", "بانک دو"},
      {"ACQS._2.ISSUERS.COUNT", "1"},
      {"ACQS._2.ISSUERS._1.ID", "PASARGAD"},
      {"ACQS._2.ISSUERS._1.BINRANGES.COUNT", "3"},
      {"ACQS._2.ISSUERS._1.BINRANGES._1", "RANGE_2"},
      {"ACQS._2.ISSUERS._1.BINRANGES._2", "RANGE_1"},
      {"ACQS._2.ISSUERS._1.BINRANGES._3", "RANGE_7"},
      {"ISSUER.MELLI.NAME", "ملی"},
      {"ISSUER.MELLI.TYPE", "1"},
      {"ISSUER.SADERAT.NAME", "صادرات"},
      {"ISSUER.SADERAT.TYPE", "2"},
      {"ISSUER.PASARGAD.NAME", "پاسارگاد"},
      {"ISSUER.PASARGAD.TYPE", "3"},
  };
  for (auto &l : lines) ps::put(l[0], l[1]);
}

std::string fileText(const std::string &path) {
  std::ifstream f(path);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(CardRange, FirstRangeThatHoldsThePan) {
  configure();
  struct Case {
    const char *pan;
    int range;
  } cases[] = {
      {"6037991234567890", 1},  // also inside range 5: the lower number wins
      {"6012341234567890", 5}, {"6274121234567890123", 2},
      {"5022291234567", 7},     // a one-digit bound takes the first digit
      {"9999991234567890", 0},  // range 3 has no LOW: it takes no card
      {"1234561234567890", 0},  // range 4's LOW is no number
      {"7000001234567890", 0},
  };
  for (const Case &c : cases) EXPECT_EQ(GetCardBinRangeNo(c.pan), c.range) << c.pan;
}

TEST(CardRange, AcquirerAndIssuerLists) {
  configure();
  struct Case {
    const char *pan;
    std::vector<int> keys;  // answers to the lists shown, in order
    int result, acq;
    const char *issuer, *type;
  } cases[] = {
      {"6037991234567890", {'2'}, 0, 2, "پاسارگاد", "3"},     // two acquirers; one issuer of the second
      {"6037991234567890", {'1', '3'}, 0, 1, "صادرات", "2"},  // an issuer listing the range twice is there twice
      {"6037991234567890", {'1', '1'}, 0, 1, "ملی", "1"},
      {"6012341234567890", {}, 0, 1, "ملی", "1"},  // one candidate each: no list
      {"6274121234567890123", {}, 0, 2, "پاسارگاد", "3"},
      {"6037991234567890", {27}, 1, -1, "", ""},  // cancelled: nothing written
      {"6037991234567890", {'1', 27}, 1, -1, "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.pan + std::string(" ") + std::to_string(c.keys.size()));
    ps::newRecord(TRANS_SALE, c.pan);
    g_TranObj.AcqNo = -1;
    std::vector<std::vector<int>> answers;
    for (int k : c.keys) answers.push_back({k});
    int r = ps::runScreens([&] { return GetAcqIssuerByPan(c.pan); }, answers).result;
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(g_TranObj.AcqNo, c.acq);
    EXPECT_STREQ(g_TranObj.szIssuerName, c.issuer);
    EXPECT_STREQ(g_TranObj.szIssuerType, c.type);
    kbFlush();
  }
}

TEST(CardRange, UnservedCardsCountAndRoutedCardsBackUp) {
  configure();
  unlink("INTERNALCFG_B.XML");
  m_CounterOfResetMagnet = 0;
  ps::newRecord(TRANS_SALE, "9999991234567890");
  EXPECT_EQ(GetAcqIssuerByPan("9999991234567890"), 12);  // in no range
  EXPECT_EQ(m_CounterOfResetMagnet, 0);
  EXPECT_EQ(GetAcqIssuerByPan("5012341234567890"), 12);  // a range no acquirer serves
  EXPECT_EQ(GetAcqIssuerByPan("5012341234567890"), 12);
  EXPECT_EQ(m_CounterOfResetMagnet, 2);
  EXPECT_NE(access("INTERNALCFG_B.XML", F_OK), 0);
  EXPECT_EQ(GetAcqIssuerByPan("6012341234567890"), 0);
  EXPECT_EQ(m_CounterOfResetMagnet, 0);
  std::string backup = fileText("INTERNALCFG_B.XML");
  std::string store = fileText("INTERNALCFG.XML");
  ASSERT_FALSE(store.empty());
  EXPECT_EQ(backup.substr(0, store.size()), store);
  EXPECT_EQ(backup.find_first_not_of('\0', store.size()), std::string::npos);
}

TEST(CardRange, AcquirerChooser) {
  configure();
  EXPECT_EQ(ps::runShown([] { return SelectAcquirer(); }, {'2'}).result, 2);
  EXPECT_EQ(ps::runShown([] { return SelectAcquirer(); }, {27}).result, -1);
  ps::put("ACQS.COUNT", "1");
  EXPECT_EQ(SelectAcquirer(), 1);
}

}  // namespace
