// The supervisor's menu behind the admin password and the pages of the
// acquirers' host settings.
#include "CfgAccess.h"
#include "ImageDialogs.h"
#include "MenuEntries.h"
#include "Menus.h"
#include "Passwords.h"
#include "Tms.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

namespace {

// Lives outside SupervisorMenu, so the value handed to MenuChoose outlasts one visit to the menu.
int g_supervisorChoice = 1;

}  // namespace

// Entries are numbered from 1, so a count of 0 or less shows nothing.
void AcquirerInfoMenu(void) {
  int count = GetCfgInt("ACQS.COUNT");
  for (int n = 1; n <= count; n++) {
    char name[128], tid[16], mid[24], tpdu[16], nii[8];
    MenuCfgShown(ConfigPath("ACQS._%d.NAME", n), name, sizeof name);
    MenuCfgShown(ConfigPath("ACQS._%d.HOST.TID", n), tid, sizeof tid);
    MenuCfgShown(ConfigPath("ACQS._%d.HOST.MID", n), mid, sizeof mid);
    MenuCfgShown(ConfigPath("ACQS._%d.HOST.TPDU", n), tpdu, sizeof tpdu);
    MenuCfgShown(ConfigPath("ACQS._%d.HOST.NII", n), nii, sizeof nii);
    // A count beyond the acquirers there shows no empty pages.
    if (!name[0] && !tid[0]) return;
    DispTerminalInfo("پذیرنده", name, tid, mid, tpdu, nii);
    // Keys pressed before the page was drawn are dropped; otherwise one of them could turn the
    // page unread.
    UIFlushKeys();
    int key = UIWaitKeyMs(30000);
    // A result of 0 or Cancel ends the whole walk; another key goes on to the next acquirer.
    if (key == 0 || key == KEY_CANCEL) return;
  }
}

// Returns 22 both for a refused password and for leaving the menu. The loop has no other exit:
// when a chosen function returns, the menu opens again.
int SupervisorMenu(void) {
  if (PromptForAdminPassword("سوپروایزور") != 0) return 22;
  static const char *const kItems[] = {"پایانه", "مرکز"};
  for (;;) {
    switch (MenuChoose(g_supervisorChoice, "سوپروایزور", kItems, 2)) {
      case -1: return 22;
      case 1: RebootTerminal(); break;
      case 2: CommSettingsMenu(); break;
      default: break;
    }
  }
}
