// The purchase amount with tip, split settlement and campaign lines, the
// confirmation question and the merchant choice of multi-merchant terminals.
// Amounts are whole rials of at most 12 digits; all arithmetic is 64-bit.
#include "TransEntries.h"

#include <inttypes.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "CfgAccess.h"
#include "HostLists.h"
#include "ImageDialogs.h"
#include "InputDialogs.h"
#include "IsoCodec.h"
#include "ListMenu.h"
#include "ReqHeader.h"
#include "TranObj.h"
#include "ZAVPOS.h"

namespace {

int SaleAlgorithm() { return CfgNumber("SALE_ALGORITHM.NO", 3); }

// Reads up to the first character that is not a digit: "12a5" gives 12, an empty text 0. Stopping
// at 18 digits keeps the value within int64_t.
int64_t DigitsValue(const char *s) {
  int64_t v = 0;
  for (int i = 0; s[i] && i < 18; i++) {
    if (s[i] < '0' || s[i] > '9') break;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

// "%012" of a value; one that is negative or needs more than 12 digits gives
// a text that fails the size check instead of a cut amount.
void Amount12(int64_t v, char out[14]) {
  // Both substitutes are 12 characters long and do not start with '0', which is what
  // CheckAndConfirm tests. A normal value such as 25000 becomes "000000025000".
  if (v < 0) snprintf(out, 14, "%s", "-00000000000");
  else if (v >= 1000000000000LL) snprintf(out, 14, "%s", "999999999999");
  else snprintf(out, 14, "%012" PRId64, v);
}

void StoreAmount(const char *amount12) {
  char *f4 = TranSlot(&g_TranObj, TRAN_SLOT_F4);
  // The slot is cleared for 14 bytes and at most 12 are copied, so the text stays terminated and
  // nothing of a longer old amount remains.
  memset(f4, 0, 14);
  memcpy(f4, amount12, strnlen(amount12, 12));
}

// 0 accepted; "no" is a cancel (its answer 0 would read as consent); a time-out
// gives the answer's low byte.
int ConfirmAmount(const char *title) {
  char text[51] = "";
  GetCfgData("TRANSACTION.CONFIRMATIONMSG.SALE", text, sizeof text);
  // An empty text or NONE turns the question off, and the amount counts as accepted.
  if (!text[0] || strcasecmp(text, "NONE") == 0) return 0;
  int r = DispYesNo(title, text, NULL, "خیر", "بلی", 1);
  if (r == 1) return 0;
  return r == 0 ? 25 : (r & 0xFF);
}

// Size check and confirmation of a stored amount.
int CheckAndConfirm(const char *title) {
  // The first of the 12 digits must be 0, so the largest amount that passes is 99999999999;
  // 100000000000 already gives 72.
  if (TranSlot(&g_TranObj, TRAN_SLOT_F4)[0] != '0') return 72;
  return ConfirmAmount(title);
}

// Returns the dialog title and sets the unit word used by the discount text. A unit without a
// case, such as the '3' that GetAmount passes when no campaign is chosen, gives two empty strings,
// never null.
const char *CampaignTitle(char unit, const char **unitText) {
  switch (unit) {
    case '0': *unitText = "ریال"; return "کمپین نقدی(مبلغ به ریال)";
    case '1': *unitText = "دلار"; return "کمپین نقدی(مبلغ به دلار)";
    case '2': *unitText = "یورو"; return "کمپین نقدی(مبلغ به یورو)";
    case '4': *unitText = "عدد"; return "کمپین نقدی(تعداد)";
    case '5': *unitText = "کوپن"; return "کمپین نقدی(تعداد به کوپن)";
    case '6': *unitText = "کیلوگرم"; return "کمپین نقدی(مقدار به کیلوگرم)";
    case '7': *unitText = "لیتر"; return "کمپین نقدی(مقدار به لیتر)";
    default: *unitText = ""; return "";
  }
}

void CampaignPrompt(char *out, size_t size) {
  static const VelmorCampaign none{};
  const VelmorCampaign *c = ChosenCampaign();
  if (!c) c = &none;
  const char *unit;
  CampaignTitle(c->cUnit, &unit);
  int pct = TextToInt(c->szPercent), max = TextToInt(c->szMax), min = TextToInt(c->szMin);
  // All zero has to be tested first, because the next branch would also match it and announce a
  // discount of 0. With pct 0 and min and max both 5000 the text names a fixed 5000; with pct 10
  // and both limits 0 it names 10 percent; other limits only say that conditions apply.
  if (max == 0 && min == 0 && pct == 0) snprintf(out, size, "%s", "کمپین بدون تخفیف می باشد");
  else if (pct == 0 && min == max) snprintf(out, size, "تخفیف %d %s", max, unit);
  else if (pct == 0) snprintf(out, size, "%s", "تخفیف با شرایط اعمال می گردد");
  else if (min == 0 && max == 0) snprintf(out, size, "%dدرصد تخفیف اعمال می گردد", pct);
  else snprintf(out, size, "%d درصد تخفیف با شرایط", pct);
}

// The dialog; 0 with the digits in text, 27 for a leading zero, 25 otherwise.
int AskDigits(const char *title, const char *prompt, char text[16]) {
  int r = GetAmountInput(title, prompt, 1, 12, text);
  // Tested before the dialog's result, so a text starting with 0 gives 27 even when the dialog did
  // not return 0. The caller must have initialised text.
  if (text[0] == '0') return 27;
  if (r != 0 || !text[0]) return 25;
  return 0;
}

}  // namespace

int SelectTashim(void) {
  int alg = SaleAlgorithm();
  // With 60 there is no menu: entry 1 is taken.
  if (alg == 60) {
    g_TranObj.nTashimNo = 1;
    return 0;
  }
  int count = GetCfgInt("TASHIM.COUNT");
  if (count > 5) count = 5;
  // With 52 the list begins at entry 2, so a row is one less than its entry: with TASHIM.COUNT 4
  // the rows show entries 2, 3 and 4, and row 2 stores 3.
  int first = alg == 52 ? 2 : 1;
  char names[5][71];
  const char *items[5];
  int n = 0;
  for (int e = first; e <= count && n < 5; e++, n++) {
    names[n][0] = 0;
    GetCfgData(ConfigPath("TASHIM._%d.NAME", e), names[n], sizeof names[n]);
    items[n] = names[n];
  }
  int c = ListMenu("نام فروشگاه", 0, items, (unsigned)n, 1, 1, 1);
  // The test against n also refuses any answer to an empty list.
  if (c < 1 || c > 5 || c > n) return 22;
  g_TranObj.nTashimNo = alg == 52 ? c + 1 : c;
  return 0;
}

int GetAmount(unsigned char interactive, unsigned char tipAllowed) {
  TranObj &t = g_TranObj;
  t.bTashim = 0;
  const bool tashim = IsTashimActive() != 0;
  if (tashim) {
    // Chosen before the amount is asked, because the discounts below are read from the entry in
    // nTashimNo.
    if (SelectTashim() != 0) return 25;
    t.bTashim = 1;
  }
  const char *title = "خرید";
  const char *prompt = "مبلغ به ریال";
  char promptBuf[120];
  char text[16] = "";
  const int alg = SaleAlgorithm();
  bool specialRange = false;
  if (!interactive) {
    snprintf(text, sizeof text, "%s", "1000");
  } else if (t.TransType == TRANS_SALE_WITH_ID) {
    title = "خرید با شناسه";
  } else if (t.TransType == TRANS_CAMPAIGN_SALE) {
    const VelmorCampaign *c = ChosenCampaign();
    const char *unit;
    title = CampaignTitle(c ? c->cUnit : '3', &unit);
    CampaignPrompt(promptBuf, sizeof promptBuf);
    prompt = promptBuf;
  } else if (t.bQRPay) {
    title = "خرید کیوآر ولمور";
  } else if (alg == 60 && SetSpecialTranByBin() == 1) {
    title = "بهین کارت";
    specialRange = true;
  }
  int r = AskDigits(title, prompt, text);
  if (r != 0) return r;

  int64_t amount = DigitsValue(text);
  if (interactive && tipAllowed) {
    char tip[14] = "";
    GetAmountInput("انعام", "مبلغ به ریال", 1, 12, tip);
    snprintf(t.szTipAmt, sizeof t.szTipAmt, "%s", tip);
    // An empty tip adds 0. The tip joins the amount here, so the discounts below are worked out on
    // the sum.
    amount += DigitsValue(tip);
  }
  char amount12[14];
  Amount12(amount, amount12);

  if (interactive && tashim) {
    snprintf(t.szTranAmtORG, sizeof t.szTranAmtORG, "%s", amount12);
    const int64_t original = amount;
    int64_t d = GetCfgInt(ConfigPath("TASHIM._%d.OVERAL_DISCOUNT", t.nTashimNo));
    // Discounts are in ten-thousandths and fractions of a rial are dropped: 200000 with d 500
    // becomes 190000. The product fits in 64 bits, as two entries of 12 digits stay below
    // 2000000000000.
    if (d > 0) amount = amount * (10000 - d) / 10000;
    Amount12(amount, amount12);
    int64_t m = GetCfgInt(ConfigPath("TASHIM._%d.MERCHANT_DISCOUNT", t.nTashimNo));
    char share[14];
    // The merchant's part is taken off the discounted amount but worked out on the original: with
    // m 200 the example gives 190000 - 4000 = 186000.
    Amount12(amount - original * m / 10000, share);
    snprintf(t.szMerchantAmt, sizeof t.szMerchantAmt, "%s", share);
  }
  StoreAmount(amount12);
  // Here the merchant amount is the whole amount, replacing a share stored above.
  if (specialRange) snprintf(t.szMerchantAmt, sizeof t.szMerchantAmt, "%s", amount12);
  return CheckAndConfirm(t.TransType == TRANS_SALE_WITH_ID ? "خرید با شناسه" : "خرید");
}

int GetAmount_Nikookari(unsigned char interactive, unsigned char) {
  // Without interaction the stored amount is left as it is and no question is asked.
  if (!interactive) return 0;
  const char *title = g_TranObj.TransType == TRANS_SALE_WITH_ID ? "خرید با شناسه" : "* نیکوکاری *";
  char text[16] = "";
  int r = AskDigits(title, "مبلغ به ریال", text);
  if (r != 0) return r;
  char amount12[14];
  Amount12(DigitsValue(text), amount12);
  StoreAmount(amount12);
  return CheckAndConfirm(title);
}

int SelectMerchant(void) {
  if (GetCfgInt("MUlTIMERCHANT.ALL") == 0) return SelectEnabledMerchant();
  TranObj &t = g_TranObj;
  const int start = SaleAlgorithm() == 52 && t.TransType == TRANS_SALE ? 2 : 1;
  const int wanted = GetCfgInt("MUlTIMERCHANT.COUNT");
  char names[8][71];
  const char *items[8];
  int numbers[8];
  int n = 0;
  // The list holds what it shows: each row keeps the number of its merchant.
  for (int m = start; m <= 8 && n < wanted && n < 8; m++) {
    char status[4] = "";
    GetCfgData(ConfigPath("MUlTIMERCHANT._%d.STATUS", m), status, sizeof status);
    // Only "0" hides a merchant; an empty status is shown.
    if (strcmp(status, "0") == 0) continue;
    names[n][0] = 0;
    GetCfgData(ConfigPath("MUlTIMERCHANT._%d.NAME", m), names[n], sizeof names[n]);
    items[n] = names[n];
    numbers[n] = m;
    n++;
  }
  int c = ListMenu("نام فروشگاه", 0, items, (unsigned)n, 1, 1, 1);
  if (c < 1 || c > 8 || c > n) return 22;
  const int no = numbers[c - 1];
  t.nMultiAcqNo = no;
  char *f41 = TranSlot(&t, TRAN_SLOT_F41);
  char *f42 = TranSlot(&t, IsoRecordOffset(42));
  // Cleared first, so a shorter ID leaves no characters of the previous merchant behind.
  memset(f41, 0, 10);
  memset(f42, 0, 17);
  GetCfgData(ConfigPath("MUlTIMERCHANT._%d.TID", no), f41, 10);
  GetCfgData(ConfigPath("MUlTIMERCHANT._%d.MID", no), f42, 17);
  t.szMerchantName[0] = 0;
  GetCfgData(ConfigPath("MUlTIMERCHANT._%d.NAME", no), t.szMerchantName, sizeof t.szMerchantName);
  // This goes into the settings, not only the transaction, so the header line stays until it is
  // written again.
  PutCfgData("RECEIPT.HEADER.LN1", t.szMerchantName, (int)strlen(t.szMerchantName));
  return 0;
}

int SaleIDFixMenu(char *out) {
  // One entry more than the setting is read, 15 at most: a COUNT of 3 lists entries 1 to 4.
  int count = GetCfgInt("SALE_ID.COUNT") + 1;
  if (count > 15) count = 15;
  static char names[15][76];
  const char *items[15];
  int n = 0;
  for (int e = 1; e <= count; e++, n++) {
    names[n][0] = 0;
    GetCfgData(ConfigPath("SALE_ID._%d.NAME", e), names[n], sizeof names[n]);
    items[n] = names[n];
  }
  int c = ListMenu("", 0, items, (unsigned)n, 1, 1, 1);
  if (c < 1 || c > 15 || c > n) return 22;
  // A name that does not fit the caller's buffer is refused, not cut.
  const size_t len = strlen(names[c - 1]);
  // The caller's buffer must hold 19 bytes, 18 characters and the terminator. A refusal leaves
  // both out and szSaleID untouched.
  if (len > 18) return 22;
  memcpy(out, names[c - 1], len + 1);
  memcpy(g_TranObj.szSaleID, names[c - 1], len + 1);
  return 0;
}
