// What the rest of the program calls in the receipts and reports subsystem.
#pragma once
#include "ReportScreens.h"
#include "Startup.h"  // Current_YValue

// Which copy of the receipt is being printed (0 the customer's, 1 the merchant's).
extern int Customer_Copy;
// The receipt head went out ahead of the host answer.
extern unsigned char g_PrePrintFlag;

// Takes the library's DirectFB interface, creates the print canvas and loads the receipt fonts.
void InitPrinterCanvas();
// Closes the printer device when it is open; -1 then (-234 on the series without printer).
int ClosePrinter();
// Start of a new receipt.
void ResetReceiptState();
// Prints the receipt head of the current transaction while the host is awaited.
int PrePrintTrans(int tranType);
// Prints the receipt of the current transaction for the online result code.
int PrintTransaction(int onlineResult);
// Writes n bytes as 2n upper-case hexadecimal characters and a terminator; returns 2n.
int PrnBinToHex(char *out, const unsigned char *data, int n);
