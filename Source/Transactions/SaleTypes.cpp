/*
 * Offers the toll and gas menus and leaves the choice in g_TranObj, the toll as an amount in field
 * 4 and the gas kind in nGasUnit.
 */
#include "SaleTypes.h"

#include <string.h>

#include "AmountText.h"
#include "CfgAccess.h"
#include "IsoCodec.h"
#include "ListMenu.h"
#include "SaleIdCommon.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

int SelectTollAmount(void) {
  static int s_choice = 1;
  static const char *const items[] = {"سواری", "وانت", "اتوبوس"};
  char list[600];
  CfgText("SALE_ALGORITHM.DATA1", list, sizeof list);
  int k = ListMenu("عوارض آزاد راه", 0, items, 3, s_choice, 1, 1);
  s_choice = k;
  if (k < 1 || k > 3) return 0;
  char amount[16] = "";
  // A missing entry is an amount of zero.
  if (!GetTokenStar(list, k - 1, amount, sizeof amount)) amount[0] = 0;
  return SetAmount12(amount) ? 1 : 0;
}

int SelectGasPurchaseKind(void) {
  static int s_choice = 1;
  static const char *const items[] = {"سیلندری", "بالکی"};
  UIDispCls();
  int k = ListMenu("نوع خرید", 0, items, 2, s_choice, 1, 1);
  if (k != 1 && k != 2) {
    // Leaving the menu resets the remembered choice to the first item.
    s_choice = 1;
    return 0;
  }
  s_choice = k;
  g_TranObj.nGasUnit = k;
  return 1;
}
