// Prepaid mobile credit against a card: a voucher (the host returns its charge
// code, up to 10 in a row) or a direct top-up of a mobile number.
#include <stdio.h>
#include <string.h>

#include "AmountText.h"
#include "CfgAccess.h"
#include "FlowSteps.h"
#include "ImageDialogs.h"
#include "InputDialogs.h"
#include "IsoCodec.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "PrintCanvas.h"
#include "PrintEntries.h"
#include "PurchasePending.h"
#include "ReqHeader.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"

namespace {

const char kTitle[] = "شارژ";
constexpr int kRows = 8;       // rows a list of products or amounts holds
constexpr int kChoosable = 7;  // amount rows that may be chosen
constexpr int kRowText = 30;   // bytes of a configured text
constexpr int kMaxCount = 10;

// One list read from the key store: at most kRows rows of id, name (or amount).
struct Rows {
  int count = 0;
  char id[kRows][kRowText + 1] = {};
  char text[kRows][kRowText + 1] = {};
  char shown[kRows][kRowText + 32] = {};
  const char *items[kRows] = {};
};

// A list "<prefix>.COUNT" with rows "<row>.ID" and "<row>.<field>"; a value
// longer than its 30 bytes leaves its row empty rather than cut.
void ReadRows(Rows &rows, const char *countKey, const char *rowPattern, int a, int b, const char *field) {
  char text[8] = "";
  GetCfgData(countKey, text, 6);
  int n = 0;
  for (const char *p = text; *p >= '0' && *p <= '9'; ++p) n = n * 10 + (*p - '0');
  rows.count = n < kRows ? n : kRows;
  for (int i = 0; i < rows.count; ++i) {
    char key[96], row[64];
    if (b >= 0) snprintf(row, sizeof row, rowPattern, a, b, i + 1);
    else if (a >= 0) snprintf(row, sizeof row, rowPattern, a, i + 1);
    else snprintf(row, sizeof row, rowPattern, i + 1);
    snprintf(key, sizeof key, "%s.ID", row);
    if (GetCfgData(key, rows.id[i], sizeof rows.id[i]) < 0) rows.id[i][0] = 0;
    snprintf(key, sizeof key, "%s.%s", row, field);
    if (GetCfgData(key, rows.text[i], sizeof rows.text[i]) < 0) rows.text[i][0] = 0;
    rows.items[i] = rows.text[i];
  }
}

// Amount rows shown as "%s ریال", grouped by three.
void AmountItems(Rows &rows) {
  for (int i = 0; i < rows.count; ++i) {
    char grouped[kRowText + 12];
    snprintf(grouped, sizeof grouped, "%s", rows.text[i]);
    InsertSeparator(grouped, ',', 3);
    snprintf(rows.shown[i], sizeof rows.shown[i], "%s ریال", grouped);
    rows.items[i] = rows.shown[i];
  }
}

int Menu(const Rows &rows) { return ListMenu(kTitle, 0, rows.items, (unsigned)rows.count, 1, 1, 1); }

// The product menu of a family ("VOUCHER.PRODUCT" or "VOUCHER.PRODUCT_TOPUP"):
// the row chosen, its name and code kept; 0 when the menu was left.
int ChooseProduct(const char *family) {
  TranObj &t = g_TranObj;
  Rows products;
  char countKey[48], rowPattern[48];
  snprintf(countKey, sizeof countKey, "%s.COUNT", family);
  snprintf(rowPattern, sizeof rowPattern, "%s._%%d", family);
  ReadRows(products, countKey, rowPattern, -1, -1, "NAME");
  const int k = Menu(products);
  if (k < 1 || k > products.count) return 0;
  snprintf(t.szVoucherName, sizeof t.szVoucherName, "%s", products.text[k - 1]);
  snprintf(t.szVoucherProductId, sizeof t.szVoucherProductId, "%s", products.id[k - 1]);
  return k;
}

int ChooseTopup(Rows &amounts) {
  TranObj &t = g_TranObj;
  const int k = ChooseProduct("VOUCHER.PRODUCT_TOPUP");
  if (k == 0) return 22;
  char mobile[12] = "";
  const int r = GetInput(kTitle, "شماره موبایل", NULL, 1, 0, 1, 11, mobile);
  if (r != 0) return r & 0xFF;
  if (strlen(mobile) != 11 || strncmp(mobile, "09", 2) != 0) {
    DispMsgBox(MSGBOX_ERROR, NULL, "شماره موبایل اشتباه است", NULL, 1000);
    return 0xFD;
  }
  snprintf(t.szTopupMobile, sizeof t.szTopupMobile, "%s", mobile);
  int set = 1;
  if (k != 2) {
    const int s = SelectVoucherType(kTitle, mobile, NULL, "خیر", "بلی", k);
    if (s == -77) return 22;
    set = s == 1 ? 2 : 1;
  }
  snprintf(t.szTopupKind, sizeof t.szTopupKind, "%s", set == 2 ? "i" : "n");
  char countKey[80];
  snprintf(countKey, sizeof countKey, "VOUCHER.PRODUCT_TOPUP._%d.CATEGORY_%d.COUNT", k, set);
  ReadRows(amounts, countKey, "VOUCHER.PRODUCT_TOPUP._%d.CATEGORY_%d._%d", k, set, "AMT");
  return -1;
}

int ChooseVoucher(Rows &amounts) {
  const int k = ChooseProduct("VOUCHER.PRODUCT");
  if (k == 0) return 22;
  char countKey[64];
  snprintf(countKey, sizeof countKey, "VOUCHER.PRODUCT._%d.CATEGORY.COUNT", k);
  ReadRows(amounts, countKey, "VOUCHER.PRODUCT._%d.CATEGORY._%d", k, -1, "AMT");
  return -1;
}

// How many vouchers: 1 unless bulk buying is on; 0 for a refused count.
int VoucherCount() {
  char bulk[4] = "";
  GetCfgData("VOUCHER.BULKBUY", bulk, sizeof bulk);
  if (g_TranObj.nVoucherKind != 1 || bulk[0] != 'Y') return 1;
  char text[3] = "";
  const int r = GetInput(kTitle, "تعداد شارژ", NULL, 1, 0, 1, 2, text);
  if (r != 0) return -(r & 0xFF);
  int n = 0;
  for (const char *p = text; *p; ++p) n = n * 10 + (*p - '0');
  if (n == 0) {
    DispMsgBox(MSGBOX_ERROR, NULL, "تعداد وارد شده صحیح نیست", NULL, 1000);
    return 0;
  }
  if (n > kMaxCount) {
    DispMsgBox(MSGBOX_ERROR, kTitle, "حداکثر 10 عدد", NULL, 1000);
    return 0;
  }
  return n;
}

}  // namespace

int VoucherTrans(void) {
  TranObj &t = g_TranObj;
  OpenPrinter(0);
  CheckPrinterPaper(0);
  t.bFixedAmountItem = 0;
  const int kind = DispVoucherTopup(kTitle, "نوع شارژ مشخص کنید", NULL);
  if (kind == -77) return 22;
  t.nVoucherKind = kind == 1 ? 1 : 2;
  Rows amounts;
  int r = t.nVoucherKind == 1 ? ChooseVoucher(amounts) : ChooseTopup(amounts);
  if (r != -1) return r;
  AmountItems(amounts);
  const int k = Menu(amounts);
  if (k < 1 || k > kChoosable || k > amounts.count) return 22;
  // The field-4 slot takes the amount as 12 digits; a configured amount that
  // is not 1 to 12 digits is no amount.
  const char *amount = amounts.text[k - 1];
  const size_t digits = strlen(amount);
  if (digits == 0 || digits > 12 || strspn(amount, "0123456789") != digits) {
    DispMsgBox(MSGBOX_ERROR, kTitle, "خطا در پردازش", NULL, 1000);
    return 22;
  }
  snprintf(t.szVoucherCategoryId, sizeof t.szVoucherCategoryId, "%s", amounts.id[k - 1]);
  snprintf(t.szVoucherAmt, sizeof t.szVoucherAmt, "%s", amounts.shown[k - 1]);

  r = FlowCardStep();
  if (r != -1) return r;
  r = FlowSpecialRangeStep();
  if (r != -1) return r;
  const int count = VoucherCount();
  if (count <= 0) return -count;
  t.nVoucherCount = count;
  snprintf(TranSlot(&t, TRAN_SLOT_F4), 13, "%012llu", (unsigned long long)0);
  memcpy(TranSlot(&t, TRAN_SLOT_F4) + 12 - digits, amount, digits);

  r = FlowConfirmStep("TRANSACTION.CONFIRMATIONMSG.VOUCHER", kTitle);
  if (r != -1) return r & 0xFF;
  r = FlowPinStep(1);
  if (r != -1) return r;
  for (int i = 0; i < count; ++i) {
    SetCommReqField();
    const int online = OnlineCommProc(1, 1);
    m_ucRetComm = (unsigned char)online;
    PrintTransaction(online);
    if (online == 0) DisplayResp();
    if (online == 7) break;
    const char *mti = reinterpret_cast<const char *>(IsoSlot(t.IsoImage, 0));
    if (strncmp(t.RespCode, "00", 2) != 0 || strncmp(mti, "0210", 4) != 0) break;
  }
  return 22;
}
