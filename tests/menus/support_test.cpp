// The support menu behind the admin password: the configuration download that
// hands over to the mode loop, the deletions of stored messages and the reset
// of the journals.
#include <unistd.h>

#include <atomic>
#include <thread>

#include "Journal.h"
#include "MenuEntries.h"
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
  // Runs the support menu with the acts, then leaves it with cancels once done() holds.
  int Run(const std::vector<Act> &acts, const std::function<bool()> &done) {
    std::atomic<bool> returned{false};
    std::thread leaver([&] {
      for (unsigned t0 = st::now(); !returned && st::now() - t0 < 120000;) {
        if (done()) {
          st::sendKey(KEY_CANCEL);
          usleep(300 * 1000);
        } else {
          usleep(20 * 1000);
        }
      }
    });
    int r = Play(acts, InitialSettingsMenu);
    returned = true;
    leaver.join();
    return r;
  }
  static std::vector<Act> ToItem(int item) {
    std::vector<Act> acts{Menu(KEY_DOWN)};
    for (int i = 2; i < item; i++) acts.push_back(More(KEY_DOWN));
    acts.push_back(More(KEY_ENTER));
    return acts;
  }
};

TEST_F(Support, ConfigurationDownloadLeavesForTheModeLoop) {
  EXPECT_EQ(Play({Menu('2'), Menu('4')}, InitialSettingsMenu), 22);
  EXPECT_EQ(mt::parameterDownloads, 1);
}

TEST_F(Support, JournalResetAlsoWhenThePrintIsDeclined) {
  mt::WritePurchases(2);
  mt::AddReversal();
  std::vector<Act> acts = ToItem(9);
  acts.push_back(Ask(KEY_CANCEL));  // no summary
  acts.push_back(Ask(KEY_ENTER));   // the waiting reversal: delete it anyway
  EXPECT_EQ(Run(acts, [] { return Journal_Count(JOURNAL_REVERSAL) == 0; }), 22);
  EXPECT_EQ(Journal_Count(JOURNAL_TRAN), 0);
  EXPECT_EQ(Journal_Count(JOURNAL_REVERSAL), 0);
  EXPECT_EQ(Get("SHIFT.NO"), "0");
}

TEST_F(Support, PendingReversalDeletedOnlyWhenConfirmedAgain) {
  mt::AddReversal();
  EXPECT_EQ(Play({Menu('4'), Ask(KEY_CANCEL), Menu(KEY_CANCEL)}, InitialSettingsMenu), 22);
  EXPECT_EQ(Journal_Count(JOURNAL_REVERSAL), 1);
  EXPECT_EQ(Play({Menu('4'), Ask(KEY_ENTER), Menu(KEY_CANCEL)}, InitialSettingsMenu), 22);
  EXPECT_EQ(Journal_Count(JOURNAL_REVERSAL), 0);
}

}  // namespace

int PromptForAdminPassword(const char *) { return 0; }
