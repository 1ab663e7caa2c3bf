// The sale ID of a purchase under the merchant's sale algorithm (SALE_ALGORITHM.NO):
// asked with the rule's limits or built from configuration, checked, and left in
// g_TranObj for the request and the receipt.
#pragma once

// 1 accepted or built, 0 cancelled or refused.
int ProcessSaleID(void);
// The same for a per-merchant rule number n.
int CheckSaleIDForAlg(int n);
int SelectMultiMerchantSaleID(void);
int SelectInsuranceKind(void);
// Builders of algorithms 26, 45 and 41: 1 built, 0 cancelled.
int SelectSaleIDKind(void);
int GetReligiousPaymentID(void);
int GetDairySaleData(void);
// Year digit (index 10) and day number (indices 11..13) of a 17-digit ID.
int GetSaleIDYearDigit(const char *id);
int GetSaleIDDayNo(const char *id);
// The date test of a dated 17-digit ID against today's Solar Hijri date; withYear
// also compares the ID's year, read in the decade nearest to today's.
int CheckSaleIDDate(const char *id, int withYear);
