// Shift records of the transaction journal, with the configuration.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "CfgAccess.h"
#include "Journal.h"
#include "LineScreens.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "TestDir.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

namespace {

// Checks how journal records are counted and deleted by shift, using the real journal and
// configuration calls. The fixture loads the configuration, then sets up the display and the
// journal, and clears the working record and the terminal number, so no test inherits state from
// the one before. Most tests write one list of records into two journals, call the function under
// test and read back the serials that are left; nQuantity carries the serial that identifies a
// record.
struct Rec {
  int shift;
  const char *tid;
  int serial;
};

class Shift : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitializeConfig("INTERNALCFG.XML", nullptr, nullptr), 0);
    UIDispInit();  // the message boxes draw through it
    Journal_Init();
    ClearTranObjs();
    memset(m_szTerminal, 0, sizeof m_szTerminal);
  }
  static void Put(const char *key, const char *value) { PutCfgData(key, value, static_cast<int>(strlen(value))); }
  static void Fill(const std::vector<Rec> &recs) {
    // The object is static, so it must be cleared for each record or fields of the previous one
    // would stay in it.
    static TranObj t;
    for (const Rec &r : recs) {
      memset(&t, 0, sizeof t);
      t.nShiftNo = r.shift;
      strcpy(TranSlot(&t, TRAN_SLOT_F41), r.tid);
      t.nQuantity = r.serial;
      ASSERT_GT(Journal_Insert(JOURNAL_TRAN, &t), 0);
      // The last-ticket copy gets 1000 added, so record 2 appears there as 1002 and a mix-up of
      // the two journals would show.
      t.nQuantity = r.serial + 1000;
      ASSERT_GT(Journal_Insert(JOURNAL_LASTTKT, &t), 0);
    }
  }
  static std::vector<int> Serials(int id) {
    std::vector<int> out;
    static TranObj t;
    if (Journal_First(id) < 0) return out;
    do {
      if (Journal_Read(id, &t) < 0) break;
      out.push_back(t.nQuantity);
    } while (Journal_Next(id) >= 0);
    return out;
  }
  TestDir dir_;
};

TEST_F(Shift, CountsByShift) {
  EXPECT_EQ(CountShiftNoTrans(1), 0);
  Fill({{0, "11111111", 1}, {2, "11111111", 2}, {2, "22222222", 3}, {3, "11111111", 4}});
  Put("SHIFT.STATUS", "0");
  EXPECT_EQ(CountShiftNoTrans(2), 4) << "shift mode off: every record";
  Put("SHIFT.STATUS", "1");
  EXPECT_EQ(CountShiftNoTrans(2), 2);
  EXPECT_EQ(CountShiftNoTrans(3), 1);
  // One stored record has shift 0, yet asking for shift 0 gives 0; the total below likewise leaves
  // it out, 4 - 1 = 3.
  EXPECT_EQ(CountShiftNoTrans(0), 0);
  EXPECT_EQ(CountShiftTrans(), 3);
}

TEST_F(Shift, DeletesTheClosedShiftOfThisTerminal) {
  Put("ACQS._1.HOST.TID", "11111111");
  Put("VOUCHER.HOST.TID", "99999999");
  strcpy(m_szTerminal, "11111111");
  Fill({{1, "11111111", 1},
        {0, "11111111", 2},
        {1, "22222222", 3},
        {1, "99999999", 4},
        {2, "11111111", 5},
        {1, "11111111", 6}});
  // Record 2 stays because its shift is 0, record 3 because of its terminal; record 5 goes
  // although its shift is 2.
  DeleteShiftTrans();
  // On the main terminal the voucher terminal's records go too.
  EXPECT_EQ(Serials(JOURNAL_TRAN), (std::vector<int>{2, 3}));
  EXPECT_EQ(Serials(JOURNAL_LASTTKT), (std::vector<int>{1002, 1003}));
}

TEST_F(Shift, OnAnotherTerminalOnlyItsOwnRecordsGo) {
  Put("ACQS._1.HOST.TID", "11111111");
  Put("VOUCHER.HOST.TID", "99999999");
  strcpy(m_szTerminal, "22222222");
  Fill({{1, "11111111", 1}, {1, "22222222", 2}, {1, "99999999", 3}, {1, "22222222", 4}});
  DeleteShiftTrans();
  EXPECT_EQ(Serials(JOURNAL_TRAN), (std::vector<int>{1, 3}));
  EXPECT_EQ(Serials(JOURNAL_LASTTKT), (std::vector<int>{1001, 1003}));
}

TEST_F(Shift, EmptyJournalIsClearedWithTheLastTickets) {
  static TranObj t;
  memset(&t, 0, sizeof t);
  ASSERT_GT(Journal_Insert(JOURNAL_LASTTKT, &t), 0);
  DeleteShiftTrans();
  EXPECT_EQ(Journal_Count(JOURNAL_LASTTKT), 0);
}

TEST_F(Shift, StanZeroMark) {
  Put("TRANSACTION.STAN", "0");
  GetStan();
  EXPECT_EQ(g_TranObj.nStanZero, 1);
  Put("TRANSACTION.STAN", "17");
  GetStan();
  EXPECT_EQ(g_TranObj.nStanZero, 0);
}

}  // namespace
