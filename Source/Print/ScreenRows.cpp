#include "ScreenRows.h"

#include <inttypes.h>
#include <stdio.h>
#include <string.h>

#include "AmountText.h"
#include "CfgAccess.h"
#include "ImageDialogs.h"
#include "VisualText.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

int ScreenFont(int size) {
  IDirectFBFont *f = UIDispGetFont(FONT_FARSI, size);
  UIDispSetFont(f);
  return UIFontHeight(f);
}

void ScreenTitle(const char *title, int titleY) {
  UIDispCls();
  UIDispPicture(0, 0, 320, 35, IMG_HEADER);
  UIDispText(10, titleY, 300, 35, 1, ConvTextForDisp(title), SCREEN_WHITE, 0);
}

namespace {
const char *Shown(const char *text) {
  for (const char *p = text; *p; ++p)
    if ((unsigned char)*p >= 0x80) return ConvTextForDisp(text);
  return text;
}
}  // namespace

void ScreenLabel(int y, int h, const char *text, int colour) {
  UIDispText(160, y, 145, h, 2, Shown(text ? text : ""), colour, 0);
}

void ScreenValue(int y, int h, const char *text, int colour) {
  UIDispText(15, y, 145, h, 0, Shown(text ? text : ""), colour, 0);
}

void ScreenRow(int y, int h, const char *label, const char *value, int colour) {
  ScreenLabel(y, h, label, colour);
  ScreenValue(y, h, value, colour);
}

int64_t RecordAmount(const TranObj &t) {
  const char *s = t.bTashim ? t.szMerchantAmt : TranSlot(&t, TRAN_SLOT_F4);
  size_t n = t.bTashim ? sizeof t.szMerchantAmt : 12;
  int64_t v = 0;
  for (size_t i = 0; i < n && i < 18 && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10 + (s[i] - '0');
  return v;
}

const char *ScreenAmount(const TranObj &t) {
  char d[24];
  snprintf(d, sizeof d, "%" PRId64, RecordAmount(t));
  return FormatAmountComma(d);
}

void ToggleTranListPassword(void) {
  bool on = GetLimitShowTranWithPass() != 0;
  int yes = on ? DispYesNo("حذف رمز گذاری منو", "مایل به حذف رمز گذاری هستید", nullptr, nullptr, nullptr, 1)
               : DispYesNo("رمز گذاری منو", "مایل به رمز گذاری هستید", nullptr, nullptr, nullptr, 1);
  if (yes == 1) PutCfgData("TERMINAL.LIMITSHOWTRANWITHPASS", on ? "0" : "1", 1);
}
