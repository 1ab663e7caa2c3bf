// Small steps shared by the sale-ID, sale-type and merchant-data files.
#pragma once
#include <stdint.h>

// Field 4 := the digits right-aligned with '0' to 12; false, field untouched, when
// the text is not digits or has more than 12 significant ones. Empty is zero.
bool SetAmount12(const char *digits);
// Field 4 as a number; -1 when it is not 1..12 digits.
int64_t Field4Amount(void);
// Fields 41 and 42 from a "terminal*merchant" pair; false, fields untouched, when
// either part does not fit its slot (8 and 15 characters) or a part is missing.
bool SetTidMidFromPair(const char *pair);
// The two parts of such a pair (tid 9 bytes, mid 16 bytes at least); false when they do not fit.
bool SplitPair(const char *pair, char *tid, char *mid);
// The general entry dialog (digits only, first font) into out (size bytes);
// true when accepted.
bool AskDigits(const char *title, const char *prompt, int minLen, int maxLen, char *out, int size);
// A value of text that fits dst (size bytes) with its terminator; false, dst untouched, if not.
bool CopyFits(char *dst, int size, const char *src);
