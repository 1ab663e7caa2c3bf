// Receipt pictures: logos named in the configuration, the tax image, Code 128
// barcodes drawn in the barcode font and QR codes made by zint.
#pragma once

void PrintLogo(const char *key, int advance);
void PrintImageByKey(const char *key, int advance);
void PrintTaxImage();
void MakeCode128C(const char *digits, char *out);
void PrintBarcode128(const char *digits);
// 0 when the QR file was written; -1 when the text could not be encoded (no file is left then).
int MakeQRImage(const char *text);
int MakeQRImageNoBuffer(const char *text);
void PrintQRCode(const char *text);
void PrintBarcodeImage();
