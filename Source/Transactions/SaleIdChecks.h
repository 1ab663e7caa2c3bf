// Check routines of the merchants' sale IDs: weighted digit sums against the
// check characters the ID carries, some bound to the payee account and the
// purchase amount. Each returns 1 when the ID is valid, 0 when not, and shows
// nothing. An ID is digits only; any other character refuses it.
#pragma once

// Body right-aligned, check pair = S mod 99 (Alg33: S mod 9).
int CheckSaleID_Alg4(const char *id);
int CheckSaleID_Alg5(const char *id);
int CheckSaleID_Alg64(const char *id);
int CheckSaleID_Alg7(const char *id);
int CheckSaleID_Alg10(const char *id);
int CheckSaleID_Alg44(const char *id);
int CheckSaleID_Alg63(const char *id);
int CheckSaleID_Alg11(const char *id);
int CheckSaleID_Alg68(const char *id);
int CheckSaleID_Alg70(const char *id);
int CheckSaleID_Alg33(const char *id);
// Weights from the right, check pair = S mod 99.
int CheckSaleID_Alg12(const char *id);
int CheckSaleID_Alg59(const char *id);
int CheckSaleID_Alg61(const char *id);
// One modulo-11 check digit.
int CheckSaleID_Alg6(const char *id);
int CheckSaleID_Alg17(const char *id);
int CheckSaleID_Alg65(const char *id);
int CheckNationalCode(const char *id);
int CheckSaleID_Alg71(const char *id);
int CheckSaleID_Alg2(const char *id);
int CheckSaleID_Alg3(const char *id);
// Pads the ID in place to 15 digits; the buffer holds 16 bytes.
int CheckSaleID_Alg35(char *id);
// Checks g_TranObj.szSaleID; sets bSaleWithID first.
int CheckSaleID_Alg40(void);
// The ID is one of the merchant's listed IDs (SALEID25_FILE in the working directory).
int CheckSaleID_Alg25(const char *id);
#define SALEID25_FILE "SALEID25.TXT"

// Account and amount: the ID is padded in place to 17 digits (buffer of 18 bytes);
// the account comes from SALE_ALGORITHM.DATA1, a merchant's sale data or the argument,
// the amount from field 4 of g_TranObj.
int CheckSaleID_Alg1(char *id);
int CheckSaleID_Alg31(char *id);
int CheckSaleID_Alg37(char *id);
int CheckSaleID_Alg53(char *id, const char *account);
int CheckSaleID_Alg39(char *id);
int CheckSaleID_Alg42(char *id);
int pv_CheckZamyadSaipa(char *id);

// Bill and payment IDs: cycle 2..7 from the right, modulo 11.
int CheckBillID_Alg51(const char *billId);
int CheckBillID_Alg38(const char *billId);
int CheckBillID_Alg54(const char *billId);
int CheckPayID_Alg38(const char *billId, const char *payId);
int CheckPayID_Alg54(const char *billId, const char *payId);
int CheckPayID_Alg73(const char *billId, const char *payId);

// Removes the leading copies of ch in place; how many were removed.
int StripLeadingChar(char *text, char ch);
