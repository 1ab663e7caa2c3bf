// Reprints of approved transactions from the journal, and the merchant chooser
// of the range reports and cash-desk screens.
#pragma once
#include <stdint.h>

// Each leaves the record it found in g_TranObj and prints it as a duplicate.
// The entry's result when it was cancelled or timed out, else the message box's
// key or 0.
int ReprintByTrace(void);
int ReprintByRRN(void);
int ReprintLast(void);

// tid holds 9 bytes, name 40. 0 after "all merchants" (oneMerchant := 0, the
// first merchant's identifiers), the merchant list's result after "the active
// one" (oneMerchant := 1), 22 when left.
int SelectReportMerchant(char *tid, char *name, uint8_t *oneMerchant);
// One of the enabled merchants; tidOut holds 9 bytes, nameOut 40. 0 chosen, 22 left.
int SelectMerchantForReport(char *tidOut, char *nameOut);

// 1 when the text reads as a month (1-12), a day (1-31), or a four-digit year
// of the date entry (1394-1408).
int IsValidMonth(const char *text);
int IsValidDay(const char *text);
int IsValidYear(const char *text);
