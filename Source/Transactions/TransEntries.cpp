// The flows are not built yet: each one says on the console that it was asked
// for and reports that it ran to its end.
#include "TransEntries.h"

#include <stdio.h>
#include <stdlib.h>

#include "TranObj.h"
#include "ZAVPOS.h"

unsigned char _Field55[512];
int _Field55_Len;
char EMV_9F60[64];

static int FlowNotBuilt(const char *name, int arg) {
  printf("%s(%d)\n", name, arg);
  fflush(stdout);
  return 22;
}

int SaleTrans(int fromMenu) { return FlowNotBuilt("SaleTrans", fromMenu); }
int NaanTrans(int fromMenu) { return FlowNotBuilt("NaanTrans", fromMenu); }
int OnlineSaleTrans(int fromMenu) { return FlowNotBuilt("OnlineSaleTrans", fromMenu); }
int BillPayTrans(const char *, const char *, int inquiry) { return FlowNotBuilt("BillPayTrans", inquiry); }
int BillPayTransPCPOS(void) { return FlowNotBuilt("BillPayTransPCPOS", 0); }
int SalePCPOS(int run) { return FlowNotBuilt("SalePCPOS", run); }
int VelmorQRSale(void) { return FlowNotBuilt("VelmorQRSale", 0); }
int ManageQRTrans(void) { return FlowNotBuilt("ManageQRTrans", 0); }
int VelmorCampaignMenu(void) { return FlowNotBuilt("VelmorCampaignMenu", 0); }

// The merchant's sale type, when one is in force for this transaction.
static int SaleTypeStatus(void) {
  char text[6] = "";
  GetCfgData("SALE_TYPE.STATUS", text, sizeof text);
  return atoi(text);
}

static int SaleAlgorithm(void) {
  char text[3] = "";
  GetCfgData("SALE_ALGORITHM.NO", text, sizeof text);
  return atoi(text);
}

static int IsSaleTypeOf(int status) { return g_TranObj.bSaleType && SaleTypeStatus() == status ? 1 : 0; }

int IsSaleType2(void) { return IsSaleTypeOf(2); }
int IsSaleType3(void) { return IsSaleTypeOf(3); }
int IsSaleType5(void) { return IsSaleTypeOf(5); }
int IsSaleType6(void) { return IsSaleTypeOf(6); }
int IsSaleType7(void) { return IsSaleTypeOf(7); }
int IsSaleType8Alg40(void) { return IsSaleTypeOf(8) && SaleAlgorithm() == 40 ? 1 : 0; }

int IsSaleType8Alg5(void) {
  if (!IsSaleTypeOf(8) || SaleAlgorithm() != 5) return 0;
  PutCfgData("TRANSACTION.PREDIAL", "N", 1);
  return 1;
}

int IsSaleTypeStatus1(void) { return SaleTypeStatus() == 1 ? 1 : 0; }
