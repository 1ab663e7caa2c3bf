// The one-key settings dialogs, their submenus, the few entry editors and the
// keyboard-sound helpers.
#include <stdlib.h>
#include <string.h>

#include "CfgAccess.h"
#include "InputDialogs.h"
#include "MenuEntries.h"
#include "Menus.h"
#include "MsgBox.h"
#include "OptionDialogs.h"
#include "Passwords.h"
#include "Pinpad.h"
#include "Reprints.h"
#include "Startup.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "pos_system.h"

namespace {

// Item texts shared by the table rows. Their order must match the values beside them: with k10,
// the first item writes "1" and the second "0".
const char *const kYesNo[] = {"بله", "خیر"};
const char *const kOnOff[] = {"فعال", "غیر فعال"};
const char *const k10[] = {"1", "0"};

// Every member, in one table: the key, title, items and the values they write,
// how the first highlighted item follows the stored value, and its extra step.
// One row per dialog: clang-format would put every member on its own line.
// clang-format off
const OptionDialog kDialogs[] = {
    {OPT_SSL, "ACQS._1.HOST.ETH._1.SSL", "ارتباط امن فعال باشد؟", 2, {kYesNo[0], kYesNo[1]}, {"Y", "N"}, 8,
     INIT_N_IS_TWO, 1},
    // The cash-register cycle checks the request as well as the reply for every
    // value but "0": the third choice is no weaker than the second. The texts are
    // Farsi, so the Farsi item font.
    {OPT_PCPOS_MD5, "TERMINAL.PCPOSMD5", "نوع ارتباط را مشخص کنید؟", 3,
     {"بدون CRC", "همراه با CRC دو طرفه", "همراه با CRC در جواب تراکنش"}, {"0", "1", "2"}, 3, INIT_FIRST_DIGIT, 1},
    {OPT_SECOND_PRINT, "TERMINAL.SECONDPRINT", "رسید دوم فعال شود؟", 2, {kYesNo[0], kYesNo[1]}, {k10[0], k10[1]}, 2,
     INIT_ONE_IS_ONE, 1},
    {OPT_SECOND_PRINT_BILL, "TERMINAL.SECONDPRINTBILL", "رسید دوم قبض فعال شود؟", 2, {kYesNo[0], kYesNo[1]},
     {k10[0], k10[1]}, 2, INIT_ONE_IS_ONE, 1},
    {OPT_SECOND_PRINT_FAST, "TERMINAL.SECONDPRINTFAST", "رسید دوم سریع فعال شود؟", 2, {kYesNo[0], kYesNo[1]},
     {k10[0], k10[1]}, 2, INIT_ONE_IS_ONE, 1},
    {OPT_QR_INVOICE, "QRTRANSACTION.INVOICENUMBER", "تولید شماره فاکتور", 2, {"اتوماتیک", "دستی"}, {k10[0], k10[1]}, 2,
     INIT_REMEMBERED, 1},
    {OPT_PCPOS_PINPAD, "TRANSACTION.TYPEPCPOSPINPAD", "لطفا انتخاب کنید", 2,
     {"کشیدن کارت روی دستگاه", "کشیدن کارت روی صفحه کلید"}, {k10[0], k10[1]}, 2, INIT_FIRST, 1},
    {OPT_PCPOS_TYPE, "TERMINAL.PCPOSTYPE", "نوع ارتباط را مشخص کنید؟", 3, {"USB", "RS232", "LAN"}, {"0", "1", "2"}, 10,
     INIT_NUMBER_PLUS_ONE, 2},
    {OPT_PCPOS_VER, "TRANSACTION.PCPOSVER", "شماره ورژن را انتخاب کنید", 2, {"21", "27"}, {"21", "27"}, 4,
     INIT_MATCH_OR_REMEMBERED, 1},
    {OPT_FAST_SALE, "TERMINAL.FASTSALE", "تراکنش سریع خرید", 2, {kOnOff[0], kOnOff[1]}, {k10[0], k10[1]}, 2,
     INIT_FIRST, 1},
    {OPT_BARCODE, "TERMINAL.BARCODE", "نوع بارکد را انتخاب کنید؟", 6,
     {"شماره مرجع+مبلغ تراکنش", "شماره پیگیری +مبلغ تراکنش", "مبلغ", "مرجع", "پیگیری", "غیر فعال"},
     {"1", "2", "3", "4", "5", "0"}, 6, INIT_MATCH_OR_REMEMBERED, 1},
    {OPT_QR_CODE, "TERMINAL.QRCODE", "بارکد دوبُعدی فعال شود؟", 2, {kOnOff[0], kOnOff[1]}, {k10[0], k10[1]}, 2,
     INIT_ONE_IS_ONE, 1},
    {OPT_KEY_BEEP, "TERMINAL.BEEPKEYBOARD", "کیبورد با صدا باشد؟", 2, {kYesNo[0], kYesNo[1]}, {k10[0], k10[1]}, 2,
     INIT_ONE_IS_ONE, 1},
    {OPT_PINPAD, "TRANSACTION.PINPAD", "صفحه کلید فعال شود؟", 2, {kOnOff[0], kOnOff[1]}, {k10[0], k10[1]}, 2,
     INIT_ONE_IS_ONE, 1},
    {OPT_EXTERNAL_DEVICE, "TERMINAL.ExternalDeviceTYPE", "نوع دستگاه را انتخاب کنید؟", 4,
     {"ترازو پند، فناپ 34800", "ترازو پندآزما، سامان کیش", "ماشین حساب", "غیرفعال"}, {"1", "2", "3", "0"}, 2,
     INIT_MATCH_OR_FIRST, 1},
    {OPT_TWO_LINES, "TERMINAL.TWOLINES", "دوخطی پیگیری فعال شود؟", 2, {kOnOff[0], kOnOff[1]}, {k10[0], k10[1]}, 2,
     INIT_ONE_IS_ONE, 1},
    {OPT_AUTO_SWITCH, "TERMINAL.AUTOSWITCH", "سویچ خودکار", 2, {kOnOff[0], kOnOff[1]}, {k10[0], k10[1]}, 2,
     INIT_ONE_IS_ONE, 1},
    {OPT_FIRST_PRINT, "TERMINAL.FIRSTPRINT", "تنظیمات رسید اول", 2, {"چاپ رسید اول", "نمایش رسید اول"},
     {k10[0], k10[1]}, 2, INIT_ONE_IS_ONE, 1},
    // The older second-receipt dialog does not read the key: it opens on its last choice.
    {OPT_SECOND_PRINT_OLD, "TERMINAL.SECONDPRINT", "رسید دوم فعال شود؟", 2, {kYesNo[0], kYesNo[1]},
     {k10[0], k10[1]}, 2, INIT_REMEMBERED, 1},
    {OPT_AUTO_RRN, "TRANSACTION.AUTO_RRN", "تولید خودکار شماره مرجع", 2, {kYesNo[0], kYesNo[1]}, {k10[0], k10[1]}, 2,
     INIT_ONE_IS_ONE, 1},
};
// clang-format on
int g_memo[OPT_COUNT];

// Empty text is not a number here, and a sign or space fails too, so callers may hand accepted
// text to TextToInt.
bool AllDigits(const char *t) {
  if (!t[0]) return false;
  for (; *t; t++)
    if (*t < '0' || *t > '9') return false;
  return true;
}

// The length passed leaves out the terminator.
void Put(const char *key, const char *value) { PutCfgData(key, value, (int)strlen(value)); }

// The member's step for the chosen item: false when the item writes nothing
// (it showed its refusal) or has written its own value; again is set when the
// list must show once more.
bool Step(const OptionDialog &d, int item, bool &again) {
  // Runs before anything is stored. A true result lets RunOptionDialog write the item's value and
  // call After; a false one skips both.
  again = false;
  switch (d.id) {
    case OPT_PCPOS_TYPE:
      // RS232 needs a serial port in the hardware. Without one the list opens again, so that USB
      // or LAN can be taken instead; the stored type is unchanged.
      if (item == 2 && !HaveHardware("uart")) {
        DispMsgBox(MSGBOX_ERROR, NULL, "پورت موجود نیست", NULL, 1000);
        again = true;
        return false;
      }
      return true;
    case OPT_FAST_SALE:
      if (item == 1) {
        char status[2] = "";
        MenuCfgText("MENU.CUSTOMER._1.STATUS", status, sizeof status);
        // Fast sale cannot be switched on while the first customer menu entry has status "0". A
        // missing status does not block it. The key keeps its old value and the dialog closes.
        if (status[0] == '0') {
          UIDispCls();
          DispMsgBox(MSGBOX_ERROR, NULL, "فعالسازی امکانپذیر نیست", NULL, 1000);
          return false;
        }
      }
      return true;
    case OPT_PINPAD:
      if (item == 1) {
        // Switching on depends on a live logon: the result, not the choice, is stored. A pad that
        // does not answer therefore leaves "0" in the key, and false keeps the caller from
        // overwriting it with "1".
        bool on = SendPinpadLogon() == 1;
        if (on) DispMsgBox(MSGBOX_INFO, NULL, "صفحه کلید خارجی فعال شد", NULL, 1000);
        else DispMsgBox(MSGBOX_ERROR, NULL, "صفحه کلید خارجی متصل نیست", NULL, 1000);
        Put(d.key, on ? "1" : "0");
        return false;
      }
      return true;
    case OPT_EXTERNAL_DEVICE:
      if (item == 3) {
        // The model is tested first, so a 7000 or 9000 series terminal gets the model's message
        // even when the cash-register link is on as well.
        const char *refusal = m_bIs7000seri || m_bIs9000seri ? "سرویس پشتیبانی نمی شود"
                              : GetPCPOS() == 1              ? "امکان  همزمان پی سی پوز نیست"
                                                             : NULL;
        if (refusal) {
          // A refused calculator also switches off whatever device was set before, instead of
          // keeping it.
          Put(d.key, "0");
          DispMsgBox(MSGBOX_ERROR, "ارتباط با ماشین حساب", refusal, NULL, 1000);
          return false;
        }
      }
      return true;
    default: return true;
  }
}

// Follow-up work once the value is stored; item counts from 1, so its value is at item - 1. A
// refusal in Step means this is not reached.
void After(const OptionDialog &d, int item) {
  switch (d.id) {
    // The warehouse host has its own SSL key, kept equal to the first acquirer's: choosing the
    // second item writes "N" to both.
    case OPT_SSL: Put("ACQS_ANBAR._1.HOST.ETH._1.SSL", d.values[item - 1]); break;
    case OPT_PCPOS_TYPE:
      // LAN is the only type that needs a port. The type is already stored by now, so leaving the
      // port entry keeps LAN with the port it had.
      if (item == 3) SetPCPOSPort();
      break;
    case OPT_FAST_SALE:
      if (item == 1) DispMsgBox(MSGBOX_WARNING, NULL, "تراکنش های دیگر از منوی مشتری", NULL, 5000);
      break;
    case OPT_BARCODE:
    // Called after either barcode key changes, once the new value is stored.
    case OPT_QR_CODE: GetBarcodeMode(); break;
    case OPT_EXTERNAL_DEVICE:
      // Any real device, items 1 to 3, also sets this key. Switching the device off with item 4
      // leaves it as it is.
      if (item <= 3) Put("TRANSACTION.PCPOSSWIPE", "1");
      break;
    default: break;
  }
}

}  // namespace

// The result points into the constant table, so it stays valid and must not be freed; an unknown
// id gives NULL.
const OptionDialog *FindOptionDialog(int id) {
  for (const OptionDialog &d : kDialogs)
    if (d.id == id) return &d;
  return NULL;
}

// Turns the stored text into the item to highlight, counted from 1, by the rule of the dialog's
// row. It writes nothing; remembered is used only by the rules that fall back on the last choice.
int OptionInitialItem(const OptionDialog &d, const char *stored, int remembered) {
  switch (d.initial) {
    // Anything but a leading "1", including a missing setting, highlights the second item.
    case INIT_ONE_IS_ONE: return stored[0] == '1' ? 1 : 2;
    case INIT_N_IS_TWO: return strcmp(stored, "N") == 0 ? 2 : 1;
    case INIT_FIRST_DIGIT:
      // Compares first characters only, which is enough for the single-digit values of the row
      // that uses this rule.
      for (int i = 0; i < d.count; i++)
        if (stored[0] == d.values[i][0]) return i + 1;
      return 2;  // empty or unknown: the check values are on
    case INIT_FIRST: return 1;
    case INIT_REMEMBERED: return remembered;
    // Works only where the values run 0, 1, 2 in item order: a stored "2" highlights item 3, LAN.
    case INIT_NUMBER_PLUS_ONE: return TextToInt(stored) + 1;
    case INIT_MATCH_OR_REMEMBERED:
    case INIT_MATCH_OR_FIRST:
      // The position in the table counts, not the number itself: for the barcode a stored "0"
      // matches the last value and gives item 6. The comparison is numeric, so "03" finds the same
      // item as "3".
      if (AllDigits(stored))
        for (int i = 0; i < d.count; i++)
          if (TextToInt(stored) == TextToInt(d.values[i])) return i + 1;
      return d.initial == INIT_MATCH_OR_FIRST ? 1 : remembered;
  }
  return 1;
}

// Runs a dialog from highlight to storing. It returns the item chosen, also when Step refused it,
// so the result does not prove that the value was saved; -1 means an unknown id, and other results
// outside the items come from MenuChoose.
int RunOptionDialog(int id) {
  const OptionDialog *found = FindOptionDialog(id);
  if (!found) return -1;
  const OptionDialog &d = *found;
  int &memo = g_memo[id];
  // The memos start as zero, while items count from 1.
  if (memo < 1) memo = 1;
  char stored[16] = "";
  if (d.initial != INIT_REMEMBERED) {
    // The row's readSize is limited to the local buffer, so a larger number in the table cannot
    // overrun it.
    GetCfgData(d.key, stored, d.readSize < (int)sizeof stored ? d.readSize : (int)sizeof stored);
  }
  int initial = OptionInitialItem(d, stored, memo);
  for (;;) {
    // Set on every pass because MenuChoose replaces the memo with its own result.
    memo = initial;
    int r = MenuChoose(memo, d.title, d.items, d.count, d.itemFont);
    // Leaving the list stores nothing and skips both Step and After.
    if (r < 1 || r > d.count) return r;
    bool again = false;
    if (Step(d, r, again)) {
      Put(d.key, d.values[r - 1]);
      After(d, r);
    }
    if (!again) return r;
    // After a refusal the list opens on the refused item: RS232 without a port comes back with
    // item 2 highlighted.
    initial = r;
  }
}

// These entries drop the dialog's result: the chosen value is already stored when RunOptionDialog
// returns.
void SetSSLMode() { RunOptionDialog(OPT_SSL); }
void SetPCPOSMD5() { RunOptionDialog(OPT_PCPOS_MD5); }
void SetSecondPrint() { RunOptionDialog(OPT_SECOND_PRINT); }
void SetSecondPrintBill() { RunOptionDialog(OPT_SECOND_PRINT_BILL); }
void SetSecondPrintFast() { RunOptionDialog(OPT_SECOND_PRINT_FAST); }
void SetQRInvoiceNumber() { RunOptionDialog(OPT_QR_INVOICE); }
void SetPCPOSPinPad2() { RunOptionDialog(OPT_PCPOS_PINPAD); }
void SetPCPOSType() { RunOptionDialog(OPT_PCPOS_TYPE); }
void SetPCPOSVer() { RunOptionDialog(OPT_PCPOS_VER); }
void SetFastSale() { RunOptionDialog(OPT_FAST_SALE); }
void SetBarcodeMode() { RunOptionDialog(OPT_BARCODE); }
void SetQRCodeMode() { RunOptionDialog(OPT_QR_CODE); }
void SetTwoLines() { RunOptionDialog(OPT_TWO_LINES); }
void SetAutoSwitch() { RunOptionDialog(OPT_AUTO_SWITCH); }
void SetFirstPrint() { RunOptionDialog(OPT_FIRST_PRINT); }
void SetExternalDevice() { RunOptionDialog(OPT_EXTERNAL_DEVICE); }
void SetSecondPrintOld() { RunOptionDialog(OPT_SECOND_PRINT_OLD); }
void SetAutoRRN() { RunOptionDialog(OPT_AUTO_RRN); }

// The keyboard is told at once, without waiting for the setting to be read again: 1 for sound, 0
// for silence, -1 when nothing was chosen.
void SetKeyboardBeep() {
  int r = RunOptionDialog(OPT_KEY_BEEP);
  WriteKeyboard(r == 1 ? 1 : r == 2 ? 0 : -1);
}

// Only serial numbers that begin with 5 get the dialog. On others the key is forced to "0", which
// also clears a value left from earlier settings.
void SetPinpadMode() {
  char sn[SYS_SN_MAX + 1] = "";
  sys_get_sn(sn, sizeof sn);
  if (sn[0] != '5') {
    DispMsgBox(MSGBOX_ERROR, NULL, "پشتیبانی نمی شود", NULL, 1000);
    Put("TRANSACTION.PINPAD", "0");
    return;
  }
  RunOptionDialog(OPT_PINPAD);
}

namespace {
// Last choices of the submenus, apart from g_memo, which belongs to the dialogs in the table.
int g_secondPrintChoice = 1;
int g_barcodeChoice = 1;
int g_qrChoice = 1;
int g_receiptChoice = 1;
}  // namespace

// The first two items return to this list so that both can be set in one visit; the third closes
// it, as does leaving.
void SecondPrintMenu() {
  static const char *const kItems[] = {"چاپ رسید دوم", "چاپ رسید دوم قبض", "رسید دوم بدون تایید"};
  for (;;) {
    int r = MenuChoose(g_secondPrintChoice, "تنظیمات رسید دوم", kItems, 3);
    if (r == 1) SetSecondPrint();
    else if (r == 2) SetSecondPrintBill();
    else if (r == 3) {
      SetSecondPrintFast();
      return;
    } else if (r == -1) {
      return;
    }
  }
}

// Stays open after each dialog until the list is left.
void BarcodeMenu() {
  static const char *const kItems[] = {"بارکد رسید", "بارکد دوبعدی"};
  for (;;) {
    int r = MenuChoose(g_barcodeChoice, "تنظیمات بارکد", kItems, 2);
    if (r == -1) return;
    if (r == 1) SetBarcodeMode();
    else if (r == 2) SetQRCodeMode();
  }
}

// No loop here: one choice, or leaving, ends the menu.
void QRSettingsMenu() {
  static const char *const kItems[] = {"تنظیم شماره موبایل ها", "تولید شماره فاکتور"};
  int r = MenuChoose(g_qrChoice, "تنظیمات کیو آر", kItems, 2);
  if (r == 1) SetQRMobiles();
  else if (r == 2) SetQRInvoiceNumber();
}

int ReceiptSettingsMenu() {
  static const char *const kItems[] = {"دوخطی پیگیری"};
  int r = MenuChoose(g_receiptChoice, "تنظیمات رسید", kItems, 1);
  // Anything but the single item counts as left, and the caller gets 0.
  if (r != 1) return 0;
  SetTwoLines();
  return 1;
}

void SetPCPOSPort() {
  static const char kTitle[] = "شماره پورت را وارد کنید";
  // Five digits and the terminator, matching the longest entry GetInput may return.
  char port[6];
  for (;;) {
    // A refused number is not offered again: the stored one is.
    MenuCfgText("TERMINAL.PCPOSPORT", port, sizeof port);
    // Leaving returns before Put, so the stored port survives, also after a refused try.
    if (GetInput(kTitle, "", "شماره پورت", 2, 0, 2, 5, port) != 0) return;
    // The cash-register link listens on this port: 0 and numbers past 65535 are none.
    if (ValidPort(port)) break;
    DispMsgBox(MSGBOX_ERROR, kTitle, "شماره پورت نامعتبر است", NULL, 2000);
  }
  Put("TERMINAL.PCPOSPORT", port);
}

// Each number is stored as soon as it is entered. Leaving the first skips the second; leaving the
// second keeps the first one just written.
void SetQRMobiles() {
  char mobile[12] = "";
  MenuCfgText("QRTRANSACTION.MOBILE1", mobile, sizeof mobile);
  if (GetInput("ورود شماره موبایل", "شماره موبایل یک", NULL, 2, 1, 11, 11, mobile) != 0) return;
  Put("QRTRANSACTION.MOBILE1", mobile);
  // The buffer is loaded again, so the second entry starts from its own stored number and not from
  // the first.
  MenuCfgText("QRTRANSACTION.MOBILE2", mobile, sizeof mobile);
  if (GetInput("ورود شماره موبایل", "شماره موبایل دو", NULL, 2, 0, 11, 11, mobile) == 0)
    Put("QRTRANSACTION.MOBILE2", mobile);
}

void ChangeUserPassword() {
  char digits[5] = "";
  // The password is stored only when four digits were entered, and "changed" is true only when
  // storing worked too; a cancelled entry and a failed write show the same message.
  bool changed = GetInput("رمز پذیرنده", "لطفا رمز را وارد کنید", NULL, 2, 0, 4, 4, digits) == 0 &&
                 StorePassword(SETTING_PASSWORD_USER, digits) == 0;
  // The digits are wiped on both outcomes. explicit_bzero is used because a plain memset on a
  // buffer that is not read again may be optimised away.
  explicit_bzero(digits, sizeof digits);
  DispMsgBox(MSGBOX_WARNING, "پیغام سیستم", changed ? "رمز تغییر کرد" : "رمز تغییر نکرد", NULL, 3000);
}

void ResetUserPassword() {
  DispMsgBox(MSGBOX_WARNING, "پیغام سیستم", "رمز اولیه اعمال شد", NULL, 3000);
  // Copies one stored setting over the other, so the factory password does not pass through this
  // function.
  CopyPasswordSetting(SETTING_PASSWORD_USER, SETTING_PASSWORD_FACTORY);
}

namespace {

// The digit test comes first, so empty text is refused. "7" and "23" pass, "24" does not; no lower
// limit is needed without a sign.
bool ValidHour(const char *t) { return AllDigits(t) && TextToInt(t) <= 23; }
bool ValidMinute(const char *t) { return AllDigits(t) && TextToInt(t) <= 59; }
bool ValidMonth(const char *t) { return IsValidMonth(t) == 1; }
bool ValidDay(const char *t) { return IsValidDay(t) == 1; }
bool ValidYear(const char *t) { return IsValidYear(t) == 1; }

}  // namespace

// Walks the table in order, repeating one entry until its check accepts it. The accepted texts are
// not kept, and day, month and year are each checked alone, not as a date.
int EnterDateTime() {
  static const struct {
    const char *title;
    int minLen, maxLen;
    bool (*valid)(const char *);
  } kEntries[] = {
      {"ساعت را وارد کنید", 1, 2, ValidHour},
      {"دقیقه را وارد کنید", 1, 2, ValidMinute},
      {"روز", 1, 2, ValidDay},
      {"ماه", 1, 2, ValidMonth},
      {"سال", 4, 4, ValidYear},
  };
  for (const auto &e : kEntries) {
    for (;;) {
      // A new empty buffer for every try, so a refused text is not offered again; it holds the
      // four digits of a year and the terminator.
      char text[5] = "";
      int r = GetInput(e.title, "", NULL, 2, 0, e.minLen, e.maxLen, text);
      // Leaving any entry ends the whole sequence with that entry's own result.
      if (r != 0) return r;
      if (e.valid(text)) break;
      DispMsgBox(MSGBOX_ERROR, e.title, "خطا در پردازش", NULL, 1000);
    }
  }
  return 0;
}
