// The customer's touch menu of transaction kinds, and the sale entry that
// skips it for the sale-ID algorithms that need no choice.
#include <string.h>

#include "CfgAccess.h"
#include "MenuEntries.h"
#include "PurchasePending.h"
#include "Touch.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "pos_system.h"
#include "system.h"
#include "varn.h"

// Offers the customer the kinds of transaction the configuration enables and records the choice in
// g_TranObj and TransTypeMenu. SaleEntry comes first: with a card already read, two sale
// algorithms set the record directly and skip the menu. Otherwise CustomerMenuTouch opens the
// touch panel around RunMenu, which works out the enabled buttons, draws them and waits for a
// touch or key. Choose then fills the record. The result is 0 for a choice, 22 when the menu is
// left or times out, and 1 or 62 for the two shortcuts.
#define MENU_IMG "../images/Menu Image/"
const char *Bmp_Display_CustomerMenu_Sale_on = MENU_IMG "saleon.png";
const char *Bmp_Display_CustomerMenu_Sale_off = MENU_IMG "saleoff.png";
const char *Bmp_Display_CustomerMenu_Balance_on = MENU_IMG "balanceon.png";
const char *Bmp_Display_CustomerMenu_Balance_off = MENU_IMG "balanceoff.png";
const char *Bmp_Display_CustomerMenu_Bill_on = MENU_IMG "billon.png";
const char *Bmp_Display_CustomerMenu_Bill_off = MENU_IMG "billoff.png";
const char *Bmp_Display_CustomerMenu_Voucher_on = MENU_IMG "voucheron.png";
const char *Bmp_Display_CustomerMenu_Voucher_off = MENU_IMG "voucheroff.png";
// The subsidy has no off picture. Its place on the screen is shared with the charity, whose off
// picture serves when neither is enabled.
const char *Bmp_Display_CustomerMenu_SaleYaraneh_on = MENU_IMG "Yaranehon.png";
const char *Bmp_Display_CustomerMenu_nikookari_on = MENU_IMG "nikookarion.png";
const char *Bmp_Display_CustomerMenu_nikookari_off = MENU_IMG "nikookarioff.png";
const char *Bmp_Display_CustomerMenu_SaleSpecial_AsanKharid_on = MENU_IMG "asankharid.png";
const char *Bmp_Display_CustomerMenu_SaleSpecial_KosarBilit_on = MENU_IMG "kosarbilit.png";
const char *Bmp_Display_CustomerMenu_SaleSpecial_KosarTakhfif_on = MENU_IMG "kosartakhfif.png";
const char *Bmp_Display_CustomerMenu_SaleSpecial_OilMethod_on = MENU_IMG "oilmethod.png";
const char *Bmp_Display_CustomerMenu_SaleSpecial_Velmor_on = MENU_IMG "velmor.png";
const char *Bmp_Display_CustomerMenu_SaleSpecial_on = MENU_IMG "salespecialon.png";
const char *Bmp_Display_CustomerMenu_SaleSpecial_off = MENU_IMG "salespecialoff.png";
const char *Bmp_Display_CustomerMenu_SaleID_on = MENU_IMG "saleidon.png";
const char *Bmp_Display_CustomerMenu_SaleID_off = MENU_IMG "saleidoff.png";
const char *Bmp_Display_CustomerMenu_SaleSpecial_Vuror_on = MENU_IMG "vuror.png";
const char *Bmp_Display_CustomerMenu_SaleSpecial_Behincard_on = MENU_IMG "behincard.png";
const char *Bmp_Display_CustomerMenu_SaleSpecial_RefahiCard_on = MENU_IMG "RefahiCard.png";

namespace {

// kButtons must stay last: it is the size of RunMenu's table of enabled buttons.
enum Button { kSale, kBalance, kVoucher, kSubsidy, kCharity, kBill, kSpecial, kSaleId, kButtons };

struct Area {
  Button button;
  int x, y, w, h;
};
// Tested in this order; the first enabled one that holds the touch wins.
const Area kAreas[] = {
    {kSale, 160, 0, 160, 153},     {kBalance, 0, 0, 160, 92},    {kVoucher, 0, 78, 78, 123},
    {kSubsidy, 79, 160, 82, 123},  {kCharity, 79, 160, 82, 123}, {kBill, 0, 62, 160, 92},
    {kSpecial, 160, 124, 80, 123}, {kSaleId, 240, 124, 80, 123},
};

// The transaction a button chooses, as the record and the menu both keep it.
int Pick(TranObj &t, int type) {
  t.TransType = type;
  TransTypeMenu = type;
  return 0;
}

// Writes the record for one button and returns 0, or 22 when the special menu is left without a
// choice. The caller has already checked that the button is enabled.
int Choose(Button b, int contactless) {
  TranObj &t = g_TranObj;
  const int alg = CfgNumber("SALE_ALGORITHM.NO", 3);
  switch (b) {
    case kSale:
      // The mode is set to 0 explicitly for a plain sale, because the subsidy button uses the same
      // transaction type with mode 1 and algorithm 58 uses mode 2.
      t.nSaleEntryMode = alg == 58 ? 2 : 0;
      if (contactless) t.CardEntryMethod = 2;
      return Pick(t, TRANS_SALE);
    case kBalance: return Pick(t, TRANS_BALANCE);
    case kVoucher: return Pick(t, TRANS_TOPUP);
    case kSubsidy: t.nSaleEntryMode = 1; return Pick(t, TRANS_SALE);
    case kCharity: return Pick(t, TRANS_CHARITY);
    case kBill: return Pick(t, TRANS_BILL_PAY);
    case kSpecial:
      t.bSaleType = 1;
      // The special button's meaning depends on the sale type, tested in this order with the first
      // match deciding. CustomerMenu2 is asked only when none of them applies.
      if (IsSaleType2() || IsSaleType3() || IsSaleType5() || IsSaleType6() || IsSaleType8Alg5() || IsSaleType8Alg40() ||
          IsSaleType_Alg43_68_69()) {
        t.bBalanceFromMenu = 1;
        t.TransType = TRANS_SALE;
        return 0;
      }
      if (IsSaleType4()) {
        t.TransType = TRANS_FUEL_SALE;
        return 0;
      }
      if (IsSaleType7()) {
        t.TransType = TRANS_FUEL_CARD_SALE;
        return 0;
      }
      if (CheckVelmorCardBin() == 2) {
        VelmorCampaignMenu();
        return 0;
      }
      if (CustomerMenu2() == 22) return 22;
      // CustomerMenu2 reports a purchase, a balance or a refund; the refund arrives as TRANS_SALE
      // with bRefund set, so these two types cover its answers.
      if (t.TransType == TRANS_BALANCE || t.TransType == TRANS_SALE) TransTypeMenu = t.TransType;
      t.bBalanceFromMenu = 1;
      return 0;
    case kSaleId:
      if (alg == 30) {
        t.bSpecialBinCard = 0;
        t.bRefahiCard = IsFixedBinCard() ? 1 : 0;
      }
      // Algorithms 27 and 30 use the special-bin type, all others the sale with ID. TransTypeMenu
      // gets 1 here and not the type itself, as in SaleEntry's shortcuts.
      t.TransType = alg == 30 || alg == 27 ? TRANS_SALE_SPECIAL_BIN : TRANS_SALE_WITH_ID;
      if (alg == 38) t.bSpecialPC670000 = 1;
      TransTypeMenu = 1;
      t.bSaleWithID = 1;
      return 0;
    default: return 22;
  }
}

// Sale types 4 and 7 share one picture. Those without a picture of their own, such as 5 or 8, get
// the general one.
const char *SpecialPicture(int status) {
  switch (status) {
    case 1: return Bmp_Display_CustomerMenu_SaleSpecial_AsanKharid_on;
    case 2: return Bmp_Display_CustomerMenu_SaleSpecial_KosarBilit_on;
    case 3: return Bmp_Display_CustomerMenu_SaleSpecial_KosarTakhfif_on;
    case 4:
    case 7: return Bmp_Display_CustomerMenu_SaleSpecial_OilMethod_on;
    case 9: return Bmp_Display_CustomerMenu_SaleSpecial_Velmor_on;
    default: return Bmp_Display_CustomerMenu_SaleSpecial_on;
  }
}

// Returns a Button, or -1 for a key without one. The result still has to be checked against the
// enabled buttons.
int KeyButton(int key) {
  switch (key) {
    case 13:
    case '1': return kSale;
    case '2': return kBalance;
    case '3': return kBill;
    case '4': return kVoucher;
    case '5': return kSubsidy;  // or the charity, whichever is enabled
    case '6': return kSpecial;
    case '7': return kSaleId;
    default: return -1;
  }
}

int RunMenu(int contactless) {
  const int alg = CfgNumber("SALE_ALGORITHM.NO", 3);
  const int nikookari = GetCfgInt("TERMINAL.NIKOOKARI");
  const int saleType = CfgNumber("SALE_TYPE.STATUS", 3);
  if (bIsDeviceIsReady() != 1) return 22;

  // Everything starts disabled, so an action that no configuration entry names stays off.
  bool on[kButtons] = {};
  static const char *const kActions[] = {"SALE", "BALANCE", "VOUCHER", "BILL", "SPECIALTRANSACTION", "SALEID"};
  static const Button kActionButton[] = {kSale, kBalance, kVoucher, kBill, kSpecial, kSaleId};
  for (int e = 1; e <= 6; e++) {
    char action[24] = "";
    GetCfgData(ConfigPath("MENU.CUSTOMER._%d.ACTION", e), action, sizeof action);
    bool enabled = GetCfgInt(ConfigPath("MENU.CUSTOMER._%d.STATUS", e)) != 0;
    // Entries may name the actions in any order: an entry 3 with action BILL and a non-zero status
    // enables the bill button. If two entries name the same action, the later one decides.
    for (int a = 0; a < 6; a++)
      if (strcmp(action, kActions[a]) == 0) on[kActionButton[a]] = enabled;
  }
  // Subsidy and charity have the same touch area, so at most one may be on. Algorithm 57 gives the
  // place to the subsidy even when the charity is configured.
  on[kSubsidy] = alg == 57;
  on[kCharity] = alg != 57 && nikookari == 1;

  {
    UIScreenGuard guard;
    UIDispSetFont(UIDispGetFont(FONT_FARSI, 26));
    UIDispCls();
    // This has to come before the drawing: clearing the flag changes the picture and also makes
    // touches and key 1 have no effect.
    if (alg == 30 && (SetSpecialTranByBin() == 1 || IsFixedBinCard())) on[kSale] = false;
    UIDispPicture(160, 0, 160, 123, on[kSale] ? Bmp_Display_CustomerMenu_Sale_on : Bmp_Display_CustomerMenu_Sale_off);
    UIDispPicture(0, 0, 160, 62,
                  on[kBalance] ? Bmp_Display_CustomerMenu_Balance_on : Bmp_Display_CustomerMenu_Balance_off);
    UIDispPicture(0, 62, 160, 62, on[kBill] ? Bmp_Display_CustomerMenu_Bill_on : Bmp_Display_CustomerMenu_Bill_off);
    UIDispPicture(0, 124, 78, 93,
                  on[kVoucher] ? Bmp_Display_CustomerMenu_Voucher_on : Bmp_Display_CustomerMenu_Voucher_off);
    UIDispPicture(78, 124, 82, 93,
                  on[kSubsidy]   ? Bmp_Display_CustomerMenu_SaleYaraneh_on
                  : on[kCharity] ? Bmp_Display_CustomerMenu_nikookari_on
                                 : Bmp_Display_CustomerMenu_nikookari_off);
    UIDispPicture(160, 123, 80, 93, on[kSpecial] ? SpecialPicture(saleType) : Bmp_Display_CustomerMenu_SaleSpecial_off);
    const char *saleId = Bmp_Display_CustomerMenu_SaleID_off;
    if (on[kSaleId]) {
      // Only algorithm 60 uses this: before a card is read it shows the Behincard picture,
      // afterwards the card must pass IsFixedBinCard. Algorithm 30 makes that test whether or not
      // a card was read.
      const bool cardRead = TranSlot(&g_TranObj, TRAN_SLOT_F2)[0] != 0;
      if (alg == 27) saleId = Bmp_Display_CustomerMenu_SaleSpecial_Vuror_on;
      else if (alg != 30 && alg != 60) saleId = Bmp_Display_CustomerMenu_SaleID_on;
      else if (alg == 60 && !cardRead) saleId = Bmp_Display_CustomerMenu_SaleSpecial_Behincard_on;
      else if (IsFixedBinCard()) saleId = Bmp_Display_CustomerMenu_SaleSpecial_RefahiCard_on;
      else on[kSaleId] = false;
    }
    UIDispPicture(240, 123, 80, 93, saleId);
    UIDispFlip();
  }
  UIFlushKeys();
  uint32_t start = sysGetTimerCount();
  for (;;) {
    if (TouchPoll()) {
      int chosen = -1;
      // Disabled buttons are passed over, so where areas overlap the touch goes to the next
      // enabled one. The point (200, 140) lies in both kSale and kSpecial: it chooses the sale, or
      // the special button when the sale is off.
      for (const Area &a : kAreas)
        if (on[a.button] && TouchInRect(a.x, a.y, a.w, a.h)) {
          chosen = a.button;
          break;
        }
      if (chosen >= 0) return Choose((Button)chosen, contactless);
      TouchReset();
    }
    int key = UIPollKey();
    if (key == 27) return 22;
    if (key) {
      int b = KeyButton(key);
      // Key 5 serves whichever button holds the shared place. If the charity is off as well, the
      // test below rejects it.
      if (b == kSubsidy && !on[kSubsidy]) b = kCharity;
      // The test for -1 must come first, since b is used as an index into on.
      if (b >= 0 && on[b]) return Choose((Button)b, contactless);
      // A key that chooses nothing restarts the timeout; a touch that chooses nothing does not.
      start = sysGetTimerCount();
    }
    if (sysGetTimerCount() - start >= 10000) return 22;
    sysDelayMs(5);
  }
}

}  // namespace

int CustomerMenuTouch(int contactless) {
  TouchOpen();
  // RunMenu returns from many places, so the panel is opened and closed here, around it, to pair
  // the two calls on each path.
  int r = RunMenu(contactless);
  TouchClose();
  return r;
}

int SaleEntry(int contactless) {
  TranObj &t = g_TranObj;
  // A non-zero first byte in the slot means a card has been read. Without one, the shortcuts are
  // skipped and the menu opens.
  if (TranSlot(&t, TRAN_SLOT_F2)[0]) {
    const int alg = CfgNumber("SALE_ALGORITHM.NO", 3);
    // When SetSpecialTranByBin does not return 1, algorithm 60 goes on to the menu like the
    // others.
    if (alg == 60 && SetSpecialTranByBin() == 1) {
      t.bRefahiCard = 0;
      t.bIsVAS = 1;
      t.TransType = TRANS_SALE_SPECIAL_BIN;
      TransTypeMenu = 1;
      t.bSpecialBinCard = 1;
      t.bSaleWithID = 1;
      return 1;
    }
    if (alg == 62) {
      t.bIsVAS = 1;
      t.TransType = TRANS_NAAN_AUTH;
      TransTypeMenu = 1;
      return 62;
    }
  }
  return CustomerMenuTouch(contactless);
}
