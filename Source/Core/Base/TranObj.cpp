// The transaction record, its copies and the two resets.
#include "TranObj.h"

#include <stdio.h>
#include <string.h>

#include "Hooks.h"

TranObj g_TranObj;
TranObj g_BkupTranObj;
TranObj g_BkupTranObj_Temp;
TranObj g_BkupTranObj_Khadamat_Bug;
TranObj g_BkupTranObj_400_Bug_1;
TranObj g_BkupTranObj_400_Bug_2;
int TransTypeMenu;
QRTranList g_QRTranObj;
SabadNaanList g_SabadNaanObj;
char m_szTempPan[21];
char m_szTempTrack2[40];

namespace {
// Null in each new thread, so a worker sees the shared record until it opens a scope.
thread_local TranObj *t_ownRec;
}

TranObj &TranRec(void) { return t_ownRec ? *t_ownRec : g_TranObj; }

// The scope keeps only the pointer, so own must outlive it. Passing NULL makes TranRec fall back
// to g_TranObj.
TranRecScope::TranRecScope(TranObj *own) : prev_(t_ownRec) { t_ownRec = own; }
// Putting back the previous pointer lets scopes nest, provided they end in reverse order on the
// thread that opened them.
TranRecScope::~TranRecScope() { t_ownRec = prev_; }

void ClearTranObjs(void) {
  memset(&g_TranObj, 0, sizeof g_TranObj);
  memset(&g_BkupTranObj, 0, sizeof g_BkupTranObj);
  memset(&g_BkupTranObj_Temp, 0, sizeof g_BkupTranObj_Temp);
  memset(&g_BkupTranObj_Khadamat_Bug, 0, sizeof g_BkupTranObj_Khadamat_Bug);
  memset(&g_BkupTranObj_400_Bug_1, 0, sizeof g_BkupTranObj_400_Bug_1);
  memset(&g_BkupTranObj_400_Bug_2, 0, sizeof g_BkupTranObj_400_Bug_2);
  memset(&g_SabadNaanObj, 0, sizeof g_SabadNaanObj);
  // Set after the zeroing, which would wipe it. ResetTran does not touch AcqNo, so the value
  // carries over from one transaction to the next.
  g_TranObj.AcqNo = 1;
  g_TranObj.TransType = TRANS_NONE;
  g_TranObj.CardEntryMethod = 0;
}

// Works on g_TranObj directly and not through TranRec, so a thread holding its own copy in a
// TranRecScope keeps that copy unchanged. Fields not named here keep their values, so a new
// per-transaction field has to be added to this list.
void ResetTran(void) {
  TranObj &t = g_TranObj;
  printf("ResetTran ");
  fflush(stdout);

  // Amounts, card data, STAN and RRN of the last transaction.
  memset(TranSlot(&t, TRAN_SLOT_F4), 0, 14);
  memset(t.szFuelBalance, 0, sizeof t.szFuelBalance);
  memset(t.szFuelRemain, 0, sizeof t.szFuelRemain);
  memset(t.szFuelCardAmt, 0, sizeof t.szFuelCardAmt);
  // The slots are cleared at their full size, the field's maximum length plus 2: 62 + 2 for field
  // 35, 19 + 2 for field 2, 12 + 2 for field 37 and 6 + 2 for field 11.
  memset(TranSlot(&t, TRAN_SLOT_F35), 0, 64);
  memset(TranSlot(&t, TRAN_SLOT_F2), 0, 21);
  memset(TranSlot(&t, TRAN_SLOT_F37), 0, 14);
  memset(TranSlot(&t, TRAN_SLOT_F11), 0, 8);
  memset(t.szTipAmt, 0, sizeof t.szTipAmt);
  memset(t.szTranAmtORG, 0, 14);
  memset(t.szClubMemberData, 0, sizeof t.szClubMemberData);
  memset(t.szSaleData2, 0, sizeof t.szSaleData2);
  memset(t.szReceiptCode, 0, sizeof t.szReceiptCode);
  memset(t.szInvoiceNo, 0, sizeof t.szInvoiceNo);
  memset(t.szSaleData, 0, sizeof t.szSaleData);
  memset(t.szMarketName, 0, sizeof t.szMarketName);
  memset(t.szSaleIDAccount, 0, sizeof t.szSaleIDAccount);
  memset(t.szEmvAppLabel, 0, sizeof t.szEmvAppLabel);
  memset(t.szPanTail, 0, sizeof t.szPanTail);
  memset(t.szEmvAID, 0, sizeof t.szEmvAID);
  memset(t.szEmvCryptogram, 0, sizeof t.szEmvCryptogram);

  // "-3": no answer yet, in the record and in the field-39 slot alike.
  memcpy(t.RespCode, "-3", 2);
  // Just two characters are copied, as RespCode has no room for a terminator; it must be compared
  // by length and not as a C string.
  memcpy(TranSlot(&t, TRAN_SLOT_F39), "-3", 2);

  t.TransType = TRANS_NONE;
  t.CardEntryMethod = 0;
  t.nSaleEntryMode = 0;
  t.nBillReceiptKind = 0;
  t.nIsMarket = 0;
  t.nMarketCount = 0;
  t.nCampaignCount = 0;
  t.nReserved2716 = 0;
  t.bRespMismatch = 0;
  t.bBalanceFromMenu = 0;
  t.bFromPcPos = 0;
  t.bIsAsanKharidDarou = 0;
  t.bCharity = 0;
  t.bFuelCard = 0;
  t.bRefund = 0;
  t.bEasyPurchase = 0;
  t.bSpecialBinCard = 0;
  t.bSaleType = 0;
  t.bSaleWithID = 0;
  t.bCardProg = 0;
  t.bFuelCardSale = 0;
  t.bIsVAS = 0;
  t.bBalanceReq = 0;
  t.bFixedAmountItem = 0;
  t.bSpecialPC670000 = 0;
  t.bSaleAlg41 = 0;
  t.bRefahiTerminal = 0;
  t.bInvoice = 0;
  t.bBillInquiry = 0;
  t.bGasCard = 0;
  t.bSaleID2 = 0;
  t.bVelmorSale = 0;
  t.bQRPay = 0;
  t.bIsNeedReconnect = 0;
  t.bTashim = 0;
  t.bNaan = 0;
  t.bRefahiCard = 0;
  t.bAnbar = 0;

  // These rest at -1 and not at 0. ClearTranObjs leaves them at 0, so code that tests for -1
  // relies on this reset having run.
  t.nCardProgKind = -1;
  t.nFuelPayState = -1;
  t.nFuelCardMode = -1;
  t.nQRState[0] = -1;
  t.nGasUnit = -1;
  for (int &w : t.nGasDistributor) w = -1;
  t.nQuantity = -1;
  t.nTypeOil = -1;
  t.nCampaignIdx = -1;

  memset(&g_QRTranObj, 0, sizeof g_QRTranObj);
  memset(&g_SabadNaanObj, 0, sizeof g_SabadNaanObj);
  TransTypeMenu = 0;
  // The result is ignored, so a printer that fails to close does not stop the reset, and the
  // record is already clean when the hook runs.
  g_Hooks.ClosePrinter();
}
