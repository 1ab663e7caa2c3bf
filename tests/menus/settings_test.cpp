// The option dialogs as rows of one table, the password editors, the shift
// status and the small choice menus, driven by keys on the headless display.
#include <string.h>

#include "Bill.h"
#include "Campaign.h"
#include "DeviceStatus.h"
#include "InputDialogs.h"
#include "MenuEntries.h"
#include "OptionDialogs.h"
#include "Passwords.h"
#include "Startup.h"
#include "TranObj.h"
#include "menus_env.h"

using namespace drv;

namespace {

// Reset itself stores no option keys, so each test stores the value it starts from instead of
// relying on what another test left.
class Options : public ::testing::Test {
 protected:
  void SetUp() override { mt::Reset(); }
};

struct InitialRow {
  int id;
  const char *stored;
  int item;  // the item the dialog opens on, which Enter then takes
};

// Stored value to initial item, and the item's value written back by Enter.
TEST_F(Options, StoredValueOpensItsItemAndEnterWritesIt) {
  // The rows cover known values, empty ones and values out of range. For OPT_PCPOS_TYPE the item
  // is the value plus one, so 2147483647, the largest 32-bit int, checks that this sum is not
  // simply taken. In OPT_BARCODE and OPT_EXTERNAL_DEVICE "0" belongs to the last item listed here,
  // 6 and 4.
  const InitialRow rows[] = {
      {OPT_SSL, "N", 2},
      {OPT_SSL, "Y", 1},
      {OPT_SSL, "", 1},
      {OPT_PCPOS_MD5, "0", 1},
      {OPT_PCPOS_MD5, "1", 2},
      {OPT_PCPOS_MD5, "2", 3},
      {OPT_PCPOS_MD5, "", 2},
      {OPT_PCPOS_MD5, "7", 2},
      {OPT_SECOND_PRINT, "1", 1},
      {OPT_SECOND_PRINT, "0", 2},
      {OPT_SECOND_PRINT_BILL, "x", 2},
      {OPT_PCPOS_PINPAD, "0", 1},
      {OPT_PCPOS_TYPE, "0", 1},
      {OPT_PCPOS_TYPE, "1", 2},
      {OPT_PCPOS_TYPE, "7", 1},
      {OPT_PCPOS_TYPE, "2147483647", 1},
      {OPT_PCPOS_TYPE, "-3", 1},
      {OPT_PCPOS_VER, "27", 2},
      {OPT_PCPOS_VER, "21", 1},
      {OPT_BARCODE, "0", 6},
      {OPT_BARCODE, "4", 4},
      {OPT_QR_CODE, "1", 1},
      {OPT_EXTERNAL_DEVICE, "0", 4},
      {OPT_EXTERNAL_DEVICE, "2", 2},
      {OPT_EXTERNAL_DEVICE, "9", 1},
      {OPT_TWO_LINES, "0", 2},
      {OPT_AUTO_SWITCH, "1", 1},
      {OPT_FIRST_PRINT, "0", 2},
      {OPT_FAST_SALE, "0", 1},
      {OPT_AUTO_RRN, "1", 1},
      {OPT_AUTO_RRN, "0", 2},
      {OPT_SECOND_PRINT_OLD, "0", 1},  // not read: the last choice, item 1
  };
  for (const InitialRow &row : rows) {
    const OptionDialog &d = *FindOptionDialog(row.id);
    SCOPED_TRACE(testing::Message() << d.key << " stored \"" << row.stored << "\"");
    // Stored anew for each row, since Enter in the row before has written its own value to the
    // same key.
    Put(d.key, row.stored);
    EXPECT_EQ(Play({Menu(KEY_ENTER)}, [&] { return RunOptionDialog(row.id); }), row.item);
    // Items count from 1 and the values array from 0: "N" for OPT_SSL opens item 2, so values[1]
    // must be read back.
    EXPECT_EQ(Get(d.key), d.values[row.item - 1]);
  }
  // The last OPT_SSL row starts from an empty value, opens item 1 and writes "Y", which is what
  // the warehouse key must show after the loop.
  EXPECT_EQ(Get("ACQS_ANBAR._1.HOST.ETH._1.SSL"), "Y") << "the warehouse host follows the SSL choice";
}

// The number is stored as typed, so "01" keeps its zero. 65535 and 65536 stand on either side of
// the upper limit, and a stored 70000 is refused too when Enter merely accepts it, yet it stays
// stored after the cancel.
TEST_F(Options, CashRegisterPortIsOneTo65535) {
  // The refusal is the communication settings' port box; after it the entry
  // asks again with the stored number, and a cancel then stores nothing.
  const struct Row {
    const char *stored;
    std::vector<Act> acts;
    const char *after;
    bool refused;
  } rows[] = {
      {"", {Type("8080\r")}, "8080", false},
      {"", {Type("65535\r")}, "65535", false},
      {"", {Type("01\r")}, "01", false},
      {"3000", {Type("\r")}, "3000", false},  // the stored number is offered
      {"3000", {Type("\x1b")}, "3000", false},
      {"", {Type("00\r"), Ask(KEY_ENTER), Type("\x1b")}, "", true},
      {"", {Type("65536\r"), Ask(KEY_ENTER), Type("\x1b")}, "", true},
      {"", {Type("99999\r"), Ask(KEY_ENTER), Type("9100\r")}, "9100", true},
      {"70000", {Type("\r"), Ask(KEY_ENTER), Type("\x1b")}, "70000", true},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "stored \"" << r.stored << "\", row to \"" << r.after << "\"");
    Put("TERMINAL.PCPOSPORT", r.stored);
    // The mark limits the search to this row's log lines; without it the error beep of an earlier
    // row would count here.
    size_t mark = st::logMark();
    Play(r.acts, [] {
      SetPCPOSPort();
      return 0;
    });
    EXPECT_EQ(Get("TERMINAL.PCPOSPORT"), r.after);
    EXPECT_EQ(mt::LogCount(mark, "beep 2700 600") > 0, r.refused) << "the error box";
  }
  // Reached from the cash-register link's "LAN": the same check.
  Put("TERMINAL.PCPOSTYPE", "0");
  // The last row left "70000" stored, and the entry would offer it again; the walk through the
  // list starts from an empty port.
  Put("TERMINAL.PCPOSPORT", "");
  // Item 3 stores type "2" and goes straight on to the port entry, where "00" is refused and 1024
  // taken.
  Play({Menu('3'), Type("00\r"), Ask(KEY_ENTER), Type("1024\r")}, [] { return RunOptionDialog(OPT_PCPOS_TYPE); });
  EXPECT_EQ(Get("TERMINAL.PCPOSTYPE"), "2");
  EXPECT_EQ(Get("TERMINAL.PCPOSPORT"), "1024");
}

TEST_F(Options, DateAndTimeEntriesCheckedEachAskedAgain) {
  const char *const titles[] = {"ساعت را وارد کنید", "دقیقه را وارد کنید", "روز", "ماه", "سال"};
  // Each entry as the shared entry dialog draws it, beside the one the screen shows.
  std::vector<Act> walk;
  // The acts keep pointers to these elements, so both vectors get their full size first; growing
  // them later could move the shots.
  std::vector<st::Shot> shown(5), direct(5);
  const char *const good[] = {"9\r", "30\r", "15\r", "6\r", "1403\r"};
  // Each pass plays the shared dialog alone and takes its picture at once, but merely queues the
  // matching step of the walk, which is played as a whole after the loop.
  for (int i = 0; i < 5; i++) {
    walk.push_back(Shoot(&shown[i]));
    walk.push_back(Type(good[i]));
    Play({Shoot(&direct[i]), Type("\x1b")}, [&] {
      // Five bytes hold the four digits of the year, the longest entry, and the closing zero.
      char text[5] = "";
      return GetInput(titles[i], "", NULL, 2, 0, i == 4 ? 4 : 1, i == 4 ? 4 : 2, text);
    });
  }
  char before[9] = {0}, after[9] = {0};
  // Read before the first accepted date, so that a clock set by one of the runs below shows in the
  // comparison at the end.
  GetDateTime(before, nullptr);
  EXPECT_EQ(Play(walk, EnterDateTime), 0);
  for (int i = 0; i < 5; i++) EXPECT_TRUE(probe::sameScreen(shown[i], direct[i])) << titles[i];

  // A bad value: the error box, then the same entry again. A text marked "!"
  // is refused: a key closes its box.
  const struct Row {
    const char *name;
    std::vector<std::string> typed;
    int result;
  } rows[] = {
      {"lower limits", {"0", "0", "1", "1", "1394"}, 0},
      {"upper limits", {"23", "59", "31", "12", "1408"}, 0},
      {"hour 24", {"!24", "7", "0", "1", "1", "1400"}, 0},
      {"minute 60, day 0", {"7", "!60", "5", "!0", "3", "1", "1400"}, 0},
      {"day 32, months 13 and 00", {"7", "5", "!32", "3", "!13", "!00", "1", "1400"}, 0},
      {"years 1409 and 1393", {"7", "5", "3", "1", "!1409", "!1393", "1400"}, 0},
      {"left at the month", {"7", "5", "3", "\x1b"}, -3},
      {"left after a bad year", {"7", "5", "3", "1", "!1409", "\x1b"}, -3},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    std::vector<Act> acts;
    int boxes = 0;
    // A plain text is typed with Enter. "!24" becomes "24" with Enter and then an Enter for the
    // error box. An escape is sent without Enter, since it ends the dialog by itself.
    for (const std::string &t : r.typed) {
      if (t == "\x1b") {
        acts.push_back(Type(t));
      } else if (t[0] == '!') {
        acts.push_back(Type(t.substr(1) + "\r"));
        acts.push_back(Ask(KEY_ENTER));
        boxes++;
      } else {
        acts.push_back(Type(t + "\r"));
      }
    }
    size_t mark = st::logMark();
    EXPECT_EQ(Play(acts, EnterDateTime), r.result);
    // Each refused text must raise exactly one box: the row with day 32 and months 13 and 00
    // expects three.
    EXPECT_EQ(mt::LogCount(mark, "beep 2700 600"), boxes) << "error boxes";
  }
  GetDateTime(after, nullptr);
  EXPECT_STREQ(after, before) << "the clock is not set";
}

TEST_F(Options, RememberedChoiceWhereTheValueSaysNothing) {
  const OptionDialog &d = *FindOptionDialog(OPT_BARCODE);
  // The last argument is the remembered item. It wins when the stored value names no item: "7"
  // gives 3. A known value goes before it: "5" gives item 5 although 1 was remembered.
  EXPECT_EQ(OptionInitialItem(d, "7", 3), 3);
  EXPECT_EQ(OptionInitialItem(d, "", 5), 5);
  EXPECT_EQ(OptionInitialItem(d, "5", 1), 5);
  EXPECT_EQ(OptionInitialItem(*FindOptionDialog(OPT_PCPOS_VER), "30", 2), 2);
  EXPECT_EQ(OptionInitialItem(*FindOptionDialog(OPT_QR_INVOICE), "1", 2), 2);
  EXPECT_EQ(OptionInitialItem(*FindOptionDialog(OPT_SECOND_PRINT_OLD), "1", 2), 2);
}

TEST_F(Options, LeftDialogWritesNothing) {
  Put("TERMINAL.TWOLINES", "1");
  EXPECT_EQ(Play({Menu(KEY_CANCEL)}, [] { return RunOptionDialog(OPT_TWO_LINES); }), -1);
  EXPECT_EQ(Get("TERMINAL.TWOLINES"), "1");
}

TEST_F(Options, RefusalsLeaveTheSafeValue) {
  // The serial port is missing: RS232 is refused and the list shows again.
  mt::absent.insert("uart");
  Put("TERMINAL.PCPOSTYPE", "0");
  // The refused item does not end the dialog, so a second key is needed; the -1 comes from that
  // cancel.
  EXPECT_EQ(Play({Menu('2'), Menu(KEY_CANCEL)}, [] { return RunOptionDialog(OPT_PCPOS_TYPE); }), -1);
  EXPECT_EQ(Get("TERMINAL.PCPOSTYPE"), "0");
  // Fast sale needs the customer menu's purchase; an empty status allows it.
  Put("TERMINAL.FASTSALE", "0");
  // "0" switches the purchase off and the choice is not stored; the empty status further down lets
  // the same choice store "1".
  Put("MENU.CUSTOMER._1.STATUS", "0");
  Play({Menu('1')}, [] { return RunOptionDialog(OPT_FAST_SALE); });
  EXPECT_EQ(Get("TERMINAL.FASTSALE"), "0");
  Put("MENU.CUSTOMER._1.STATUS", "");
  Play({Menu('1'), Ask(KEY_ENTER)}, [] { return RunOptionDialog(OPT_FAST_SALE); });
  EXPECT_EQ(Get("TERMINAL.FASTSALE"), "1");
  // The calculator on the 9000 series and beside the cash register.
  struct Calc {
    bool series9000;
    const char *pcpos;
    const char *type, *swipe;
  } calcs[] = {{true, "0", "0", "7"}, {false, "1", "0", "7"}, {false, "0", "3", "1"}};
  // A refusal does not keep the old type but writes "0" over the stored "1", and leaves the swipe
  // key at 7. The accepted third case stores type "3" and sets the swipe key to "1".
  for (const Calc &c : calcs) {
    SCOPED_TRACE(testing::Message() << "9000 " << c.series9000 << " pcpos " << c.pcpos);
    m_bIs9000seri = c.series9000;
    Put("TRANSACTION.PCPOS", c.pcpos);
    Put("TERMINAL.ExternalDeviceTYPE", "1");
    Put("TRANSACTION.PCPOSSWIPE", "7");
    Play({Menu('3')}, [] { return RunOptionDialog(OPT_EXTERNAL_DEVICE); });
    EXPECT_EQ(Get("TERMINAL.ExternalDeviceTYPE"), c.type);
    EXPECT_EQ(Get("TRANSACTION.PCPOSSWIPE"), c.swipe);
  }
  // Reset does not touch this flag or TRANSACTION.PCPOS, so both are put back here for the tests
  // that follow.
  m_bIs9000seri = false;
  Put("TRANSACTION.PCPOS", "0");
  // The external PIN pad: only the 5000 series, and only when it answers.
  struct Pad {
    const char *serial;
    int answer;
    const char *value;
  } pads[] = {{"3000000001", 1, "0"}, {"5000000001", 1, "1"}, {"5000000001", -4, "0"}};
  for (const Pad &p : pads) {
    SCOPED_TRACE(testing::Message() << p.serial << " answer " << p.answer);
    mt::serial = p.serial;
    mt::pinpadLogon = p.answer;
    // "x" is neither possible result, so a "0" found afterwards was written by the refusal and not
    // left over.
    Put("TRANSACTION.PINPAD", "x");
    // With a serial that does not start with 5 no list opens, so the call is made without a key
    // waiting for a menu.
    if (p.serial[0] == '5')
      Play({Menu('1')}, [] {
        SetPinpadMode();
        return 0;
      });
    else SetPinpadMode();
    EXPECT_EQ(Get("TRANSACTION.PINPAD"), p.value);
  }
}

TEST_F(Options, KeyboardRecordWrittenAlsoWhenLeft) {
  struct Row {
    int key;
    const char *beep;
  } rows[] = {{'2', "beep=0"}, {KEY_CANCEL, "beep=0"}, {'1', "beep=1"}, {KEY_CANCEL, "beep=1"}};
  // The rows depend on their order: each cancel must write the record again with the beep chosen
  // in the row before it, off after '2' and on after '1'.
  for (const Row &r : rows) {
    size_t mark = st::logMark();
    Play({Menu(r.key)}, [] {
      SetKeyboardBeep();
      return 0;
    });
    EXPECT_EQ(mt::LogCount(mark, std::string("kbd ") + r.beep + " freq=2800 ms=20 light=60 flag=1"), 1) << r.key;
  }
}

TEST_F(Options, PasswordsGoThroughTheStore) {
  ASSERT_EQ(StorePassword(SETTING_PASSWORD_USER, "1111"), 0);
  Play({Type("4321\r"), Ask(KEY_ENTER)}, [] {
    ChangeUserPassword();
    return 0;
  });
  EXPECT_TRUE(CheckPassword(SETTING_PASSWORD_USER, "4321"));
  EXPECT_EQ(Get(SETTING_PASSWORD_USER).find("4321"), std::string::npos) << "kept as its hash";
  // A cancelled entry changes nothing.
  Play({Type("\x1b"), Ask(KEY_ENTER)}, [] {
    ChangeUserPassword();
    return 0;
  });
  EXPECT_TRUE(CheckPassword(SETTING_PASSWORD_USER, "4321"));
  // The reset makes the factory password the user's: 7396 is accepted afterwards and 4321 no
  // longer.
  ASSERT_EQ(StorePassword(SETTING_PASSWORD_FACTORY, "7396"), 0);
  Play({Ask(KEY_ENTER)}, [] {
    ResetUserPassword();
    return 0;
  });
  EXPECT_TRUE(CheckPassword(SETTING_PASSWORD_USER, "7396"));
  EXPECT_FALSE(CheckPassword(SETTING_PASSWORD_USER, "4321"));
}

TEST_F(Options, ShiftModeOnKeepsAnExistingShift) {
  struct Row {
    const char *no;
    const char *after;
  } rows[] = {{"5", "5"}, {"0", "1"}};
  for (const Row &r : rows) {
    Put("SHIFT.NO", r.no);
    Put("SHIFT.STATUS", "0");
    // Emptied first, so the 14 characters checked below must come from this run.
    Put("SHIFT.DATETIME", "");
    Play({Menu('1')}, [] {
      ShiftStatusMenu();
      return 0;
    });
    EXPECT_EQ(Get("SHIFT.STATUS"), "1");
    EXPECT_EQ(Get("SHIFT.NO"), r.after);
    std::string stamp = Get("SHIFT.DATETIME");
    ASSERT_EQ(stamp.size(), 14u) << stamp;
    EXPECT_EQ(stamp.substr(0, 2), "14") << "a Solar Hijri year";
  }
  Play({Menu('2')}, [] {
    ShiftStatusMenu();
    return 0;
  });
  EXPECT_EQ(Get("SHIFT.STATUS"), "0");
  // Shift mode off: the shift items only show their notice.
  size_t mark = st::logMark();
  // Relies on the status "0" stored by the menu just above: the item gives one notice beep, and
  // the list then waits for the cancel.
  Play({Menu('2'), Menu(KEY_CANCEL)}, [] {
    MerchantShiftMenu();
    return 0;
  });
  EXPECT_EQ(mt::LogCount(mark, "beep 2580 100"), 1);
}

TEST_F(Options, ChoiceMenusRecordTheirAnswer) {
  // Set to a kind that is neither zero nor the later choice, so that a cancel which cleared or
  // changed it would show.
  g_TranObj.nBillInquiryKind = 2;
  Play({Menu(KEY_CANCEL)}, [] {
    SelectBillType();
    return 0;
  });
  EXPECT_EQ(g_TranObj.nBillInquiryKind, 2) << "left: the kind stays";
  Play({Menu('4')}, [] {
    SelectBillType();
    return 0;
  });
  EXPECT_EQ(g_TranObj.nBillInquiryKind, 4);
  ClearTranObjs();
  EXPECT_EQ(Play({Menu('3')}, CustomerMenu2), 0);
  EXPECT_EQ(g_TranObj.TransType, TRANS_SALE);
  EXPECT_EQ(g_TranObj.bRefund, 1);
  EXPECT_EQ(g_TranObj.bEasyPurchase, 0);
  // Clears the refund flag and the sale type left by item 3 before the next choice is checked.
  ClearTranObjs();
  EXPECT_EQ(Play({Menu('1')}, CustomerMenu2), 0);
  EXPECT_EQ(g_TranObj.bEasyPurchase, 1);
  // Leaving this menu gives 22, while a choice gives 0; SelectVelmorType below is the other way
  // round, with 0 for leaving and the item number for a choice.
  EXPECT_EQ(Play({Menu(KEY_CANCEL)}, CustomerMenu2), 22);
  EXPECT_EQ(Play({Menu('2')}, SelectVelmorType), 2);
  EXPECT_EQ(Play({Menu(KEY_CANCEL)}, SelectVelmorType), 0);
}

// The merchant menu behind the user password, paged down to one item.
std::vector<Act> MerchantItem(int item) {
  // The password 1234 is split: its first digit answers the question as a key and the rest is
  // typed. The first down key reaches item 2 and the loop adds item - 2 more, so item 14 takes 13
  // in all.
  std::vector<Act> acts{Ask('1'), Type("234\r"), Menu(KEY_DOWN)};
  for (int i = 2; i < item; i++) acts.push_back(More(KEY_DOWN));
  acts.push_back(More(KEY_ENTER));
  return acts;
}

TEST_F(Options, MerchantMenuItemsFollowTheirConditions) {
  ASSERT_EQ(StorePassword(SETTING_PASSWORD_USER, "1234"), 0);
  Put("SALE_ALGORITHM.NO", "47");
  Put("MARKET.FIXAMOUNT", "0");
  Put("MARKET.FIXID", "1");
  Put("MARKET.COUNT_AMOUNT", "1");
  Put("MARKET._1.AMOUNT", "100");
  // Fixed amounts off: the amount editor is refused with its box, the menu shows again.
  std::vector<Act> acts = MerchantItem(14);
  acts.push_back(Ask(KEY_ENTER));
  acts.push_back(More(KEY_CANCEL));
  EXPECT_EQ(Play(acts, MerchantMenu), 22);
  EXPECT_EQ(Get("MARKET._1.AMOUNT"), "100");
  // Algorithm 72 edits the sale-ID list although fixed market IDs are on.
  Put("SALE_ALGORITHM.NO", "72");
  Put("SALE_ID.COUNT", "1");
  Put("SALE_ID._1.NAME", "A");
  std::string thirty(30, '4');
  acts = MerchantItem(16);
  acts.push_back(Menu('1'));
  acts.push_back(Type(thirty + "\r"));
  acts.push_back(Menu(KEY_CANCEL));
  // The menu returns 22 here as it does after the refused item and the refused password, so the
  // stored values, not the result, show what was edited.
  EXPECT_EQ(Play(acts, MerchantMenu), 22);
  EXPECT_EQ(Get("SALE_ID._1.NAME"), thirty);
  // A refused password opens nothing.
  EXPECT_EQ(Play({Ask('9'), Type("999\r"), Ask(KEY_ENTER)}, MerchantMenu), 22);
}

}  // namespace
