// Deletions of stored transactions: after their reports, never when a report
// could not print, and asked again while reversals or advices wait.
#include "Journal.h"
#include "MenuEntries.h"
#include "Startup.h"
#include "TranObj.h"
#include "menus_env.h"

using namespace drv;

namespace {

// Each test starts with shift mode on at shift 3 and the merchant switch at "0", so a deletion
// that went through shows as SHIFT.NO or SHIFT.STATUS fallen to "0". The keys are stored here
// because Reset itself stores none of them.
class Deletions : public ::testing::Test {
 protected:
  void SetUp() override {
    mt::Reset();
    Put("ACQS._1.HOST.TID", "12345678");
    Put("ACQS._1.NAME", "بانک");
    Put("MUlTIMERCHANT.STATUS", "0");
    Put("SHIFT.NO", "3");
    Put("SHIFT.STATUS", "1");
  }
};

// With no record to print or delete the menu still returns 1 and puts the shift number and status
// back to "0".
TEST_F(Deletions, EmptyJournalIsEmptiedAnywayWithoutAsking) {
  EXPECT_EQ(Play({Ask(KEY_ENTER)}, [] { return DeleteTransMenu(0); }), 1);
  EXPECT_EQ(Journal_Count(JOURNAL_TRAN), 0);
  EXPECT_EQ(Get("SHIFT.NO"), "0");
  EXPECT_EQ(Get("SHIFT.STATUS"), "0");
}

TEST_F(Deletions, AfterTheReportOnly) {
  mt::WritePurchases(3);
  // Reset does not remove files already printed, so a test notes the count first and compares the
  // difference.
  int jobs = mt::JobCount();
  EXPECT_EQ(Play({Ask(KEY_ENTER)}, [] { return DeleteTransMenu(0); }), 1);
  EXPECT_EQ(mt::JobCount(), jobs + 1) << "the terminal's report printed first";
  EXPECT_EQ(Journal_Count(JOURNAL_TRAN), 0);
  EXPECT_EQ(Get("SHIFT.NO"), "0");
}

TEST_F(Deletions, ReportThatCannotPrintDeletesNothing) {
  mt::WritePurchases(3);
  mt::PrinterState("open=fail\n");
  // The result is 0 and both the records and the shift number stay, so a later try finds the same
  // three purchases to report.
  EXPECT_EQ(Play({Ask(KEY_ENTER), Ask(KEY_ENTER)}, [] { return DeleteTransMenu(0); }), 0);
  EXPECT_EQ(Journal_Count(JOURNAL_TRAN), 3);
  EXPECT_EQ(Get("SHIFT.NO"), "3");
  mt::PrinterState("");
}

TEST_F(Deletions, PendingReversalAsksAgain) {
  mt::WritePurchases(2);
  // The reversal goes into a journal of its own: the transaction count stays 2, and the deletion
  // below must empty one journal without touching the other.
  mt::AddReversal();
  // Confirmed, then the warning declined: nothing goes.
  EXPECT_EQ(Play({Ask(KEY_ENTER), Ask(KEY_CANCEL)}, [] { return DeleteTransMenu(1); }), 0);
  EXPECT_EQ(Journal_Count(JOURNAL_TRAN), 2);
  EXPECT_EQ(Play({Ask(KEY_ENTER), Ask(KEY_ENTER), Ask(KEY_ENTER)}, [] { return DeleteTransMenu(1); }), 1);
  EXPECT_EQ(Journal_Count(JOURNAL_TRAN), 0);
  EXPECT_EQ(Journal_Count(JOURNAL_REVERSAL), 1) << "the reversal still waits for the host";
}

TEST_F(Deletions, ShiftDeletionOfTheOwnTerminal) {
  // On an empty journal this deletion returns 0, where DeleteTransMenu returns 1.
  EXPECT_EQ(Play({Ask(KEY_ENTER)}, DeleteTransByTid), 0) << "nothing to delete";
  // The records carry shift 3, the number SetUp stored in SHIFT.NO; the default of WritePurchases
  // would be shift 0.
  mt::WritePurchases(2, 3);
  mt::PrinterState("open=fail\n");
  EXPECT_EQ(Play({Ask(KEY_ENTER), Ask(KEY_ENTER), Ask(KEY_ENTER)}, DeleteTransByTid), 0);
  EXPECT_EQ(Journal_Count(JOURNAL_TRAN), 2);
  mt::PrinterState("");
  int jobs = mt::JobCount();
  EXPECT_EQ(Play({Ask(KEY_ENTER), Ask(KEY_ENTER)}, DeleteTransByTid), 1);
  EXPECT_EQ(mt::JobCount(), jobs + 1);
  EXPECT_EQ(CountShiftTrans(), 0);
  EXPECT_EQ(Get("SHIFT.STATUS"), "0");
}

// Every screen of these deletions takes Enter: the question, the printer's box,
// the box that tells nothing was deleted and the one that tells it was.
std::vector<Act> Enters() { return {Ask(KEY_ENTER), Ask(KEY_ENTER), Ask(KEY_ENTER), Ask(KEY_ENTER)}; }

// Both deletions run against three printers, six runs in all. A printer that fails holds the
// deletion back, while a model without a printer deletes with no job written.
TEST_F(Deletions, EachDeletionFollowsItsReportAsThePrinterAllows) {
  enum Printer { READY, FAILS, NONE };
  const struct Row {
    Printer printer;
    bool deleted;
    int jobs;
  } rows[] = {{READY, true, 1}, {FAILS, false, 0}, {NONE, true, 0}};
  const struct Caller {
    const char *name;
    int (*run)();
  } callers[] = {{"all transactions", [] { return DeleteTransMenu(1); }}, {"the shifts", DeleteTransByTid}};
  for (const Caller &c : callers)
    for (const Row &r : rows) {
      SCOPED_TRACE(testing::Message() << c.name << ", printer " << r.printer);
      mt::Reset();
      // The framework calls SetUp once per test, not per row. A deletion in the row before has
      // left SHIFT.STATUS at "0", so the keys must be stored again.
      SetUp();
      mt::WritePurchases(2, 3);
      mt::PrinterState(r.printer == FAILS ? "open=fail\n" : "");
      // This has to follow SetUp, whose Reset sets the flag to 0. The last row leaves it set until
      // the next test's Reset.
      m_bIs3000seri = r.printer == NONE;
      int jobs = mt::JobCount();
      EXPECT_EQ(Play(Enters(), c.run), r.deleted ? 1 : 0);
      EXPECT_EQ(mt::JobCount(), jobs + r.jobs);
      EXPECT_EQ(Journal_Count(JOURNAL_TRAN), r.deleted ? 0 : 2);
      EXPECT_EQ(Get("SHIFT.STATUS"), r.deleted ? "0" : "1");
    }
}

TEST_F(Deletions, MerchantWithNothingToReportDoesNotHoldTheDeletion) {
  Put("MUlTIMERCHANT.STATUS", "1");
  Put("MUlTIMERCHANT.COUNT", "2");
  Put("MUlTIMERCHANT._1.TID", "12345678");
  Put("MUlTIMERCHANT._1.NAME", "یک");
  Put("MUlTIMERCHANT._2.TID", "87654321");
  Put("MUlTIMERCHANT._2.NAME", "دو");
  // WritePurchases gives its records terminal "12345678", the first merchant's, so merchant 2 has
  // none. One job is expected and the deletion must still go through.
  mt::WritePurchases(2);
  int jobs = mt::JobCount();
  EXPECT_EQ(Play(Enters(), [] { return DeleteTransMenu(1); }), 1);
  EXPECT_EQ(mt::JobCount(), jobs + 1) << "only the first merchant has records";
  EXPECT_EQ(Journal_Count(JOURNAL_TRAN), 0);
}

}  // namespace
