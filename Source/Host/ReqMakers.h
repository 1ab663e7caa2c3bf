// Request makers: each turns the filled transaction record into the field
// image of one request (bitmap, message type, processing code and the private
// fields). They take no arguments and never fail; a field they mark present is
// filled, or left empty where its content cannot be made, so that the packer
// refuses the request rather than send a stale value.
#pragma once

// The primary bitmap under construction, copied into the record by each maker.
extern unsigned char g_BitMap[8];

// Chip data of the last contactless read, for fields 55 and 56.
extern unsigned char _Field55[512];
extern int _Field55_Len;
extern char EMV_9F60[64];

// Field 37 := a new reference number.
void SetCommonReqFields(void);
// Split-settlement text for field 46 (at most 255 bytes); sets bit 46.
const char *MakeTashimData(void);

void MakeReqSale(void);
void MakeReqEMVSale(void);
void MakeReqBalance(void);
void MakeReqBill(void);
void MakeReqBillPay(void);
void MakeReqTopUp(void);
void MakeReqFuel(void);
void MakeReqFuel23(void);
void MakeReqFuel24(void);
void MakeReqFuelInquiry(void);
void MakeReqGas(void);
void MakeReqFuel29(void);
void MakeReqOnlineInquiry41(void);
void MakeReqNaanSale(void);
void MakeReqNaan38(void);
void MakeReqNaanInquiry(void);
void MakeReqCampaignSale(void);
void MakeReqCampaignBalance(void);
void MakeReqCampaignInquiry(void);
void MakeReqOnlineInquiry(void);
void MakeReqOnlinePay(void);
void MakeReqQR(void);
void MakeReqReversal(void);
void MakeReqVerify(void);
void MakeReqLogon(void);
void MakeReqTMSParam(void);
void MakeReqTMSMultiMerchant(void);
void MakeReqTMSTashim(void);
