// The transaction receipts: frame, bodies, sections and the helpers they share.
#pragma once
#include "Jalali.h"
#include "PrintCanvas.h"
#include "PrintImages.h"
#include "TranObj.h"

#include <stdint.h>
#include <initializer_list>

extern int Customer_Copy;
extern unsigned char g_PrePrintFlag;
extern int g_hasHeader;

int PrintTransaction(int result);
int PrePrintTrans(int type);
void PrintReceiptHeader();
void ResetReceiptState();
void SetMerchantCopy();

void PrintSuccessTrans(int type, int live, int compact);
const char *MakeReceiptCode();

void PrintFailTrans(int type);
void PrintFuelCardTrans(int result);
void PrintFuelSuccessBody(int type, int live);
void PrintFuelFailBody(int type);

void PrintDuplicateTrans(int type, int compact);
void PrintVelmorQRReceipt(char *date, char *time, const char *link);
void PrintQRTransReceipt(int ignored, int index);

const char *GetGravePlaceName(int index);
const char *GetFuelKindName(int code);
bool FuelKindIsKilogram(int code);

// Receipt sections of special transactions.
bool PrintVoucherBody(int live, int compact, const JalaliDate &date, const char *time);
void PrintVoucherEnd();
void PrintCampaignSection(int type);
void PrintNaanSection();
void PrintSaleTypeSection();
void PrintAmountSection();
// The campaign's unit digit and word for the chosen campaign ('\0' and "" without one).
char CampaignUnit(const char **word);

// Helpers.
struct ReceiptClock {
  JalaliDate date;
  char time[8];
};
// From the terminal clock (date and time).
ReceiptClock ClockNow();
// The terminal's year with field 13, the time from field 12; the clock when both are empty.
ReceiptClock ClockFromRecord(bool clockWhenEmpty);
// A field's text (zero-terminated, empty when absent).
const char *FieldText(int fieldNo);
// The trace number shown: szOrgStan when set, else field 11. The record keeps its own.
const char *ReceiptStan();
// "%s ریال" of the digits without leading zeros, grouped by three.
const char *AmountText(const char *digits);
// The digits without leading zeros, grouped by three (no currency word).
const char *GroupedDigits(const char *digits);
int64_t FieldAmount();
// "%.6s******%.4s" of a card number.
const char *MaskPan(const char *pan);
// SetSpecialTranByBin for the printout: the record is left as it was.
int SpecialBinForPrint();
// The terminal identifier of the head: the top-up host's for a top-up, field 41
// for chosen/special merchants, else the acquirer's.
void HeadTerminalId(int type, char *out, int size, bool anbarKeys);
void PrintFooter(int readSize);
void PrintSerialLine();
// Reference and trace: one line "STAN/RRN" (and a tight feed when asked), or two lines by TERMINAL.TWOLINES.
void PrintReferenceLines(bool tightAfterOne);
void PrintOneLineReference(bool tight);
void PrintContactlessBlock();
void PrintTaxBlock();
void PrintResponseText();
void PrintTitleFormat(const char *fmt, const char *w, const char *l);
void PrintCharityText();
const char *CharityName(char *buf, int size);
const char *BillTitle();
bool IsType(int type, std::initializer_list<int> types);
bool RespOk();
// The text itself when it is plain ASCII, else its visual order for printing.
const char *PrnAuto(const char *text);
void FuelCardTitle(int type, const char *L);
bool DuplicateTitle(int type, const char *L);
bool OwnReversalOnFile();
void PrintTimeDateLine(const ReceiptClock &c);
void PrintBarcodeOfMode();
void PrintShiftLine(int shiftNo);
void PrintYektaLine();
void ShowPendingLottery();
