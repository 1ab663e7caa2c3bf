// libFuzzer target: any answers of a card in the field through the whole
// contactless read. The input is the card's answers, each a two-byte
// big-endian length and its bytes (status word last), handed out one a
// command; the card falls silent when they run out.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "EmvRead.h"
#include "ReqMakers.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "nfc_reader.h"

namespace {

const uint8_t *g_at;
size_t g_left;

template <size_t N>
void Terminated(const char (&slot)[N]) {
  if (!memchr(slot, 0, N)) abort();
}

}  // namespace

extern "C" {
int emv_contactless_obtain_status(int) { return NFC_STATE_READY; }
int emv_contactless_deactive_picc(int) { return 0; }
int emv_contactless_exchange_apdu(int, unsigned int cmdLen, const unsigned char *cmd, unsigned int *answerLen,
                                  unsigned char *answer) {
  if (cmdLen < 4 || !cmd) abort();
  if (g_left < 2) {
    *answerLen = 0;
    return 0;
  }
  size_t n = (size_t)(g_at[0] << 8 | g_at[1]);
  g_at += 2, g_left -= 2;
  if (n > g_left) n = g_left;
  // A reader hands over no more than the room it was given.
  if (n > *answerLen) n = *answerLen;
  memcpy(answer, g_at, n);
  g_at += n, g_left -= n;
  *answerLen = (unsigned)n;
  return 0;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The answers in a buffer of their own size, so that a read past them is caught.
  uint8_t *copy = static_cast<uint8_t *>(malloc(size ? size : 1));
  memcpy(copy, data, size);
  g_at = copy;
  g_left = size;
  TranObj &t = g_TranObj;
  memset(&t, 0, sizeof t);
  const int r = ReadContactlessEmv("150000");
  if (r != 1 && r != 3) abort();
  Terminated(t.szEmvAID);
  Terminated(t.szEmvAppLabel);
  Terminated(t.szEmvCryptogram);
  Terminated(t.szPanTail);
  Terminated(EMV_Track2);
  if (_Field55_Len < 0 || _Field55_Len > (int)sizeof _Field55) abort();
  if (r == 1 && (strlen(TranSlot(&t, TRAN_SLOT_F2)) < 13 || _Field55_Len == 0)) abort();
  free(copy);
  return 0;
}
