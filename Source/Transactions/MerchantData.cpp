/*
 * Fills the shared transaction record g_TranObj with the amount and extra data that two particular
 * merchants need before the payment itself runs. The foundation's path goes through one or two
 * menus to an amount number, whose configured value is stored, or asks the cashier to type the
 * amount. The club's path gathers registration data with a configured fee, or marks another kind
 * of request and asks for an amount. Both report 1 when the record is ready and 0 otherwise.
 */
#include "MerchantData.h"

#include <stdio.h>
#include <string.h>

#include <string>

#include "CfgAccess.h"
#include "InputDialogs.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "SaleIdCommon.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

namespace {

TranObj &T() { return g_TranObj; }

const char *const kFoundation = "آستان قدس رضوی";
const char *const kClub = "باشگاه zadazaz";

int Menu(const char *title, const char *const *items, unsigned count) {
  UIDispCls();
  return ListMenu(title, 0, items, count, 1, 1, 1);
}

// Fixed amount k of the merchant's settings into field 4; a missing or unusable
// setting refuses the item.
bool FixedAmount(const char *key, const char *title) {
  char amount[16];
  CfgText(key, amount, sizeof amount);
  if (amount[0] && SetAmount12(amount)) return true;
  DispMsgBox(MSGBOX_ERROR, title, "خطا در پردازش", nullptr, 1000);
  return false;
}

const char *DonationKey(int v) { return ConfigPath("DONATION._%d.AMOUNT", v); }

std::string SectionName(int s) {
  char name[100];
  CfgText(ConfigPath("DONATION._%d.NAME", s), name, sizeof name);
  return name;
}

}  // namespace

int SelectDonationAmount(void) {
  static const char *const first[] = {"خرید قبر جا", "پیش خرید قبر جا", "تعویض سنگ قبر"};
  int k = Menu(kFoundation, first, 3);
  if (k == 3) return FixedAmount(DonationKey(7), kFoundation) ? 1 : 0;
  if (k != 1 && k != 2) return 0;
  T().nDonationOrder = k == 1 ? 0 : 1;
  // The label arrays below hold only c_str() pointers, so these strings must stay alive until the
  // second menu has returned.
  std::string s1 = SectionName(1), s2 = SectionName(2), s3 = SectionName(3), s4 = SectionName(4);
  const char *purchase[] = {"صحن جمهوری اسلامی", "صحن قدس",  s1.c_str(),  s2.c_str(),
                            s3.c_str(),          s4.c_str(), "سایر مبالغ"};
  const char *prePurchase[] = {"صحن جمهوری اسلامی", "صحن قدس", s1.c_str(), s3.c_str(), s4.c_str(), "سایر مبالغ"};
  // The amount V1..V7 of each item; 0 is the free amount.
  static const int purchaseAmount[7] = {1, 1, 4, 5, 6, 4, 0};
  // Both tables run parallel to the label arrays and must change with them. Pre-purchase item 5
  // shows s4, takes entry 4, which is 2, and so reads DONATION._2.AMOUNT.
  static const int prePurchaseAmount[6] = {1, 1, 2, 3, 2, 0};
  const bool pre = k == 2;
  const int count = pre ? 6 : 7;
  int item = Menu(kFoundation, pre ? prePurchase : purchase, (unsigned)count);
  if (item < 1 || item > count) return 0;
  int v = (pre ? prePurchaseAmount : purchaseAmount)[item - 1];
  if (v) {
    if (!FixedAmount(DonationKey(v), kFoundation)) return 0;
    T().nDonationItem = item;
  } else {
    if (GetAmount(1, 0) != 0) return 0;
    // The free amount is the last entry of either list, so count equals the chosen item: 7, or 6
    // for a pre-purchase.
    T().nDonationItem = count;
  }
  T().bFixedAmountItem = 1;
  return 1;
}

int GetClubMemberData(void) {
  static const char *const items[] = {"ثبت نام", "موجودی", "خرید"};
  int k = Menu(kClub, items, 3);
  if (k == 1) {
    char nationalCode[12], mobile[13];
    if (!AskDigits(kClub, "کد ملی", 10, 10, nationalCode, sizeof nationalCode)) return 0;
    if (!AskDigits(kClub, "شماره موبایل", 11, 11, mobile, sizeof mobile)) return 0;
    if (!FixedAmount("CLUB.REGISTRATIONAMOUNT", kClub)) return 0;
    // Set together with bCardProg, kind 1 makes GetOnlinePin take its block from a setting instead
    // of asking for a PIN.
    T().nCardProgKind = 1;
    // The joined 22 characters do not fit szClubMemberData (10 bytes); a club sale
    // (sale algorithm 5) never carries dairy data, so they go to szSaleData2.
    memset(T().szClubMemberData, 0, sizeof T().szClubMemberData);
    snprintf(T().szSaleData2, sizeof T().szSaleData2, "%s|%s", nationalCode, mobile);
    T().bCardProg = 1;
    return 1;
  }
  if (k == 2) {
    T().nCardProgKind = 2;
    T().bCardProg = 1;
    return GetAmount(1, 0) == 0 ? 1 : 0;
  }
  T().bCardProg = 0;
  return 0;
}

int ClubMenu(void) {
  static const char *const items[] = {"ثبت نام", "موجودی", "خرید"};
  Menu(kClub, items, 3);
  return 1;
}
