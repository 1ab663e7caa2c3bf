// Small choice menus that record one answer in the transaction record, or
// hand it back to the flow that asked.
#include <string.h>

#include "CfgAccess.h"
#include "IsoCodec.h"
#include "ListMenu.h"
#include "MenuEntries.h"
#include "Menus.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

namespace {
// A two-item menu opened on its first item: 1 or 2, or 0 when left.
int ChooseOneOfTwo(const char *title, const char *first, const char *second) {
  const char *const items[] = {first, second};
  int memo = 1;
  int r = MenuChoose(memo, title, items, 2);
  return r == 1 || r == 2 ? r : 0;
}
}  // namespace

int CustomerMenu2() {
  char title[41] = "";
  MenuCfgText("MENU.CUSTOMER._2.NAME", title, sizeof title);
  static const char *const kItems[] = {"خرید", "موجودی", "برگشت از خرید"};
  int first = 1;
  switch (MenuChoose(first, title, kItems, 3)) {
    case 1:
      g_TranObj.TransType = TRANS_SALE;
      g_TranObj.bEasyPurchase = 1;
      return 0;
    case 2: g_TranObj.TransType = TRANS_BALANCE; return 0;
    case 3:
      g_TranObj.TransType = TRANS_SALE;
      g_TranObj.bRefund = 1;
      return 0;
    default: return 22;
  }
}

bool SelectTopUpKind() { return ChooseOneOfTwo("نوع شارژ را انتخاب کنید؟", "معمولی", "شگفت انگیز") != 2; }

int SelectTopUpPeriod() { return ChooseOneOfTwo("نوع شارژ را انتخاب کنید؟", "24 ساعت شبانه روز", "بازه زمانی"); }

int IranianGoodsMenu() {
  switch (ChooseOneOfTwo("کالای ایرانی", "خرید کالای ایرانی", "مانده اعتبار")) {
    case 1: g_TranObj.TransType = TRANS_GOODS_SALE; return 0;
    case 2: g_TranObj.TransType = TRANS_GOODS_BALANCE; return 0;
    default: return 22;
  }
}

void ClearCardFields() {
  // The whole slots, length words included: nothing of the card stays behind.
  memset(IsoSlot(g_TranObj.IsoImage, 2), 0, IsoSlotMaxLen(2) + 2);
  memset(IsoSlot(g_TranObj.IsoImage, 35), 0, IsoSlotMaxLen(35) + 2);
}
