// The main menu from the idle screen, the support menu behind the admin password
// and its configuration menu of the terminal-management exchanges.
#include <stdlib.h>

#include "CfgAccess.h"
#include "HostEntries.h"
#include "ImageDialogs.h"
#include "Journal.h"
#include "ListMenu.h"
#include "MenuEntries.h"
#include "Menus.h"
#include "MsgBox.h"
#include "Passwords.h"
#include "ReportScan.h"
#include "Tms.h"
#include "Touch.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "pos_system.h"
#include "system.h"

namespace {

enum Area { kSale, kMerchant, kSettings, kExit, kQr, kNoArea };

struct TouchArea {
  Area area;
  int x, y, w, h;
};
// Tested in this order: the areas overlap, the first that holds the touch wins.
const TouchArea kMainAreas[] = {
    {kSale, 204, 0, 147, 180},  {kMerchant, 0, 0, 249, 99}, {kSettings, 0, 97, 115, 147},
    {kExit, 113, 179, 205, 69}, {kQr, 113, 87, 90, 78},
};

int g_supportChoice = 1;
int g_configChoice = 1;
// The configuration download ran: the support menu is left for the loop around it.
bool g_leaveForModeLoop = false;

void RunSale(int contactless) {
  if (SaleEntry(contactless) == 0) {
    DoTransaction();
    WaitPendingTrans();
  }
  ResetTran();
}

// The exit behind the admin password; returns only when it was refused.
void ExitApplication() {
  if (PromptForAdminPassword("خروج") != 0) return;
  DispMsgBox(MSGBOX_ERROR, NULL, "در حال خروج...", NULL, 1000);
  beep(4000, 400);
  beep(3000, 400);
  beep(2500, 350);
  Comms_Deinitialize();
  exit(0);
}

int RunMainMenu(int contactless) {
  UIDispSetFont(UIDispGetFont(FONT_FARSI, 26));
  UIDispCls();
  UIDispPicture(0, 0, 320, 216, "../images/mainmenu.png");
  UIDispFlip();
  uint32_t start = sysGetTimerCount();
  UIFlushKeys();
  int last = 0;
  for (;;) {
    Area hit = kNoArea;
    if (TouchPoll()) {
      for (const TouchArea &a : kMainAreas)
        if (TouchInRect(a.x, a.y, a.w, a.h)) {
          hit = a.area;
          break;
        }
      if (hit == kNoArea) TouchReset();
    } else {
      int key = UIPollKey();
      if (!key) {
        if (sysGetTimerCount() - start > 9999) return 254;
        sysDelayMs(5);
        continue;
      }
      last = key & 0xFF;
      if (key == KEY_ENTER || key == '1') hit = kSale;
      else if (key == '2') hit = kMerchant;
      else if (key == '3') hit = kSettings;
      else if (key == '4') hit = kExit;
      else if (key == KEY_CANCEL || key == '7') return 0;
      else start = sysGetTimerCount();
    }
    switch (hit) {
      case kSale: RunSale(contactless); return last;
      case kMerchant:
        MerchantMenu();
        ResetTran();
        return last;
      case kSettings: InitialSettingsMenu(); return last;
      case kExit: ExitApplication(); return last;
      case kQr:
        ManageQRTrans();
        ResetTran();
        return last;
      case kNoArea: break;
    }
  }
}

// Empties every journal and ends the shifts, after the summary when asked for.
void ResetJournals() {
  const char *title = "تنظمیمات اولیه";
  if (DispYesNo(title, "آیا مایل به چاپ تراکنش هستید؟", NULL, NULL, NULL, 1) == 1) {
    // The summary by shift answers a shift number, not whether it printed.
    bool byShift = GetShiftStatus() != 0;
    if (!ReportAllowsDeletion([byShift] { return byShift ? (ReportSummaryByShift(), 0) : ReportSummary(1); }, title))
      return;
  }
  if (!ConfirmDespitePending(title)) return;
  ClearAdviceFile(1);
  ClearTranAndLastTkt();
  ClearReversalFile(1);
  ResetShift();
  ResetTran();
}

}  // namespace

int MainMenu(int contactless) {
  TouchOpen();
  int r = RunMainMenu(contactless);
  TouchClose();
  return r;
}

int MainMenuNoSale() { return MainMenu(0); }

int ConfigMenu() {
  static const char *const kItems[] = {"تنظیمات تی ام اس", "تنظیمات پیکربندی",     "اتصال به تی ام اس",
                                       "دریافت پیکربندی",  "دریافت  چند پذیرندگی", "دریافت  تسهیم"};
  UIDispCls();
  int r = ListMenu("تنظیمات پیکربندی", 0, kItems, 6, g_configChoice, 1, 1);
  g_configChoice = 1;
  switch (r) {
    case 1: TMSCenterMenu2(); return 0;
    case 2: TMSCenterMenu(); return 0;
    case 3:
      if (CheckNeedUpdateTMS(0, 1) != 0)
        DispMsgBox(MSGBOX_WARNING, "پیغام سیستم", "دستگاه نیاز به بروزرسانی ندارد.", NULL, 3000);
      g_configChoice = 2;
      return 22;
    case 4:
      // The cash-register mode, when configured, starts from the loop that runs
      // the menus: entering it here would nest it inside itself.
      DoBORLUTMS(1, 0);
      ResetTran();
      DisconnectHostWithMsg(0);
      g_leaveForModeLoop = true;
      return 0;
    case 5: DOBORLUTMS_MultiMerchant(); return 0;
    case 6: DOBORLUTMS_Tashim(); return 0;
    default: return 22;
  }
}

int InitialSettingsMenu() {
  if (PromptForAdminPassword("پشتیبان") != 0) return 22;
  SendPendingReversal(1);
  SendPendingVerify(1);
  ResetTran();
  DisconnectHostWithMsg(1);
  static const char *const kItems[] = {
      "تنظیمات تراکنش",    "تنظیمات پیکربندی",       "حذف تسویه",        "حذف برگشت",     "تنظیمات اتصال رایانه",
      "نسخه پی سی پوز",    "ارتباط با دستگاه خارجی", "ریست رمز پذیرنده", "تنظیمات اولیه", "تنظیمات رسید",
      "همزمانی کشیدن کارت"};
  for (;;) {
    int r = MenuChoose(g_supportChoice, "پشتیبان", kItems, 11);
    switch (r) {
      case -1: return 22;
      case 1: CommSettingsMenu(); break;
      case 2:
        g_leaveForModeLoop = false;
        ConfigMenu();
        if (g_leaveForModeLoop) return 22;
        break;
      case 3:
        if (ConfirmDespitePending("حذف تسویه")) ClearAdviceFile(1);
        break;
      case 4:
        if (ConfirmDespitePending("حذف برگشت")) ClearReversalFile(1);
        break;
      case 5: SetPCPOSType(); break;
      case 6:
        SetPCPOSVer();
        SetPCPOSMD5();
        break;
      case 7: SetExternalDevice(); break;
      case 8: ResetUserPassword(); break;
      case 9: ResetJournals(); break;
      case 10: ReceiptSettingsMenu(); break;
      case 11: SetPCPOSSwipe(); break;
      default: break;
    }
  }
}
