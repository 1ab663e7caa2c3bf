// The menus nothing opens: the automatic shift change, the display menu, the
// acquirers' pages, the supervisor's menu and the small choice menus, each
// driven by keys.
#include <algorithm>

#include "DeviceStatus.h"
#include "ImageDialogs.h"
#include "IsoCodec.h"
#include "Journal.h"
#include "MenuEntries.h"
#include "Menus.h"
#include "ReportScreens.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "menus_env.h"

using namespace drv;

namespace {

class Unopened : public ::testing::Test {
 protected:
  void SetUp() override { mt::Reset(); }
};

TEST_F(Unopened, AutoShiftChangeKeepsOnAndTheHourOrOff) {
  const struct Row {
    const char *before;
    std::vector<Act> acts;
    const char *after;
  } rows[] = {
      {"0", {Menu('1'), Type("7\r")}, "107"},
      {"0", {Menu('1'), Type("0\r")}, "100"},
      {"0", {Menu('1'), Type("23\r")}, "123"},
      {"115", {Menu('1'), Type("\r")}, "115"},  // the stored hour is offered
      {"115", {Menu('2')}, "0"},
      {"115", {Menu(KEY_CANCEL)}, "115"},
      {"0", {Menu('1'), Type("\x1b")}, "0"},
      // Out of range: the error box, then the entry again; nothing is stored.
      {"0", {Menu('1'), Type("24\r"), Ask(KEY_ENTER), Type("\x1b")}, "0"},
      {"108", {Menu('1'), Type("99\r"), Ask(KEY_ENTER), Type("\x1b")}, "108"},
      {"0", {Menu('1'), Type("24\r"), Ask(KEY_ENTER), Type("6\r")}, "106"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "stored " << r.before << ", row to " << r.after);
    Put("SHIFT.AUTOCHANGE", r.before);
    size_t mark = st::logMark();
    Play(r.acts, [] {
      AutoShiftChangeMenu();
      return 0;
    });
    EXPECT_EQ(Get("SHIFT.AUTOCHANGE"), r.after);
    bool refused = r.acts.size() > 2;
    EXPECT_EQ(mt::LogCount(mark, "beep 2700 600") > 0, refused) << "the error box";
  }
}

TEST_F(Unopened, AutoShiftChangeReadsAnOddStoredValueAsOff) {
  // Not one of the stored forms: the menu starts on "off" and offers no hour.
  Put("SHIFT.AUTOCHANGE", "7");
  Play({Menu('1'), Type("5\r")}, [] {
    AutoShiftChangeMenu();
    return 0;
  });
  EXPECT_EQ(Get("SHIFT.AUTOCHANGE"), "105");
}

// A journal of today's top-up (oldest) and two purchases: the browsers over
// every kind start on the top-up, those over purchases on a purchase.
void TopUpThenPurchases() {
  char today[9] = {0};
  GetDateTime(today, nullptr);
  for (int type : {TRANS_TOPUP, TRANS_SALE, TRANS_SALE}) {
    TranObj t;
    memset(&t, 0, sizeof t);
    t.TransType = type;
    memcpy(t.RespCode, "00", 2);
    memcpy(t.szTranDate, today, 8);
    IsoSetText(t.IsoImage, 4, type == TRANS_TOPUP ? "000000020000" : "000000150000");
    IsoSetText(t.IsoImage, 11, type == TRANS_TOPUP ? "000011" : "000012");
    IsoSetText(t.IsoImage, 12, "100000");
    IsoSetText(t.IsoImage, 13, today + 4);
    IsoSetText(t.IsoImage, 41, "12345678");
    Journal_Insert(JOURNAL_TRAN, &t);
  }
  ASSERT_EQ(Journal_Count(JOURNAL_TRAN), 3);
}

// Keys enough to leave any of the browsers and the menu after it; those left
// over once the step has returned are not sent.
std::vector<Act> Leave(std::vector<Act> acts) {
  for (int i = 0; i < 6; i++) acts.push_back(Ask(KEY_CANCEL));
  return acts;
}

// The keys of a list menu's item n from its first item: a digit on the first page.
std::vector<Act> Item(int n) {
  if (n <= 4) return {Menu('0' + n)};
  std::vector<Act> keys{Menu(KEY_DOWN)};
  for (int i = 2; i < n; i++) keys.push_back(More(KEY_DOWN));
  keys.push_back(More(KEY_ENTER));
  return keys;
}

TEST_F(Unopened, DisplayMenuItemsOpenTheirBrowsers) {
  TopUpThenPurchases();
  // Each row's keys lead its browser to a screen that tells it from the others
  // that the same keys reach: the prefilled date and hours are taken as offered.
  const std::vector<Act> none, date{Ask(KEY_ENTER)}, dateAndHours{Ask(KEY_ENTER), Ask(KEY_ENTER), Ask(KEY_ENTER)};
  const struct Row {
    int item;
    std::vector<Act> keys;
    std::function<void()> browser;
  } rows[] = {
      {1, none, [] { ShowLastTran(); }},
      {2, none, [] { ShowLastSales(); }},
      {3, none, [] { ShowTranByDate(1); }},
      {4, none, [] { ShowTranByDate(0); }},
      {5, dateAndHours, [] { ShowTranByDateTime(1); }},
      {6, date, [] { ShowTranDateToDate(); }},
      {7, dateAndHours, [] { ShowTranByDateTime(0); }},
      {8, none, [] { ShowTranByRRN(); }},
      {9, none, [] { ShowTranByTrace(); }},
  };
  std::vector<st::Shot> direct;
  for (const Row &r : rows) {
    std::vector<Act> acts = r.keys;
    st::Shot s;
    acts.push_back(Shoot(&s));
    Play(Leave(acts), [&] {
      r.browser();
      return 0;
    });
    direct.push_back(s);
  }
  for (size_t i = 0; i < direct.size(); i++)
    for (size_t j = 0; j < i; j++)
      if (rows[i].keys.size() == rows[j].keys.size()) {
        EXPECT_FALSE(probe::sameScreen(direct[i], direct[j])) << "items " << rows[j].item << " and " << rows[i].item;
      }
  for (size_t i = 0; i < direct.size(); i++) {
    const Row &r = rows[i];
    SCOPED_TRACE(testing::Message() << "item " << r.item);
    std::vector<Act> acts = Item(r.item);
    acts.insert(acts.end(), r.keys.begin(), r.keys.end());
    st::Shot s;
    acts.push_back(Shoot(&s));
    EXPECT_EQ(Play(Leave(acts), [] { return DisplayMenu(); }), 22);
    EXPECT_TRUE(probe::sameScreen(s, direct[i])) << "the browser's screen";
  }
  EXPECT_EQ(mt::JobCount(), 0) << "nothing is printed";
}

TEST_F(Unopened, AcquirerPagesOneKeyEach) {
  Put("ACQS.COUNT", "2");
  const struct Acq {
    const char *name, *tid, *mid, *tpdu, *nii, *tpduShown, *niiShown;
  } acqs[] = {{"بانک اول", "12345678", "123456789012345", "6000120000", "012", "6000120000", "012"},
              {"بانک دوم", "87654321", "543210987654321", "NONE", "none", "", ""}};
  std::vector<st::Shot> expected;
  int n = 1;
  for (const Acq &a : acqs) {
    Put(ConfigPath("ACQS._%d.NAME", n), a.name);
    Put(ConfigPath("ACQS._%d.HOST.TID", n), a.tid);
    Put(ConfigPath("ACQS._%d.HOST.MID", n), a.mid);
    Put(ConfigPath("ACQS._%d.HOST.TPDU", n), a.tpdu);
    Put(ConfigPath("ACQS._%d.HOST.NII", n), a.nii);
    n++;
    DispTerminalInfo("پذیرنده", a.name, a.tid, a.mid, a.tpduShown, a.niiShown);
    expected.push_back(st::shot());
  }
  ASSERT_FALSE(probe::sameScreen(expected[0], expected[1]));

  st::Shot first, second;
  Play({Shoot(&first), Ask(KEY_ENTER), Shoot(&second), Ask('5')}, [] {
    AcquirerInfoMenu();
    return 0;
  });
  EXPECT_TRUE(probe::sameScreen(first, expected[0]));
  EXPECT_TRUE(probe::sameScreen(second, expected[1]));

  // Cancel on the first page leaves at once: the second one never shows.
  unsigned start = st::now();
  st::Shot after;
  Play({Shoot(&first), Ask(KEY_CANCEL)}, [] {
    AcquirerInfoMenu();
    return 0;
  });
  EXPECT_LT(st::now() - start, 20000u) << "no page waited for another key";
  EXPECT_TRUE(probe::sameScreen(first, expected[0]));

  // A count beyond the configured acquirers stops at the last one there.
  Put("ACQS.COUNT", "9");
  start = st::now();
  Play({Ask(KEY_ENTER), Ask(KEY_ENTER)}, [] {
    AcquirerInfoMenu();
    return 0;
  });
  EXPECT_LT(st::now() - start, 20000u) << "no page of an acquirer that is not there";
}

TEST_F(Unopened, SupervisorMenuBehindTheAdminPassword) {
  // Refused: nothing opens.
  mt::adminAnswer = 253;
  st::Shot before = st::shot();
  EXPECT_EQ(SupervisorMenu(), 22);
  EXPECT_EQ(mt::adminTitles, std::vector<std::string>{"سوپروایزور"});
  EXPECT_TRUE(probe::sameScreen(before, st::shot())) << "no menu was drawn";

  mt::adminAnswer = 0;
  EXPECT_EQ(Play({Menu('1'), More('1'), Menu(KEY_CANCEL)}, [] { return SupervisorMenu(); }), 22);
  EXPECT_EQ(mt::reboots, 2) << "item 1 is the older download, once per choice";

  st::Shot comm, direct;
  Play({Shoot(&direct), Ask(KEY_CANCEL)}, [] {
    CommSettingsMenu();
    return 0;
  });
  EXPECT_EQ(Play({Menu('2'), Shoot(&comm), Ask(KEY_CANCEL), Menu(KEY_CANCEL)}, [] { return SupervisorMenu(); }), 22);
  EXPECT_TRUE(probe::sameScreen(comm, direct)) << "item 2 is the communication settings";
  EXPECT_EQ(mt::reboots, 2);
}

TEST_F(Unopened, SmallChoiceMenusAnswerOrSetTheRecord) {
  const char *const kTopUp = "نوع شارژ را انتخاب کنید؟";
  const struct Row {
    const char *name;
    std::function<int()> menu;
    const char *title, *items[2];
    int key, result, transType;  // transType -1: the record is not touched
  } rows[] = {
      {"top-up kind", [] { return (int)SelectTopUpKind(); }, kTopUp, {"معمولی", "شگفت انگیز"}, '1', 1, -1},
      {"top-up kind", [] { return (int)SelectTopUpKind(); }, kTopUp, {"معمولی", "شگفت انگیز"}, '2', 0, -1},
      {"top-up kind", [] { return (int)SelectTopUpKind(); }, kTopUp, {"معمولی", "شگفت انگیز"}, KEY_CANCEL, 1, -1},
      {"top-up period", SelectTopUpPeriod, kTopUp, {"24 ساعت شبانه روز", "بازه زمانی"}, '1', 1, -1},
      {"top-up period", SelectTopUpPeriod, kTopUp, {"24 ساعت شبانه روز", "بازه زمانی"}, '2', 2, -1},
      {"top-up period", SelectTopUpPeriod, kTopUp, {"24 ساعت شبانه روز", "بازه زمانی"}, KEY_CANCEL, 0, -1},
      {"Iranian goods",
       IranianGoodsMenu,
       "کالای ایرانی",
       {"خرید کالای ایرانی", "مانده اعتبار"},
       '1',
       0,
       TRANS_GOODS_SALE},
      {"Iranian goods",
       IranianGoodsMenu,
       "کالای ایرانی",
       {"خرید کالای ایرانی", "مانده اعتبار"},
       '2',
       0,
       TRANS_GOODS_BALANCE},
      {"Iranian goods", IranianGoodsMenu, "کالای ایرانی", {"خرید کالای ایرانی", "مانده اعتبار"}, KEY_CANCEL, 22, -1},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << r.name << ", key " << r.key);
    // The menu as the shared list menu draws its title and items, opening on the first.
    st::Shot direct, shown;
    Play({Shoot(&direct), Menu(KEY_CANCEL)}, [&] {
      int first = 1;
      return MenuChoose(first, r.title, r.items, 2);
    });
    ClearTranObjs();
    g_TranObj.TransType = TRANS_TOPUP;
    EXPECT_EQ(Play({Shoot(&shown), Menu(r.key)}, r.menu), r.result);
    EXPECT_TRUE(probe::sameScreen(shown, direct)) << "its title and items";
    EXPECT_EQ(g_TranObj.TransType, r.transType < 0 ? TRANS_TOPUP : r.transType);
  }
}

TEST_F(Unopened, CardFieldsClearedAndTheRestKept) {
  ClearTranObjs();
  unsigned char *image = g_TranObj.IsoImage;
  IsoSetText(image, 2, "6037991234567890");
  IsoSetText(image, 35, "6037991234567890=99121010000000000000");
  IsoSetText(image, 3, "000000");
  IsoSetText(image, 34, "1234");
  IsoSetText(image, 37, "123456789012");
  ClearCardFields();
  for (int field : {2, 35}) {
    const unsigned char *slot = IsoSlot(image, field);
    int len = IsoSlotMaxLen(field) + 2;
    EXPECT_EQ(std::count(slot, slot + len, 0), len) << "field " << field;
  }
  for (auto kept : {std::make_pair(3, "000000"), std::make_pair(34, "1234"), std::make_pair(37, "123456789012")})
    EXPECT_STREQ((const char *)IsoSlot(image, kept.first), kept.second) << "field " << kept.first;
}

}  // namespace
