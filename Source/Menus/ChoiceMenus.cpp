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
int g_billChoice = 1;
}  // namespace

void SelectBillType() {
  static const char *const kItems[] = {"توانیر", "آب و فاضلاب", "تلفن", "گاز"};
  int r = MenuChoose(g_billChoice, "نوع استعلام را انتخاب کنید؟", kItems, 4);
  if (r >= 1 && r <= 4) g_TranObj.nBillInquiryKind = r;
}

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
    case 2:
      g_TranObj.TransType = TRANS_BALANCE;
      return 0;
    case 3:
      g_TranObj.TransType = TRANS_SALE;
      g_TranObj.bRefund = 1;
      return 0;
    default:
      return 22;
  }
}

int SelectVelmorType() {
  static const char *const kItems[] = {"خرید", "موجودی"};
  int first = 1;
  int r = MenuChoose(first, "ولمور", kItems, 2);
  return r == 1 || r == 2 ? r : 0;
}

bool SelectTopUpKind() {
  static const char *const kItems[] = {"معمولی", "شگفت انگیز"};
  int first = 1;
  return MenuChoose(first, "نوع شارژ را انتخاب کنید؟", kItems, 2) != 2;
}

int SelectTopUpPeriod() {
  static const char *const kItems[] = {"24 ساعت شبانه روز", "بازه زمانی"};
  int first = 1;
  int r = MenuChoose(first, "نوع شارژ را انتخاب کنید؟", kItems, 2);
  return r == 1 || r == 2 ? r : 0;
}

int IranianGoodsMenu() {
  static const char *const kItems[] = {"خرید کالای ایرانی", "مانده اعتبار"};
  int first = 1;
  switch (MenuChoose(first, "کالای ایرانی", kItems, 2)) {
    case 1:
      g_TranObj.TransType = TRANS_GOODS_SALE;
      return 0;
    case 2:
      g_TranObj.TransType = TRANS_GOODS_BALANCE;
      return 0;
    default:
      return 22;
  }
}

void ClearCardFields() {
  // The whole slots, length words included: nothing of the card stays behind.
  memset(IsoSlot(g_TranObj.IsoImage, 2), 0, IsoSlotMaxLen(2) + 2);
  memset(IsoSlot(g_TranObj.IsoImage, 35), 0, IsoSlotMaxLen(35) + 2);
}
