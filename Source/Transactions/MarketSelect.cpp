/*
 * Turns menu choices and settings into the amount in field 4 and the terminal and merchant numbers
 * in fields 41 and 42. For an amount, a menu built from the market settings yields either a listed
 * price or the need to type one; both then pass through FinishMarketAmount, which multiplies,
 * confirms and stores. The identifier functions read a pair from DATA1 or a merchant's settings
 * and check it before writing to the request. All of them work on the one shared transaction
 * record, and menu results such as 22 are translated to 25 by the market amount functions.
 */
#include "MarketSelect.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "AmountText.h"
#include "CfgAccess.h"
#include "ImageDialogs.h"
#include "InputDialogs.h"
#include "IsoCodec.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "SaleIdCommon.h"
#include "TranObj.h"
#include "ZAVPOS.h"

namespace {

TranObj &T() { return g_TranObj; }

const char *const kOther = "سایر";
const int kMostItems = 99;

// An empty text passes, so an item without an amount is not refused here but ends with 27 in
// FinishMarketAmount.
bool Digits(const char *s) {
  for (; *s; s++)
    if (*s < '0' || *s > '9') return false;
  return true;
}

// Item n's amount (up to 11 digits); false when it is not digits or too long.
bool ItemAmount(int n, char *out) {
  // The caller's buffer must hold at least 12 bytes: 11 digits and the terminator.
  CfgText(ConfigPath("MARKET._%d.AMOUNT", n), out, 12);
  return Digits(out);
}

std::string ItemName(int n) {
  char name[75];
  CfgText(ConfigPath("MARKET._%d.NAME", n), name, sizeof name);
  return name;
}

std::string AmountItem(const char *amount) { return std::string(FormatAmountComma(amount)) + " ریال"; }

// An item that does not fit the record is the merchant's configuration fault.
int ItemRefused(const char *title) {
  DispMsgBox(MSGBOX_ERROR, title, "خطا در پردازش", nullptr, 1000);
  return 22;
}

int Menu(const char *title, const std::vector<std::string> &texts, int initial) {
  std::vector<const char *> items;
  for (const std::string &t : texts) items.push_back(t.c_str());
  return ListMenuFont(title, 0, items.data(), (unsigned)items.size(), initial, 1, 1, 26);
}

// The market's item count, or -1 when it is more than the menu holds.
int ItemCount(const char *key, unsigned char withOther) {
  // A negative setting counts as no items. The limit applies before the extra row is added, so 99
  // items with "other" make 100 rows.
  int n = CfgNumber(key, 6);
  if (n < 0) n = 0;
  if (n > kMostItems) return -1;
  return n + (withOther ? 1 : 0);
}

// The n menu items: amounts "x ریال" or names, "other" last when asked for.
std::vector<std::string> ItemTexts(int n, unsigned char withOther, bool amounts) {
  std::vector<std::string> texts;
  for (int i = 1; i <= n; i++) {
    // n already includes the "other" row, so that row takes the place of item n and no setting is
    // read for it.
    if (withOther && i == n) {
      texts.push_back(kOther);
    } else if (amounts) {
      char amount[12];
      texts.push_back(ItemAmount(i, amount) ? AmountItem(amount) : std::string());
    } else {
      texts.push_back(ItemName(i));
    }
  }
  return texts;
}

// Steps 4 and 6 to 8 of the market amount: the typed or listed amount to field 4.
int FinishMarketAmount(int dialog, int64_t count, const char *amount, bool confirm) {
  if (dialog != 0) return 25;
  char text[32];
  // The product is formed in 64 bits: 25000 with a count of 4 becomes "100000". Twelve digits
  // times a five-digit count still fit.
  if (count > 1) {
    int64_t v = TextToInt64(amount);
    snprintf(text, sizeof text, "%lld", (long long)(v * count));
  } else {
    snprintf(text, sizeof text, "%s", amount);
  }
  // A leading zero is refused along with an empty text, so "0500" gives 27 just as "0" does.
  if (!text[0] || text[0] == '0') return 27;
  if (confirm) {
    char line[64];
    snprintf(line, sizeof line, "مبلغ %s ریال", FormatAmountComma(text));
    if (DispYesNo("خرید", line, nullptr, "خیر", "بلی", 1) != 1) return 25;
  }
  // Twelve digits are still written to field 4 but reported as 72. A longer product gives 72 with
  // field 4 left alone, and up to 11 digits give 0.
  if (strlen(text) >= 12) {
    if (strlen(text) == 12) SetAmount12(text);
    return 72;
  }
  SetAmount12(text);
  return 0;
}

int AskTypedAmount(char *amount, int size) {
  char buf[16] = "";
  int r = GetAmountInput("خرید", "مبلغ به ریال", 1, 12, buf);
  snprintf(amount, (size_t)size, "%s", buf);
  return r;
}

// Count of market mode 1: 0 and the count, or 25 when left.
int AskCount(int64_t *count) {
  int limit = CfgNumber("MARKET.LIMIT_COUNT", 6);
  for (;;) {
    char text[8] = "";
    if ((GetInput("خرید", nullptr, "تعداد  را وارد کنید", 1, 0, 1, 5, text) & 0xFF) != 0) return 25;
    int c = atoi(text);
    // A count above the limit shows the message and asks again; the loop is left by an accepted
    // count or by leaving the dialog.
    if (c <= limit) {
      *count = c;
      return 0;
    }
    char line[80];
    snprintf(line, sizeof line, "بیش از %d  عدد مجاز نمی باشد.", limit);
    DispMsgBox(MSGBOX_ERROR, "خرید", line, nullptr, 1000);
  }
}

// Fields 41 and 42 from '$' field k of DATA1.
int PairOfData1(int k) {
  char data[600], pair[600];
  CfgText("SALE_ALGORITHM.DATA1", data, sizeof data);
  if (!GetTokenDollar(data, k, pair, sizeof pair)) return 0;
  return SetTidMidFromPair(pair) ? 1 : 0;
}

// Field 41 and szSaleID := the acquirer's terminal ID, then the pair of field k
// (none for k < 0). Nothing is written unless all of it fits.
int AcquirerIdThenPair(int k) {
  char tid[10];
  CfgText(ConfigPath("ACQS._%d.HOST.TID", T().AcqNo), tid, sizeof tid);
  if (strlen(tid) > (size_t)IsoSlotMaxLen(41)) return 0;
  char data[600], pair[600], pairTid[16], pairMid[24];
  CfgText("SALE_ALGORITHM.DATA1", data, sizeof data);
  if (k >= 0 && (!GetTokenDollar(data, k, pair, sizeof pair) || !SplitPair(pair, pairTid, pairMid))) return 0;
  // From here on nothing can fail, so the writes stay together behind the checks. With a pair,
  // field 41 is written twice and ends with the pair's terminal, while szSaleID keeps the
  // acquirer's.
  IsoSetText(T().IsoImage, 41, tid);
  snprintf(T().szSaleID, sizeof T().szSaleID, "%s", tid);
  if (k >= 0) {
    IsoSetText(T().IsoImage, 41, pairTid);
    IsoSetText(T().IsoImage, 42, pairMid);
  }
  return 1;
}

// Copies all 100 bytes, not just the text, so szMerchantName must be at least that large.
void MerchantNameFromHeader(void) {
  char name[100];
  CfgText("RECEIPT.HEADER.LN1", name, sizeof name);
  memcpy(T().szMerchantName, name, sizeof name);
}

}  // namespace

// Returns 0 with a listed amount in amountOut, 1 when the amount is still to be typed, or 22 to
// stop.
int SelectMarketAmount(char *amountOut, int marketMode, unsigned char withOther) {
  static int s_choice = 1;
  char title[45];
  CfgText("MARKET.MARKET_NAME", title, sizeof title);
  int n = ItemCount("MARKET.COUNT_AMOUNT", withOther);
  if (n < 0) return ItemRefused(title);
  std::vector<std::string> texts = ItemTexts(n, withOther, marketMode == 5);
  int k = Menu(title, texts, s_choice);
  if (k < 1 || k > n) {
    s_choice = 1;
    return 22;
  }
  // Tested before the limit of ten items because "other" may stand beyond it: with 12 items it is
  // row 13 and still valid, while row 11 gives 22.
  if (withOther && k == n) {
    amountOut[0] = 0;
    snprintf(T().szMarketName, sizeof T().szMarketName, "%s", kOther);
    s_choice = k;
    return 1;
  }
  if (k > 10) {
    s_choice = 1;
    return 22;
  }
  char amount[12];
  if (!ItemAmount(k, amount) || !CopyFits(T().szMarketName, sizeof T().szMarketName, texts[k - 1].c_str()))
    return ItemRefused(title);
  s_choice = k;
  memcpy(amountOut, amount, sizeof amount);
  // Mode 3 takes just the item's name from the list, so the listed amount is cleared and the
  // caller asks for one.
  if (marketMode == 3) {
    amountOut[0] = 0;
    return 1;
  }
  return 0;
}

int SelectMarketName(char *amountOut, unsigned char withOther, int list) {
  const char *title = list == 1 ? "انتخاب مبلغ" : "انتخاب شناسه";
  int n = ItemCount(list == 1 ? "MARKET.COUNT_AMOUNT" : "MARKET.COUNT_ID", withOther);
  if (n < 0) return ItemRefused(title);
  std::vector<std::string> texts = ItemTexts(n, withOther, list == 1);
  int k = Menu(title, texts, 1);
  if (k < 1 || k > n) return 22;
  if (withOther && k == n) {
    amountOut[0] = 0;
    snprintf(T().szMarketName, sizeof T().szMarketName, "%s", kOther);
    return 1;
  }
  if (k > 10) return 22;
  if (list == 1) {
    char amount[12];
    if (!ItemAmount(k, amount)) return ItemRefused(title);
    memcpy(amountOut, amount, sizeof amount);
  } else if (!CopyFits(T().szMarketName, sizeof T().szMarketName, ItemName(k).c_str())) {
    return ItemRefused(title);
  }
  return 0;
}

int GetAmount_Market(unsigned char ask, unsigned char, int marketMode, unsigned char withOther) {
  if (!ask) return 0;
  char amount[16] = "";
  int r = SelectMarketAmount(amount, marketMode, withOther);
  if (r == 22) return 25;
  int dialog = r == 1 ? AskTypedAmount(amount, sizeof amount) : 0;
  T().nIsMarket = marketMode == 4 ? 4 : 1;
  if (dialog != 0) return 25;
  int64_t count = 1;
  if (marketMode == 1) {
    if (AskCount(&count) != 0) return 25;
    T().nMarketCount = (int32_t)count;
  }
  // A listed price is shown for confirmation, a typed one is not. In mode 1 a listed 25000 and a
  // count of 4 are confirmed as 100000.
  return FinishMarketAmount(0, count, amount, r == 0);
}

int GetAmount_Market_Alg56(unsigned char withOther) {
  char unused[16] = "", amount[16] = "";
  int names = SelectMarketName(unused, withOther, 2);
  if (names == 22) return 25;
  int amounts = SelectMarketName(amount, withOther, 1);
  if (amounts == 22) return 25;
  int dialog = amounts == 1 ? AskTypedAmount(amount, sizeof amount) : 0;
  T().nIsMarket = 6;
  // The confirmation is left out when "other" was chosen in both lists; one listed choice is
  // enough to ask for it.
  return FinishMarketAmount(dialog, 1, amount, !(names == 1 && amounts == 1));
}

int SetTidMidFromData1(void) { return AcquirerIdThenPair(0); }

// Card kind 1 takes the pair in field 0 of DATA1 and kind 2 the one in field 1. Other kinds pass
// -1 and get the acquirer's terminal alone.
int SetTidMidWelfare(int cardKind) { return AcquirerIdThenPair(cardKind == 1 ? 0 : cardKind == 2 ? 1 : -1); }

// Fields count from 0, so part 2 is field 1 and part 3 is field 2. Unlike the two functions above,
// these leave szSaleID untouched.
int SetTidMidFromData1Part2(void) { return PairOfData1(1); }
int SetTidMidFromData1Part3(void) { return PairOfData1(2); }

int SelectServiceKind(void) {
  static int s_choice = 1;
  static const char *const items[] = {"بهین کارت", "کالا گستر razizo"};
  int k = ListMenu("نوع خدمات را انتخاب کنید", 0, items, 2, s_choice, 1, 1);
  if (k != 1 && k != 2) return 0;
  s_choice = k;
  // The card has to match the chosen service: the first needs a card this call reports as special,
  // the second one that it does not. Either mismatch ends in the message for a card not permitted
  // and 22.
  int special = SetSpecialTranByBin();
  if (k == 1 && special) {
    if (!SetTidMidFromData1()) return ItemRefused("خرید zuv");
    T().TransType = TRANS_SALE_WITH_ID;
    T().bSpecialBinCard = 1;
    T().bSaleWithID = 1;
    MerchantNameFromHeader();
    return 1;
  }
  if (k == 2 && !special) {
    MerchantNameFromHeader();
    SetAmount12("");
    return 1;
  }
  DispMsgBox(MSGBOX_ERROR, "خرید zuv", "کارت غیر مجاز", nullptr, 1000);
  return 22;
}

int SelectSecondBankMerchant(int n) {
  char name[100], tid[10], mid[17];
  CfgText(ConfigPath("VUROR._%d.NAME", n), name, sizeof name);
  CfgText(ConfigPath("VUROR._%d.TID", n), tid, sizeof tid);
  CfgText(ConfigPath("VUROR._%d.MID", n), mid, sizeof mid);
  // A merchant whose identifiers do not fit the request is not a usable merchant.
  if (!name[0] || strlen(tid) > (size_t)IsoSlotMaxLen(41) || strlen(mid) > (size_t)IsoSlotMaxLen(42)) {
    DispMsgBox(MSGBOX_WARNING, "پیغام سیستم", "مشخصات فروشگاه یافت نشد", nullptr, 3000);
    return 22;
  }
  IsoSetText(T().IsoImage, 41, tid);
  IsoSetText(T().IsoImage, 42, mid);
  if (IsMultiMerchant()) {
    char first[40];
    CfgText(ConfigPath("MUlTIMERCHANT._%d.NAME", 1), first, sizeof first);
    // This changes the stored receipt header setting itself, so later readers of that setting see
    // the first merchant's name too.
    PutCfgData("RECEIPT.HEADER.LN1", first, (int)strlen(first));
  }
  char line1[160], line2[80];
  snprintf(line1, sizeof line1, "%s=%s", "نام فروشگاه", name);
  snprintf(line2, sizeof line2, "%s=%s", "شماره ترمینال", tid);
  return DispYesNo("اطلاعات فروشگاه را تایید کنید", line1, line2, "خیر", "بلی", 1) == 1 ? 0 : 22;
}
