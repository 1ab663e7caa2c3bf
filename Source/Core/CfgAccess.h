// One-key accessors and predicates over the configuration key store. Nothing
// is cached: every call reads the store afresh.
#pragma once
#include <stddef.h>
#include <stdint.h>

// The key's text, at most size - 1 characters (empty when missing or longer).
void CfgText(const char *key, char *buf, int size);
// The key's text read with size bytes, as a number (atoi rules, clamped to int).
int CfgNumber(const char *key, int size);
// The leading decimal number of a text; 0 when it starts with no digit, clamped to int.
int TextToInt(const char *text);
// The same in 64 bits, for amounts of up to 18 digits.
int64_t TextToInt64(const char *text);

// Settings of a fixed form, checked where they are read. A value of another
// form is refused with a console line naming the key (never its value, which
// may be a secret): it is never read as a part of itself, "80a0" is no port 80.
// The key's text when it is 1 to maxLen decimal digits (size > maxLen); else
// false and buf empty. Missing says whether the key was absent or empty.
bool CfgDigitText(const char *key, char *buf, int size, int maxLen, bool *missing = nullptr);
// A TCP port: 1 to 65535 in digits alone; -1 otherwise (also when missing).
int CfgPort(const char *key);
// The length of a list: 0 to max in digits alone, 0 when the key is missing or
// empty; -1 for any other value.
int CfgListCount(const char *key, int max);
// The terminal's own identifiers as the configuration check wants them: a
// terminal ID of 4 to 8 digits, a merchant ID of 7 to 15.
bool TerminalIdSound(const char *text);
bool MerchantIdSound(const char *text);

// A setting that cannot be used, told on the screen (3 s, or until a key) and
// on the console.
void TellSettingFault(const char *title, const char *line1, const char *line2);

int GetQRInvoiceNumber(void);
int GetPCPOSType(void);
int GetPCPOSPort(void);
int GetPCPOSPinpadType(void);
int GetPCPOSVer(void);
int GetTwoLines(void);
int GetSecondPrintBill(void);
int GetAutoRRN(void);
int ReadSecondPrintFast(void);
int GetFactoryMode(void);
int GetLimitShowTranWithPass(void);
int IsSecondPrintSet(void);
int IsPrintSerial(void);
int IsMultiMerchant(void);
int IsSpecialSalePrint(void);
int GetBarcodeMode(void);
int GetQRCodeMode(void);
int GetPinpadMode(void);
int GetPinpadMode2(void);
int GetPCPOSSwipe(void);
int IsExternalCalculator(void);
int IsChabaharSpecialBill(void);
int GetPCPOS(void);
int GetShiftAutoChange(void);
int GetShiftStatus(void);
int GetShiftNo(void);
int GetFastSale(void);
int IsUp50(void);
int IsTaxOrg(void);
int IsScheduleReverse(void);

int IsSaleType_Alg43_68_69(void);
int IsSaleType_Alg68_69(void);
int IsSaleAlg46_56(void);
int IsSaleAlg50(void);
int IsSaleAlg53(void);
int IsUnderPrintLimit(void);
int GetSecondPrintFast(void);
int IsSecondPrint(void);
// Terminal identifier chosen for a report or a deletion.
extern char m_szTerminal[11];
// 1 when the text (from outside) is the MID (TID) of the terminal's first
// merchant or of merchants 2 to 8; the TID's match sets the record's merchant.
int FindMerchantMID(const char *mid);
int FindMerchantTID(const char *tid);
// 1 when m_szTerminal is the terminal's own (first acquirer's) identifier.
int IsMainTerminalId(void);
// buffer holds at least 50 bytes.
int GetMerchantNameForTerminal(char *buffer);
int IsFixedBinGroupCard(void);
int IsFixedBinCard(void);
int FindPanPrefixInList(const char *list, int m);
void SetNeedReconnect(void);
int SetSpecialTranByBin(void);
int IsTashimActive(void);
int GetMarketMode(void);
int CheckVelmorCardBin(void);
int IsTMSUpdatePending(void);
void InsertShiftNoToTransaction(void);

void ResetShift(void);
void SetPCPOSSwipe(void);
void SetCalculatorDevice(void);
