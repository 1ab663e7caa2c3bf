// The support menu behind the admin password: the configuration download that
// hands over to the mode loop, the deletions of stored messages and the reset
// of the journals.
#include "Journal.h"
#include "MenuEntries.h"
#include "Startup.h"
#include "menus_env.h"

using namespace drv;

namespace {

class Support : public ::testing::Test {
 protected:
  void SetUp() override {
    mt::Reset();
    Put("SHIFT.STATUS", "0");
    Put("SHIFT.NO", "4");
    // Opens on item 1.
    Play({Menu(KEY_CANCEL)}, InitialSettingsMenu);
  }
};

TEST_F(Support, ConfigurationDownloadLeavesForTheModeLoop) {
  EXPECT_EQ(Play({Menu('2'), Menu('4')}, InitialSettingsMenu), 22);
  EXPECT_EQ(mt::parameterDownloads, 1);
}

// The maker's update check: "no update needed" only when its host was reached;
// the configuration menu then opens on item 2, the operator's prefix editor.
TEST_F(Support, UpdateCheckThenTheConfigurationMenuOnItsSecondItem) {
  size_t mark = st::logMark();
  mt::updateCheck = 0;
  EXPECT_EQ(Play({Menu('2'), Menu('3'), Menu(KEY_CANCEL)}, InitialSettingsMenu), 22);
  EXPECT_EQ(mt::LogCount(mark, "beep 2580 100"), 0) << "no box when the host was not reached";
  mt::updateCheck = 1;
  mark = st::logMark();
  Put("TMS_BORLU.HOST.DIAL.PREFIX", "NONE");
  EXPECT_EQ(Play({Menu('2'), Menu('3'), Ask(KEY_ENTER), Menu('2'), Menu(KEY_ENTER), Menu('1'), Type("77\r"),
                  Menu(KEY_CANCEL), Menu(KEY_CANCEL)},
                 InitialSettingsMenu),
            22);
  EXPECT_EQ(mt::LogCount(mark, "beep 2580 100"), 1) << "the warning box";
  EXPECT_EQ(Get("TMS_BORLU.HOST.DIAL.PREFIX"), "77");
}

// Item 9 with the answers to its screens; the menu, back, is left by a cancel.
std::vector<Act> JournalReset(const std::vector<Act> &answers) {
  std::vector<Act> acts{Menu(KEY_DOWN)};
  for (int i = 2; i < 9; i++) acts.push_back(More(KEY_DOWN));
  acts.push_back(More(KEY_ENTER));
  acts.insert(acts.end(), answers.begin(), answers.end());
  acts.push_back(Menu(KEY_CANCEL));
  return acts;
}

// Emptying an advice or reversal journal that holds nothing tells so with a box.
const Act kAdviceBox = Ask(KEY_ENTER), kReversalBox = Ask(KEY_ENTER);

TEST_F(Support, JournalResetAlsoWhenThePrintIsDeclined) {
  mt::WritePurchases(2);
  mt::AddReversal();
  int jobs = mt::JobCount();
  // No summary; the waiting reversal deleted anyway.
  EXPECT_EQ(Play(JournalReset({Ask(KEY_CANCEL), Ask(KEY_ENTER), kAdviceBox}), InitialSettingsMenu), 22);
  EXPECT_EQ(mt::JobCount(), jobs);
  EXPECT_EQ(Journal_Count(JOURNAL_TRAN), 0);
  EXPECT_EQ(Journal_Count(JOURNAL_REVERSAL), 0);
  EXPECT_EQ(Get("SHIFT.NO"), "0");
}

// The summary asked for: the journals go once it printed, or on the model
// without a printer; a summary lost to the printer keeps them.
TEST_F(Support, JournalResetAfterTheSummaryAsThePrinterAllows) {
  enum Printer { READY, FAILS, NONE };
  const struct Row {
    Printer printer;
    std::vector<Act> answers;  // the print question, then the boxes that follow
    bool emptied;
    int jobs;
  } rows[] = {
      {READY, {Ask(KEY_ENTER), kAdviceBox, kReversalBox}, true, 1},
      {FAILS, {Ask(KEY_ENTER), Ask(KEY_ENTER) /* the printer's */, Ask(KEY_ENTER) /* nothing deleted */}, false, 0},
      {NONE, {Ask(KEY_ENTER), kAdviceBox, kReversalBox}, true, 0}};
  for (const Row &r : rows) {
    SCOPED_TRACE(testing::Message() << "printer " << r.printer);
    SetUp();
    mt::WritePurchases(2);
    mt::PrinterState(r.printer == FAILS ? "open=fail\n" : "");
    m_bIs3000seri = r.printer == NONE;
    int jobs = mt::JobCount();
    EXPECT_EQ(Play(JournalReset(r.answers), InitialSettingsMenu), 22);
    EXPECT_EQ(mt::JobCount(), jobs + r.jobs);
    EXPECT_EQ(Journal_Count(JOURNAL_TRAN), r.emptied ? 0 : 2);
    EXPECT_EQ(Get("SHIFT.NO"), r.emptied ? "0" : "4");
  }
}

TEST_F(Support, PendingReversalDeletedOnlyWhenConfirmedAgain) {
  mt::AddReversal();
  EXPECT_EQ(Play({Menu('4'), Ask(KEY_CANCEL), Menu(KEY_CANCEL)}, InitialSettingsMenu), 22);
  EXPECT_EQ(Journal_Count(JOURNAL_REVERSAL), 1);
  EXPECT_EQ(Play({Menu('4'), Ask(KEY_ENTER), Menu(KEY_CANCEL)}, InitialSettingsMenu), 22);
  EXPECT_EQ(Journal_Count(JOURNAL_REVERSAL), 0);
}

}  // namespace
