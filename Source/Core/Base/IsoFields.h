// The ISO 8583 field table. Requests and answers live in the field image of
// the transaction record: every defined field owns a fixed slot of MaxLen + 2
// bytes in table order. The slot offsets are what the journal files hold, so
// the table must never change.
#pragma once
#include <stddef.h>
#include <stdint.h>

enum IsoDataType : uint8_t {
  ISO_ASCII = 0,   // characters as they are
  ISO_BINARY = 1,  // raw bytes
  ISO_BCD = 2,     // hex digits, two per byte
  ISO_TRACK = 3,   // track digits, two per byte, "=" as nibble D
  ISO_END = 5,
};

enum IsoLenType : uint8_t {
  ISO_LLVAR = 0,   // one BCD length byte
  ISO_LLLVAR = 1,  // hundreds byte, then a BCD byte
  ISO_FIXED = 2,
};

struct IsoFieldDef {
  int32_t FieldNo;
  uint8_t DataType;
  uint8_t LenType;
  uint16_t MaxLen;
};

// Where the field image starts in the 9,900-byte record and how long it is.
constexpr int ISO_IMAGE_OFFSET = 3364;
constexpr int ISO_IMAGE_SIZE = 9898 - ISO_IMAGE_OFFSET;
// The frame buffer holds 1,024 bytes: a 2-byte length word, the 5-byte TPDU
// and the message.
constexpr int ISO_FRAME_SIZE = 1024;
constexpr int ISO_MAX_MESSAGE_LEN = ISO_FRAME_SIZE - 5 - 2;
// Result of IsoPack / IsoUnpack when the message type (field 0) fails: minus
// the field number would read as 0.
constexpr int ISO_ERR_MTI = -100;

inline constexpr IsoFieldDef g_IsoFieldDefinition[65] = {
    {0, ISO_BCD, ISO_FIXED, 4},         {1, ISO_BINARY, ISO_FIXED, 8},     {2, ISO_TRACK, ISO_LLVAR, 19},
    {3, ISO_BCD, ISO_FIXED, 6},         {4, ISO_BCD, ISO_FIXED, 12},       {5, ISO_BCD, ISO_FIXED, 12},
    {7, ISO_BCD, ISO_FIXED, 10},        {9, ISO_BCD, ISO_FIXED, 8},        {11, ISO_BCD, ISO_FIXED, 6},
    {12, ISO_BCD, ISO_FIXED, 6},        {13, ISO_BCD, ISO_FIXED, 4},       {14, ISO_BCD, ISO_FIXED, 4},
    {16, ISO_BCD, ISO_FIXED, 4},        {17, ISO_BCD, ISO_FIXED, 4},       {19, ISO_BCD, ISO_FIXED, 3},
    {20, ISO_BCD, ISO_FIXED, 3},        {21, ISO_BCD, ISO_FIXED, 3},       {22, ISO_BCD, ISO_FIXED, 3},
    {23, ISO_BCD, ISO_FIXED, 3},        {24, ISO_BINARY, ISO_FIXED, 2},    {25, ISO_BCD, ISO_FIXED, 2},
    {26, ISO_BCD, ISO_FIXED, 2},        {27, ISO_BCD, ISO_FIXED, 11},      {28, ISO_BCD, ISO_FIXED, 8},
    {29, ISO_BCD, ISO_FIXED, 8},        {32, ISO_BCD, ISO_FIXED, 8},       {33, ISO_BCD, ISO_FIXED, 11},
    {34, ISO_BCD, ISO_FIXED, 28},       {35, ISO_TRACK, ISO_LLVAR, 62},    {37, ISO_ASCII, ISO_FIXED, 12},
    {38, ISO_ASCII, ISO_FIXED, 6},      {39, ISO_ASCII, ISO_FIXED, 2},     {41, ISO_ASCII, ISO_FIXED, 8},
    {42, ISO_ASCII, ISO_FIXED, 15},     {43, ISO_BCD, ISO_FIXED, 40},      {44, ISO_BCD, ISO_FIXED, 25},
    {46, ISO_BINARY, ISO_LLLVAR, 900},  {47, ISO_BINARY, ISO_LLLVAR, 900}, {48, ISO_BINARY, ISO_LLLVAR, 900},
    {49, ISO_BCD, ISO_FIXED, 3},        {50, ISO_BCD, ISO_FIXED, 3},       {52, ISO_BINARY, ISO_FIXED, 8},
    {54, ISO_BINARY, ISO_LLLVAR, 12},   {55, ISO_BINARY, ISO_LLLVAR, 900}, {56, ISO_ASCII, ISO_FIXED, 29},
    {60, ISO_BINARY, ISO_LLLVAR, 200},  {61, ISO_BINARY, ISO_LLLVAR, 999}, {62, ISO_BINARY, ISO_LLLVAR, 200},
    {63, ISO_BINARY, ISO_LLLVAR, 1000}, {64, ISO_BINARY, ISO_LLLVAR, 8},   {-1, ISO_END, 0, 0},
};

// Offset of a field's slot from the start of the field image, -1 for a field
// without a row.
constexpr int IsoSlotOffset(int fieldNo) {
  int off = 0;
  for (const IsoFieldDef &d : g_IsoFieldDefinition) {
    if (d.DataType == ISO_END) break;
    if (d.FieldNo == fieldNo) return off;
    off += d.MaxLen + 2;
  }
  return -1;
}
constexpr int IsoSlotMaxLen(int fieldNo) {
  for (const IsoFieldDef &d : g_IsoFieldDefinition) {
    if (d.DataType == ISO_END) break;
    if (d.FieldNo == fieldNo) return d.MaxLen;
  }
  return 0;
}
// Offset of a field's slot in the whole record.
constexpr int IsoRecordOffset(int fieldNo) { return ISO_IMAGE_OFFSET + IsoSlotOffset(fieldNo); }

static_assert(IsoRecordOffset(2) == 3380 && IsoRecordOffset(11) == 3459 && IsoRecordOffset(35) == 3622 &&
                  IsoRecordOffset(39) == 3708 && IsoRecordOffset(48) == 5612 && IsoRecordOffset(61) == 7683 &&
                  IsoRecordOffset(63) == 8886 && IsoRecordOffset(64) == 9888,
              "the field image is the journal file format");
static_assert(IsoSlotOffset(64) + 8 + 2 == ISO_IMAGE_SIZE, "the image ends at byte 9898");
