// The QR purchase and the QR payment link (ManageQRTrans, VelmorQRSale in
// TransEntries.h) and their screens.
#pragma once

#define Bmp_Display_QR_Menu "../images/qrmenu.png"

// The invoice reference of the last new QR purchase, which the inquiries send
// (kept with the receipt that prints it).
extern char QRTranRRN_[15];

// One QR exchange of the record as set up (showQr 1: the payment request, whose
// code is shown): 1 when it was approved and the customer chose to check the
// payment, else 0.
int DoQRInquiry(int showQr);
// 1 new purchase, 2 inquiry of the last one, 3 the list, 0 cancel, -2 after 10 s.
int QRMenu(void);
// The text as a QR code under "print?": 1 print, 0 no print (also when nobody
// answers within QRTRANSACTION.QUESTIONTIMEOUT seconds).
int ShowQRAskPrint(const char *text);
// The QR code of the last answer: 1 check again, 0 stop, -2 nobody answered.
int ShowQRAskRetry(void);
// The payment link of the campaign wallet for a 12-digit amount and the clock's
// date (yyyymmdd) and time (hhmmss), with the current trace number: its length,
// or -1 (out empty) when it does not fit size bytes.
int MakeQRPayLink(const char *amount12, const char *date, const char *time, char *out, int size);
