// The screen toolkit's screens, with the texts their callers give them.
#include <string.h>

#include "ImageDialogs.h"
#include "InputDialogs.h"
#include "LineScreens.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "Passwords.h"
#include "ScreenLib.h"
#include "TextEntry.h"
#include "TranObj.h"
#include "gallery.h"

namespace {

// Registers named screens in five groups: message boxes, inputs, menus, dialogs and line-based
// screens. Each entry pairs a name with a lambda that captures nothing and calls the toolkit with
// fixed texts and numbers, so an entry needs no setup from another one. Where a dialog takes a
// writable buffer, the lambda or the input helper fills a fresh local one, and whatever the dialog
// leaves there is dropped on return. The one shared object written here is g_TranObj, whose mobile
// number the two voucher-type entries set before they draw.
const char kRebuild[] = "بازسازی اطلاعات";
const char kResetAfter[] = "بعد از بازسازی ریست خواهدشد";

// Runs a dialog of this exact eight-parameter signature on a temporary buffer, so an entry can
// give its starting text as a literal. The fifth argument is fixed at 0; a dialog needing another
// value there, or extra parameters, has to be called directly.
int input(int (*dialog)(const char *, const char *, const char *, int, int, int, int, char *), const char *title,
          const char *line1, const char *line2, int fontKind, int minLen, int maxLen, const char *initial = "") {
  // Holds the longest entry asked for below, 18 characters, plus the terminator; raise it before
  // passing a maxLen above 39. The copy cuts a longer initial text to 39 characters, and the
  // default leaves an empty string.
  char buf[40];
  snprintf(buf, sizeof buf, "%s", initial);
  return dialog(title, line1, line2, fontKind, 0, minLen, maxLen, buf);
}

// The menus pass the item count as a literal 6, so adding or removing an entry means changing
// those calls too.
const char *const kMenuItems[] = {"خرید", "مانده گیری", "پرداخت قبض", "خرید شارژ", "گزارشات", "تنظیمات"};
// Its count is likewise passed as a literal, 4.
const char *const kLatinItems[] = {"GPRS", "LAN", "WIFI", "PSTN"};

}  // namespace

GALLERY_SCREENS(toolkit_1_msgbox) {
  add("msgbox-1-info", [] { DispMsgBox(MSGBOX_INFO, nullptr, "ارتباط از طریق وای فای", nullptr, 1000); });
  add("msgbox-2-warning-titled", [] { DispMsgBox(MSGBOX_WARNING, "پیغام سیستم", "شیفت فعال نیست", nullptr, 1000); });
  add("msgbox-3-error-titled", [] { DispMsgBox(MSGBOX_ERROR, "خطا در ورودی تاریخ", "خطا در پردازش", nullptr, 1000); });
  add("msgbox-3-error-two-lines",
      [] { DispMsgBox(MSGBOX_ERROR, "پیغام سیستم", "شناسه قبض نامعتبر می باشد", "عملیات ناموفق", 2000); });
  add("msgbox-4-connecting", [] { DispMsgBox(MSGBOX_TRY_CONNECTION, nullptr, "در حال اتصال", nullptr, 0); });
  add("msgbox-5-swipe", [] { DispMsgBox(MSGBOX_SWIPE_CARD, "خرید", "لطفا کارت را بکشید", nullptr, 1000); });
  add("msgbox-6-send-receive", [] { DispMsgBox(MSGBOX_SEND_RECEIVE, nullptr, "در حال اتصال", nullptr, 0); });
  add("msgbox-7-printer", [] { DispMsgBox(MSGBOX_ERROR_PRINTER, nullptr, "خطای کاغذ چاپگر", nullptr, 1000); });
  add("msgbox-8-change-shift",
      [] { DispMsgBox(MSGBOX_CHANGE_SHIFT, "تغییر شیفت", "گزارش تغییر شیفت", "شماره شیفت 12", 1000); });
  add("msgbox-9-rebuild", [] { DispMsgBox(MSGBOX_WAITING, kRebuild, kResetAfter, nullptr, 1000); });
  // Here kRebuild is the second text line, under the percentage, while msgbox-9-rebuild uses it as
  // the title.
  add("msgbox-9-progress", [] { DispMsgBox(MSGBOX_WAITING, nullptr, "45 درصد", kRebuild, 0); });
  add("msgbox-9-network",
      [] { DispMsgBox(MSGBOX_WAITING, nullptr, "درحال دریافت اطلاعات شبکه", "لطفا منتظر بمانید", 500); });
  // One argument carries both lines, split by the newline, and the second text stays null.
  add("msgbox-10-text", [] { DispMsgBox(MSGBOX_TEXT, nullptr, "عملیات ناموفق\n51", nullptr, 1000); });
  add("msgbox-11-success", [] { DispMsgBox(MSGBOX_SUCCESS, nullptr, "عملیات موفق", nullptr, 1000); });
  add("msgbox-12-card-emv", [] { DispMsgBox(MSGBOX_CARDSWIPE_EMV, "خرید", "لطفا کارت را بکشید", nullptr, 1000); });
  // Takes the same arguments as msgbox-4-connecting, so a difference between the two screens comes
  // from DispMsgBoxTimed.
  add("msgbox-timed", [] { DispMsgBoxTimed(MSGBOX_TRY_CONNECTION, nullptr, "در حال اتصال", nullptr, 0); });
  add("msgbox-latin", [] { DispMsgBoxLatin(MSGBOX_ERROR, "TMS", "Connect failed", "Code 12", 1000); });
  add("msgbox-lines-printer",
      [] { DispPrinterError(0, nullptr, "خطای کاغذ چاپگر", nullptr, nullptr, 3, 1000, MSGBOX_ERROR_PRINTER); });
  add("msgbox-lines-printer-open",
      [] { DispPrinterError(0, nullptr, "خطای باز کردن چاپگر", nullptr, nullptr, 3, 1000, MSGBOX_ERROR_PRINTER); });
  add("msgbox-lines-shift",
      [] { DispMsgBoxLines(0, "تغییر شیفت خودکار", nullptr, nullptr, nullptr, 2, 1000, MSGBOX_CHANGE_SHIFT); });
  add("msgbox-report", [] { DispReportMsg("در حال چاپ گزارش"); });
  add("msgbox-fuel-card", [] { DispFuelCard("خرید سوخت", 0, 0); });
  add("msgbox-fuel-card-compact", [] { DispFuelCard("خرید سوخت", 0, 1); });
}

GALLERY_SCREENS(toolkit_2_input) {
  add("input-invoice",
      [] { input(GetInput, "خرید", "شماره فاکتور را وارد کنید", "* شماره فاکتور تکراری نباشد *", 1, 1, 12); });
  // Opens with 10 characters already present out of the 18 allowed.
  add("input-bill-id", [] { input(GetInput, "پرداخت قبض", "شناسه قبض", nullptr, 1, 1, 18, "1234567890"); });
  // The starting text already fills the field: four characters with a maximum of 4.
  add("input-latin", [] { input(GetInput, "TMS", "NII", nullptr, 2, 1, 4, "0300"); });
  // Called directly because GetNumberList takes one more argument after the buffer, which the
  // input helper cannot pass. The 20 bytes cover 18 characters and the terminator.
  add("input-number-list", [] {
    char buf[20] = "";
    GetNumberList("شناسه خرید", nullptr, "لطفا شناسه را وارد کنید", 1, 0, 1, 18, buf, 22);
  });
  add("input-alpha", [] {
    char buf[20] = "";
    GetInputAlpha("شماره تلفن", "پیش شماره", nullptr, 0, 0, 0, 10, buf);
  });
  add("input-pin-amount", [] {
    char buf[8] = "";
    GetPassword2("خرید", "مبلغ 2,500,000 ریال", "الزاما توسط مشتری", 4, 4, buf);
  });
  // The prompt ends in U+200E, the left-to-right mark. It has no glyph but takes part in
  // bidirectional ordering, and the escape keeps it visible in the source.
  add("input-pin", [] {
    char buf[8] = "";
    GetPassword("مانده گیری", " رمز کارت را وارد کنید\u200E", "الزاما توسط مشتری", 4, 4, buf);
  });
  // The starting amount is plain digits without separators, and 16 bytes leave room for 12 digits
  // and the terminator.
  add("input-amount", [] {
    char buf[16] = "2500000";
    GetAmountInput("خرید", "مبلغ را وارد کنید", 1, 12, buf);
  });
  add("input-date", [] {
    char buf[10] = "";
    GetDateInput("تاریخ", "تاریخ را وارد کنید", 6, 6, buf);
  });
  add("password-admin", [] { PromptForAdminPassword("تنظیمات اولیه"); });
  add("password-user", [] { PromptForUserPassword("منوی پذیرنده"); });
  add("text-latin", [] {
    char buf[40] = "mtnirancell";
    GetLatinText(buf, 32, 0, "APN");
  });
  // The three output arrays fit four, two and two characters, each with its terminator. They are
  // not initialised here and nothing reads them after the call.
  add("text-date", [] {
    char buf[12] = "140201";
    char y[5], m[3], d[3];
    GetDate(buf, 0, 0, "تاریخ گزارش", y, m, d);
  });
  add("text-farsi", [] {
    char buf[40] = "";
    GetFarsiText(buf, 30);
  });
}

GALLERY_SCREENS(toolkit_3_menu) {
  add("menu", [] { ListMenu("منوی اصلی", 0, kMenuItems, 6, 1, 1, 1); });
  add("menu-latin", [] { ListMenu("Medium", 0, kLatinItems, 4, 2, 2, 2); });
  add("menu-small", [] { ListMenuSmall("شبکه های بی سیم", 0, kLatinItems, 4, 1, 1, 2); });
  add("menu-font", [] { ListMenuFont("گزارشات", 0, kMenuItems, 6, 5, 1, 1, 22); });
  // The second item is much longer than the first, so this entry shows how a long text is laid
  // out. The array is local and lives only until the lambda returns.
  add("menu-plain", [] {
    const char *const items[] = {"خرید", "گزارش تراکنش های انجام شده در شیفت جاری"};
    ListMenuPlain("گزارشات", 0, items, 2, 1, 1, 1);
  });
}

GALLERY_SCREENS(toolkit_4_dialog) {
  add("yesno-one-line", [] { DispYesNo("پرداخت قبض", "مبلغ قبض", nullptr, "خیر", "بلی", 1); });
  add("yesno-two-lines", [] { DispYesNo("پرداخت قبض", "مبلغ قبض", "مبلغ 1,250,000 ریال", "خیر", "بلی", 1); });
  add("yesno-receipt", [] { DispYesNoReceipt("خرید", "چاپ رسید مشتری", nullptr); });
  add("voucher-topup", [] { DispVoucherTopup("شارژ", "نوع شارژ مشخص کنید", nullptr); });
  add("bill-input", [] { DispBillInput("پرداخت قبض", "نحوه ورود شناسه", nullptr); });
  // The number goes both into g_TranObj and into the argument, and the two must match. Without the
  // store, the field would keep whatever earlier code left there.
  add("voucher-type-1", [] {
    snprintf(g_TranObj.szTopupMobile, sizeof g_TranObj.szTopupMobile, "09121234567");
    SelectVoucherType("شارژ", "09121234567", nullptr, "خیر", "بلی", 1);
  });
  // Stores its own number again, so the result does not depend on whether voucher-type-1 ran
  // first.
  add("voucher-type-3", [] {
    snprintf(g_TranObj.szTopupMobile, sizeof g_TranObj.szTopupMobile, "09351234567");
    SelectVoucherType("شارژ", "09351234567", nullptr, "خیر", "بلی", 3);
  });
  // Amounts are 12-digit, zero-padded strings. The figures agree with each other: 900,000 plus
  // 600,000 gives the 1,500,000 in the first argument.
  add("fuel-balance", [] { DispFuelBalance("000001500000", "", "000000900000", "000000600000"); });
  // Same first amount, but both later amounts are null rather than zero strings.
  add("fuel-balance-insufficient", [] { DispFuelBalance("000001500000", "", nullptr, nullptr); });
  // Unlike the fuel screens, the amount is passed already grouped with commas.
  add("goods-confirm", [] { DispGoodsConfirm("خرید کالا", "1,250,000", "120045", "3"); });
  add("terminal-info",
      [] { DispTerminalInfo("اطلاعات سرور", "پایانه", "12345678", "123456789012345", "6000300000", "0300"); });
  add("title-screen", [] { DispTitleScreen("پیغام سیستم", "در حال دریافت اطلاعات", "لطفا منتظر بمانید"); });
}

GALLERY_SCREENS(toolkit_5_line) {
  // The single lcdFlip comes after both lines are drawn; the other entries here make no such call
  // themselves.
  add("line-center", [] {
    DispCenterLine(1, "SOFTWARE UPDATE");
    DispLineCentred(2, "PLEASE WAIT");
    lcdFlip();
  });
  // No item count is passed, so the last entry, with 0 and an empty text, marks the end of the
  // list. New items must go before it.
  add("line-menu", [] {
    LineMenuItem items[] = {{1, "GPRS", nullptr}, {1, "LAN", nullptr}, {1, "WIFI", nullptr}, {0, "", nullptr}};
    LineMenuSelect("MEDIUM", items, 0x02, 30);
  });
  // The 32 bytes leave room for 30 characters and the terminator.
  add("line-string", [] {
    char buf[32] = "mtnirancell";
    LineGetString(0x12, 1, 30, buf, 30, 0);
  });
  add("line-amount", [] {
    char out[16];
    LineAmountInput("IRR", 0, 1, 12, out, 30, 0x80);
  });
  add("line-two", [] { DispTwoLineMsg("SETTLEMENT", 1, "TOTAL", "COUNT", "2,500,000", "12", 30); });
  add("line-choice", [] { DispChoice2("نوع ارتباط", "شبکه", "تلفن"); });
}
