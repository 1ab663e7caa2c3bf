// What host messaging uses of the core, the screen toolkit and transaction
// processing. Entries whose own headers are not in the tree yet are declared
// here with the signatures of those headers.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "Journal.h"
#include "Startup.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "pos_system.h"

// Configuration accessors.
int GetAutoRRN(void);
int IsMultiMerchant(void);
int IsExternalCalculator(void);
int GetQRInvoiceNumber(void);
int IsSaleType_Alg43_68_69(void);

// Sale types of the transaction in hand.
int IsSaleType2(void);
int IsSaleType3(void);
int IsSaleType5(void);
int IsSaleType6(void);
int IsSaleType7(void);
int IsSaleType8Alg40(void);
int IsSaleType8Alg5(void);
int IsSaleTypeStatus1(void);

// Card kept across a record reset by multi-step special sales.
extern char m_szTempPan[21];
extern char m_szTempTrack2[40];

// Terminal clock as "20yymmdd" and "hhmmss"; set from yymmddhhmmss.
void GetDateTime(char *date, char *time);
int SetDateTime(const char *text);

// Solar Hijri calendar.
struct JalaliDate {
  int32_t year;
  int32_t month;
  int32_t day;
};
JalaliDate GregorianToJalali(const char *date);
int JalaliDayOfYear(int month, int day);

// Conversions and field lists.
void HexToBytes(const char *text, unsigned char *out, int n);
char *GetTokenStar(const char *text, int n, char *out, size_t outSize);

// Chip data of the last contactless read, for fields 55 and 56.
extern unsigned char _Field55[512];
extern int _Field55_Len;
extern char EMV_9F60[64];
