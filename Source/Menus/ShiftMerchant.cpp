// The shift counter and the shift change, and the choice of the active merchant
// of a multi-merchant terminal.
#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "CfgAccess.h"
#include "DeviceStatus.h"
#include "ImageDialogs.h"
#include "InputDialogs.h"
#include "IsoCodec.h"
#include "Jalali.h"
#include "ListMenu.h"
#include "MenuEntries.h"
#include "Menus.h"
#include "MsgBox.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

namespace {

const int kMerchantSlots = 8;
int g_autoShiftChoice = 1;

// SHIFT.AUTOCHANGE: "0" off; on, 100 plus the hour of the change ("100" to
// "123"), so that the number is non-zero whenever it is on, at hour 0 too.
const int kAutoShiftOn = 100;

}  // namespace

void StampShiftStart() {
  char date[9] = "", time[7] = "";
  GetDateTime(date, time);
  JalaliDate j = GregorianToJalali(date);
  char stamp[32];
  snprintf(stamp, sizeof stamp, "%04d%02d%02d%.6s", (int)j.year, (int)j.month, (int)j.day, time);
  MenuPutText("SHIFT.DATETIME", stamp);
}

int NextShift(void) {
  // The records keep the number as a signed 32-bit value and read 0 as no
  // shift: after the largest number, and after a negative one, numbering
  // starts again at 1.
  int current = GetShiftNo();
  int n = current >= 0 && current < INT_MAX ? current + 1 : 1;
  SetCfgInt("SHIFT.NO", n);
  StampShiftStart();
  return n;
}

void ChangeShiftMenu(void) {
  const char *title = "اطلاعات شیفت";
  if (GetShiftNo() < 3) {
    DispMsgBox(MSGBOX_WARNING, title, "تراکنش پاک نخواهد شد", NULL, 3000);
    DispMsgBox(MSGBOX_WARNING, title, "فقط شماره شیفت بالا خواهد رفت", NULL, 3000);
  }
  if (DispYesNo("تغییر شیفت", " شماره شیفت تغییر کند؟", NULL, NULL, NULL, 1) == 1) {
    NextShift();
    DispMsgBox(MSGBOX_INFO, title, "شماره شیفت تغییر کرد", NULL, 1000);
  } else {
    DispMsgBox(MSGBOX_INFO, title, "شماره شیفت تغییر نکرد", NULL, 1000);
  }
}

void AutoShiftChangeMenu(void) {
  const char *title = "تغییر شیفت خودکار";
  int stored = GetShiftAutoChange();
  bool on = stored >= kAutoShiftOn && stored <= kAutoShiftOn + 23;
  g_autoShiftChoice = on ? 1 : 2;
  static const char *const kItems[] = {"روشن", "خاموش"};
  int r = MenuChoose(g_autoShiftChoice, title, kItems, 2);
  if (r == 2) MenuPutText("SHIFT.AUTOCHANGE", "0");
  if (r != 1) return;
  char hour[12];
  for (;;) {
    // A refused hour is not offered again: the stored one is.
    hour[0] = 0;
    if (on) snprintf(hour, sizeof hour, "%d", stored - kAutoShiftOn);
    if (GetInput(title, NULL, "ساعت تغییر", 1, 0, 1, 2, hour) != 0) return;
    if (hour[0] && TextToInt(hour) <= 23) break;
    DispMsgBox(MSGBOX_ERROR, title, "ساعت باید از 0 تا 23 باشد", NULL, 2000);
  }
  SetCfgInt("SHIFT.AUTOCHANGE", kAutoShiftOn + TextToInt(hour));
}

// The list shows the enabled entries only; the position chosen selects the
// entry shown there, also when a disabled entry comes before it.
int SetDefaultMerchant(void) {
  int active = GetCfgInt("MUlTIMERCHANT.ENABLE_INDEX");
  int wanted = GetCfgInt("MUlTIMERCHANT.COUNT");
  char names[kMerchantSlots][70];
  const char *items[kMerchantSlots];
  int entryAt[kMerchantSlots];
  int shown = 0, initial = 1;
  for (int e = 1; e <= kMerchantSlots && shown < wanted; e++) {
    if (GetCfgInt(ConfigPath("MUlTIMERCHANT._%d.STATUS", e)) == 0) continue;
    MenuCfgText(ConfigPath("MUlTIMERCHANT._%d.NAME", e), names[shown], sizeof names[shown]);
    if (e == active) initial = shown + 1;
    items[shown] = names[shown];
    entryAt[shown++] = e;
  }
  UIDispCls();
  int r = ListMenu("حساب فعال", 0, items, (unsigned)shown, initial, 1, 1);
  if (r < 1 || r > shown) return 22;
  int n = entryAt[r - 1];
  TranObj &t = g_TranObj;
  t.nMultiAcqNo = n;
  char tid[10] = "", mid[16] = "";
  MenuCfgText(ConfigPath("MUlTIMERCHANT._%d.TID", n), tid, sizeof tid);
  MenuCfgText(ConfigPath("MUlTIMERCHANT._%d.MID", n), mid, sizeof mid);
  IsoSetText(t.IsoImage, 41, tid);
  IsoSetText(t.IsoImage, 42, mid);
  memset(t.szMerchantName, 0, sizeof t.szMerchantName);
  MenuCfgText(ConfigPath("MUlTIMERCHANT._%d.NAME", n), t.szMerchantName, sizeof t.szMerchantName);
  MenuPutText("RECEIPT.HEADER.LN1", t.szMerchantName);
  SetCfgInt("MUlTIMERCHANT.ENABLE_INDEX", n);
  MenuPutText("MUlTIMERCHANT.ALL", "0");
  return 0;
}
