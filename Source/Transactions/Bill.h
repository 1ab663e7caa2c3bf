// Bill payment: the terminal's own flow, the barcode scanner's step and the
// cash-register variant, with the steps the other bill callers share.
#pragma once

// The three entries themselves are declared with the other flows in TransEntries.h.

// The title of a bill by its service code (the digit before the last one).
const char *BillServiceTitle(const char *billId);
// "مبلغ قبض" with the grouped amount under title: DispYesNo's answer.
int AskBillAmount(const char *title, const char *amountDigits);

// The inquiry's bill kind (1-4) into nBillInquiryKind; left as it was when the list is left.
void SelectBillType();

void ShowBarcodeScannerScreen(void);
// Waits (up to 120 s) for Enter, back, cancel or a touch; 1.
int ShowBarcodeMenuScreen(void);
// Reads a scan from the key stream within 25 s: 1 with the bill ID (13
// characters) and the payment ID without leading zeros, each buffer holding at
// least 26 bytes; 0 on cancel, the time-out, a scan under 4 characters, a key
// code above 0xFF, or more than 127 codes before the carriage return.
int ScanBillBarcode(char *bill, char *pay);
// The scan with its check digits, the amount question and, when a card has
// been read, the PIN: 1 when all passed, else 0.
int GetBillIDPaymetFromBarcode(char *bill, char *pay);
// A scan straight into the bill flow, then every record cleared and the link hung up.
void BillPayFromBarcode(void);
