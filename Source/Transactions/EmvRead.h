// The contactless EMV card read: six commands to the card in the field, and
// everything the online purchase needs from it (track 2 equivalent, card number,
// application and label, ICC data for field 55).
#pragma once

#include <stdint.h>

#include "TransEntries.h"

// Handle of the contactless reader, opened by the contactless card wait.
extern int _NFC_Handle;
// Tag 57 of the last read, as upper-case hex text.
extern char EMV_Track2[64];

// The setting that holds the four letters the cryptogram command carries.
#define EMV_LETTERS_KEY "TRANSACTION.EMVLETTERS"

// Reads the card with the amount digits (no leading zeros needed, at most 12):
// 1 card read and field 55 built; 2 the reader reports no card ready; 3 a
// command got no answer or an error status, the card data is unusable, or the
// cryptogram is missing (the card is deactivated first).
int ReadContactlessEmv(const char *amount);

// text left-padded with fill to width characters into out (width + 1 bytes);
// a text of that length or longer is copied unchanged.
void PadLeft(int width, char fill, const char *text, char *out);
// Up to 12 amount digits as 6 BCD bytes, right-aligned. 0, or -1 (out untouched)
// for more than 12 digits or another character.
int AmountToBcd6(const char *amount, unsigned char out[6]);
