// The ISO 8583 codec over the field table of the record's field image.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "IsoFields.h"

const IsoFieldDef *IsoFieldFind(const IsoFieldDef *table, int fieldNo);

// Packs the image into out (message type, bitmap, fields; no TPDU). Fails
// with -n for field n that is empty, too long or does not fit outMax bytes.
int IsoPack(const IsoFieldDef *table, const unsigned char *image, unsigned char *out, unsigned short *outLen,
            unsigned short outMax = ISO_MAX_MESSAGE_LEN);
// Unpacks msgLen bytes of a message into the image. Fails with -n for field n
// that is longer than its slot or runs past the message, -1 for a secondary
// bitmap or a field the table does not define.
int IsoUnpack(const IsoFieldDef *table, const unsigned char *msg, unsigned short msgLen, unsigned char *image);

// Bitmap of 8-byte groups; avail bounds how far a chain of groups is followed.
int BitmapLength(const unsigned char *bitmap, int avail = 8);
void BitmapSetBit(unsigned char *bitmap, int n);
void BitmapClearBit(unsigned char *bitmap, int n);
int BitmapTestBit(const unsigned char *bitmap, int n);

unsigned char ByteToBcd(int value);
int BcdToByte(unsigned char b);
int IntToDecStr(char *buf, unsigned long value, int width);
int BinToHexText(char *out, const unsigned char *bytes, int n);

// Slot access for the writers of the image.
inline unsigned char *IsoSlot(unsigned char *image, int fieldNo) { return image + IsoSlotOffset(fieldNo); }
inline const unsigned char *IsoSlot(const unsigned char *image, int fieldNo) { return image + IsoSlotOffset(fieldNo); }
// Text slot: the text NUL-terminated, rest of the slot zeroed. A text longer
// than MaxLen leaves the slot empty, so that the packer refuses the field
// instead of sending a cut value.
void IsoSetText(unsigned char *image, int fieldNo, const char *text);
// Variable byte slot: big-endian length word and the bytes; more than MaxLen
// bytes leave the slot empty, as above.
void IsoSetBytes(unsigned char *image, int fieldNo, const void *data, int n);
int IsoGetLength(const unsigned char *image, int fieldNo);
