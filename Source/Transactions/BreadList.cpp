// The bread-list inquiry of the merchant menu and the kinds with their prices,
// shown and printed. Apart from the sale, which needs no report printing.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "BreadKinds.h"
#include "FlowSteps.h"
#include "HostEntries.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "PurchasePending.h"
#include "ReportScreens.h"
#include "ReqHeader.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVUIDisplay.h"

int NaanItemListMenu(void) {
  std::vector<std::string> texts;
  for (int n = 1; n <= NaanKindCount(); ++n)
    texts.push_back(NaanKindName(n) + "(" + NaanKindKey("NAAN._%d.AMOUNT", n) + "ریالی)");
  std::vector<const char *> items;
  for (auto &t : texts) items.push_back(t.c_str());
  UIDispCls();
  ListMenuFont("لیست اقلام", 0, items.data(), (unsigned)items.size(), 1, 1, 1, 26);
  PrintNaanItemList();
  return 22;
}

void DoNaanInquiry(void) {
  TranObj &t = g_TranObj;
  t.TransType = TRANS_NAAN_INQUIRY;
  t.bInvoice = 1;
  t.bIsVAS = 1;
  DispMsgBox(MSGBOX_TRY_CONNECTION, NULL, "در حال اتصال", NULL, 0);
  StartPreDial();
  DispMsgBox(MSGBOX_TRY_CONNECTION, NULL, "در حال اتصال", NULL, 0);
  SetCommReqField();
  const int r = OnlineCommProc(0, 0);
  if (r == 0 && strncmp(t.RespCode, "00", 2) == 0) {
    NaanItemListMenu();
    UIWaitKeyMs(1000);
  } else {
    FlowErrorNumberBox();
  }
}
