// The merchant's menu behind the user password, the reports and shift menus, the
// current-shift screen and the deletions of stored transactions.
#include <stdio.h>
#include <string.h>

#include "CfgAccess.h"
#include "DeviceStatus.h"
#include "HostEntries.h"
#include "ImageDialogs.h"
#include "Jalali.h"
#include "Journal.h"
#include "ListMenu.h"
#include "MenuEntries.h"
#include "Menus.h"
#include "MsgBox.h"
#include "Passwords.h"
#include "ReportRange.h"
#include "ReportScan.h"
#include "ReportScreens.h"
#include "Reprints.h"
#include "Startup.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "VisualText.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "pos_system.h"

namespace {

// Each menu keeps its last choice here, counted from 1, so reopening it highlights the item used
// before. MenuChoose writes the new choice through the reference it is given.
int g_merchantChoice = 1;
int g_reportChoice = 1;
int g_shiftChoice = 1;
int g_shiftStatusChoice = 1;
int g_receiptChoice = 1;
int g_displayChoice = 1;
int g_accountChoice = 0;  // 0: not opened yet, the setting decides

// The report menu's items; the display menu repeats them.
const char *const kReportItems[] = {"تراکنش آخر",     "ستونی با پیگیری",   "ستونی با مرجع", "سر جمع تاریخ تا تاریخ",
                                    "سر جمع با ساعت", "از تاریخ تا تاریخ", "ساعت تا ساعت",  "چاپ با مرجع",
                                    "چاپ با پیگیری"};

// Title shared by every box of the deletion flows, including the pending-message warning and the
// report check.
const char *const kDeleteTitle = "حذف تراکنش ها";
const char *const kDeletedText = "تراکنش ها پاک شد ";

// Shift notices borrow the printer-error box for its layout and picture; no printer state is
// involved.
void ShiftNotice(const char *text) { DispPrinterError(0, text, NULL, NULL, NULL, 2, 1000, MSGBOX_CHANGE_SHIFT); }

// Shown for menu items that stay in the list but do not apply to the current sale algorithm or
// merchant setup.
void ServiceOff() { DispMsgBox(MSGBOX_WARNING, NULL, "سرویس غیرفعال می باشد.", NULL, 1000); }

// Room for two digits and the terminator; a longer stored value comes back from MenuCfgText as
// empty text.
int SaleAlgorithm() {
  char text[3] = "";
  MenuCfgText("SALE_ALGORITHM.NO", text, sizeof text);
  return TextToInt(text);
}

// The algorithms that open the market editors: amounts under item 14 and IDs under item 16 of the
// merchant menu, each needing its own MARKET setting as well.
bool MarketAlgorithm(int alg) { return alg == 47 || alg == 48 || alg == 56; }

void NoRecord() { DispMsgBox(MSGBOX_ERROR, kDeleteTitle, "شماره رکورد پیدا نشد", NULL, 1000); }

// The pending-message check runs only after a yes, so a merchant who declines never sees the
// second warning. Both must agree before a deletion goes on.
bool AskDelete() {
  return DispYesNo(kDeleteTitle, "تراکنشهای موجود حذف خواهد شد؟", NULL, NULL, NULL, 1) == 1 &&
         ConfirmDespitePending(kDeleteTitle);
}

// Reports take their terminal from the global m_szTerminal, so it has to be set before the report
// runs. Clearing it first leaves no tail of a longer earlier ID, and snprintf cuts an ID that is
// too long while keeping the terminator.
void SetReportTerminal(const char *tid) {
  memset(m_szTerminal, 0, sizeof m_szTerminal);
  snprintf(m_szTerminal, sizeof m_szTerminal, "%s", tid);
}

// Draws one row of the current-shift screen: label on the right, value on the
// left, white on the background picture.
void ShiftRow(int y, int h, const char *label, const char *value) {
  // The two columns meet at x 160: the value covers 15 to 160 and the label 160 to 305. Only the
  // label goes through ConvTextForDisp, as it is Farsi; the values are digits and separators.
  UIDispText(160, y, 145, h, 2, ConvTextForDisp(label), 2, 0);
  UIDispText(15, y, 145, h, 0, value, 2, 0);
}

}  // namespace

// Loops until the list is left, so the merchant comes back to the same item after each report. The
// case numbers follow the order of kReportItems, which DisplayMenu uses too: moving a text there
// means moving a case in both menus.
int ReportMenu() {
  for (;;) {
    switch (MenuChoose(g_reportChoice, "گزارشات", kReportItems, 9)) {
      case -1: return 22;
      case 1: ReprintLast(); break;
      case 2: ReportColumnTrace(); break;
      case 3: ReportColumnRRN(); break;
      case 4: ReportCashDesk(); break;
      case 5: ReportCashDeskByTime(); break;
      case 6: ReportTranDateToDate(); break;
      case 7: ReportTranByDate(); break;
      case 8: ReprintByRRN(); break;
      case 9: ReprintByTrace(); break;
      default: break;
    }
  }
}

// Each report's records on screen instead of on paper. The column reports list
// purchases: the purchase list and the purchase browser; the totals: the browser
// of every kind and the one by hours; the others by the browser that asks as
// their report does.
int DisplayMenu() {
  for (;;) {
    switch (MenuChoose(g_displayChoice, "نمایش", kReportItems, 9)) {
      case -1: return 22;
      case 1: ShowLastTran(); break;
      case 2: ShowLastSales(); break;
      case 3: ShowTranByDate(1); break;
      case 4: ShowTranByDate(0); break;
      case 5: ShowTranByDateTime(1); break;
      case 6: ShowTranDateToDate(); break;
      case 7: ShowTranByDateTime(0); break;
      case 8: ShowTranByRRN(); break;
      case 9: ShowTranByTrace(); break;
      default: break;
    }
  }
}

// The stored status, not the last choice, decides the highlighted item: "1" opens on the first,
// anything else, also a missing setting, on the second. Leaving the list changes nothing.
void ShiftStatusMenu() {
  char status[2] = "";
  MenuCfgText("SHIFT.STATUS", status, sizeof status);
  g_shiftStatusChoice = status[0] == '1' ? 1 : 2;
  static const char *const kItems[] = {"روشن", "خاموش"};
  int r = MenuChoose(g_shiftStatusChoice, "وضعیت شیفت", kItems, 2);
  if (r == 1) {
    ShiftNotice("شیفت فعال شد");
    MenuPutText("SHIFT.STATUS", "1");
    // A shift number is made only when there is none, so switching shifts off and on again
    // continues with the old number. The start time is stamped in either case.
    if (GetShiftNo() == 0) NextShift();
    StampShiftStart();
  } else if (r == 2) {
    ShiftNotice("شیفت غیر فعال شد");
    // Only the status is written; the shift number and start time stay for the next time shifts
    // are switched on.
    MenuPutText("SHIFT.STATUS", "0");
  }
}

// Collects all its texts before drawing, then shows them until a key is pressed or 30 seconds
// pass. Shift number 0 means that no shift exists, and only a message appears.
void DispShiftInfo() {
  int shift = GetShiftNo();
  if (shift == 0) {
    DispMsgBox(MSGBOX_WAITING, NULL, "شیفتی تعریف نشده است", NULL, 2000);
    return;
  }
  char stamp[15] = "";
  MenuCfgText("SHIFT.DATETIME", stamp, sizeof stamp);
  char created[32] = "";
  // The stamp holds year, month, day, hour and minute in its first 12 characters: 14020315142530
  // is shown as 14:25  1402/03/15. A shorter one leaves the row's value empty instead of reading
  // past its end.
  if (strlen(stamp) >= 12)
    snprintf(created, sizeof created, "%.2s:%.2s  %.4s/%.2s/%.2s", stamp + 8, stamp + 10, stamp, stamp + 4, stamp + 6);
  char shiftText[16], inShift[16], all[16];
  snprintf(shiftText, sizeof shiftText, "%d", shift);
  snprintf(inShift, sizeof inShift, "%d", CountShiftNoTrans(shift));
  snprintf(all, sizeof all, "%d", CountShiftTrans());
  char sn[SYS_SN_MAX + 1] = "";
  sys_get_sn(sn, LEN_SERIALNO < SYS_SN_MAX ? LEN_SERIALNO : SYS_SN_MAX);
  char serialLine[48];
  snprintf(serialLine, sizeof serialLine, "SN/V %s-%s%s", sn, "A", "002");
  {
    // The inner braces end the guard's life once the picture is flipped, before the wait for a
    // key.
    UIScreenGuard g;
    UIDispCls();
    UIDispPicture(0, 0, 320, 35, IMG_HEADER);
    UIDispPicture(0, 34, 320, 182, "../images/bg.png");
    IDirectFBFont *titleFont = UIDispGetFont(FONT_FARSI, 22);
    UIDispSetFont(titleFont);
    UIDispText(0, 2, 320, 35, 1, ConvTextForDisp("اطلاعات شیفت جاری"), 2, 0);
    // The height of the title font also spaces the smaller rows. With a height of 30 they fall at
    // y 51, 86, 121 and 156, and the serial line at 196.
    int h = UIFontHeight(titleFont);
    UIDispSetFont(UIDispGetFont(FONT_FARSI, 19));
    int y = h + 21;
    ShiftRow(y, h, "تاریخ و ساعت ایجاد:", created);
    y += h + 5;
    ShiftRow(y, h, "شماره شیفت جاری:", shiftText);
    y += h + 5;
    ShiftRow(y, h, "تعداد تراکنش های شیفت جاری:", inShift);
    y += h + 5;
    ShiftRow(y, h, "تعداد تراکنش های کل شیفتها:", all);
    y += h + 10;
    UIDispSetFont(UIDispGetFont(FONT_LATIN, 20));
    UIDispText(15, y, 305, h, 0, serialLine, 2, 0);
    UIDispFlip();
  }
  UIWaitKeyMs(30000);
}

// Deletes the shift transactions in a fixed order: check that there are any, ask, report, delete,
// then reset the shift. Each step that fails or is declined returns 0 with the journal untouched.
int DeleteTransByTid() {
  if (Journal_Count(JOURNAL_TRAN) <= 0 || CountShiftTrans() == 0) {
    NoRecord();
    return 0;
  }
  // Empties the report terminal; below, only the single-merchant branch fills it again before its
  // report.
  memset(m_szTerminal, 0, sizeof m_szTerminal);
  if (!AskDelete()) return 0;
  bool reported;
  if (!IsMultiMerchant()) {
    char tid[16] = "";
    MenuCfgText("ACQS._1.HOST.TID", tid, sizeof tid);
    SetReportTerminal(tid);
    reported = ReportAllowsDeletion(ReportShiftChangeMerchant, kDeleteTitle);
  } else {
    reported = ReportAllowsDeletion([] { return ReportSummary(1); }, kDeleteTitle);
  }
  // This must stay ahead of DeleteShiftTrans: the report is the merchant's last record of what is
  // about to go.
  if (!reported) return 0;
  DeleteShiftTrans();
  DispMsgBox(MSGBOX_INFO, "اطلاعات پذیرنده", kDeletedText, NULL, 1000);
  ResetShift();
  return 1;
}

// With ask zero, both the question and the warning about waiting reversals and advices are
// skipped, so such a caller has to settle them itself. The reports are still required.
int DeleteTransMenu(int ask) {
  if (Journal_Count(JOURNAL_TRAN) <= 0) {
    NoRecord();
    // An empty journal still clears the last receipt and resets the shift, and counts as success,
    // so the caller gets 1 although there was nothing to report.
    ClearTranAndLastTkt();
    ResetShift();
    return 1;
  }
  if (ask && !AskDelete()) return 0;
  // Every terminal's report first; nothing is deleted unless each one printed.
  bool allPrinted = true;
  if (!IsMultiMerchant()) {
    char tid[16] = "", name[64] = "";
    MenuCfgText("ACQS._1.HOST.TID", tid, sizeof tid);
    MenuCfgText(ConfigPath("ACQS._%d.NAME", 1), name, sizeof name);
    SetReportTerminal(tid);
    // The lambda holds name by reference, which is good only because the report runs inside this
    // call.
    allPrinted = ReportAllowsDeletion([&] { return ReportShiftChange(0, 0, name, m_szTerminal); }, kDeleteTitle);
  } else {
    // This spelling of the key, with its small l, is the one used throughout this file; a
    // corrected spelling would address another key.
    int count = GetCfgInt("MUlTIMERCHANT.COUNT");
    // Stops at the first report that does not allow deletion: if the second of three fails, the
    // third is not started and nothing is deleted, though the first is already on paper.
    for (int n = 1; n <= count && allPrinted; n++) {
      char tid[16] = "", name[64] = "";
      MenuCfgText(ConfigPath("MUlTIMERCHANT._%d.TID", n), tid, sizeof tid);
      MenuCfgText(ConfigPath("MUlTIMERCHANT._%d.NAME", n), name, sizeof name);
      SetReportTerminal(tid);
      allPrinted = ReportAllowsDeletion([&] { return ReportShiftChange(1, 0, name, m_szTerminal); }, kDeleteTitle);
    }
  }
  if (!allPrinted) return 0;
  ClearTranAndLastTkt();
  DispMsgBox(MSGBOX_INFO, "اطلاعات پذیرنده", kDeletedText, NULL, 1000);
  ResetShift();
  return 1;
}

// Loops until the list is left; a refused or finished item returns to it.
void MerchantShiftMenu() {
  static const char *const kItems[] = {"خاموش/روشن شیفت", "اطلاعات شیفت جاری", "ایجاد شیفت جدید", "گزارش کلی شیفت ها",
                                       "حذف تمامی شیفت ها"};
  for (;;) {
    int r = MenuChoose(g_shiftChoice, "شیفت پذیرنده", kItems, 5);
    if (r == -1) return;
    // Items 2 to 5 need an active shift. Item 1 is exempt because it is the one that switches
    // shifts on.
    if (r >= 2 && r <= 5 && GetShiftStatus() == 0) {
      ShiftNotice("شیفت فعال نیست");
      continue;
    }
    switch (r) {
      case 1: ShiftStatusMenu(); break;
      case 2: DispShiftInfo(); break;
      case 3:
        // The report comes first, while the old shift number still applies. ChangeShiftMenu asks
        // only afterwards, so it has already run when the merchant declines.
        ReportShiftChangeTimes(1, 1);
        ChangeShiftMenu();
        break;
      case 4: ReportSummaryByShift(); break;
      case 5: DeleteTransByTid(); break;
      default: break;
    }
  }
}

// One choice, or leaving, closes this menu; only a result of 0 shows the list again.
void ReceiptSettingsMenu2() {
  static const char *const kItems[] = {"تنظیمات رسید اول", "تنظیمات رسید دوم"};
  for (;;) {
    int r = MenuChoose(g_receiptChoice, "تنظیمات رسید", kItems, 2);
    if (r == 1) SetFirstPrint();
    else if (r == 2) SecondPrintMenu();
    if (r != 0) return;
  }
}

void AccountManageMenu() {
  // Decided by the setting only at the first opening. MenuChoose leaves at least 1 in the memo, so
  // 0 does not come back and later openings follow the last choice.
  if (g_accountChoice == 0) g_accountChoice = GetCfgInt("MUlTIMERCHANT.ALL") != 0 ? 1 : 2;
  static const char *const kItems[] = {"همه حسابها", "حساب فعال"};
  for (;;) {
    int r = MenuChoose(g_accountChoice, "مدیریت حساب", kItems, 2);
    if (r == -1) return;
    if (r == 1) {
      // With all accounts in use, the first merchant's name becomes the first header line of the
      // receipt.
      MenuPutText("MUlTIMERCHANT.ALL", "1");
      char name[101] = "";
      MenuCfgText("MUlTIMERCHANT._1.NAME", name, sizeof name);
      MenuPutText("RECEIPT.HEADER.LN1", name);
    } else if (r == 2) {
      SetDefaultMerchant();
    }
  }
}

// Returns 22 when the password step fails or the list is left. Only the bread-list inquiry ends it
// with 0; every other item comes back to the list.
int MerchantMenu() {
  if (PromptForUserPassword("پذیرنده") != 0) return 22;
  static const char *const kItems[] = {
      "گزارشات",         "مدیریت شیفت",     "تنظیمات رسید",    "حذف تمامی تراکنش ها",
      "صدای کیبورد",     "تغییر رمز",       "صفحه کلید خارجی", "تنظیمات صفحه کلید پی سی",
      "تنظیمات وای-فای", "تنظیمات سیمکارت", "تنظیمات بارکد",   "تراکنش سریع خرید",
      "تراکنش کیو آر",   "مدیریت مبالغ",    "ماشین حساب",      "مدیریت شناسه ها",
      "مدیریت حساب",     "استعلام اقلام"};
  for (;;) {
    int r = MenuChoose(g_merchantChoice, "پذیرنده", kItems, 18);
    if (r == -1) return 22;
    // Read again after each choice, so the checks below use the setting as it is now.
    int alg = SaleAlgorithm();
    switch (r) {
      case 1: ReportMenu(); break;
      case 2: MerchantShiftMenu(); break;
      case 3: ReceiptSettingsMenu2(); break;
      case 4: DeleteTransMenu(1); break;
      case 5: SetKeyboardBeep(); break;
      case 6: ChangeUserPassword(); break;
      case 7: SetPinpadMode(); break;
      case 8: SetPCPOSPinPad2(); break;
      case 9: WifiSettingsMenu(); break;
      case 10: SetGprsApn(); break;
      case 11: BarcodeMenu(); break;
      case 12: SetFastSale(); break;
      case 13: QRSettingsMenu(); break;
      case 14:
        if (MarketAlgorithm(alg) && GetCfgInt("MARKET.FIXAMOUNT") == 1) MarketMenu(1);
        else ServiceOff();
        break;
      case 15: SetCalculatorDevice(); break;
      case 16:
        // Algorithms 72 and 53 have their own ID list. For 47, 48 and 56 the market editor opens
        // only while MARKET.FIXID is 1; any other algorithm gets the notice.
        if (alg == 72 || alg == 53) SaleIdListMenu(alg);
        else if (MarketAlgorithm(alg) && GetCfgInt("MARKET.FIXID") == 1) MarketMenu(2);
        else ServiceOff();
        break;
      case 17:
        if (IsMultiMerchant()) AccountManageMenu();
        else ServiceOff();
        break;
      case 18:
        if (alg != 62) {
          ServiceOff();
          break;
        }
        // The inquiry uses the transaction record and the host link, so both are put back before
        // leaving. The memo returns to 1 so that the next opening starts at the top.
        DoNaanInquiry();
        ResetTran();
        DisconnectHostWithMsg(0);
        g_merchantChoice = 1;
        return 0;
      default: break;
    }
  }
}
