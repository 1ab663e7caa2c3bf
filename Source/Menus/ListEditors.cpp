// Editors of the market list (fixed amounts and identifiers) and of the sale-ID list.
#include <stdio.h>
#include <string.h>

#include <string>

#include "AmountText.h"
#include "CfgAccess.h"
#include "InputDialogs.h"
#include "ListMenu.h"
#include "MenuEntries.h"
#include "Menus.h"
#include "MsgBox.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

namespace {

constexpr int kMaxEntries = 70;
constexpr int kItemSize = 75;  // 74 characters and the terminator
// Rows past this limit are listed but open no editor; choosing one only sets the remembered row to
// 0.
constexpr int kEditableMarkets = 10;
constexpr int kEditableSaleIds = 15;

// The remembered rows outlive a call, so the next list starts from the row edited last; a result
// of -1 puts them back to 1.
int g_marketChoice = 1;
int g_saleIdChoice = 1;

// A list needs at least one entry and at most the room of the editor.
bool ListCountUsable(int count) {
  // This must pass before a menu fills its arrays: they have 70 places and the fill loop trusts
  // the count.
  if (count < 1) {
    DispMsgBox(MSGBOX_ERROR, NULL, "فهرستی تعریف نشده است", NULL, 2000);
    return false;
  }
  if (count > kMaxEntries) {
    DispMsgBox(MSGBOX_ERROR, NULL, "فهرست بیش از 70 ردیف دارد", NULL, 2000);
    return false;
  }
  return true;
}

void Text(const char *key, char *buf, int size) {
  // Zeroed first, so the buffer reads as an empty text if the lookup stores nothing.
  memset(buf, 0, (size_t)size);
  GetCfgData(key, buf, size);
}

}  // namespace

// One call shows the list once and edits at most one row. Kind 1 lists and changes the amounts,
// any other kind the names.
void MarketMenu(int kind) {
  int count = CfgNumber(kind == 1 ? "MARKET.COUNT_AMOUNT" : "MARKET.COUNT_ID", 5);
  if (!ListCountUsable(count)) return;
  // Static, so 5250 bytes stay off the stack; items points into it, and each call overwrites the
  // rows of the one before.
  static char texts[kMaxEntries][kItemSize];
  const char *items[kMaxEntries];
  for (int n = 1; n <= count; n++) {
    // The amount grows by its separators: 13 bytes read, room for 17.
    char name[kItemSize], amount[24];
    Text(ConfigPath("MARKET._%d.NAME", n), name, sizeof name);
    Text(ConfigPath("MARKET._%d.AMOUNT", n), amount, 14);
    if (kind == 1) snprintf(texts[n - 1], kItemSize, "%s ریال", InsertSeparator(amount, ',', 3));
    else snprintf(texts[n - 1], kItemSize, "%s", name);
    items[n - 1] = texts[n - 1];
  }
  UIDispCls();
  int r =
      ListMenuFont(kind == 1 ? "تغییر مبالغ" : "نتغییر شناسه ها", 0, items, (unsigned)count, g_marketChoice, 1, 1, 26);
  if (r == -1) {
    g_marketChoice = 1;
  } else if (r >= 1 && r <= kEditableMarkets) {
    g_marketChoice = r;
    if (kind == 1) SetMarketAmount(r);
    else MarketIdMenu_1(r);
  } else {
    g_marketChoice = 0;
  }
}

// Returns 253 when the entry fails, with nothing written. 0 does not prove a change: an empty
// entry also returns 0 and keeps the stored amount.
int SetMarketAmount(int market) {
  char name[kItemSize], amount[14];
  Text(ConfigPath("MARKET._%d.NAME", market), name, sizeof name);
  Text(ConfigPath("MARKET._%d.AMOUNT", market), amount, sizeof amount);
  // The limit counts bytes, not letters: in UTF-8 ten Farsi letters already make 20 bytes and
  // bring up the general prompt instead.
  const char *title = strlen(name) < 20 ? name : "مبلغ مورد نظر خود را وارد کنید";
  char line[64];
  snprintf(line, sizeof line, "%s ریال", FormatAmountComma(amount));
  char entry[13] = "";
  if (GetAmountInput(title, line, 1, 12, entry) != 0) return 253;
  if (entry[0]) PutCfgData(ConfigPath("MARKET._%d.AMOUNT", market), entry, (int)strlen(entry));
  return 0;
}

// The identifier is stored under the market's NAME key, so a new one also replaces the row's text
// in the list.
int MarketIdMenu_1(int market) {
  char name[kItemSize];
  Text(ConfigPath("MARKET._%d.NAME", market), name, sizeof name);
  const char *title = strlen(name) < 20 ? name : "شناسه مورد نظر خود را وارد کنید";
  char entry[31] = "";
  if (GetInput(title, NULL, NULL, 1, 0, 1, 30, entry) != 0) return 253;
  if (entry[0]) PutCfgData(ConfigPath("MARKET._%d.NAME", market), entry, (int)strlen(entry));
  return 0;
}

void SaleIdListMenu(int algorithm) {
  int count = CfgNumber("SALE_ID.COUNT", 5);
  if (!ListCountUsable(count)) return;
  static char texts[kMaxEntries][kItemSize];
  const char *items[kMaxEntries];
  for (int n = 1; n <= count; n++) {
    char name[kItemSize];
    Text(ConfigPath("SALE_ID._%d.NAME", n), name, sizeof name);
    // The entry's number keeps rows with equal names apart: "12" in entries 1 and 2 shows as
    // "12-1" and "12-2".
    std::string text = std::string(name) + "-" + std::to_string(n);
    snprintf(texts[n - 1], kItemSize, "%s", text.c_str());
    items[n - 1] = texts[n - 1];
  }
  UIDispCls();
  int r = algorithm == 72 ? ListMenuFont("شناسه ها", 0, items, (unsigned)count, g_saleIdChoice, 1, 1, 14)
                          : ListMenu("شناسه ها", 0, items, (unsigned)count, g_saleIdChoice, 1, 1);
  if (r == -1) {
    g_saleIdChoice = 1;
  } else if (r >= 1 && r <= kEditableSaleIds) {
    g_saleIdChoice = r;
    SetSaleIdItem(r, algorithm);
  } else {
    g_saleIdChoice = 0;
  }
}

int SetSaleIdItem(int entry, int algorithm) {
  char title[41];
  Text(ConfigPath("SALE_ID._%d.NAME", entry), title, sizeof title);
  char digits[31] = "";
  // Algorithm 72 passes 30 as both the lower and the upper bound of the length; the others pass 1
  // and 19. The buffer holds 30 digits and the terminator.
  bool exact30 = algorithm == 72;
  if (GetNumberList(title, "شناسه مورد نظر خود را وارد کنید", NULL, 1, 0, exact30 ? 30 : 1, exact30 ? 30 : 19, digits,
                    exact30 ? 14 : 22) != 0)
    return 253;
  // The new digits replace the entry's NAME, which is also its label in the list and the title of
  // its next edit.
  PutCfgData(ConfigPath("SALE_ID._%d.NAME", entry), digits, (int)strlen(digits));
  return 0;
}
