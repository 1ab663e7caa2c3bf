// Farsi text in visual order: the FriBidi wrapper, the ring of display-text slots,
// the host code-page converter and the byte/character reversers.
#pragma once
#include <stdint.h>

// Request handed to the FriBidi wrapper.
struct BidiTextRec {
  const char *pszText;   // input bytes
  unsigned int nLength;  // input length in bytes
  int nCharsetMode;      // 1 or 2: Windows-1256 in and out; otherwise UTF-8
  int nDirection;        // 1: left-to-right paragraph; otherwise right-to-left
};

enum {
  DISP_TEXT_SLOTS = 49,       // ring slots
  DISP_TEXT_SLOT_SIZE = 400,  // bytes per slot
  BIDI_MAX_BYTES = 128,       // longest input of one conversion
  BIDI_MAX_CHARS = 127,       // most characters of one conversion
  FARSI_MAX_OUT = 127,        // longest text ConvFarsiToUtf8 writes (without its terminator)
};

void InitDispTextMutex(void);
// Visual order of a logical UTF-8 text in one of the 49 ring slots; NULL for NULL.
// The result stays intact through the next 48 conversions in any thread.
// A text too long for one conversion is shaped as far as it fits, cut between characters.
char *ConvTextForDisp(const char *text);
int ConvLog2Vis(const BidiTextRec *rec, char *out, unsigned int outSize);
int StripBOMChars(uint32_t *codes, int count);
// Drops the bidirectional marks, joiners and other format characters (no glyph);
// the new count.
int StripFormatChars(uint32_t *codes, int count);
void ShiftUcs4Left(uint32_t *codes, int index);
void InitTextRec(BidiTextRec *rec);

// Host code-page text (display order) to UTF-8 presentation forms in reading order.
// The input is left reversed; returns its length modulo 256. out receives at most
// FARSI_MAX_OUT bytes and a terminator.
int ConvFarsiToUtf8(char *in, char *out);
int IsBeforeChasban(unsigned char code);
int IsAfterChasban(unsigned char code);
// Byte reversal of at most 255 bytes; src and dst may be the same buffer.
void ReverseStrBuf(const char *src, char *dst);
// Character reversal of a UTF-8 text of at most 1023 bytes; src and dst may be the same.
char *ReverseUtf8Str(const char *src, char *dst);

extern const unsigned char _BeforeChasban[28];
extern const unsigned char _AfterChasban[61];
