// What the receipts read from host messaging, and the texts the flows and the
// settings leave for them.
#pragma once
#include <stdint.h>

#include "HostLists.h"    // g_OilInquiryObj, g_GasInquiryObj
#include "RespAddData.h"  // g_BalanceTranObj
#include "RespTexts.h"    // ConvRespCode2, ConvRespCode3, ConvRespCodeSpecialPrint
// Reference of the last new QR purchase (the QR purchase sets it).
extern char QRTranRRN_[15];
// Medium text of warehouse receipts, set while the warehouse purchase runs.
extern char gszMediaAnbar[50];

extern "C" {
int wnet_signal(int *level);
int wifi_get_signal(int *level);
}
