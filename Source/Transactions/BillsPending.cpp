// Weak stand-in for the menu the bill flow calls and that is not built yet:
// the inquiry-kind menu as its caller needs it, until the menus land it.
#include <stdio.h>

#include "ListMenu.h"
#include "MenuEntries.h"
#include "TranObj.h"
#include "ZAVUIDisplay.h"

__attribute__((weak)) void SelectBillType() {
  static int last = 1;
  static const char *const kItems[] = {"توانیر", "آب و فاضلاب", "تلفن", "گاز"};
  UIDispCls();
  const int k = ListMenu("نوع استعلام را انتخاب کنید؟", 0, kItems, 4, last, 1, 1);
  if (k < 1 || k > 4) return;
  last = k;
  g_TranObj.nBillInquiryKind = k;
}
