// The merchant's special kind of sale (SALE_TYPE.STATUS) and the predicates by
// which the requests, receipts and flows ask which one is in force. Each reads
// the store anew; those that need the record's bSaleType test it first.
#pragma once

int IsSaleTypeStatus1(void);
int IsSaleType2(void);
int IsSaleType3(void);
int IsSaleType4(void);
int IsSaleType5(void);
int IsSaleType6(void);
int IsSaleType7(void);
// Also switches predial off for good when it answers 1.
int IsSaleType8Alg5(void);
int IsSaleType8Alg6(void);
int IsSaleType8Alg40(void);
int IsSaleAlg38Flag(void);
