// Receipt sections of special transactions: voucher and top-up, campaign,
// bread basket and the sale-type section.
#include <stdio.h>
#include <string.h>

#include "AmountText.h"
#include "CfgAccess.h"
#include "DeviceStatus.h"
#include "HostLists.h"
#include "PrintReceipt.h"
#include "SaleTypeStatus.h"
#include "SoftDes.h"

namespace {

// The bound of 17 tells a text of exactly 16 characters from a longer one while reading at most 17
// bytes, so a field without a terminator is rejected, not run through.
bool IsHex16(const char *s) {
  if (strnlen(s, 17) != 16) return false;
  // strchr also finds the terminating zero, so the length test above has to come first; by now
  // s[i] cannot be zero.
  for (int i = 0; i < 16; ++i)
    if (!strchr("0123456789ABCDEFabcdef", s[i])) return false;
  return true;
}

// The charge PIN in the clear, cut to its length; false when the PIN or the key is unusable.
bool TopupPin(char *out) {
  const TranObj &t = TranRec();
  char keyHex[20];
  CfgText("VOUCHER.PINKEY", keyHex, sizeof keyHex);
  // Both texts are checked before any conversion because 16 hex digits make exactly the 8 bytes of
  // one DES block. On false, out is left unwritten.
  if (!IsHex16(t.szTopupPin) || !IsHex16(keyHex)) return false;
  unsigned char in[8], key[8], clear[8];
  HexTextToBytes(in, t.szTopupPin, 8);
  HexTextToBytes(key, keyHex, 8);
  SoftDesBlock(clear, in, key, 1);
  PrnBinToHex(out, clear, 8);
  int n = t.nTopupPinLen;
  // A length of 12 keeps the first 12 of the 16 hex digits. A negative length, or one of 16 and
  // more, leaves the text uncut.
  if (n >= 0 && n < 16) out[n] = 0;
  memset(key, 0, sizeof key);
  memset(clear, 0, sizeof clear);
  return true;
}

}  // namespace

char CampaignUnit(const char **word) {
  static const char *kWords[8] = {"ریال", "دلار", "یورو", "", "تعداد", "کوپن", "کیلوگرم", "لیتر"};
  const VelmorCampaign *c = ChosenCampaign();
  char u = c ? c->cUnit : 0;
  // The unit is a digit character that indexes the table: '6' gives the word for kilogram, '3' an
  // empty one. Outside '0' to '7' the word is empty too, yet the character itself is still
  // returned. A caller that needs only the unit may pass a null word.
  if (word) *word = u >= '0' && u <= '7' ? kWords[u - '0'] : "";
  return u;
}

// Date, time and references print whatever the outcome; the voucher and the amount follow only for
// an approved transaction. The result is false when the body stopped after the references.
bool PrintVoucherBody(int live, int, const JalaliDate &date, const char *time) {
  const TranObj &t = TranRec();
  ReceiptClock c;
  c.date = date;
  snprintf(c.time, sizeof c.time, "%.6s", time);
  PrintTimeDateLine(c);
  if (!RespOk()) {
    PrnFont(PF_YEKAN27);
    PrintReferenceLines(true);
    return false;
  }
  PrnFont(PF_YEKAN27);
  // Kind 1 is a voucher with a serial and a PIN to key in; any other kind is a charge sent
  // straight to a mobile number, so it has no PIN to show.
  if (t.nVoucherKind == 1) {
    PrintLabelLine(t.szVoucherName, t.szVoucherAmt);
    PrintLabelLine(t.szTopupSerial, "سریال");
    // The PIN is decrypted only for a live receipt. Otherwise the serial prints without a PIN
    // line.
    if (live) {
      char pin[17];
      if (TopupPin(pin)) PrintLabelLine(pin, "رمز شارژ");
      else PrintLabelLine("خطا در پردازش", "رمز شارژ");
      memset(pin, 0, sizeof pin);
    }
  } else {
    PrintLabelLine("شارژِ مستقیم", t.szVoucherAmt);
    PrintLabelLine(t.szTopupMobile, "شماره موبایل");
  }
  PrnFont(PF_YEKAN27);
  PrintReferenceLines(true);
  PrnFont(PF_YEKAN32);
  PrintLabelLine(AmountText(FieldText(4)), "مبلغ");
  PrnFont(PF_YEKAN27);
  return true;
}

// Closes what PrintVoucherBody began. An approved PIN voucher also gets the dialling instructions;
// a declined transaction gets the response text, the failure band and the tax block instead.
void PrintVoucherEnd() {
  const TranObj &t = TranRec();
  if (RespOk()) {
    PrnFont(PF_TITR32);
    PrintCentred("--------***تراکنش موفق***--------");
    if (t.nVoucherKind == 1) {
      PrnFont(PF_YEKAN27);
      PrintCentred("روش شارژ نمودن");
      PrnFont(PF_COURBD20);
      const char *code = t.szVoucherProductId, *dial = nullptr;
      if (strcmp(code, "0000000000919") == 0) dial = "*140*#PIN#";
      else if (strcmp(code, "0000000000935") == 0 || strcmp(code, "0000000000920") == 0) dial = "*141*PIN#";
      else if (strcmp(code, "0000000000932") == 0) dial = "*140*PIN#";
      // A product code that is not listed leaves dial null: the heading stays and no dial line
      // follows it.
      if (dial) {
        PrintText(dial, ALIGN_CENTER);
        PrintLineFeed();
      }
      PrnFont(PF_YEKAN27);
    }
    return;
  }
  PrintResponseText();
  PrnFont(PF_TITR32);
  PrintCentred("----------تراکنش ناموفق!----------");
  PrintTaxBlock();
  PrnFont(PF_YEKAN27);
}

// Without a chosen campaign the name and the unit word are empty, and the title line still prints.
void PrintCampaignSection(int type) {
  const char *word;
  char unit = CampaignUnit(&word);
  const VelmorCampaign *c = ChosenCampaign();
  char line[200];
  snprintf(line, sizeof line, "کمپین:%.127s", c ? c->szName : "");
  PrintCentred(line);
  if (type == 32) {
    // The discount is the original amount less the amount charged in field 4: 100000 less 85000
    // gives 15000.
    int64_t d = TextToInt64(TranRec().szTranAmtORG) - FieldAmount();
    if (d < 0) d = 0;  // a charge above the original is no discount
    char digits[24];
    snprintf(digits, sizeof digits, "%lld", (long long)d);
    // Units '0' to '2' are currencies, so their figure is grouped by three; a number of coupons,
    // kilograms or litres prints as plain digits.
    const char *v = unit >= '0' && unit <= '2' ? GroupedDigits(digits) : digits;
    snprintf(line, sizeof line, "%s %s", v, word);
    PrintLabelLine(line, "تخفیف کمپین");
    PrintLineFeed();
  } else if (type == 33 && RespOk()) {
    PrintLineFeed();
  }
}

void PrintNaanSection() {
  const TranObj &t = TranRec();
  char line[200];
  snprintf(line, sizeof line, "شماره:%d", t.nNaanBasketNo);
  PrintCentred(line);
  // The basket has room for five rows as read here. A negative count needs no test, since the loop
  // then does not run.
  int n = t.nNaanBasketCount;
  if (n > 5) n = 5;
  int printed = 0;
  for (int i = 0; i < n; ++i) {
    // Each row takes 92 bytes: the name from 0, the amount from 74 and the quantity as a 4-byte
    // integer from 88. The quantity is copied out because the byte array promises no alignment for
    // an int.
    const unsigned char *row = t.NaanBasket + i * 92;
    char name[65], amount[15];
    snprintf(name, sizeof name, "%.64s", (const char *)row);
    snprintf(amount, sizeof amount, "%.14s", (const char *)row + 74);
    int32_t qty;
    memcpy(&qty, row + 88, 4);
    if (qty < 1) continue;
    ++printed;
    snprintf(line, sizeof line, "%s-%sریالی", name, GroupedDigits(amount));
    char q[24];
    snprintf(q, sizeof q, "%d عدد", qty);
    PrintLabelLine(q, line);
  }
  char q[24];
  // This counts the rows printed, not the pieces: rows with quantities 3, 0 and 2 give 2.
  snprintf(q, sizeof q, "%d عدد", printed);
  PrintLabelLine(q, "تعداد خرید");
}

// The first matching branch decides the section, so the order of the tests is a priority. Sale
// type 6 has an empty branch to keep it out of the later ones. A list sale without a list amount
// and a refund return early, without the closing line feed.
void PrintSaleTypeSection() {
  const TranObj &t = TranRec();
  char v[200];
  if (IsSaleTypeStatus1() && t.bCardProg) {
    if (t.nCardProgKind == 1) PrintCentred("** ثبت نام diziv کارت **");
    else if (t.nCardProgKind == 2) PrintCentred("** خرید diziv کارت **");
  }
  if (IsSaleType2() || IsSaleType5()) {
    PrintText(PrnVis(t.nDonationOrder ? "قبر پیش خرید شده" : "قبر خریداری شده"), ALIGN_RIGHT);
    PrintLineFeed();
    PrintText(PrnVis(GetGravePlaceName(t.nDonationItem)), ALIGN_CENTER);
  } else if (IsSaleType6()) {
  } else if (IsSaleType3()) {
    if (!t.bListAmount) return;
    PrintLabelLine(GroupedDigits(t.szTranAmtORG), "مبلغ اصلی");
    int64_t d = TextToInt64(t.szTranAmtORG) - FieldAmount();
    if (d < 0) d = 0;
    char digits[24];
    snprintf(digits, sizeof digits, "%lld", (long long)d);
    PrintLabelLine(GroupedDigits(digits), "مبلغ تخفیف");
    char data[50], n[8] = "", percents[50] = "", prefixes[50] = "";
    CfgText("SALE_ALGORITHM.DATA1", data, sizeof data);
    GetTokenDollar(data, 0, n, sizeof n);
    GetTokenDollar(data, 1, percents, sizeof percents);
    GetTokenDollar(data, 2, prefixes, sizeof prefixes);
    int pos = FindPanPrefixInList(prefixes, TextToInt(n));
    // The position of the card's prefix in the prefix list picks the percentage at the same
    // position in the percent list; a card that matches none shows 0%.
    int pct = pos > 0 ? GetStarListValue(percents, pos) : 0;
    snprintf(v, sizeof v, "%d%%", pct);
    PrintText(v, ALIGN_LEFT);
    PrintText(PrnVis("درصد تخفیف"), ALIGN_RIGHT);
  } else if (t.bFuelCard) {
    PrintLabelLine(t.szFuelInfo, "سوخت باقی مانده");
    snprintf(v, sizeof v, "%d", t.nQuantity);
    PrintText(v, ALIGN_LEFT);
    PrintText(PrnVis("سوخت خریداری شده"), ALIGN_RIGHT);
  } else if (t.bGasCard) {
    // Unit 1 counts cylinders, with the kilograms of one cylinder in nGasDistributor[2]; otherwise
    // the quantity is already in kilograms.
    if (t.nGasUnit == 1) snprintf(v, sizeof v, "%d سیلندر %d کیلویی", t.nQuantity, t.nGasDistributor[2]);
    else snprintf(v, sizeof v, "مقدار گاز (کیلوگرم) : %d", t.nQuantity);
    PrintText(PrnVis(v), ALIGN_CENTER);
  } else if (t.bRefund) {
    return;
  } else if (!t.bIsAsanKharidDarou) {
    char data[64];
    snprintf(data, sizeof data, "%.63s", t.szSaleData);
    PrintText(PrnAuto(data), ALIGN_LEFT);
    PrintText(PrnVis("تعداد قسط"), ALIGN_RIGHT);
  } else {
    int n = g_AsanKharid_Darou.nCount;
    if (n < 0) n = 0;
    // The loop reads at most 12 instalments, whatever count the record carries.
    if (n > 12) n = 12;
    snprintf(v, sizeof v, "تعداد اقساط : %d", g_AsanKharid_Darou.nCount);
    PrintCentred(v);
    for (int i = 0; i < n; ++i) {
      const AsanKharidEntry &e = g_AsanKharid_Darou.entries[i];
      char l[64], a[64];
      snprintf(l, sizeof l, "قسط %d : %.10s", i + 1, e.szDate);
      snprintf(a, sizeof a, "مبلغ : %.12s ریال", e.szAmount);
      PrintLabelLine(a, l);
    }
  }
  PrintLineFeed();
}
