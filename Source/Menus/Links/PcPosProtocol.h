// The cash register's request and reply texts: the request parser with its
// bounds, the reply and error answers, the MD5 check values, and the framing
// that tells where a request ends. Pure functions on caller buffers: no
// settings, no record, no device, so the cash-register loops, the PIN-pad and
// external-device code and the fuzz target share them.
#pragma once
#include <stddef.h>

#define PCPOS_STX 0x02
#define PCPOS_EOT 0x04
// The receive buffer: a request is at most 1023 bytes.
#define PCPOS_MAX_REQUEST 1023

// Upper limits of the request's variable fields (the record slots they go to).
#define PCPOS_MAX_MID 16
#define PCPOS_MAX_ACCOUNT_A 18
#define PCPOS_MAX_ACCOUNT_B 19
#define PCPOS_MAX_AMOUNTS 4
#define PCPOS_MAX_LIST 299
#define PCPOS_MAX_SALE_ID 30
#define PCPOS_MAX_T0 6
#define PCPOS_MAX_T1 30
#define PCPOS_MAX_TEXT 149

// How far a parse got: the checks of the cycle run in this order, so a request
// that breaks off is answered by the check of the field it broke off in.
enum PcPosStage {
  PCPOS_CUT_SERIAL = 0,  // not even 12 characters
  PCPOS_CUT_MID = 1,     // serial read; MID length or MID missing or too long
  PCPOS_CUT_TID = 2,     // MID read; TID missing
  PCPOS_CUT_FIELDS = 3,  // TID read; a later field missing, malformed or past its limit
  PCPOS_COMPLETE = 4,
};

// Variant of the request: the cash-register mode's request and the shorter one
// of the serial variant loop (fixed 18-character sale ID, no extra fields).
enum PcPosVariant { PCPOS_VARIANT_MODE = 0, PCPOS_VARIANT_SERIAL = 1 };

struct PcPosRequest {
  int stage;                           // PcPosStage
  char serial[13];                     // field 1 as received (12 characters)
  char mid[PCPOS_MAX_MID + 1];         // field 3
  char tid[9];                         // field 4
  char typeChar;                       // field 5 as received
  int type;                            // its digit; any other character counts as 0
  char amount[13];                     // field 6, 12 digits
  char saleId[PCPOS_MAX_SALE_ID + 1];  // field 7 without leading zeros
  char accountA[PCPOS_MAX_ACCOUNT_A + 1];
  char accountB[PCPOS_MAX_ACCOUNT_B + 1];
  char amountCount[3];  // two digits as received
  char amounts[PCPOS_MAX_AMOUNTS * 12 + 1];
  char splitCode[3];
  char billId[21];  // without leading zeros, "0" when nothing is left
  char payId[21];
  char list[PCPOS_MAX_LIST + 1];  // type 8: the date and amount list
  int listLength;
  char t0[PCPOS_MAX_T0 + 1];          // types 4 and 7: count of IDs
  char t1[PCPOS_MAX_T1 + 1];          // second sale ID
  char texts[4][PCPOS_MAX_TEXT + 1];  // t3, t5, t7, t9 (t9 without its last character)
  char saleTypeCode[3];               // type 4: first two characters of t9 without leading zeros
  char check[9];                      // the received check value (check values on)
};

// Parses text[0..len) (the STX already dropped; a framed request keeps its EOT at
// the end of its last field). Never reads past len; every announced length is
// checked against its limit. Text longer than a request can be is read up to the
// TID and goes no further. Returns the stage reached (PCPOS_COMPLETE when every
// field of the type is there).
int PcPosParseRequest(const char *text, size_t len, int checkValues, int variant, PcPosRequest *req);

// "A...": the text without its leading zeros ("" when only zeros).
void PcPosStripZeros(const char *in, char *out, size_t cap);

// Request check value: 8 upper-case hexadecimal characters over the amount
// without its leading zeros and the sale ID when it is neither empty nor "0".
void PcPosRequestCheck(const char *amount, const char *saleId, char out[9]);
// 1 when the received value matches, letters in either case.
int PcPosRequestCheckMatches(const PcPosRequest *req);

// The reply of an answered request.
struct PcPosReplyFields {
  const char *stan;     // ISO field 11
  const char *rrn;      // ISO field 37
  const char *resp;     // response code, one or two characters
  const char *serial;   // request field 1 as received
  const char *date;     // Solar Hijri yyyymmdd
  const char *time;     // hhmmss, "" when no request was built
  const char *amount;   // request field 6, or the bill amount
  const char *mid;      // request field 3 as received
  const char *tid;      // request field 4 as received
  const char *pan;      // the card number field (already masked when so configured)
  const char *saleId;   // first sale ID ("" with algorithm 46)
  const char *saleId2;  // non-NULL: an eleventh field, the text ending without "|"
  // Check block (check values on): the record's field 41, 42 and 11.
  const char *f41, *f42, *f11;
};
// The reply text (unframed) into out; its length, or -1 when it does not fit.
int PcPosBuildReply(const PcPosReplyFields *f, int checkValues, char *out, size_t cap);
// The serial variant's reply: the nine fields joined by "|" (no sale ID, no final
// "|"), zero bytes after them up to 300. 300, or -1 when the text does not fit.
int PcPosBuildSerialReply(const PcPosReplyFields *f, char out[300]);
// The card number field: the first 16 characters of the PAN, "0000000000000000"
// when empty; masked: the first 6 and last 4 digits with 6 stars between (16).
void PcPosPanField(const char *pan, int masked, char out[17]);
// The check block of a reply: U followed by 16 lower-case hexadecimal characters.
int PcPosReplyCheckBlock(const char *amount, const char *saleId, const char *f41, const char *f42, const char *f11,
                         const char *rrn12, char *out, size_t cap);

// Frames text (STX text EOT) unless unframed; its length, -1 when it does not fit.
int PcPosFrame(const char *text, size_t len, int framed, char *out, size_t cap);

// Where a request ends in bytes received so far. Framed: bytes before the STX
// are dropped; the request is complete at its EOT. Unframed: complete when the
// caller says the line went quiet. Bytes past the first 1023 of a request are
// counted, not kept: the request is over-long, and its tail up to its end is no
// start of the next one.
struct PcPosAssembler {
  char buf[PCPOS_MAX_REQUEST + 1];
  size_t len;
  size_t excess;  // bytes of the request beyond buf
  int framed;
};
void PcPosAssemblerReset(PcPosAssembler *a, int framed);
// Takes bytes; returns how many of them it used (the rest belong to the next
// request and stay with the caller).
size_t PcPosAssemblerFeed(PcPosAssembler *a, const char *bytes, size_t n);
// 1 when a whole request is held.
int PcPosAssemblerComplete(const PcPosAssembler *a);
// The request text for the parser (the STX dropped, the EOT kept); its length.
size_t PcPosAssemblerText(const PcPosAssembler *a, const char **text);
// Parses the held request as PcPosParseRequest does; an over-long one stops
// after its TID.
int PcPosParseAssembled(const PcPosAssembler *a, int checkValues, int variant, PcPosRequest *req);
