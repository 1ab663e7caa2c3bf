// Market items (names and prices of the MARKET family) and the terminal identity
// a purchase takes: pairs of SALE_ALGORITHM.DATA1, a second bank's merchant, or
// one merchant of a terminal with several.
#pragma once

// Amount steps of market modes 1..5 and 6: 0 accepted, 25 left or refused,
// 27 zero amount, 72 twelve significant digits.
int GetAmount_Market(unsigned char ask, unsigned char tip, int marketMode, unsigned char withOther);
int GetAmount_Market_Alg56(unsigned char withOther);
// amountOut holds 12 bytes. 0 an item with its amount, 1 the amount is typed, 22 left.
int SelectMarketAmount(char *amountOut, int marketMode, unsigned char withOther);
// list 1 amounts, 2 names. 0 chosen, 1 "other" chosen, 22 left.
int SelectMarketName(char *amountOut, unsigned char withOther, int list);

// 1 set; 0, fields untouched, when the pair is missing or does not fit the fields.
int SetTidMidFromData1(void);
int SetTidMidWelfare(int cardKind);
int SetTidMidFromData1Part2(void);
int SetTidMidFromData1Part3(void);
// 1 done, 0 left, 22 card refused.
int SelectServiceKind(void);
// 0 confirmed, 22 not found or declined.
int SelectSecondBankMerchant(int n);
