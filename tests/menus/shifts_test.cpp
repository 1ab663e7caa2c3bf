// The shift change with its report, and the active merchant of a multi-merchant
// terminal through the account menu, driven by keys on the headless display.
#include "Journal.h"
#include "MenuEntries.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "menus_env.h"

using namespace drv;

namespace {

class Shifts : public ::testing::Test {
 protected:
  void SetUp() override {
    mt::Reset();
    Put("SHIFT.STATUS", "1");
    Put("SHIFT.DATETIME", "14050101080000");
  }
};

TEST_F(Shifts, ChangeAsksAndWarnsOnTheFirstShifts) {
  const struct Row {
    const char *no;
    int answer;  // the key on the question
    const char *after;
    int warnings;
  } rows[] = {{"7", KEY_ENTER, "8", 0}, {"2", KEY_ENTER, "3", 2}, {"7", KEY_CANCEL, "7", 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "shift " << r.no << " key " << r.answer);
    Put("SHIFT.NO", r.no);
    Put("SHIFT.DATETIME", "14050101080000");
    std::vector<Act> acts(r.warnings, Ask(KEY_ENTER));
    acts.push_back(Ask(r.answer));
    acts.push_back(Ask(KEY_ENTER));  // the box that tells the outcome
    size_t mark = st::logMark();
    Play(acts, [] {
      ChangeShiftMenu();
      return 0;
    });
    EXPECT_EQ(Get("SHIFT.NO"), r.after);
    EXPECT_EQ(mt::LogCount(mark, "beep 2580 100"), r.warnings) << "warning boxes";
    EXPECT_EQ(mt::LogCount(mark, "beep 2580 300"), 1) << "one outcome box";
    std::string stamp = Get("SHIFT.DATETIME");
    if (r.after == std::string(r.no)) {
      EXPECT_EQ(stamp, "14050101080000");
    } else {
      ASSERT_EQ(stamp.size(), 14u);
      EXPECT_NE(stamp, "14050101080000") << "the new shift's start";
    }
  }
}

TEST_F(Shifts, NumberGoesOneUpAndAfterTheLargestStartsAgain) {
  const struct Row {
    const char *no;
    int next;
  } rows[] = {{"0", 1}, {"41", 42}, {"2147483646", 2147483647}, {"2147483647", 1}, {"99999999999", 1}, {"-5", 1}};
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "shift " << r.no);
    Put("SHIFT.NO", r.no);
    Put("SHIFT.DATETIME", "14050101080000");
    EXPECT_EQ(NextShift(), r.next);
    EXPECT_EQ(Get("SHIFT.NO"), std::to_string(r.next));
    EXPECT_NE(Get("SHIFT.DATETIME"), "14050101080000") << "the new shift's start";
  }
}

TEST_F(Shifts, NewShiftFromTheMenuAfterItsReport) {
  Put("SHIFT.NO", "3");
  mt::WritePurchases(2, 3);
  int jobs = mt::JobCount();
  // Item 3: the shift-change report prints, then the question and its box.
  Play({Menu('3'), Ask(KEY_ENTER), Ask(KEY_ENTER), Menu(KEY_CANCEL)}, [] {
    MerchantShiftMenu();
    return 0;
  });
  EXPECT_EQ(mt::JobCount(), jobs + 1);
  EXPECT_EQ(Get("SHIFT.NO"), "4");
  EXPECT_EQ(Journal_Count(JOURNAL_TRAN), 2) << "a shift change deletes nothing";
}

class Accounts : public ::testing::Test {
 protected:
  void SetUp() override {
    mt::Reset();
    Put("MUlTIMERCHANT.STATUS", "1");
    Put("MUlTIMERCHANT.COUNT", "2");
    const struct {
      const char *status, *name, *tid, *mid;
    } entries[] = {{"0", "اول", "11111111", "111111111111111"},
                   {"1", "دوم", "22222222", "222222222222222"},
                   {"1", "سوم", "33333333", "333333333333333"}};
    int n = 1;
    for (const auto &e : entries) {
      Put(ConfigPath("MUlTIMERCHANT._%d.STATUS", n), e.status);
      Put(ConfigPath("MUlTIMERCHANT._%d.NAME", n), e.name);
      Put(ConfigPath("MUlTIMERCHANT._%d.TID", n), e.tid);
      Put(ConfigPath("MUlTIMERCHANT._%d.MID", n), e.mid);
      n++;
    }
    Put("MUlTIMERCHANT.ENABLE_INDEX", "3");
    Put("MUlTIMERCHANT.ALL", "1");
    Put("RECEIPT.HEADER.LN1", "همه");
  }
};

// The list holds the enabled entries 2 and 3; a position selects the entry shown there.
TEST_F(Accounts, ActiveMerchantIsTheEntryShown) {
  EXPECT_EQ(Play({Menu(KEY_CANCEL)}, SetDefaultMerchant), 22);
  EXPECT_EQ(Get("MUlTIMERCHANT.ENABLE_INDEX"), "3");
  EXPECT_EQ(Get("MUlTIMERCHANT.ALL"), "1");
  EXPECT_EQ(Get("RECEIPT.HEADER.LN1"), "همه");
  const struct Row {
    int key;
    int entry;
    const char *name, *tid, *mid;
  } rows[] = {{KEY_ENTER, 3, "سوم", "33333333", "333333333333333"},  // opens on the active entry
              {'1', 2, "دوم", "22222222", "222222222222222"}};
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "entry " << r.entry);
    ClearTranObjs();
    EXPECT_EQ(Play({Menu(r.key)}, SetDefaultMerchant), 0);
    EXPECT_EQ(Get("MUlTIMERCHANT.ENABLE_INDEX"), std::to_string(r.entry));
    EXPECT_EQ(Get("MUlTIMERCHANT.ALL"), "0");
    EXPECT_EQ(Get("RECEIPT.HEADER.LN1"), r.name);
    EXPECT_EQ(g_TranObj.nMultiAcqNo, r.entry);
    EXPECT_EQ(Field(41), r.tid);
    EXPECT_EQ(Field(42), r.mid);
    EXPECT_STREQ(g_TranObj.szMerchantName, r.name);
  }
}

TEST_F(Accounts, AccountMenuSwitchesBetweenAllAndOne) {
  // All accounts on: the menu opens on item 1, which keeps them all and heads
  // receipts with the first merchant's name.
  Play({Menu(KEY_ENTER), Menu(KEY_CANCEL)}, [] {
    AccountManageMenu();
    return 0;
  });
  EXPECT_EQ(Get("MUlTIMERCHANT.ALL"), "1");
  EXPECT_EQ(Get("RECEIPT.HEADER.LN1"), "اول");
  // Item 2 chooses one; the menu then opens on it again.
  Play({Menu('2'), Menu('1'), Menu(KEY_ENTER), Menu('1'), Menu(KEY_CANCEL)}, [] {
    AccountManageMenu();
    return 0;
  });
  EXPECT_EQ(Get("MUlTIMERCHANT.ALL"), "0");
  EXPECT_EQ(Get("MUlTIMERCHANT.ENABLE_INDEX"), "2");
  EXPECT_EQ(Get("RECEIPT.HEADER.LN1"), "دوم");
}

}  // namespace
