// Amount texts, separated-field readers, Farsi labels and card-track helpers.
// Results in static buffers stay valid until the same routine runs again.
#pragma once
#include <stddef.h>
#include <stdint.h>

char *InsertSeparator(char *text, char separator, int group);
void StripLeadingZeros(char *text);
void LeftPadZeros(char *text, int width);
// At most 18 characters; longer input gives the empty text.
const char *FormatAmountComma(const char *text);
// out holds at least 13 bytes; an identifier of fewer than 5 or more than 14
// characters gives the empty text.
void GetBillAmountFromPayId(const char *payId, char *out);
int AmountAddDecimalPoint(char *text);
int BcdAmountToStr(const unsigned char *bcd6, char *out);
const char *DigitsToFarsi(const char *text);
int CountLeadingDigits(const char *text, int n);
int LeadingDigitsToInt(const char *text, int n);

// Field n (from 0) of a separated text copied into out; NULL, out untouched,
// when the text has fewer than n separators. The bounded forms also give NULL,
// out untouched, when the field does not fit outSize bytes with its terminator.
char *GetTokenDollar(const char *text, int n, char *out);
char *GetTokenStar(const char *text, int n, char *out);
char *GetTokenPipe(const char *text, int n, char *out);
char *GetTokenBackslash(const char *text, int n, char *out);
char *GetTokenDollar(const char *text, int n, char *out, size_t outSize);
char *GetTokenStar(const char *text, int n, char *out, size_t outSize);
char *GetTokenPipe(const char *text, int n, char *out, size_t outSize);
char *GetTokenBackslash(const char *text, int n, char *out, size_t outSize);

// Value n (1-based) of a list "count*v1*v2..."; 0 below 1, past the count or missing.
int GetStarListValue(const char *list, int n);
const char *SplitAtChar(const char *text, char separator, char *out);

const char *GetTransTypeName(int type);
const char *GetPersianOrdinal(int n);
int IsMultipleOf20(int n);

// 0 with the account number in out (at least 20 bytes), or 12. Writes a
// terminator into track2[37] and track3[104].
int GetPanFromTrack(char *out, char *track2, char *track3);
int IsYektaIdSet(void);
int CheckTranAllowed(void);

void BeepLong(void);
void BeepTriple(void);
void BeepShort(void);
// "20yymmddhhmmss" from the clock; out holds 15 bytes.
void GetDateTimeHex(char *out);
