// What the receipts read from host messaging and the flows, declared as their
// subsystems give them.
#pragma once
#include <stdint.h>

#include "HostLists.h"    // g_OilInquiryObj, g_GasInquiryObj
#include "RespAddData.h"  // g_BalanceTranObj
#include "RespTexts.h"    // ConvRespCode2, ConvRespCode3, ConvRespCodeSpecialPrint
// Reference of the last new QR purchase.
extern char QRTranRRN_[15];
// Medium text of warehouse receipts.
extern char gszMediaAnbar[50];

extern "C" {
int wnet_signal(int *level);
int wifi_get_signal(int *level);
}
