// The bread basket sale of a bakery terminal: kinds and quantities from the
// list the host sent, the basket total authorised, confirmed, PIN, purchase;
// the bread-list inquiry and its price list.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "BreadKinds.h"
#include "CfgAccess.h"
#include "DeviceStatus.h"
#include "FlowSteps.h"
#include "HostCounters.h"
#include "HostEntries.h"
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
#include "Startup.h"
#include "Touch.h"
#include "TranObj.h"
#include "TranSuccessScreen.h"
#include "TransEntries.h"
#include "VisualText.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "system.h"

namespace {

// The record journals this many basket lines: a basket never holds more.
constexpr int kJournalledLines = sizeof g_TranObj.NaanBasket / sizeof(SabadNaanRow);
static_assert(kJournalledLines == 5, "basket lines of the record");
constexpr int kListRows = sizeof g_SabadNaanObj.rows / sizeof g_SabadNaanObj.rows[0];
// Only the first ten kinds of the menu can be chosen.
constexpr int kChoosable = 10;
// The quantity word shares the line's amount slot, after its 14 text bytes.
constexpr size_t kQtyAt = offsetof(SabadNaanRow, szAmount) + 14;
static_assert(kQtyAt + sizeof(int32_t) == sizeof(SabadNaanRow), "quantity at the end of the line");

int32_t Qty(const SabadNaanRow &row) {
  int32_t q;
  memcpy(&q, reinterpret_cast<const unsigned char *>(&row) + kQtyAt, sizeof q);
  return q;
}
void SetQty(SabadNaanRow &row, int32_t q) { memcpy(reinterpret_cast<unsigned char *>(&row) + kQtyAt, &q, sizeof q); }

int Lines() {
  const int n = g_SabadNaanObj.nCount;
  return n < 0 ? 0 : n < kListRows ? n : kListRows;
}

// The basket line of a kind's ID, -1 when the kind is not in the basket.
int LineOf(const std::string &id) {
  for (int i = 0; i < Lines(); ++i)
    if (id == std::string(g_SabadNaanObj.rows[i].szId,
                          strnlen(g_SabadNaanObj.rows[i].szId, sizeof g_SabadNaanObj.rows[i].szId)))
      return i;
  return -1;
}

bool Digits(const std::string &s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

struct Totals {
  int64_t amount = 0;
  int count = 0;
};

Totals BasketTotals() {
  Totals t;
  for (int i = 0; i < Lines(); ++i) {
    const SabadNaanRow &row = g_SabadNaanObj.rows[i];
    const int32_t q = Qty(row);
    t.count += q;
    t.amount += (int64_t)q * TextToInt64(row.szAmount);
  }
  return t;
}

int ShownResult(int r) { return r == -2 ? 0xFE : r; }

// A kind chosen: its quantity in the basket. False when the basket has no room for it.
bool TakeQuantity(int line) {
  SabadNaanRow &row = g_SabadNaanObj.rows[line];
  const bool known = line < Lines();
  if (!known && Lines() >= kJournalledLines) {
    DispMsgBox(MSGBOX_WARNING, "سبد خرید", "سبد بیش از ۵ کالا جا ندارد", NULL, 2000);
    memset(&row, 0, sizeof row);
    return false;
  }
  const int32_t present = known ? Qty(row) : 0;
  char title[64], prompt[160], typed[3] = "";
  snprintf(title, sizeof title, "تعداد در سبد شما:%d", BasketTotals().count);
  snprintf(prompt, sizeof prompt, "تعداد %s:%d", row.szNameHex, present);
  int32_t q = present;
  if ((GetInput(title, prompt, NULL, 1, 0, 1, 2, typed) & 0xFF) == 0) q = atoi(typed);
  SetQty(row, q);
  if (!known && q != 0) g_SabadNaanObj.nCount = line + 1;
  return true;
}

// A result that ends the sale, -1 once the basket is done.
int BasketLoop() {
  for (;;) {
    char chosen[12] = "";
    const int r = SelectNaanItem(chosen);
    if (r != 0 && atoi(chosen) < 1) return r;
    // SelectNaanItem filled the line after the basket; a kind already in it takes its own.
    const int fresh = Lines();
    const int line = LineOf(g_SabadNaanObj.rows[fresh].szId);
    if (line >= 0) memset(&g_SabadNaanObj.rows[fresh], 0, sizeof g_SabadNaanObj.rows[fresh]);
    TakeQuantity(line >= 0 ? line : fresh);
    const int go = ShowSabadNaan(1, NULL, 0);
    if (go == -2) return 0xFE;
    if (go != 1) return -1;
  }
}

bool RespApproved() { return strncmp(g_TranObj.RespCode, "00", 2) == 0; }

bool AnsweredMti() {
  const char *mti = TranSlot(&g_TranObj, IsoRecordOffset(0));
  return strncmp(mti, "0210", 5) == 0 || strncmp(mti, "0220", 5) == 0;
}

// The day's count of approved sales, restarted on the first sale of a new day.
void CountSale(int before, const char *resetDate, const char *today) {
  if (strcmp(resetDate, today) < 0) {
    PutCfgData("TERMINAL.COUNTER", "1", 1);
    PutCfgData("TERMINAL.RESET_DATE", today, (int)strlen(today));
  } else {
    char n[16];
    snprintf(n, sizeof n, "%d", before + 1);
    PutCfgData("TERMINAL.COUNTER", n, (int)strlen(n));
  }
  g_SabadNaanObj.nSpare = CfgNumber("TERMINAL.COUNTER", 5);
}

void PrintOnce(int r) { PrintTransaction(r); }

}  // namespace

// The kinds of the list, as many as the host list holds at most.
int NaanKindCount() {
  const int n = CfgNumber("NAAN.COUNT", 5);
  return n < 0 ? 0 : n < kListRows ? n : kListRows;
}

std::string NaanKindKey(const char *pattern, int n) {
  char v[129] = "";
  CfgText(ConfigPath(pattern, n), v, sizeof v);
  return v;
}

// The kind's name in display order.
std::string NaanKindName(int n) {
  char shown[1024] = "";
  ReverseUtf8Str(NaanKindKey("NAAN._%d.NAME", n).c_str(), shown);
  return shown;
}

int SelectNaanItem(char *out) {
  const int kinds = NaanKindCount();
  std::vector<std::string> texts;
  for (int n = 1; n <= kinds; ++n) {
    const int line = LineOf(NaanKindKey("NAAN._%d.ID", n));
    char tail[64];
    snprintf(tail, sizeof tail, "(%sریالی) : %d", NaanKindKey("NAAN._%d.AMOUNT", n).c_str(),
             line >= 0 ? Qty(g_SabadNaanObj.rows[line]) : 0);
    texts.push_back(NaanKindName(n) + tail);
  }
  std::vector<const char *> items;
  for (auto &t : texts) items.push_back(t.c_str());
  UIDispCls();
  int c = ListMenuFont("لطفا کالای خود را انتخاب کنید", 0, items.data(), (unsigned)items.size(), 1, 1, 1, 26);
  int result = 22;
  if (c >= 1 && c <= kChoosable && c <= kinds && Lines() < kListRows) {
    SabadNaanRow &row = g_SabadNaanObj.rows[Lines()];
    memset(&row, 0, sizeof row);
    const std::string amount = NaanKindKey("NAAN._%d.AMOUNT", c), id = NaanKindKey("NAAN._%d.ID", c),
                      name = NaanKindName(c);
    // A kind whose list values do not fit the line is not sold under a cut name or price.
    if (Digits(amount) && amount.size() < 14 && !id.empty() && id.size() < sizeof row.szId &&
        name.size() < sizeof row.szNameHex) {
      memcpy(row.szAmount, amount.c_str(), amount.size());
      memcpy(row.szId, id.c_str(), id.size());
      memcpy(row.szNameHex, name.c_str(), name.size());
      result = 0;
    } else {
      DispMsgBox(MSGBOX_ERROR, NULL, "خطا در پردازش", NULL, 1000);
      c = 0;
    }
  } else {
    c = 0;
  }
  snprintf(out, 12, "%d", c);
  return result;
}

int ShowSabadNaan(int mode, const char *amount, int count) {
  TouchOpen();
  {
    UIScreenGuard g;
    IDirectFBFont *font = UIDispGetFont(FONT_FARSI, 20);
    UIDispSetFont(font);
    UIDispCls();
    UIDispPicture(0, 0, 320, 35, IMG_HEADER);
    UIDispText(10, 8, 300, 28, 1, ConvTextForDisp("سبد خرید"), 2, 0);
    UIDispPicture(0, 35, 320, 181, mode == 2 ? "../images/DoTrans.png" : "../images/ContinueTrans.png");
    const int H = UIFontHeight(font);
    const int lineHeight = mode == 2 ? 10 : H;
    int y = H + 20;
    for (int i = 0; i < Lines(); ++i, y += lineHeight + 7) {
      const SabadNaanRow &row = g_SabadNaanObj.rows[i];
      char line[160];
      snprintf(line, sizeof line, "%d- %s(%.13s): %d", i + 1, row.szNameHex, row.szAmount, Qty(row));
      UIDispText(10, y, 300, H, 2, ConvTextForDisp(line), 1, 2);
    }
    if (mode == 2) {
      char line[80];
      snprintf(line, sizeof line, "تعداد کل:%d", count);
      UIDispText(10, 130, 300, 40, 2, ConvTextForDisp(line), 1, 2);
      snprintf(line, sizeof line, "مبلغ کل(ریال):%s", amount ? amount : "");
      UIDispText(10, 150, 300, 40, 2, ConvTextForDisp(line), 1, 2);
    }
    UIDispFlip();
  }
  const int yes = mode == 2 ? 1 : 0, no = mode == 2 ? 0 : 1;
  int result = -2;
  unsigned int start = sysGetTimerCount();
  UIFlushKeys();
  for (;;) {
    if (TouchPoll()) {
      if (TouchInRect(TOUCH_RIGHT_BOX)) {
        result = yes;
        break;
      }
      if (TouchInRect(TOUCH_LEFT_BOX)) {
        result = no;
        break;
      }
      TouchReset();
    } else if (const int key = UIPollKey()) {
      if (key == 13) {
        result = yes;
        break;
      }
      if (key == 27) {
        result = no;
        break;
      }
      start = sysGetTimerCount();
    } else if (sysGetTimerCount() - start >= 10000) {
      break;
    }
    sysDelayMs(10);
  }
  TouchClose();
  return result;
}

int NaanTrans(int preDial) {
  printf("NaanTrans(%d)\n", preDial);
  fflush(stdout);
  TranObj &t = g_TranObj;
  memset(&g_SabadNaanObj, 0, sizeof g_SabadNaanObj);
  const int counter = CfgNumber("TERMINAL.COUNTER", 5);
  char first[4] = "", resetDate[9] = "", today[9] = "", now[7] = "";
  CfgText("TERMINAL.FIRSTPRINT", first, sizeof first);
  const bool firstPrint = first[0] == '1';
  OpenPrinter(first[0] == '0' ? 1 : 0);
  CheckPrinterPaper(first[0] == '0' ? 1 : 0);
  CfgText("TERMINAL.RESET_DATE", resetDate, sizeof resetDate);
  GetDateTime(today, now);
  m_CounterOfReset = 0;
  t.bMultiMerchant = 0;
  t.bSaleWithID = 0;
  t.bNaan = 1;

  if (t.CardEntryMethod != 1 && GetPinpadMode() != 0) {
    const int w = WaitForCardSwipeTrans(1, 30);
    if (w != 0) return w;
  }
  int r = BasketLoop();
  if (r != -1) return r;
  if (preDial) StartPreDial();
  const Totals total = BasketTotals();
  if (total.amount == 0) {
    DispMsgBox(MSGBOX_WARNING, "پیغام سیستم", "منتظر خرید بعدی  شما هستیم", NULL, 2000);
    return 22;
  }
  // The amount slot holds 12 digits: a larger basket is no amount at all.
  if (total.amount < 0 || total.amount > 999999999999LL) {
    DispMsgBox(MSGBOX_ERROR, NULL, "مبلغ ورودی اشتباه است", NULL, 1000);
    return 22;
  }
  r = FlowMerchantStep(true);
  if (r != -1) return r;

  t.TransType = TRANS_NAAN_AUTH;
  snprintf(TranSlot(&t, TRAN_SLOT_F4), 13, "%012lld", (long long)total.amount);
  t.bIsVAS = 1;
  SetCommReqField();
  usleep(1400);
  int online = OnlineCommProc(0, 1);
  IncStan();
  m_ucRetComm = (unsigned char)online;
  if (online != 0 || !RespApproved()) {
    DisplayResp();
    return 22;
  }
  char authorised[32];
  GroupedAmount(TranSlot(&t, TRAN_SLOT_F4), authorised, sizeof authorised);
  const int yes = ShowSabadNaan(2, authorised, total.count);
  if (yes != 1) return ShownResult(yes);
  r = FlowPinStep(1);
  if (r != -1) return r;

  DispMsgBox(MSGBOX_SEND_RECEIVE, NULL, "در حال ارسال", NULL, 0);
  t.bIsVAS = 1;
  t.TransType = TRANS_NAAN_SALE;
  snprintf(TranSlot(&t, TRAN_SLOT_F39), 3, "01");
  // The authorisation's "00" is no answer to the purchase.
  memcpy(t.RespCode, "01", 2);
  online = OnlineCommProcNaan();
  t.nLastTransType = t.TransType;
  m_ucRetComm = (unsigned char)online;
  if (GetPinpadMode() != 0) g_Hooks.SendPinpadRescode();
  if (online != 0 && online != 7 && online != 23 && online != 5) {
    WaitPrintTransaction();
    return 22;
  }
  if (online == 0) ProcessRespAddData();
  // The background receipt prints from the record: it starts once the record
  // is complete, and nothing here writes the record while it runs.
  if (RespApproved()) {
    CountSale(counter, resetDate, today);
    if (AnsweredMti()) {
      if (SaveTranData() == 255) {
        UIDispCls();
        DispMsgBoxTimed(MSGBOX_ERROR, NULL, "حافظه دستگاه مشکل دارد", NULL, 20000);
        return 24;
      }
      // Its advice went on file with the answer; the reversal goes now that
      // the journal has it.
      DeleteReversalOfAnswer();
      if (IsVerifyTranType(t.TransType)) SendPendingTrans();
      SaveLastTicket();
      if (firstPrint) {
        StartThreadPrintTran();
      } else {
        ShowTranSuccess();
        UIFlushKeys();
        if (UIWaitKeyMs(30000) == 8) StartThreadPrintTran();
      }
      if (!m_bIs3000seri && IsSecondPrint()) FlowMerchantCopyStep("خرید", "", online, PrintOnce);
    }
  } else if (firstPrint) {
    StartThreadPrintTran();
  } else if (online != 5) {
    PrintTransaction(online);
  }
  WaitPrintTransaction();
  return 22;
}
