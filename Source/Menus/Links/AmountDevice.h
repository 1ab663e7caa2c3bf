// External amount devices: a scale or a TLV device on a serial line hands the
// terminal an amount to charge, and the external calculator sends its amount
// in a scrambled block. The parsers are pure state machines on caller state
// (the fuzz target and the tests drive them); the receiver thread and the
// shared amount word are the device side.
#pragma once
#include <stddef.h>
#include <stdint.h>

// ---- parsers (no settings, no devices)

// Amounts are rials of at most 12 digits; the shared word holds an int.
typedef void (*ExtDevPublish)(int amount, void *ctx);

// Scale frame: 0x00, 0x17, then fields of a tag byte, a length byte and that
// many ASCII digits; tag 6 carries the amount, tag 13 ends the frame.
struct ExtDevScaleParser {
  int state;
  int tag;
  int left;       // digits still to come in this field
  int64_t value;  // the amount field so far
  int digits;
};
void ExtDevScaleReset(ExtDevScaleParser *p);
void ExtDevScaleFeed(ExtDevScaleParser *p, const unsigned char *bytes, size_t n, ExtDevPublish publish, void *ctx);

// TLV data: a tag byte, a length byte and the value, except that after the tag
// 0x72 one more byte comes before the length; tags 0x80..0x8F are primitive,
// all others hold further elements. The primitive element whose path of tags
// from the outside in is "72B181" holds the amount as decimal text. Returns the
// bytes consumed; an element whose length runs past the data ends the walk.
#define EXTDEV_TLV_MAX_DEPTH 8
int WalkExtDevTlv(const unsigned char *data, int length, const char *path, ExtDevPublish publish, void *ctx);

// TLV frame: STX (0x02), a two-byte big-endian count of the bytes that follow
// it (at most EXTDEV_TLV_MAX_FRAME), a 0x01 byte, then the TLV data.
#define EXTDEV_TLV_MAX_FRAME 512
struct ExtDevTlvParser {
  int state;
  int count;  // bytes announced
  int got;
  unsigned char data[EXTDEV_TLV_MAX_FRAME];
};
void ExtDevTlvReset(ExtDevTlvParser *p);
void ExtDevTlvFeed(ExtDevTlvParser *p, const unsigned char *bytes, size_t n, ExtDevPublish publish, void *ctx);

// The calculator's scrambler over a block of n bytes: two 8-byte tables (one
// per direction) and two one-byte constants, settings of the terminal.
struct CalcScrambler {
  unsigned char unscrambleTable[8];
  unsigned char scrambleTable[8];
  unsigned char first, second;
};
void UnscrambleBlock(unsigned char *block, size_t n, const CalcScrambler &s);
void ScrambleBlock(unsigned char *block, size_t n, const CalcScrambler &s);

// A calculator message: bytes 19 to 35 are the scrambled block, the 12
// characters at offset 5 of the clear block the amount.
#define CALC_BLOCK_AT 19
#define CALC_BLOCK_LEN 17
#define CALC_AMOUNT_AT 5
enum CalcMessageResult {
  CALC_MESSAGE_OK = 0,
  CALC_MESSAGE_EMPTY = -1,  // first byte 0: the calculator is not there
  CALC_MESSAGE_SHORT = -2,  // shorter than its block
  CALC_MESSAGE_BAD = -3,    // the amount is not 12 digits
};
int CalcMessageAmount(const unsigned char *msg, size_t n, const CalcScrambler &s, char amount[13]);

// ---- the device side

// The last amount an amount device reported (0 none), taken once.
int TakeExtDevAmount(void);
// The receiver thread (nobody starts it: the amount devices are served only
// when something calls StartReceiverThread).
void StartReceiverThread(void);
void *receiver(void *);
// One pass of the receiver: the port chosen by TERMINAL.PCPOSTYPE, the parser
// of TERMINAL.ExternalDeviceTYPE, the waiting bytes fed to it.
void ReceiverPass(void);
// The parsers of the device types on their own state; no bytes reset them.
void ParseExtDevNone(const unsigned char *bytes, int n);
void ParseExtDevScale(const unsigned char *bytes, int n);
void ParseExtDevTlvFrame(const unsigned char *bytes, int n);
// Clears size bytes of dst and converts the hexadecimal text into them.
void ExtDevHexToBin(unsigned char *dst, const char *hex, int size);
// The calculator's scrambler from its settings.
void CalcScramblerFromSettings(CalcScrambler *s);

// The calculator mode's idle screen; it reopens serial port 0 for the calculator.
void DispCalcIdle(void);
extern const char *Bmp_Display_calc;

// The calculator mode serves one amount message or one key: 0 served, -1 an
// empty message, 1048577 one too short for its block, -7 or 22 after keys, a
// port error | 0x100000.
int ExternalDeviceLoop(void);
