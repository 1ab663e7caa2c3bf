/*
 * Obtains the sale ID of a purchase by the configured rule and checks it before the flow goes on.
 * ProcessSaleID picks the rule from SALE_ALGORITHM.NO; a rule asks for digits, copies a configured
 * text, offers a list or joins a bill ID and a payment ID, and leaves its result in g_TranObj,
 * chiefly in szSaleID. The multi-merchant rule goes through a second table, CheckSaleIDForAlg,
 * with the rule number of the chosen merchant. Some rules also write the amount, the terminal or
 * flags of the same record. A returned 0 stops the purchase.
 */
#include "SaleId.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "AmountText.h"
#include "CfgAccess.h"
#include "DeviceStatus.h"
#include "InputDialogs.h"
#include "Jalali.h"
#include "ListMenu.h"
#include "MarketSelect.h"
#include "MsgBox.h"
#include "SaleIdChecks.h"
#include "SaleIdCommon.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"

namespace {

const char *const kTitle = "شناسه خرید";
const char *const kPrompt = "لطفا شناسه را وارد کنید";
const char *const kNationalCode = "لطفا کد ملی را وارد کنید";

TranObj &T() { return g_TranObj; }

// Asks the ID into szSaleID; false when the entry was left.
bool AskId(int minLen, int maxLen, const char *prompt = kPrompt, const char *title = kTitle) {
  return AskDigits(title, prompt, minLen, maxLen, T().szSaleID, sizeof T().szSaleID);
}

using Check = int (*)(const char *);
using PadCheck = int (*)(char *);

// The ID is already in szSaleID when the check sees it, so a refused one stays in the record and
// only the returned 0 tells it apart.
int AskAndCheck(int minLen, int maxLen, Check check) { return AskId(minLen, maxLen) ? check(T().szSaleID) : 0; }
// This kind of check gets a writable buffer and may change the ID in place.
int AskAndPadCheck(int minLen, int maxLen, PadCheck check) { return AskId(minLen, maxLen) ? check(T().szSaleID) : 0; }

// The payee account that a dated rule weighs, from its own setting into DATA1.
bool PutFixedAccount(const char *settingKey) {
  char account[12];
  CfgText(settingKey, account, sizeof account);
  // The buffer has room for more than 10 characters so that a longer account is noticed and
  // refused rather than cut to a fitting length.
  if (strlen(account) != 10) return false;
  return PutCfgData("SALE_ALGORITHM.DATA1", account, 10) >= 0;
}

// Dated rules weigh the account of their setting, then the date of the ID.
int AccountAndDate(const char *accountKey, int withDate) {
  // The account has to be in DATA1 before the ID is checked against it. Without withDate the
  // account alone decides; with it, year and day of the ID are compared too.
  if (!PutFixedAccount(accountKey)) return 0;
  if (!AskId(1, 17) || !CheckSaleID_Alg1(T().szSaleID)) return 0;
  return withDate ? CheckSaleIDDate(T().szSaleID, 1) : 1;
}

// A configured text as the sale ID; refused when it does not fit.
int ConfiguredId(const char *key, int readSize) {
  char text[160];
  // Keeps a caller's size within the local buffer.
  if (readSize > (int)sizeof text) readSize = sizeof text;
  CfgText(key, text, readSize);
  return CopyFits(T().szSaleID, sizeof T().szSaleID, text) ? 1 : 0;
}

// The entered ID must equal the configured one exactly. A setting that is empty or not 10
// characters long refuses every entry.
int WarehouseSaleId(void) {
  char expected[12], id[12];
  CfgText("SALE_ALGORITHM.ANBARID", expected, sizeof expected);
  if (!AskDigits(kTitle, kPrompt, 10, 10, id, sizeof id)) return 0;
  if (strlen(expected) != 10 || strcmp(id, expected) != 0) return 0;
  // Copied only after the match, terminator included, so a wrong entry leaves szSaleID as it was.
  memcpy(T().szSaleID, id, sizeof id);
  return 1;
}

// Code 1..15 of the SALE_ID list; 0 when the entry was left.
int AskListCode(const char *prompt) {
  for (;;) {
    char code[4];
    if (!AskDigits(kTitle, prompt, 1, 2, code, sizeof code)) return 0;
    int c = atoi(code);
    // Entries such as 0 or 16 get the warning and the question again; only leaving the entry ends
    // the loop with 0.
    if (c >= 1 && c <= 15) return c;
    DispMsgBox(MSGBOX_WARNING, "پیغام سیستم", "شناسه وارد شده اشتباه است", nullptr, 2000);
  }
}

// Code 3, for example, takes SALE_ID._3.NAME as the ID and SALE_ID._3.ACCOUNT as its account. Both
// must be in the record before the check, which weighs them together.
int ListSaleId53(void) {
  int c = AskListCode(kPrompt);
  if (!c) return 0;
  char name[30], account[30];
  CfgText(ConfigPath("SALE_ID._%d.NAME", c), name, sizeof name);
  CfgText(ConfigPath("SALE_ID._%d.ACCOUNT", c), account, sizeof account);
  if (!CopyFits(T().szSaleID, sizeof T().szSaleID, name)) return 0;
  if (!CopyFits(T().szSaleIDAccount, sizeof T().szSaleIDAccount, account)) return 0;
  return CheckSaleID_Alg53(T().szSaleID, T().szSaleIDAccount);
}

int ListSaleId72(void) {
  int c = AskListCode("کد متناظر شناسه را وارد کنید");
  if (!c) return 0;
  if (!ConfiguredId(ConfigPath("SALE_ID._%d.NAME", c), 40)) return 0;
  T().bSaleID2 = 1;
  return 1;
}

// Modes 3 and 4 take the market name as the ID, mode 5 asks for it, and another mode leaves
// szSaleID alone. The mode is recorded only on success.
int MarketSaleId(void) {
  int m = GetMarketMode();
  if (m == 3 || m == 4) {
    memset(T().szSaleID, 0, sizeof T().szSaleID);
    if (!CopyFits(T().szSaleID, sizeof T().szSaleID, T().szMarketName)) return 0;
  } else if (m == 5) {
    if (!AskId(1, 30)) return 0;
  }
  T().nIsMarket = m;
  return 1;
}

// ---- bill and payment pairs

enum AmountFrom { FROM_INDEX7, FROM_INDEX7_000, WITHOUT_LAST5_000 };

// One row describes one bill and payment pair. payAtLeast is tested after the entry, so a row may
// let the dialog accept 1 digit and still have RunPair refuse fewer than 8. Maximum lengths must
// stay at 18 or below, because RunPair works with 19-byte buffers. A null check is skipped.
struct PairRule {
  int billMin, billMax;
  int (*billCheck)(const char *);
  int payMin, payMax, payAtLeast;
  int (*payCheck)(const char *, const char *);
  AmountFrom amount;
  const char *form;  // "00n"
};

// The amount a payment ID carries, into field 4; refused when it has more than 12 digits.
bool AmountFromPayId(const char *payId, AmountFrom from) {
  // For payment ID 1234567890, FROM_INDEX7 gives 890, FROM_INDEX7_000 gives 890000, and
  // WITHOUT_LAST5_000 gives 12345000.
  char amount[24];
  size_t n = strlen(payId);
  if (from == WITHOUT_LAST5_000) {
    if (n < 5) return false;
    snprintf(amount, sizeof amount, "%.*s000", (int)(n - 5), payId);
  } else {
    // Keeps payId + 7 from pointing past the terminator; with exactly 7 digits the part taken is
    // empty.
    if (n < 7) return false;
    snprintf(amount, sizeof amount, "%s%s", payId + 7, from == FROM_INDEX7_000 ? "000" : "");
  }
  return SetAmount12(amount);
}

// Form 003 with bill 1234567 and payment 12345678 becomes 003|1234567$12345678|. Two IDs of 18
// digits make 42 characters, which fit the local text.
bool PutPairForm(const char *form, const char *bill, const char *pay) {
  char text[64];
  snprintf(text, sizeof text, "%s|%s$%s|", form, bill, pay);
  return CopyFits(T().szSaleID, sizeof T().szSaleID, text);
}

const char *const kBillPrompt = "شناسه قبض";
const char *const kPayPrompt = "شناسه پرداخت";

// Both IDs asked and checked; the amount and the sale ID written. The kind-1 branch
// test runs after both entries, between the checks and the writes.
int RunPair(const PairRule &r, char *bill, char *pay, int (*between)(const char *bill) = nullptr) {
  if (!AskDigits(kTitle, kBillPrompt, r.billMin, r.billMax, bill, 19)) return 0;
  if (r.billCheck && !r.billCheck(bill)) return 0;
  if (!AskDigits(kTitle, kPayPrompt, r.payMin, r.payMax, pay, 19)) return 0;
  if ((int)strlen(pay) < r.payAtLeast) return 0;
  if (r.payCheck && !r.payCheck(bill, pay)) return 0;
  // Comes after the checks because BillBranch changes terminal and merchant, which a refused pair
  // must not do.
  if (between && !between(bill)) return 0;
  if (!AmountFromPayId(pay, r.amount)) return 0;
  return PutPairForm(r.form, bill, pay) ? 1 : 0;
}

// Digits 3 to 5 of the bill ID choose the branch: 262 takes the terminal and merchant of the
// second part of DATA1, 462 those of the third, and other digits are refused. The bill must have
// at least 5 digits; kind 1 demands 18.
int BillBranch(const char *bill) {
  if (strncmp(bill + 2, "262", 3) == 0) {
    if (!SetTidMidFromData1Part2()) return 0;
    T().nBillReceiptKind = 1;
  } else if (strncmp(bill + 2, "462", 3) == 0) {
    if (!SetTidMidFromData1Part3()) return 0;
    T().nBillReceiptKind = 2;
  } else {
    return 0;
  }
  T().bRefahiTerminal = 1;
  return 1;
}

// Characters 3..6 of the payment ID: the last day (counted from 1387) it may be paid.
bool PayIdNotExpired(const char *pay) {
  char date[9];
  GetDateTime(date, nullptr);
  JalaliDate j = GregorianToJalali(date);
  int days = 0;
  for (int i = 3; i <= 6; i++) days = days * 10 + (pay[i] - '0');
  // In 1234567890 the characters at indexes 3 to 6 are 4567, so it may be paid up to and including
  // day 4567. The ID needs at least 7 digits, which the entry for kind 3 ensures.
  return days >= JalaliDaysSince1387(j.year, j.month, j.day);
}

// The date is looked at only when the pair itself has passed its check.
int CheckPay38Dated(const char *bill, const char *pay) { return CheckPayID_Alg38(bill, pay) && PayIdNotExpired(pay); }

// This kind has no payment ID to take an amount from, so the amount is asked here. ID 55 becomes
// 002|55|.
int Alg38Kind2(void) {
  char id[19];
  if (!AskDigits(kTitle, "شناسه را وارد کنید", 1, 18, id, sizeof id)) return 0;
  // A cancelled or refused amount ends the step as any other cancelled entry.
  if (GetAmount(1, 0) != 0) return 0;
  char text[32];
  snprintf(text, sizeof text, "002|%s|", id);
  return CopyFits(T().szSaleID, sizeof T().szSaleID, text) ? 1 : 0;
}

// The first part of DATA1 is the kind, 1 to 5, which is also the number in the form written. An
// empty or unknown kind refuses the purchase.
int BillPairs38(void) {
  char data[150], kindText[150];
  CfgText("SALE_ALGORITHM.DATA1", data, sizeof data);
  if (!GetTokenDollar(data, 0, kindText, sizeof kindText) || !kindText[0]) return 0;
  int kind = atoi(kindText);
  char bill[19], pay[19];
  int ok;
  switch (kind) {
    // Payment ID 12345678 means amount 8000 here and for kind 5, but 8 for kinds 3 and 4. An
    // 18-digit payment ID would give 14 digits, which AmountFromPayId refuses.
    case 1: ok = RunPair({18, 18, nullptr, 1, 18, 8, nullptr, FROM_INDEX7_000, "001"}, bill, pay, BillBranch); break;
    case 2: ok = Alg38Kind2(); break;
    case 3: ok = RunPair({7, 18, CheckBillID_Alg38, 7, 18, 8, CheckPay38Dated, FROM_INDEX7, "003"}, bill, pay); break;
    case 4: ok = RunPair({13, 18, nullptr, 1, 15, 8, nullptr, FROM_INDEX7, "004"}, bill, pay); break;
    case 5: ok = RunPair({13, 18, nullptr, 1, 15, 8, nullptr, FROM_INDEX7_000, "005"}, bill, pay); break;
    default: return 0;
  }
  // Set only for a completed pair, so a refused entry does not mark the record.
  if (ok) T().bIsVAS = 1;
  return ok;
}

// Both flags wait until the pair is complete and its amount stands in the record.
int SpecialBillPair(const PairRule &r) {
  char bill[19], pay[19];
  if (!RunPair(r, bill, pay)) return 0;
  T().bIsVAS = 1;
  T().bSpecialPC670000 = 1;
  return 1;
}

int Alg51(void) {
  char bill[12];
  if (!AskDigits(kTitle, kBillPrompt, 10, 10, bill, sizeof bill)) return 0;
  if (!CheckBillID_Alg51(bill)) return 0;
  // Copied after the check, so a refused bill ID never reaches szSaleID.
  memcpy(T().szSaleID, bill, sizeof bill);
  return 1;
}

int Alg67(void) {
  int n = CfgNumber("SALE_TYPE.LENDATA1", 3);
  // The configured length serves as minimum and maximum at once, so it must leave room for the
  // terminator in szSaleID.
  if (n < 1 || n > (int)sizeof T().szSaleID - 1) return 0;
  return AskId(n, n) ? 1 : 0;
}

// A configured ID is used without asking; only an empty DATA1 opens the entry.
int Alg46(void) {
  char data[50];
  CfgText("SALE_ALGORITHM.DATA1", data, sizeof data);
  if (data[0]) {
    if (!CopyFits(T().szSaleID, sizeof T().szSaleID, data)) return 0;
  } else if (!AskId(1, 30)) {
    return 0;
  }
  T().bSaleID2 = 1;
  return 1;
}

// Asks nothing, so the market name has to be in the record before this runs.
int Alg56(void) {
  if (!CopyFits(T().szSaleID, sizeof T().szSaleID, T().szMarketName)) return 0;
  T().bSaleID2 = 1;
  return 1;
}

int Alg60(void) {
  if (!AskId(1, 10, kNationalCode, "بهین کارت") || !CheckNationalCode(T().szSaleID)) return 0;
  T().bIsVAS = 1;
  return 1;
}

int Alg41(void) {
  T().bIsVAS = 1;
  if (!GetDairySaleData()) return 0;
  T().bSaleAlg41 = 1;
  return 1;
}

int Alg39(void) {
  T().bIsVAS = 1;
  return AskAndPadCheck(1, 17, CheckSaleID_Alg39);
}

int Alg32(void) {
  if (!AskId(1, 17) || !pv_CheckZamyadSaipa(T().szSaleID)) return 0;
  // Without the year only the day number counts: the ID passes when its day is today's or later in
  // the year.
  return CheckSaleIDDate(T().szSaleID, 0);
}

// The rules 1 to 7, 9, 10 and 11, the same in both rule tables.
int SharedRule(int n) {
  // The default stands for 11, so callers must pass only the numbers named above.
  switch (n) {
    case 1: return AskAndPadCheck(1, 17, CheckSaleID_Alg1);
    case 2: return AskAndCheck(1, 11, CheckSaleID_Alg2);
    case 3: return AskAndCheck(1, 18, CheckSaleID_Alg3);
    case 4: return AskAndCheck(1, 11, CheckSaleID_Alg4);
    case 5: return AskAndCheck(1, 17, CheckSaleID_Alg5);
    case 6: return AskAndCheck(1, 9, CheckSaleID_Alg6);
    case 7: return AskAndCheck(1, 15, CheckSaleID_Alg7);
    case 9: return ConfiguredId("ACQS._1.HOST.TID", 10);
    case 10: return AskAndCheck(1, 10, CheckSaleID_Alg10);
    default: return AskAndCheck(1, 13, CheckSaleID_Alg11);
  }
}

// A cancelled menu leaves the remembered choice as it was. The result is passed on unchanged, so
// the caller still has to test its range.
int Remembered(int &choice, int result, int count) {
  if (result >= 1 && result <= count) choice = result;
  return result;
}

}  // namespace

// Counts on the 17-digit form: in 12345678904123000 the year digit is 4 and the day number 123. A
// shorter ID must be padded in front first, as CheckSaleIDDate does.
int GetSaleIDYearDigit(const char *id) { return id[10] - '0'; }

int GetSaleIDDayNo(const char *id) { return (id[11] - '0') * 100 + (id[12] - '0') * 10 + (id[13] - '0'); }

int CheckSaleIDDate(const char *id, int withYear) {
  char padded[18];
  size_t n = strlen(id);
  // Must come before the padding, since 17 - n is unsigned and would wrap to a huge length.
  if (n > 17) return 0;
  // Zeros in front bring the date digits to their fixed places: an ID of 15 digits gets two. The
  // copy below includes the terminator.
  memset(padded, '0', 17 - n);
  memcpy(padded + 17 - n, id, n + 1);
  char date[9];
  GetDateTime(date, nullptr);
  JalaliDate today = GregorianToJalali(date);
  if (today.year == 0) return 0;
  // Day 10 of month 3 is 62 + 10 = 72, as the first months of the Jalali year have 31 days.
  int dayOfYear = JalaliDaysBeforeMonth(today.month) + today.day;
  int dayNo = GetSaleIDDayNo(padded);
  if (withYear) {
    // The one-digit year is the year of that digit nearest to today (of two
    // equally near, the earlier).
    int behind = ((today.year - (1390 + GetSaleIDYearDigit(padded))) % 10 + 10) % 10;
    // In 1403, digit 5 is 8 behind and becomes 1405, so it passes; digit 8 is 5 behind and becomes
    // 1398, so it is refused. Digit 3 is the current year, and the day decides.
    int year = behind <= 5 ? today.year - behind : today.year - behind + 10;
    if (today.year < year) return 1;
    if (today.year > year) return 0;
  }
  return dayNo >= dayOfYear ? 1 : 0;
}

int ProcessSaleID(void) {
  // The warehouse flag goes before the configured number, whatever that is.
  if (T().bAnbar) return WarehouseSaleId();
  int alg = CfgNumber("SALE_ALGORITHM.NO", 3);
  switch (alg) {
    case 0:
    case 36:
    case 47:
    case 50: return AskId(1, 30) ? 1 : 0;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
    case 11: return SharedRule(alg);
    case 8: return ConfiguredId("SALE_ALGORITHM.DATA1", 50);
    case 12: return AskAndCheck(1, 17, CheckSaleID_Alg12);
    case 17: return AskAndCheck(1, 8, CheckSaleID_Alg17);
    case 18: return AskId(1, 10, kNationalCode) ? CheckNationalCode(T().szSaleID) : 0;
    case 22: return SelectMultiMerchantSaleID();
    case 25: return AskAndCheck(1, 8, CheckSaleID_Alg25);
    case 26: return SelectSaleIDKind();
    case 28:
    case 52:
    case 68: return AskAndCheck(1, 19, CheckSaleID_Alg68);
    case 29: return AccountAndDate("SALE_ALGORITHM.ACCOUNT29", 1);
    case 31: return AskAndPadCheck(1, 17, CheckSaleID_Alg31);
    case 32: return Alg32();
    case 33: return AskAndCheck(1, 12, CheckSaleID_Alg33);
    case 35: return AskAndPadCheck(1, 15, CheckSaleID_Alg35);
    case 37: return AskAndPadCheck(1, 17, CheckSaleID_Alg37);
    case 38: return BillPairs38();
    case 39: return Alg39();
    case 41: return Alg41();
    case 42: return AskAndPadCheck(1, 17, CheckSaleID_Alg42);
    case 44: return AskAndCheck(1, 10, CheckSaleID_Alg44);
    case 45: return GetReligiousPaymentID();
    case 46: return Alg46();
    case 48: return MarketSaleId();
    case 51: return Alg51();
    case 53: return ListSaleId53();
    case 54: return SpecialBillPair({7, 18, CheckBillID_Alg54, 8, 18, 8, CheckPayID_Alg54, FROM_INDEX7_000, "003"});
    case 56: return Alg56();
    case 59: return AskAndCheck(1, 15, CheckSaleID_Alg59);
    case 60: return Alg60();
    case 61: return AskAndCheck(1, 19, CheckSaleID_Alg61);
    case 63: return AskAndCheck(1, 10, CheckSaleID_Alg63);
    case 64: return AskAndCheck(1, 17, CheckSaleID_Alg64);
    case 65: return AskAndCheck(1, 10, CheckSaleID_Alg65);
    case 67: return Alg67();
    case 70: return AskAndCheck(1, 17, CheckSaleID_Alg70);
    case 71: return AskAndCheck(1, 13, CheckSaleID_Alg71);
    case 72: return ListSaleId72();
    // The last 5 digits are dropped and three zeros added: payment ID 1234567 pays 12000.
    case 73: return SpecialBillPair({6, 13, CheckBillID_Alg51, 6, 13, 6, CheckPayID_Alg73, WITHOUT_LAST5_000, "003"});
    default: return 1;  // above 73, or a rule the purchase flow handles itself
  }
}

// The rules a merchant of the multi-merchant list can have. The numbers are not all those of
// ProcessSaleID: 0 takes 18 digits instead of 30, 8 reads the merchant's own SALEDATA, and 24 uses
// the check of number 42 there. An unlisted number passes without an ID.
int CheckSaleIDForAlg(int n) {
  switch (n) {
    case 0: return AskId(1, 18) ? 1 : 0;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 9:
    case 10:
    case 11: return SharedRule(n);
    case 8: {
      int m = T().nMultiAcqNo;
      if (m < 1 || m > 8) return 0;
      return ConfiguredId(ConfigPath("MUlTIMERCHANT._%d.SALEDATA", m), 20);
    }
    case 21: return SelectInsuranceKind();
    case 22: return SelectMultiMerchantSaleID();
    // The dialog also accepts shorter entries, so the length of 10 is demanded afterwards.
    case 23: return AskId(1, 10, kNationalCode) && strlen(T().szSaleID) == 10 ? 1 : 0;
    case 24: return AskAndPadCheck(1, 17, CheckSaleID_Alg42);
    default: return 1;
  }
}

// Spreads the configured table over the merchant entries, then runs the rule of the chosen
// merchant. With rule tokens 2, 1, 8 there are two merchants: the first has rule 1, the second
// rule 8, whose ID is the token at index 2 of the data part.
int SelectMultiMerchantSaleID(void) {
  char text[1000], data2[500];
  // Read with half the buffer, so that DATA2 can be appended within the 1000 bytes.
  CfgText("SALE_ALGORITHM.DATA1", text, 500);
  if (CfgNumber("SALE_ALGORITHM.FULLLEN", 5) >= 41) {
    CfgText("SALE_ALGORITHM.DATA2", data2, sizeof data2);
    strcat(text, data2);
  }
  char rules[1000], saleData[1000];
  if (!GetTokenDollar(text, 0, rules, sizeof rules)) return 0;
  if (!GetTokenDollar(text, 1, saleData, sizeof saleData)) saleData[0] = 0;
  char item[24];
  if (!GetTokenStar(rules, 0, item, sizeof item)) return 0;
  int count = atoi(item);
  if (count < 1 || count > 8) return 0;
  char rule[8][4] = {}, data[8][20] = {};
  // All items are read and measured before the first one is stored, so a table refused here leaves
  // the configuration unchanged.
  for (int i = 1; i <= count; i++) {
    // A merchant's data must fit what its rule reads back (19 characters).
    if (GetTokenStar(rules, i, item, sizeof item) && !CopyFits(rule[i - 1], sizeof rule[0], item)) return 0;
    char value[1000];
    if (GetTokenStar(saleData, i, value, sizeof value) && !CopyFits(data[i - 1], sizeof data[0], value)) return 0;
  }
  // All eight entries are written, those beyond count as empty text, so nothing of a longer
  // earlier table remains. This must precede the rule call, as rule 8 reads SALEDATA back.
  for (int i = 1; i <= 8; i++) {
    PutCfgData(ConfigPath("MUlTIMERCHANT._%d.SALEID", i), rule[i - 1], (int)strlen(rule[i - 1]));
    PutCfgData(ConfigPath("MUlTIMERCHANT._%d.SALEDATA", i), data[i - 1], (int)strlen(data[i - 1]));
  }
  int m = T().nMultiAcqNo;
  if (m < 1 || m > 8) return 0;
  // A missing rule is empty text and counts as 0, the plain entry of up to 18 digits.
  int n = atoi(rule[m - 1]);
  // A merchant's own rule cannot be this one again.
  if (n == 22) return 0;
  return CheckSaleIDForAlg(n);
}

// The last valid choice is kept between calls and preselected in the menu.
int SelectInsuranceKind(void) {
  static int s_choice = 1;
  static const char *const items[] = {"اتومبیل", "سایر بیمه نامه ها",    "اقساطی",
                                      "زندگی",   "انفرادی کارت اعتباری", "گروهی کارت اعتباری"};
  int kind = Remembered(s_choice, ListMenu("بیمه zov", 0, items, 6, s_choice, 1, 1), 6);
  if (kind < 1 || kind > 6) return 0;
  // MerchantStep reads this afterwards to find the merchant entry of the insurance kind.
  T().nInsuranceMerchantNo = kind;
  switch (kind) {
    case 3: return AccountAndDate("SALE_ALGORITHM.ACCOUNTINSURANCE3", 1);
    // Kind 6 weighs only the account, while kind 3 also demands a date that has not passed.
    case 6: return AccountAndDate("SALE_ALGORITHM.ACCOUNTINSURANCE6", 0);
    default: return AskAndCheck(1, 17, CheckSaleID_Alg5);
  }
}

int SelectSaleIDKind(void) {
  static int s_choice = 1;
  static const char *const items[] = {"شناسه پرداخت اتاق اصناف", "شناسه پرداخت بازرسی اصناف"};
  char data[50], id[50];
  CfgText("SALE_ALGORITHM.DATA1", data, sizeof data);
  int k = Remembered(s_choice, ListMenu("نوع  شناسه را انتخاب کنید؟", 0, items, 2, s_choice, 1, 1), 2);
  if (k != 1 && k != 2) return 0;
  // Choice 1 takes the token at index 0, choice 2 the one at index 1.
  if (!GetTokenStar(data, k - 1, id, sizeof id)) id[0] = 0;
  return CopyFits(T().szSaleID, sizeof T().szSaleID, id) ? 1 : 0;
}

// Merchants 1 and 2 get a question with two kinds; for another merchant the kind stays 1 without
// one. A cancelled menu refuses the purchase.
int GetReligiousPaymentID(void) {
  static const char *const fitrah[] = {"فطریه عام", "فطریه سادات"};
  static const char *const kaffarah[] = {"کفاره عمد", "کفاره غیرعمد"};
  int m = T().nMultiAcqNo;
  int kind = 1;
  if (m == 1) kind = ListMenu("فطریه", 0, fitrah, 2, 1, 1, 1);
  if (m == 2) kind = ListMenu("کفاره", 0, kaffarah, 2, 1, 1, 1);
  if (kind != 1 && kind != 2) return 0;
  char tid[10];
  CfgText("ACQS._1.HOST.TID", tid, sizeof tid);
  // Merchant 2 with terminal 12345678 and kind 1 gives 2000123456781.
  snprintf(T().szSaleID, sizeof T().szSaleID, "%d000%s%d", m, tid, kind);
  return 1;
}

int GetDairySaleData(void) {
  static const char *const prompts[3] = {"لطفا کد مشتری را وارد کنید", "شماره فاکتور را وارد کنید",
                                         "کد تحویل دهنده را وارد کنید"};
  char text[3][25];
  for (int i = 0; i < 3; i++) {
    if (!AskDigits("خرید کاله", prompts[i], 1, 24, text[i], sizeof text[i])) {
      DispMsgBox(MSGBOX_ERROR, "شناسه خرید کاله", "خطا در پردازش", nullptr, 1000);
      return 0;
    }
  }
  // Written only once all three entries are there, in the order asked: 12, 345 and 6 become
  // 12|345|6.
  snprintf(T().szSaleData2, sizeof T().szSaleData2, "%s|%s|%s", text[0], text[1], text[2]);
  return 1;
}
