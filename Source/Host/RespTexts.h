// The Farsi text of a host response code, for the result screen and for the
// receipt, in three pairs of tables: standard, fuel and gas card, campaign and QR.
#pragma once
#include <stddef.h>

// What every caller's buffer holds: the longest text with its code and a terminator.
constexpr size_t RESP_TEXT_SIZE = 129;

// Screen texts: the text alone, or the failure text, a line feed and the code.
// Only "00" reads as success: an empty, non-numeric or other zero code such as
// "0" or "+0" takes the failure text. out holds RESP_TEXT_SIZE bytes.
char *ConvRespCode1(const char *code, char *out);
char *ConvRespCodeSpecial(const char *code, char *out);
char *ConvRespCodeCampaign(const char *code, char *out);
// Receipt texts: the text, a blank and the code (success alone); the error
// word, a blank and the code for a code without a text; the failure text alone
// for an empty code (and, on the standard receipt, a negative one).
char *ConvRespCode2(const char *code, char *out);
char *ConvRespCodeSpecialPrint(const char *code, char *out);
char *ConvRespCode3(const char *code, char *out);

// The same texts for a buffer of outSize bytes: cut, between characters, to
// what fits with the terminator.
char *ConvRespCode1(const char *code, char *out, size_t outSize);
char *ConvRespCodeSpecial(const char *code, char *out, size_t outSize);
char *ConvRespCodeCampaign(const char *code, char *out, size_t outSize);
char *ConvRespCode2(const char *code, char *out, size_t outSize);
char *ConvRespCodeSpecialPrint(const char *code, char *out, size_t outSize);
char *ConvRespCode3(const char *code, char *out, size_t outSize);

// Text checks: 0 when valid, 1 otherwise.
int CheckYearMonth(const char *text);  // YYMM, month 01..12
int CheckTimeText(const char *text);   // HHMMSS
int CheckDateText(const char *text);   // YYYYMMDD, Gregorian
// value / 100 as "%d.%02d"; the length written.
int FormatHundredths(char *out, int value);
// Modulus-11 check character of an identifier of 6 to 26 characters: mode 1
// the last character, mode 2 the one before it. 1 valid, -1 otherwise.
int CheckMod11Id(const char *text, int mode);
