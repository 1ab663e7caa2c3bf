// The transaction record. Its 9,900-byte image is also one journal record, so
// every offset here is a file format: never reorder, resize or insert a field.
#pragma once
#include <stddef.h>
#include <stdint.h>

// Transaction type codes (value of TranObj::TransType).
enum TransTypeCode {
  TRANS_NONE = 0,
  TRANS_SALE = 1,
  TRANS_SALE_WITH_ID = 2,
  TRANS_GOODS_SALE = 3,
  TRANS_SALE_SPECIAL_BIN = 4,
  TRANS_BALANCE = 5,
  TRANS_GOODS_BALANCE = 6,
  TRANS_BILL_PAY = 7,
  TRANS_TOPUP = 8,
  TRANS_REVERSAL = 9,
  TRANS_LOGON = 10,
  TRANS_BORLU_TMS = 11,
  TRANS_QR = 12,
  TRANS_BILL_PAY2 = 13,
  TRANS_FUEL_SALE = 23,
  TRANS_FUEL_24 = 24,
  TRANS_CHARITY = 27,
  TRANS_FUEL_CARD_SALE = 28,
  TRANS_GAS_SALE = 29,
  TRANS_FUEL_INQUIRY = 31,
  TRANS_CAMPAIGN_SALE = 32,
  TRANS_CAMPAIGN_BALANCE = 33,
  TRANS_CAMPAIGN_INQUIRY = 34,
  TRANS_NAAN_INQUIRY = 36,
  TRANS_NAAN_SALE = 37,
  TRANS_NAAN_AUTH = 38,
  TRANS_ONLINE_INQUIRY = 39,
  TRANS_ONLINE_SALE = 40,
  TRANS_GAS_INQUIRY = 41,
};

#define TRAN_RECORD_SIZE 9900
// The ISO 8583 field image: every field of the field table owns a fixed slot
// (its maximum length + 2) from here on, in table order, up to byte 9897.
#define TRAN_ISO_IMAGE_OFFSET 3364
#define TRAN_ISO_IMAGE_SIZE 6534

// Record offsets of the field slots the core itself touches.
#define TRAN_SLOT_F2 3380   // PAN, 21 bytes
#define TRAN_SLOT_F4 3409   // amount, 14 bytes
#define TRAN_SLOT_F11 3459  // STAN, 8 bytes
#define TRAN_SLOT_F35 3622  // track 2, 64 bytes
#define TRAN_SLOT_F37 3686  // RRN, 14 bytes
#define TRAN_SLOT_F39 3708  // response code, 4 bytes
#define TRAN_SLOT_F41 3712  // terminal ID, 10 bytes
#define TRAN_SLOT_F52 6524  // PIN block, 10 bytes
#define TRAN_SLOT_F61 7683

struct TranObj {
  int32_t TransType;                      //    0
  int32_t nLastTransType;                 //    4
  int32_t nOrgTransType;                  //    8
  int32_t nCommType;                      //   12  2 modem, 4 IP/WiFi, 16 GPRS
  char szIssuerName[65];                  //   16
  char szIssuerType[21];                  //   81
  uint8_t _pad102[2];                     //  102
  int32_t AcqNo;                          //  104
  int32_t nStanZero;                      //  108  written only by GetStan
  char szBillID[65];                      //  112
  char szPayID[65];                       //  177
  char szInquiryID[65];                   //  242
  char szTopupPin[33];                    //  307
  char szTopupSerial[65];                 //  340
  char szVoucherName[65];                 //  405
  char szVoucherProductId[33];            //  470
  char szVoucherCategoryId[33];           //  503
  char szVoucherAmt[101];                 //  536
  char szSaleID[45];                      //  637
  uint8_t _pad682[14];                    //  682
  int32_t nTypeOil;                       //  696
  int32_t nFuelOp;                        //  700
  int32_t nBillInquiryKind;               //  704
  int32_t nQuantity;                      //  708
  uint8_t bFuelCard;                      //  712
  uint8_t _res713[11];                    //  713
  int32_t nTopupPinLen;                   //  724
  int32_t nVoucherCount;                  //  728
  int32_t nVoucherKind;                   //  732
  char szTopupMobile[13];                 //  736
  char szTopupKind[3];                    //  749
  int32_t nMultiMerchantNo;               //  752
  uint8_t bFromPcPos;                     //  756
  uint8_t bRespRecv;                      //  757
  uint8_t bIsVAS;                         //  758
  uint8_t bFlowFlag759;                   //  759  single-flow flag
  uint8_t bSaleWithID;                    //  760
  uint8_t _pad761[3];                     //  761
  int32_t nSaleEntryMode;                 //  764
  uint8_t bBalanceReq;                    //  768
  uint8_t bMultiMerchant;                 //  769
  uint8_t _pad770[2];                     //  770
  int32_t CardEntryMethod;                //  772  1 swipe, 2 contactless, -1 none
  char RespCode[2];                       //  776  no terminator
  uint8_t _pad778;                        //  778
  char szSplitAcc1[20];                   //  779
  char szSplitAcc2[20];                   //  799
  char szMerchantAmt[50];                 //  819
  char szSplitCount[3];                   //  869
  char szSplitCode[3];                    //  872
  uint8_t bSplitSale;                     //  875
  uint8_t bSaleDataFlag;                  //  876
  uint8_t bSaleType;                      //  877
  uint8_t bRefund;                        //  878
  uint8_t bEasyPurchase;                  //  879
  uint8_t bSendCardToPc;                  //  880
  uint8_t bSplitSaleWithID;               //  881
  char szSaleData2[100];                  //  882
  char szClubMemberData[10];              //  982
  char szCustomerInfo[4][150];            //  992
  char szMerchantName[100];               // 1592
  char szPinBlockHex[20];                 // 1692
  char szFuelPrice[14];                   // 1712
  char szFuelRemain[14];                  // 1726
  char szFuelBalance[14];                 // 1740
  char szFuelCardAmt[14];                 // 1754
  char szTipAmt[14];                      // 1768
  char szSaleData[500];                   // 1782
  char szFuelInfo[40];                    // 2282
  char szOrgStan[10];                     // 2322
  int32_t nMultiAcqNo;                    // 2332
  int32_t nInsuranceMerchantNo;           // 2336
  int32_t nFuelPayState;                  // 2340
  int32_t nFuelCardMode;                  // 2344
  char szFuelStan[8];                     // 2348
  char szFuelRrn[14];                     // 2356
  char szFuelCardPan[21];                 // 2370
  uint8_t bRespMismatch;                  // 2391
  uint8_t bBalanceFromMenu;               // 2392
  uint8_t bSpecialBinCard;                // 2393
  uint8_t bFuelCardSale;                  // 2394
  uint8_t bFuelIncomplete;                // 2395
  uint8_t bFixedAmountItem;               // 2396
  uint8_t bSpecialPC670000;               // 2397
  uint8_t bIsAsanKharidDarou;             // 2398
  uint8_t bSaleAlg41;                     // 2399
  uint8_t nDonationOrder;                 // 2400
  uint8_t bBillInquiry;                   // 2401
  uint8_t _pad2402[2];                    // 2402
  int32_t nDonationItem;                  // 2404
  int32_t nShiftNo;                       // 2408
  int32_t nCardProgKind;                  // 2412
  int32_t nCharityNo;                     // 2416
  uint8_t bCharity;                       // 2420
  uint8_t bCardProg;                      // 2421
  uint8_t bListAmount;                    // 2422
  uint8_t bLottery;                       // 2423
  uint8_t bRefahiTerminal;                // 2424
  char szQRRef[25];                       // 2425
  char szReceiptCode[45];                 // 2450
  uint8_t _pad2495;                       // 2495
  int32_t nBillReceiptKind;               // 2496
  int32_t nQRState[2];                    // 2500
  uint8_t bInvoice;                       // 2508
  char szInvoiceNo[15];                   // 2509
  char szQRMobile1[15];                   // 2524
  char szQRMobile2[15];                   // 2539
  char szFuelCardPanOrg[21];              // 2554
  char szTranDate[9];                     // 2575  yyyymmdd
  uint8_t NII[2];                         // 2584
  uint8_t TPDU[5];                        // 2586
  char szHostDateTime[13];                // 2591
  char szTranAmtORG[16];                  // 2604
  int32_t nGasUnit;                       // 2620
  int32_t nGasDistributor[4];             // 2624  distributor, cylinder id, kg, price
  uint8_t bGasCard;                       // 2640
  uint8_t bSaleID2;                       // 2641
  uint8_t _pad2642[2];                    // 2642
  int32_t nIsMarket;                      // 2644
  char szMarketName[50];                  // 2648
  uint8_t _pad2698[2];                    // 2698
  int32_t nMarketCount;                   // 2700
  int32_t nCampaignIdx;                   // 2704
  int32_t nCampaignCount;                 // 2708
  uint8_t bVelmorSale;                    // 2712
  uint8_t bQRPay;                         // 2713
  uint8_t bIsNeedReconnect;               // 2714
  uint8_t _pad2715;                       // 2715
  int32_t nReserved2716;                  // 2716
  char szSaleIDAccount[11];               // 2720
  uint8_t bRefahiCard;                    // 2731
  uint8_t bTashim;                        // 2732
  uint8_t _pad2733[3];                    // 2733
  int32_t nTashimNo;                      // 2736
  uint8_t bNaan;                          // 2740
  uint8_t _pad2741[3];                    // 2741
  uint8_t NaanBasket[460];                // 2744  5 lines of 92 bytes
  int32_t nNaanBasketCount;               // 3204
  int32_t nNaanBasketNo;                  // 3208
  uint8_t bAnbar;                         // 3212
  char szPanTail[6];                      // 3213
  char szEmvAppLabel[16];                 // 3219
  char szEmvAID[64];                      // 3235
  char szEmvCryptogram[64];               // 3299
  uint8_t _pad3363;                       // 3363
  uint8_t IsoImage[TRAN_ISO_IMAGE_SIZE];  // 3364  the field slots, raw
  uint8_t _pad9898[2];                    // 9898
};

// A field slot of the record by its record offset (TRAN_SLOT_F...).
inline char *TranSlot(TranObj *t, size_t recordOffset) { return reinterpret_cast<char *>(t) + recordOffset; }
inline const char *TranSlot(const TranObj *t, size_t recordOffset) {
  return reinterpret_cast<const char *>(t) + recordOffset;
}

// QR purchases of the terminal, as the host lists them.
struct QRTranRow {
  char szAmount[13];
  char szTerminal[9];  // a terminal ID of 8 characters
  char szStan[7];
  char szPan[17];
  char szDateTime[15];
  char szRrn[13];
  char szExtra[4];
};
struct QRTranList {
  int32_t nCount;
  QRTranRow rows[10];
};

// Bread basket of a subsidised-bread purchase.
struct SabadNaanRow {
  char szNameHex[64];
  char szId[10];
  char szAmount[18];
};
struct SabadNaanList {
  int32_t nCount;
  SabadNaanRow rows[15];
  int32_t nSpare;
};

extern TranObj g_TranObj;                   // the working record
extern TranObj g_BkupTranObj;               // taken before going online; parked by the pending senders
extern TranObj g_BkupTranObj_Temp;          // handed to the print thread
extern TranObj g_BkupTranObj_Khadamat_Bug;  // the packed request the answer is matched against
extern TranObj g_BkupTranObj_400_Bug_1;     // scratch of the reversal and journal checks
extern TranObj g_BkupTranObj_400_Bug_2;
extern int TransTypeMenu;  // transaction kind chosen in a menu
extern QRTranList g_QRTranObj;
extern SabadNaanList g_SabadNaanObj;
// The card of a multi-step flow, kept across record resets.
extern char m_szTempPan[21];
extern char m_szTempTrack2[40];

// The record this thread works on: a worker's own copy while a TranRecScope
// of that thread holds it (receipt printing), g_TranObj otherwise. Helpers that
// the receipts and the flows share read the record through it.
TranObj &TranRec(void);
class TranRecScope {
 public:
  explicit TranRecScope(TranObj *own);
  ~TranRecScope();
  TranRecScope(const TranRecScope &) = delete;
  TranRecScope &operator=(const TranRecScope &) = delete;

 private:
  TranObj *prev_;
};

// Zeroes the six records and the bread basket; AcqNo 1.
void ClearTranObjs(void);
// Clears the per-transaction part of g_TranObj and closes the printer.
void ResetTran(void);

#include "TranObjLayout.h"
