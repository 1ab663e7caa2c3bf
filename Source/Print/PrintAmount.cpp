// Amount section of an approved transaction's receipt.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "AmountText.h"
#include "CfgAccess.h"
#include "PrintPending.h"
#include "PrintReceipt.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "pos_system.h"
#include "varn.h"

namespace {

// Prints the money part of an approved receipt from the transaction record, field 4 and the
// balance, oil and gas inquiry objects. PrintAmountSection picks its lines by transaction type,
// fuel operation, receipt copy and the bTashim flag, and draws them at the shared pen through the
// PrintCanvas primitives. A lottery notice is drawn at once on the main thread. On another thread
// g_lotteryPending carries it over until ShowPendingLottery, which ClosePrinter calls, runs on the
// main thread.
bool g_lotteryPending = false;

// A type outside the list returns the general label before the sign is looked at. For listed types
// sign 1 gives the type's own name and sign 0 a debt label, with type 1 having a wording of its
// own. Other signs give an empty label.
const char *BalanceLabel(const BalanceRow &r) {
  int t = r.nBalanceType, s = r.nSign;
  const char *credit = nullptr;
  switch (t) {
    case 1: credit = "مانده واقعی"; break;
    case 2: credit = "مانده دسترس"; break;
    case 5: credit = "مانده اعتبار"; break;
    case 9: credit = "سقف اعتبار"; break;
    case 10: credit = "مبلغ مسدودی"; break;
    case 11: credit = "مبلغ قابل پرداخت"; break;
    default: return "موجودی";
  }
  if (s == 1) return credit;
  if (s == 0) return t == 1 ? "مانده بدهی" : "بدهی";
  return "";
}

void EmptyLine() {
  PrintText("", ALIGN_CENTER);
  PrintLineFeed();
}

// The result lives in one of four static buffers used in turn, so it stays valid through the next
// three calls and is overwritten by the fourth. Negative values become "0".
const char *Digits(int64_t v) {
  static char s[4][24];
  static int n = 0;
  char *b = s[n];
  n = (n + 1) % 4;
  snprintf(b, 24, "%lld", (long long)(v < 0 ? 0 : v));
  return b;
}

void FuelKindLine() { PrintLabelLine(GetFuelKindName(TranRec().nTypeOil), "نوع"); }

// Clamps the count to 0..4 so that the loops over rows stay within four entries whatever nCount
// holds.
int BalanceRows() {
  int n = g_BalanceTranObj.nCount;
  return n < 0 ? 0 : n > 4 ? 4 : n;
}

// The lottery picture and tune on the screen; only the main thread draws.
void LotteryScreen() {
  UIDispCls();
  lcdDrawPicture(0, 0, 320, 216, "../images/lott.png");
  UIDispFlip();
  for (int i = 0; i < 4; ++i) {
    beep(4000, 400);
    beep(3000, 400);
    beep(2500, 350);
    // The pause falls between rounds, so four rounds have three one-second pauses.
    if (i < 3) sleep(1);
  }
}

}  // namespace

// Shows a lottery notice that a print thread left for the main thread.
void ShowPendingLottery() {
  // Off the main thread the flag stays set, so the ClosePrinter call made by the print thread does
  // not lose the notice. Clearing it before drawing makes one notice show once.
  if (!g_lotteryPending || !OnMainThread()) return;
  g_lotteryPending = false;
  LotteryScreen();
}

void PrintAmountSection() {
  TranObj &t = TranRec();
  char v[200];
  if (t.nIsMarket == 1) {
    if (t.nMarketCount > 0) snprintf(v, sizeof v, "%.49s - %d عدد", t.szMarketName, t.nMarketCount);
    else snprintf(v, sizeof v, "%.49s", t.szMarketName);
    PrintText(PrnAuto(v), ALIGN_CENTER);
    PrintLineFeed();
  }
  // Operation 3 takes its quantity from the inquiry object. The last amount branch below leaves
  // operation 3 out, so the figure is not followed there by a field 4 amount.
  if (t.bFuelCard && t.nFuelOp == 3) {
    FuelKindLine();
    int kind = g_OilInquiryObj.nKind;
    if (FuelKindIsKilogram(t.nTypeOil))
      snprintf(v, sizeof v, "%dکیلوگرم%s", g_OilInquiryObj.nLitres, GetFuelKindName(kind));
    else snprintf(v, sizeof v, "%d لیتر %s", g_OilInquiryObj.nLitres, GetFuelKindName(kind));
    PrintCentred(v);
  } else if (t.bGasCard && t.nFuelOp == 3) {
    FuelKindLine();
    // Kind 1 prints cylinders and the weight of one: quantity 2 and value 11 read as two 11-kilo
    // cylinders. For other kinds v is emptied because it may still hold the market line from
    // above.
    if (g_GasInquiryObj.nKind == 1)
      snprintf(v, sizeof v, "%dسیلندر%dکیلویی", g_GasInquiryObj.nQuantity, g_GasInquiryObj.nValue);
    else if (g_GasInquiryObj.nKind == 2) snprintf(v, sizeof v, "%d کیلوگرم", g_GasInquiryObj.nValue);
    else v[0] = 0;
    PrintCentred(v);
  }
  const char *amount = AmountText(FieldText(4));
  if (!t.bTashim) {
    PrnFont(PF_TITR30);
    if (t.TransType == 32 || t.TransType == 33) {
      const char *word;
      char unit = CampaignUnit(&word);
      // Units '0' to '2' are treated as money: the digits are grouped and the label is that of an
      // amount. Type 33 keeps the balance label for either sort of unit.
      bool money = unit >= '0' && unit <= '2';
      char digits[24];
      snprintf(digits, sizeof digits, "%s", FieldText(4));
      // Leading zeros are stripped in place, hence the local copy of field 4.
      StripLeadingZeros(digits);
      snprintf(v, sizeof v, "%s %s", money ? GroupedDigits(digits) : digits, word);
      PrintLabelLine(v, t.TransType == 33 ? "موجودی" : money ? "مبلغ" : "خرید");
    } else if (t.TransType == 5) {
      if (t.bGasCard || t.bFuelCard) {
        FuelKindLine();
        EmptyLine();
        int k = t.nTypeOil;
        char digits[24];
        snprintf(digits, sizeof digits, "%s", GroupedDigits(FieldText(4)));
        // Kilogram kinds are tested first and other positive kinds count as litres. Kind 0 or
        // below leaves the value blank, but the label still prints.
        if (FuelKindIsKilogram(k)) snprintf(v, sizeof v, " %sکیلوگرم", digits);
        else if (k > 0) snprintf(v, sizeof v, " %sلیتر", digits);
        else v[0] = 0;
        PrintLabelLine(v, "موجودی");
      } else if (BalanceRows() == 0) {
        EmptyLine();
        PrintLabelLine(amount, "موجودی");
      } else {
        PrnFont(PF_YEKAN27);
        for (int i = 0; i < BalanceRows(); ++i) {
          const BalanceRow &r = g_BalanceTranObj.rows[i];
          char b[17];
          // The precision bounds the read to 16 bytes, even if the field has no terminator.
          snprintf(b, sizeof b, "%.16s", r.szBalance);
          EmptyLine();
          PrintLabelLine(AmountText(b), BalanceLabel(r));
        }
      }
    } else if (t.TransType == 1 && t.nSaleEntryMode != 0 && Customer_Copy == 0) {
      EmptyLine();
      PrintLabelLine(amount, " مبلغ کل");
      PrnFont(PF_TITR28);
      if (BalanceRows() > 0) {
        PrnFont(PF_YEKAN27);
        int64_t credit = 0, discount = 0;
        for (int i = 0; i < BalanceRows(); ++i) {
          const BalanceRow &r = g_BalanceTranObj.rows[i];
          // Only these three row types belong to the breakdown. Type 43 sets credit, type 44 sets
          // discount, and type 41 prints its amount without changing what is deducted.
          if (r.nBalanceType != 41 && r.nBalanceType != 43 && r.nBalanceType != 44) continue;
          char b[17];
          snprintf(b, sizeof b, "%.16s", r.szBalance);
          if (r.nBalanceType == 43) {
            PrintText(PrnVis("کسرازاعتبارسایه"), ALIGN_RIGHT);
            credit = TextToInt64(b);
          } else if (r.nBalanceType == 44) {
            PrintText(PrnVis("مبلغ تخفیف"), ALIGN_RIGHT);
            PrintLineFeed();
            discount = TextToInt64(b);
          }
          PrintText(PrnVis(AmountText(b)), ALIGN_LEFT);
          PrintLineFeed();
          // The paid figure is printed after each accepted row with the deductions read so far.
          // With 100000 in field 4, a type 43 row of 20000 gives 80000, and a following type 44
          // row of 5000 gives 75000. Digits stops it at 0.
          PrintLabelLine(AmountText(Digits(FieldAmount() - credit - discount)), "پرداختی شما");
        }
      }
    } else if (!t.bGasCard && !t.bFuelCard) {
      EmptyLine();
      PrintLabelLine(amount, "مبلغ");
    } else if (t.nFuelOp != 3) {
      FuelKindLine();
      EmptyLine();
      const char *name = GetFuelKindName(t.nTypeOil);
      // Field 4 is read as a quantity for operation 2 and as money for operation 1. Other
      // operations print the label with a blank value.
      if (t.nFuelOp == 2) {
        if (FuelKindIsKilogram(t.nTypeOil)) snprintf(v, sizeof v, "%sکیلوگرم%s", GroupedDigits(FieldText(4)), name);
        else snprintf(v, sizeof v, "%s لیتر %s", GroupedDigits(FieldText(4)), name);
      } else if (t.nFuelOp == 1) {
        snprintf(v, sizeof v, "%s", amount);
      } else {
        v[0] = 0;
      }
      PrintLabelLine(v, "مبلغ");
    }
    PrnFont(PF_YEKAN27);
  } else {
    PrnFont(PF_TITR30);
    int64_t org = TextToInt64(t.szTranAmtORG), amt = FieldAmount();
    // An original amount of 100000 charged as 90000 prints the total 100000 and a discount of
    // 10000. Equal amounts print neither line.
    if (org - amt > 0) {
      PrintLabelLine(AmountText(t.szTranAmtORG), "مبلغ کل");
      PrintLabelLine(AmountText(Digits(org - amt)), "تخفیف");
    }
    char disc[20];
    CfgText(ConfigPath("TASHIM._%d.MERCHANT_DISCOUNT", t.nTashimNo), disc, sizeof disc);
    // Hundredths of a percent, in integers (3 is 0.03 %: 3 rials of 10,000); never above the whole.
    int64_t rate = TextToInt64(disc);
    if (rate < 0) rate = 0;
    if (rate > 10000) rate = 10000;
    // The division drops the fraction: rate 3 on 1005000 gives 3015000 / 10000 = 301. The clamped
    // rate keeps the share within the original amount, and a twelve-digit amount times 10000 still
    // fits in 64 bits.
    int64_t d = rate * org / 10000;
    if (d > 0) {
      if (amt == org) PrintLabelLine(amount, Customer_Copy == 1 ? "مبلغ کل" : "مبلغ");
      // Customer_Copy 1 is the copy that PrintSuccessTrans titles as the merchant's, so the split
      // stays off the customer's paper. Sales with a special BIN leave it out there too.
      if (Customer_Copy == 1 && !(t.TransType == 1 && SpecialBinForPrint())) {
        char s[24];
        snprintf(s, sizeof s, "%012lld", (long long)d);
        PrintLabelLine(AmountText(s), "تسهیم");
        // AmountText gets the share and the remainder as zero-padded twelve-digit texts, so 301
        // goes in as 000000000301. A share above the charged amount shows a remainder of 0.
        snprintf(s, sizeof s, "%012lld", (long long)(amt - d < 0 ? 0 : amt - d));
        PrintLabelLine(AmountText(s), "مبلغ");
      }
    }
    PrnFont(PF_YEKAN27);
  }
  char tip[4];
  CfgText("TRANSACTION.TIP", tip, sizeof tip);
  // The tip line wins over the lottery block on this copy. bLottery then stays set, and a later
  // call that does not take the tip branch can still print it.
  if (Customer_Copy == 1 && TextToInt(tip) != 0) {
    PrnFont(PF_YEKAN32);
    PrintLabelLine(AmountText(t.szTipAmt), "مبلغ انعام");
    PrnFont(PF_YEKAN27);
  } else if (t.bLottery) {
    if (OnMainThread()) LotteryScreen();
    else g_lotteryPending = true;  // the main thread shows it once the print thread is joined
    PrintCentred("*****************");
    for (int i = 1; i <= 4; ++i) {
      char text[200];
      CfgText(ConfigPath("TRANSACTION.CONFIRMATIONMSG.LOTTERY%d", i), text, sizeof text);
      PrintText(PrnAuto(text), ALIGN_CENTER);
      PrintLineFeed();
    }
    PrintCentred("*****************");
    // Cleared once printed, so the next copy of the same transaction does not repeat the notice.
    t.bLottery = 0;
  }
  // Balance inquiries that did not start from the menu carry the fee line, except for fuel and gas
  // cards. The fee is fixed text and follows no setting.
  if ((t.TransType == 33 || t.TransType == 5) && !t.bBalanceFromMenu && !t.bFuelCard && !t.bGasCard) {
    PrintText(PrnVis("کارمزد مانده موجودی 1,440 ریال"), ALIGN_RIGHT);
    PrintLineFeed();
  }
}
