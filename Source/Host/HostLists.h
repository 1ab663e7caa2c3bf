// Lists that host answers carry and that requests, screens and receipts read,
// their parsers, the campaign menu and the campaign discount.
#pragma once
#include <stdint.h>

#include "TranObj.h"  // QRTranList, SabadNaanList

// A discount campaign of the Velmor card network.
struct VelmorCampaign {
  char szName[128];   // display form, UTF-8
  char szId[5];       // sent by the campaign requests
  char cUnit;         // amount unit digit, "0" the rial
  char szPercent[3];  // discount percentage
  char szMax[7];      // largest discount
  char szMin[7];      // smallest discount
  char szValue7[4];
  char cValue8;
  char cValue9;
  char szValue10[3];
};
static_assert(sizeof(VelmorCampaign) == 160, "campaign record layout");

constexpr int VELMOR_CAMPAIGN_ROWS = 6;
extern VelmorCampaign _VelmorCampaign[VELMOR_CAMPAIGN_ROWS];

// The chosen campaign of the record, or null when none (or out of range) is chosen.
const VelmorCampaign *ChosenCampaign(void);

// Gas distributors of a gas sale.
struct GasMovazeRow {
  char szName[32];
  char szCode[4];
};
struct GasMovazeList {
  int32_t nCount;  // as announced; rows beyond the capacity are not kept
  GasMovazeRow rows[10];
};
static_assert(sizeof(GasMovazeList) == 364, "distributor list layout");

// Gas cylinders of a gas sale.
struct GasSilandrRow {
  char szSize[3];  // kilograms
  char szCode[3];
  char szValue[14];
};
struct GasSilandrList {
  int32_t nCount;
  GasSilandrRow rows[10];
};
static_assert(sizeof(GasSilandrList) == 204, "cylinder list layout");

// Gas card inquiry: kind 0 nothing recognised, 1 a "C" answer, 2 a "B" answer.
struct GasInquiry {
  int32_t nKind;
  int32_t nQuantity;
  int32_t nValue;
};
// Fuel card inquiry.
struct OilInquiry {
  int32_t nKind;
  int32_t nLitres;
};

// Card ranges of the Velmor campaigns.
struct VelmorBinList {
  char szBin[64][17];
  uint8_t nCount;
};
static_assert(sizeof(VelmorBinList) == 1089, "card range list layout");

extern GasMovazeList g_GasMovazeObj;
extern GasSilandrList g_GasSilandrObj;
extern GasInquiry g_GasInquiryObj;
extern OilInquiry g_OilInquiryObj;
extern VelmorBinList g_VelmorObj;

// The characters before the first separator: their count, copied to out with a
// terminator unless lengthOnly is set; 0 (out untouched) without the separator,
// -1 without a text. The caller sizes out.
int GetNextField(const char *text, char *out, char separator, int lengthOnly);
// Packs digitCount hex digits two to a byte, right-aligned in the outLen bytes of
// out. 0, with out zeroed, for a character that is no digit (or a letter with
// decimalOnly set); 1 otherwise.
int PackDigitText(unsigned char *out, const char *digits, int outLen, int digitCount, int decimalOnly);

// List parsers of the answer texts (length bytes, without terminator). Each
// record is emptied first; a count above the capacity is kept as announced and
// only the rows that fit are read; a value longer than its slot leaves the slot
// empty.
void ParseQRTranData(const char *text, int length, QRTranList *list);
// Also stores the rows as NAAN.COUNT and NAAN._n.NAME, .ID, .AMOUNT.
void ParseNaanList(const char *text, int length, SabadNaanList *list);
void ParseGasMovazeList(const char *text, int length, GasMovazeList *list);
void ParseGasSilandrList(const char *text, int length, GasSilandrList *list);
void ParseGasInquiry(const char *text, int length, GasInquiry *rec);
void ParseOilInquiry(const char *text, int length, OilInquiry *rec);
// Campaigns into _VelmorCampaign (at most 6 kept) and the announced count into
// nCampaignCount of the record. 0.
int _FillCampaignStructure(const char *text, int length);

// The campaigns the last answer gave and _VelmorCampaign holds: at most the
// count announced, the rows that fit, and only rows the text carried.
int StoredCampaignCount(void);
// The campaign menu over the campaigns kept: 1..6 chosen, 0 none.
int ShowCampaignList(void);
// The amount after the chosen campaign's discount as a decimal text (out holds
// 13 bytes); the amount itself when no campaign is chosen; empty for an amount
// over 12 digits.
void CalcCampaignDiscount(const char *amount, char *out);
