/*
 * Collects a sale's instalment data or amount from DATA1 and the keypad and leaves it in the
 * shared transaction record, as text in szSaleData or as digits in field 4. The order of calls
 * matters: GetInstallmentID extends the text SelectInstallmentCount stored, and both the schedule
 * check and the discount need the amount to be in field 4 already. DATA1 is cut at '*' for the
 * plan list, and at '$' for prices, discount and card ranges.
 */
#include "Instalments.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "AmountText.h"
#include "CfgAccess.h"
#include "DeviceStatus.h"
#include "InputDialogs.h"
#include "Jalali.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "SaleIdCommon.h"
#include "TextEntry.h"
#include "TranObj.h"

namespace {

TranObj &T() { return g_TranObj; }

void Data1(char *buf, int size) { CfgText("SALE_ALGORITHM.DATA1", buf, size); }

int Failed(const char *title) {
  DispMsgBox(MSGBOX_ERROR, title, "خطا در پردازش", nullptr, 1000);
  return 0;
}

// Whether the card is one of the '$' field 2 ranges of DATA1 ("^": every card).
bool CardInList(const char *data) {
  char lText[8], list[600];
  if (!GetTokenDollar(data, 0, lText, sizeof lText) || !GetTokenDollar(data, 2, list, sizeof list)) return false;
  // Tested before the prefix length, so a list open to all cards needs no usable length in field
  // 0.
  if (strcmp(list, "^") == 0) return true;
  int l = atoi(lText);
  if (l < 1 || l > 10) return false;
  return FindPanPrefixInList(list, l) > 0;
}

bool AllDigits(const char *s) {
  for (; *s; s++)
    if (*s < '0' || *s > '9') return false;
  return true;
}

}  // namespace

int SelectInstallmentCount(void) {
  static int s_choice = 1;
  const char *title = "تعداد اقساط را انتخاب کنید";
  char data[300], item[300];
  Data1(data, sizeof data);
  int n = GetTokenStar(data, 0, item, sizeof item) ? atoi(item) : 0;
  // Outside 1..12 the plan cannot be shown: the sale does not go on with it.
  if (n < 1 || n > 12) return Failed(title);
  std::vector<std::string> options;
  // A missing item still takes a row, an empty one, so that row numbers and plan numbers stay
  // equal.
  for (int i = 1; i <= n; i++) options.push_back(GetTokenStar(data, i, item, sizeof item) ? item : "");
  std::vector<const char *> items;
  for (const std::string &o : options) items.push_back(o.c_str());
  // With three plans this becomes row 4, the one row past n, and choosing it leads to the typed
  // count below. A single plan gets no such row.
  if (n > 1) items.push_back("سایر اقساط");
  int c = ListMenu(title, 0, items.data(), (unsigned)items.size(), s_choice, 1, 1);
  s_choice = c;
  if (c < 1 || c > (int)items.size()) return 0;
  if (c <= n) return CopyFits(T().szSaleData, sizeof T().szSaleData, options[c - 1].c_str()) ? 1 : 0;
  char count[4];
  if (!AskDigits("تعداد قسط", "لطفا تعداد قسط را وارد کنید", 1, 2, count, sizeof count)) return 0;
  if (atoi(count) >= 61) return 0;
  memcpy(T().szSaleData, count, sizeof count);
  return 1;
}

int GetInstallmentID(void) {
  // Plan 100 is the one that needs an identifier: "100" with 12345 typed becomes "100|12345".
  // Other plans pass unchanged.
  if (TextToInt(T().szSaleData) != 100) return 1;
  char id[20];
  if (!AskDigits("شناسه قسط", "لطفا شناسه را وارد کنید", 1, 18, id, sizeof id)) return 0;
  std::string text = std::string(T().szSaleData) + "|" + id;
  return CopyFits(T().szSaleData, sizeof T().szSaleData, text.c_str()) ? 1 : 0;
}

int MakeAsanKharidDaroo(void) {
  const char *title = IsSaleType_Alg68_69() ? "صنعت یار" : "آسان خرید دارو";
  char invoice[20] = "";
  int r = GetInput(title, nullptr, "شماره فاکتور", 1, 0, 1, 16, invoice);
  if ((r & 0xFF) != 0) return r;
  char date[9];
  GetDateTime(date, nullptr);
  JalaliDate j = GregorianToJalali(date);
  char today[16];
  snprintf(today, sizeof today, "%04d%02d%02d", j.year, j.month, j.day);
  char countText[4] = "";
  r = GetInput(title, nullptr, "تعداد اقساط", 1, 0, 1, 2, countText);
  if ((r & 0xFF) != 0) return r;
  int count = atoi(countText);
  if (count >= 13) {
    DispMsgBox(MSGBOX_ERROR, "تعداد اقساط نامعتبر", "خطا در پردازش", nullptr, 1000);
    return -1;
  }
  AsanKharidList &list = g_AsanKharid_Darou;
  memset(&list, 0, sizeof list);
  list.nCount = count;
  int64_t sum = 0;
  std::string rows;
  for (int i = 1; i <= count; i++) {
    AsanKharidEntry &e = list.entries[i - 1];
    char prompt[80], amount[16] = "";
    snprintf(prompt, sizeof prompt, "%s  %s", "مبلغ قسط", GetPersianOrdinal(i));
    if (GetAmountInput(title, prompt, 1, 12, amount) != 0 || !AllDigits(amount) || strlen(amount) > 12) {
      DispMsgBox(MSGBOX_ERROR, "مبلغ نادرست", "خطا در پردازش", nullptr, 1000);
      return 0;
    }
    memcpy(e.szAmount, amount, strlen(amount) + 1);  // at most 12 digits, checked above
    sum += TextToInt64(amount);
    snprintf(prompt, sizeof prompt, "%s  %s", "تاریخ قسط", GetPersianOrdinal(i));
    char entry[16], y[5] = "", m[3] = "", d[3] = "";
    // The date dialog starts from today's Jalali date for each instalment, not from the date
    // entered before.
    snprintf(entry, sizeof entry, "%s", today);
    if (GetDate(entry, 0, 0, prompt, y, m, d) != 1) {
      DispMsgBox(MSGBOX_ERROR, "تاریخ نادرست", "خطا در پردازش", nullptr, 1000);
      return 0;
    }
    snprintf(e.szDate, sizeof e.szDate, "%s%s%s", y, m, d);
    rows += std::string(e.szDate) + "," + e.szAmount + "|";
  }
  // Two instalments on invoice 77 give "2|77|14030115,600000|14030215,400000|", which then passes
  // the sum check if field 4 holds 1000000.
  std::string saleData = std::string(countText) + "|" + invoice + "|" + rows;
  if (!CopyFits(T().szSaleData, sizeof T().szSaleData, saleData.c_str())) return 0;
  if (sum != Field4Amount()) {
    DispMsgBox(MSGBOX_ERROR, "جمع مبلغ نادرست", "خطا در پردازش", nullptr, 1000);
    return 0;
  }
  // Set last, so the flag stands for a schedule that fits the record and adds up to the sale's
  // amount.
  T().bIsAsanKharidDarou = 1;
  return 1;
}

int SelectSaleItem(void) {
  static int s_choice = 1;
  const char *title = "مبلغ را انتخاب کنید";
  char data[600], prices[600], item[40];
  Data1(data, sizeof data);
  if (!GetTokenDollar(data, 1, prices, sizeof prices) || !GetTokenStar(prices, 0, item, sizeof item))
    return Failed(title);
  int m = atoi(item);
  if (m < 1 || m > 7) return Failed(title);
  // Prices A1, B1, A2, B2, ...: the B column for the listed cards.
  const int column = CardInList(data) ? 2 : 1;
  std::vector<std::string> list;
  // Item 0 is the number of pairs, so the prices start at item 1: for the second pair (i = 1) a
  // listed card reads item 4 and another card item 3.
  for (int i = 0; i < m; i++) list.push_back(GetTokenStar(prices, 2 * i + column, item, sizeof item) ? item : "");
  std::vector<const char *> items;
  for (const std::string &s : list) items.push_back(s.c_str());
  int k = ListMenu(title, 0, items.data(), (unsigned)m, s_choice, 1, 1);
  s_choice = k;
  if (k < 1 || k > m) return 0;
  return SetAmount12(list[k - 1].c_str()) ? 1 : Failed(title);
}

int GetAmountFromList(void) {
  char data[600], pText[8];
  Data1(data, sizeof data);
  // Kept ahead of the checks, so the amount before discount is recorded even when no discount is
  // applied.
  snprintf(T().szTranAmtORG, sizeof T().szTranAmtORG, "%s", TranSlot(&T(), TRAN_SLOT_F4));
  if (!CardInList(data) || !GetTokenDollar(data, 1, pText, sizeof pText)) return 0;
  int p = atoi(pText);
  int64_t a = Field4Amount();
  // A discount outside 0..100 percent or an unreadable amount is not applied.
  if (p < 0 || p > 100 || a < 0) return 0;
  char text[24];
  // The division comes first and drops the part below 100: 10 percent off 1050 takes 10 * 10 = 100
  // and leaves 950, not 945.
  snprintf(text, sizeof text, "%lld", (long long)(a - p * (a / 100)));
  if (!SetAmount12(text)) return 0;
  T().bListAmount = 1;
  return 1;
}
