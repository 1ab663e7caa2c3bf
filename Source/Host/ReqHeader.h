// Request header preparation: the header fields all requests share, the
// terminal and merchant identifiers and the TPDU and NII of the host that is
// to receive the request; then the request maker of the transaction type.
#pragma once

void SetCommReqField(void);
void SetCommReqFieldSpecialPay(void);
void SetCommReqFieldSpecialPayCopy(void);
void SetCommReqFieldNoMerchant(void);
void SetCommReqFieldFuelCard(void);
void SetCommReqFieldNikookari(void);
void SetCommReqFieldEMV(void);
// kind 0 parameters, 1 multi-merchant records, 2 split settlement.
void SetCommReqFieldTMSBORLU(int kind);

void SetTPDUandNIIforSpecialPay(void);
void SetTPDUandNIIforEasyPurchase(void);
void SetTPDUandNIIforBill(void);

// out := a + b as 12 digits (a carry out of the twelfth digit is dropped).
// Inputs of more than 12 digits or with other characters give an empty out.
void AddDecStr12(const char *a, const char *b, char out[13]);
// 1 when the easy-purchase TPDU and NII were stored from SALE_ALGORITHM.DATA1.
int StoreEasyPurchaseTPDU(void);
int SelectEnabledMerchant(void);
void CopyTempCardToTran(void);
// Amount dialog of the Iranian purchase (1 to 9 digits): on success the
// amount left-padded with "0" to 10 digits in out (11 bytes) and 0; otherwise
// the dialog's result in its low 8 bits, out untouched.
int GetAmountIranianPurchase(char *out);
