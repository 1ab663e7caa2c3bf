// The Farsi texts of the host's response codes.
#pragma once

enum {
  RESP_TABLES = 3,          // standard, fuel and gas card, campaign and QR
  RESP_SCREEN_CODES = 100,  // screen tables: codes 0..99
  RESP_RECEIPT_CODES = 94,  // receipt tables: codes 0..93
};

extern const char g_RespConditional[];
extern const char *const g_RespScreenTexts[RESP_TABLES][RESP_SCREEN_CODES];
extern const char *const g_RespReceiptTexts[RESP_TABLES][RESP_RECEIPT_CODES];
extern const char g_RespTextOk[];      // success, code 0
extern const char g_RespTextFailed[];  // failure, a code without a screen text
extern const char g_RespTextError[];   // the word in front of a code without a receipt text
// [0] when the transaction's condition holds, [1] otherwise.
extern const char *const g_RespCode33Screen[2];   // sale algorithm 68 or 69
extern const char *const g_RespCode66Screen[2];   // easy purchase
extern const char *const g_RespCode77Screen[2];   // easy purchase
extern const char *const g_RespCode77Receipt[2];  // easy purchase: shown without the code
