// Fuel and liquefied-gas sales of a fuel station or gas distributor: the kind
// and the action, then a fuel purchase (inquiry, payment), a gas purchase
// (inquiry with the lists, authorisation, payment), a balance or an inquiry.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "CfgAccess.h"
#include "FlowSteps.h"
#include "Hooks.h"
#include "HostCounters.h"
#include "HostEntries.h"
#include "HostLists.h"
#include "ImageDialogs.h"
#include "InputDialogs.h"
#include "IsoCodec.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "PrintCanvas.h"
#include "PrintEntries.h"
#include "PrintReceipt.h"
#include "PurchasePending.h"
#include "ReqHeader.h"
#include "RespAddData.h"
#include "Startup.h"
#include "Timers.h"
#include "TranObj.h"
#include "TranSuccessScreen.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

namespace {

const char kTitle[] = "خرید سوخت";
const char kBadEntry[] = "مبلغ ورودی اشتباه است";
// The largest amount the 12-digit amount field holds.
constexpr int64_t kMaxAmount = 999999999999LL;
// The list records keep this many rows; only they can be chosen.
constexpr int kListRows = 10;

struct FuelKind {
  const char *text;
  int code;
};
// The menu's row number indexes this table, so the codes need not follow its order: row 2 gives
// code 6 and row 6 gives code 8. ChooseKindAndAction counts nine rows in its array, its loop and
// its range check, which have to change together with the table.
const FuelKind kKinds[] = {
    {"بنزین", 1},    {"نفت سفید", 6},        {"نفت سفید خانوار", 2},         {"نفت کوره", 4},          {"نفت گاز", 3},
    {"گاز مایع", 8}, {"گاز مایع خانوار", 7}, {"گاز مایع غیر یارانه ای", 11}, {"گاز مایع خودرویی", 12},
};

// These four codes send a purchase to GasSilandrTrans, set bGasCard instead of bFuelCard in a
// balance or an inquiry, and make a balance read in kilograms.
bool IsGas(int kind) { return kind == 7 || kind == 8 || kind == 11 || kind == 12; }

bool RespApproved() { return strncmp(g_TranObj.RespCode, "00", 2) == 0; }

// Writes the code to field 39 and to RespCode together so that the two agree. RespCode gets two
// characters and no terminator from here, so it is to be compared by its first two.
void SetResp(const char *code) {
  snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F39), 3, "%s", code);
  memcpy(g_TranObj.RespCode, code, 2);
}

void KeepCard() {
  snprintf(m_szTempTrack2, sizeof m_szTempTrack2, "%s", TranSlot(&g_TranObj, TRAN_SLOT_F35));
  snprintf(m_szTempPan, sizeof m_szTempPan, "%s", TranSlot(&g_TranObj, TRAN_SLOT_F2));
}

// The amount of a 12-digit field, -1 when it holds no such number.
int64_t Amount12(const char *slot) {
  // The precision reads at most 12 characters, so the slot needs no terminator behind them, and a
  // shorter text fails the length test below. "000000450000" gives 450000, "450000" gives -1.
  char d[13];
  snprintf(d, sizeof d, "%.12s", slot);
  if (strlen(d) != 12) return -1;
  for (const char *p = d; *p; ++p)
    if (*p < '0' || *p > '9') return -1;
  return TextToInt64(d);
}

// A positive count typed with no leading zero that the record's 32-bit field holds; 0 refused.
int32_t EnteredCount(const char *typed) {
  if (typed[0] == '0' || typed[0] == 0) return 0;
  const int64_t v = TextToInt64(typed);
  // Even 18 typed digits fit 64 bits, so the range test sees the true value: 3000000000 is above
  // 2147483647 and gives 0 instead of a wrapped count.
  return v > 0 && v <= INT32_MAX ? (int32_t)v : 0;
}

int MenuTitleChoice(const char *const *items, int count) {
  char title[41] = "";
  CfgText("MENU.CUSTOMER._2.NAME", title, sizeof title);
  UIDispCls();
  return ListMenu(title, 0, items, (unsigned)count, 1, 1, 1);
}

void ChooseKindAndAction() {
  TranObj &t = g_TranObj;
  const char *kinds[9];
  for (int i = 0; i < 9; ++i) kinds[i] = kKinds[i].text;
  int c = MenuTitleChoice(kinds, 9);
  if (c >= 1 && c <= 9) t.nTypeOil = kKinds[c - 1].code;
  static const char *const actions[] = {"خرید", "موجودی", "استعلام"};
  c = MenuTitleChoice(actions, 3);
  if (c >= 1 && c <= 3) t.nFuelOp = c;
}

// The PIN on the keypad, or the external PIN pad's (track: it reads the card too).
int PinpadOrKeypadPin(int mode, bool track) {
  // GetPin reports success as 0, while the flow steps here use -1 for going on and take other
  // values as the result that ends the flow, so success is translated.
  if (!track && GetPinpadMode() == 0) {
    const int r = GetPin();
    return r != 0 ? r : -1;
  }
  if (!g_Hooks.IsPinpadTimeout()) {
    DispMsgBox(MSGBOX_WARNING, "پیغام سیستم", "صفحه کلید خارجی مشغول است", NULL, 2000);
    return 22;
  }
  const int r = track ? g_Hooks.SendPinpadTrackPin(mode) : g_Hooks.SendPinpadPin(mode);
  if (r == 22) ClearTimeout(&m_timeoutPinpad);
  return r == 1 ? -1 : 22;
}

// In PIN pad mode 1 FuelTrans does not wait for a card swipe, so here the pad is asked for the
// track together with the PIN.
int FuelPinStep() { return PinpadOrKeypadPin(1, GetPinpadMode() == 1); }

// The text of field 62 of the answer, empty when absent or too long for out.
void Field62Text(char *out, size_t size) {
  out[0] = 0;
  if (!BitmapTestBit(IsoSlot(g_TranObj.IsoImage, 1), 62)) return;
  const int n = IsoGetLength(g_TranObj.IsoImage, 62);
  if (n <= 0 || n > IsoSlotMaxLen(62)) return;
  // The first two bytes of the slot are not part of the text. strnlen stops at a terminator or
  // after the field's n bytes, and a text that does not fit out with its terminator is dropped
  // whole instead of being cut.
  const char *text = reinterpret_cast<const char *>(IsoSlot(g_TranObj.IsoImage, 62)) + 2;
  const size_t len = strnlen(text, (size_t)n);
  if (len >= size) return;
  memcpy(out, text, len);
  out[len] = 0;
}

// Comparing five characters takes in the terminator, so the slot must hold exactly "0210" and not
// a longer text that starts with it.
bool AnsweredMti0210() { return strncmp(TranSlot(&g_TranObj, IsoRecordOffset(0)), "0210", 5) == 0; }

void PrintOnce(int r) { PrintTransaction(r); }

// A count typed under prompt (1 to maxLen digits): -1 with count set to go on,
// else the result that ends the flow.
int CountStep(const char *prompt, int maxLen, int32_t *count) {
  // Room for 18 digits and the terminator, so maxLen must not go above 18.
  char typed[19] = "";
  const int r = GetInput(kTitle, prompt, NULL, 1, 0, 1, maxLen, typed);
  if ((r & 0xFF) != 0) return r;
  *count = EnteredCount(typed);
  if (*count != 0) return -1;
  DispMsgBox(MSGBOX_ERROR, NULL, kBadEntry, NULL, 1000);
  return 22;
}

// Runs two exchanges: the first sends the litres and brings the price in field 4, the second pays
// once the customer has agreed to that price and given the PIN.
int FuelPurchase() {
  TranObj &t = g_TranObj;
  // Up to 18 digits are typed; the record keeps what fits its 32-bit field.
  int32_t litres = 0;
  int r = CountStep("حجم سوخت را وارد کنید", 18, &litres);
  if (r != -1) return r;
  t.nQuantity = litres;
  r = FlowMerchantStep(false);
  if (r != -1) return r;

  SetCommReqField();
  int online = OnlineCommProc(0, 1);
  m_ucRetComm = (unsigned char)online;
  if (online != 0) {
    DisplayResp();
    return 22;
  }
  if (!RespApproved()) {
    DisplayResp();
    PrintTransaction(0);
    return 22;
  }
  char amount[32], line[64];
  GroupedAmount(TranSlot(&t, TRAN_SLOT_F4), amount, sizeof amount);
  snprintf(line, sizeof line, "مبلغ %s ریال", amount);
  r = DispYesNo(kTitle, "مبلغ سوخت", line, "خیر", "بلی", 1);
  if (r != 1) return r;
  r = FuelPinStep();
  if (r != -1) return r;

  // Taken from the inquiry's answer, before the payment exchange begins.
  Field62Text(t.szFuelInfo, sizeof t.szFuelInfo);
  t.TransType = TRANS_SALE;
  // The inquiry left "00" in RespCode. Overwriting it keeps the RespApproved test after the
  // payment from passing on the inquiry's approval.
  SetResp("01");
  t.bFuelCard = 1;
  online = OnlineCommProcFuel();
  m_ucRetComm = (unsigned char)online;
  if (online == 7) {
    DisplayResp();
    PrintTransaction(7);
    return 7;
  }
  if (online != 0) {
    DisplayResp();
    t.bMultiMerchant = 0;
    bIsRelease = 1;
    PrintTransaction(online);
    return online;
  }
  ProcessRespAddData();
  SetTranDateTimeFromHost();
  DisplayResp();
  PrintTransaction(0);
  // The receipt is printed by now, for a refusal as well. Storing the sale and offering the
  // merchant's copy need both an approval and an answer of type 0210.
  if (!RespApproved() || !AnsweredMti0210()) return 22;
  if (SaveTranData() == 255) {
    UIDispCls();
    DispMsgBoxTimed(MSGBOX_ERROR, NULL, "حافظه دستگاه مشکل دارد", NULL, 20000);
    return 24;
  }
  FlowMerchantCopyStep(kTitle, NULL, 0, PrintOnce);
  return 22;
}

int FuelBalance() {
  TranObj &t = g_TranObj;
  int r = FlowMerchantStep(false);
  if (r != -1) return r;
  r = PinpadOrKeypadPin(0, false);
  if (r != -1) return r;
  // The request is built under TRANS_FUEL_24, and the type becomes TRANS_BALANCE before the
  // exchange, so the exchange and the receipt work with a balance. Moving either assignment across
  // SetCommReqField would build the request under the other type.
  t.TransType = TRANS_FUEL_24;
  SetCommReqField();
  t.TransType = TRANS_BALANCE;
  const bool gas = IsGas(t.nTypeOil);
  if (gas) t.bGasCard = 1;
  else t.bFuelCard = 1;
  const int online = OnlineCommProc(0, 0);
  m_ucRetComm = (unsigned char)online;
  if (online != 0) {
    if (GetPinpadMode() != 0) g_Hooks.SendPinpadRescode();
    DisplayResp();
    return 22;
  }
  if (!RespApproved()) {
    DisplayResp();
    PrintTransaction(0);
    return 22;
  }
  const char *f4 = TranSlot(&t, TRAN_SLOT_F4);
  if (strncmp(f4, "000000000000", 12) == 0) {
    DispMsgBox(MSGBOX_ERROR, NULL, "خطا در پردازش", NULL, 1000);
    return 0;
  }
  char amount[32], line[64];
  GroupedAmount(f4, amount, sizeof amount);
  snprintf(line, sizeof line, gas ? " %sکیلوگرم" : " %s لیتر", amount);
  return FlowBalanceShownStep("موجودی سوخت", kTitle, line);
}

int FuelInquiry() {
  TranObj &t = g_TranObj;
  char ref[13] = "";
  memset(t.szInquiryID, 0, sizeof t.szInquiryID);
  const int r = GetInput(kTitle, "لطفا شماره مرجع را وارد کنید", NULL, 1, 0, 1, 12, ref);
  if ((r & 0xFF) != 0) return r;
  snprintf(t.szInquiryID, sizeof t.szInquiryID, "%s", ref);
  if (IsGas(t.nTypeOil)) t.bGasCard = 1;
  else t.bFuelCard = 1;
  t.TransType = TRANS_FUEL_INQUIRY;
  SetCommReqField();
  const int online = OnlineCommProc(0, 0);
  m_ucRetComm = (unsigned char)online;
  DisplayResp();
  if (online != 0) return 22;
  PrintTransaction(0);
  if (RespApproved()) WaitPrintTransaction();
  return 22;
}

// A list menu over the kept rows of a host list, remembering its last choice.
int ChooseRow(const char *title, const std::vector<std::string> &texts, int *last) {
  std::vector<const char *> items;
  for (auto &s : texts) items.push_back(s.c_str());
  UIDispCls();
  const int c = ListMenu(title, 0, items.data(), (unsigned)items.size(), *last, 1, 1);
  if (c == -1) {
    *last = 1;
    return 0;
  }
  // Both limits count: texts may hold fewer rows than kListRows, and the callers index their host
  // list with the returned row minus one.
  if (c < 1 || c > kListRows || c > (int)texts.size()) {
    *last = -1;
    return 0;
  }
  *last = c;
  return c;
}

// Brings the count the host announced into 0 to 10, so that the loops stay inside the kept rows:
// -3 gives 0, 4 stays 4 and 25 gives 10.
int Kept(int32_t announced) { return announced < 0 ? 0 : announced < kListRows ? announced : kListRows; }

}  // namespace

int SelectGasMovaze(void) {
  static int last = 1;
  std::vector<std::string> texts;
  for (int i = 0; i < Kept(g_GasMovazeObj.nCount); ++i) texts.push_back(g_GasMovazeObj.rows[i].szName);
  const int c = ChooseRow("شرکت موزع", texts, &last);
  if (c == 0) return 0;
  g_TranObj.nGasDistributor[0] = TextToInt(g_GasMovazeObj.rows[c - 1].szCode);
  return 1;
}

// Fills nGasDistributor 1 to 3 with the cylinder's code, size and price. Nothing is written before
// the price has passed its check, so a refused row leaves the earlier values in place.
int SelectGasSilandr(void) {
  static int last = 1;
  std::vector<std::string> texts;
  for (int i = 0; i < Kept(g_GasSilandrObj.nCount); ++i) {
    char row[40];
    snprintf(row, sizeof row, "سیلندر %s کیلوگرمی", g_GasSilandrObj.rows[i].szSize);
    texts.push_back(row);
  }
  const int c = ChooseRow("انتخاب سیلندر", texts, &last);
  if (c == 0) return 0;
  const GasSilandrRow &row = g_GasSilandrObj.rows[c - 1];
  // The record keeps the price in 32 bits: a larger one is no price to sell at.
  const int64_t price = TextToInt64(row.szValue);
  if (price <= 0 || price > INT32_MAX) {
    DispMsgBox(MSGBOX_ERROR, NULL, "خطا در پردازش", NULL, 1000);
    return 0;
  }
  TranObj &t = g_TranObj;
  t.nGasDistributor[1] = TextToInt(row.szCode);
  t.nGasDistributor[2] = TextToInt(row.szSize);
  t.nGasDistributor[3] = (int32_t)price;
  return 1;
}

// Runs three exchanges that share field 4: the first brings the price per kilogram, the second
// sends the computed total and brings the amount to confirm, the third pays after the PIN.
int GasSilandrTrans(void) {
  TranObj &t = g_TranObj;
  t.bMultiMerchant = 0;
  OpenPrinter(0);
  CheckPrinterPaper(0);
  KeepCard();
  int r = FlowMerchantStep(false);
  if (r != -1) return r;

  t.TransType = TRANS_GAS_SALE;
  SetCommReqField();
  int online = OnlineCommProc(0, 0);
  m_ucRetComm = (unsigned char)online;
  if (online != 0) {
    DisplayResp();
    PrintTransaction(online);
    return online;
  }
  if (!RespApproved()) {
    DisplayResp();
    PrintTransaction(0);
    return 0;
  }
  // Read now because the total overwrites field 4 further down. A field that is not 12 digits
  // gives -1, which makes a total by weight negative, and the range check then refuses it.
  const int64_t perKg = Amount12(TranSlot(&t, TRAN_SLOT_F4));
  if (!SelectGasMovaze()) return 22;
  // Unit 1 sells by cylinder and unit 2 by kilogram. Kind 7 goes by cylinder without a question.
  if (t.nTypeOil == 8 || t.nTypeOil == 11 || t.nTypeOil == 12) {
    if (!SelectGasPurchaseKind()) return 22;
  } else if (t.nTypeOil == 7) {
    t.nGasUnit = 1;
  }
  int64_t amount = 0;
  if (t.nGasUnit == 2 || t.nGasUnit == 1) {
    if (t.nGasUnit == 1 && !SelectGasSilandr()) return 22;
    int32_t n = 0;
    r = CountStep(t.nGasUnit == 2 ? "مقدار گاز به کیلوگرم وارد کنید" : "تعداد سیلندر را وارد کنید", 5, &n);
    if (r != -1) return r;
    t.nQuantity = n;
    // The count is widened before the multiplication: 99999 cylinders at 2147483647 make
    // 214746217216353, too large for 32 bits but well inside 64, and the limit below refuses it.
    amount = (int64_t)n * (t.nGasUnit == 2 ? perKg : (int64_t)t.nGasDistributor[3]);
  }
  // A price the answer does not give, or a total past 12 digits, is no amount to send.
  if (amount < 0 || amount > kMaxAmount) {
    DispMsgBox(MSGBOX_ERROR, NULL, kBadEntry, NULL, 1000);
    return 22;
  }

  t.TransType = TRANS_GAS_INQUIRY;
  snprintf(TranSlot(&t, TRAN_SLOT_F4), 13, "%012lld", (long long)amount);
  t.bIsVAS = 1;
  SetCommReqField();
  usleep(1400);
  online = OnlineCommProc(0, 0);
  IncStan();
  m_ucRetComm = (unsigned char)online;
  if (online != 0) {
    DisplayResp();
    bIsRelease = 1;
    t.bMultiMerchant = 0;
    return online;
  }
  if (!RespApproved()) {
    DisplayResp();
    return 22;
  }
  char grouped[32], line[64];
  GroupedAmount(TranSlot(&t, TRAN_SLOT_F4), grouped, sizeof grouped);
  snprintf(line, sizeof line, "مبلغ %s ریال", grouped[0] ? grouped : "0");
  r = DispYesNo(kTitle, NULL, line, "خیر", "بلی", 1);
  if (r != 1) return r;
  r = GetPin();
  if (r != 0) return r;

  t.TransType = TRANS_SALE;
  // As in FuelPurchase, the "00" of the inquiry must not pass for the payment's approval.
  SetResp("01");
  t.bGasCard = 1;
  online = OnlineCommProcGas();
  ResetReceiptState();
  m_ucRetComm = (unsigned char)online;
  if (online == 7) {
    DisplayResp();
    PrintTransaction(7);
    return 7;
  }
  const bool firstPrint = GetCfgChar("TERMINAL.FIRSTPRINT") == '1';
  if (online != 0) {
    DisplayResp();
    bIsRelease = 1;
    t.bMultiMerchant = 0;
    PrintTransaction(online);
    return online;
  }
  ProcessRespAddData();
  SetTranDateTimeFromHost();
  if (!RespApproved()) {
    DisplayResp();
    PrintTransaction(0);
    return 0;
  }
  if (!AnsweredMti0210()) {
    t.bMultiMerchant = 0;
    return 22;
  }
  if (SaveTranData() == 255) {
    UIDispCls();
    DispMsgBoxTimed(MSGBOX_ERROR, NULL, "حافظه دستگاه مشکل دارد", NULL, 20000);
    return 24;
  }
  if (firstPrint) {
    DisplayResp();
    PrintTransaction(0);
  } else {
    ShowTranSuccess();
    // Keys pressed earlier are thrown away so that none of them counts as the answer. Key 8 within
    // 10 seconds prints the receipt; otherwise the flow goes on without it.
    UIFlushKeys();
    if (UIWaitKeyMs(10000) == 8) PrintTransaction(0);
  }
  if (m_bIs3000seri || !IsSecondPrint()) {
    t.bMultiMerchant = 0;
    return 22;
  }
  FlowMerchantCopyStep(kTitle, "", 0, PrintOnce);
  return 0;
}

int FuelTrans(void) {
  TranObj &t = g_TranObj;
  OpenPrinter(0);
  CheckPrinterPaper(0);
  if (GetPinpadMode() != 1 && t.CardEntryMethod != 1) {
    const int w = WaitForCardSwipeTrans(1, 30);
    if (w != 0) return w;
  }
  KeepCard();
  ChooseKindAndAction();
  switch (t.nFuelOp) {
    case 1:
      if (IsGas(t.nTypeOil)) {
        // The gas flow's own result is dropped: a gas purchase ends with 22 whatever happened in
        // it, while the other actions hand on theirs.
        GasSilandrTrans();
        return 22;
      }
      return FuelPurchase();
    case 2: return FuelBalance();
    case 3: return FuelInquiry();
    default: return 22;
  }
}
