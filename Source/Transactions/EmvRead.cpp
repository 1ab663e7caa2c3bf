// Contactless EMV card read over the platform's contactless reader.
//
// Card answers are outside input: every object is looked up within the answer
// (its status word excluded) and copied only when it fits; an answer whose data
// is used must end in 90 00, so no command is built from data the card did not
// give.
#include "EmvRead.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <sys/random.h>

#include "DeviceStatus.h"
#include "ReqMakers.h"
#include "Tlv.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "nfc_reader.h"

char EMV_Track2[64];

namespace {

constexpr unsigned kBufSize = 512;
constexpr uint16_t kObjMax = 64;  // work buffer of one found object

enum : int { kRead = 1, kNotReady = 2, kFailed = 3 };

// One data object kept whole (tag, length, value); size 0 when absent.
struct Kept {
  unsigned char obj[kObjMax];
  uint16_t size;
};

struct Answer {
  unsigned char data[kBufSize];
  unsigned int len;  // data bytes, status word excluded
  unsigned sw;
};

// Sends one command; false when nothing came back.
bool Exchange(const unsigned char *cmd, unsigned int n, Answer *a) {
  unsigned int len = kBufSize;
  memset(a, 0, sizeof *a);
  if (emv_contactless_exchange_apdu(_NFC_Handle, n, cmd, &len, a->data) != 0 || len == 0 || len > kBufSize)
    return false;
  if (len < 2) return false;
  a->sw = (unsigned)(a->data[len - 2] << 8 | a->data[len - 1]);
  a->len = len - 2;
  return true;
}

bool Ok(const Answer &a) { return a.sw == 0x9000; }

void Keep(const Answer &a, uint16_t tag, Kept *k) {
  k->size = sizeof k->obj;
  if (FindTlv(a.data, a.len, k->obj, &k->size, tag) != 1) k->size = 0;
}

// The kept object's value.
const unsigned char *Value(const Kept &k, uint16_t *len) {
  if (!k.size) {
    *len = 0;
    return nullptr;
  }
  int head = TlvTagSize(k.obj) + TlvLenSize(k.obj);
  *len = (uint16_t)(k.size - head);
  return k.obj + head;
}

// Upper-case hex text of n bytes into out (room bytes); false when it does not fit.
bool HexText(const unsigned char *p, size_t n, char *out, size_t room) {
  static const char d[] = "0123456789ABCDEF";
  if (2 * n + 1 > room) return false;
  for (size_t i = 0; i < n; i++) out[2 * i] = d[p[i] >> 4], out[2 * i + 1] = d[p[i] & 15];
  out[2 * n] = 0;
  return true;
}

// Digits packed two a byte.
void PackDigits(const char *digits, size_t n, unsigned char *out) {
  for (size_t i = 0; i + 1 < n; i += 2) out[i / 2] = (unsigned char)((digits[i] - '0') << 4 | (digits[i + 1] - '0'));
}

// Eight decimal digits from the kernel's random source, packed into 4 bytes.
bool UnpredictableNumber(unsigned char out[4]) {
  uint32_t r;
  do {
    ssize_t n;
    do {
      n = getrandom(&r, sizeof r, 0);
    } while (n < 0 && errno == EINTR);
    if (n != (ssize_t)sizeof r) return false;
  } while (r >= 4000000000u);  // no bias towards the low numbers
  char digits[9];
  snprintf(digits, sizeof digits, "%08u", r % 100000000u);
  PackDigits(digits, 8, out);
  return true;
}

// The card number: the digits of the track 2 equivalent before its separator.
bool PanFromTrack2(const char *track2, char *pan, size_t room) {
  const char *sep = strchr(track2, 'D');
  if (!sep) return false;
  size_t n = (size_t)(sep - track2);
  if (n < 13 || n > 19 || n + 1 > room) return false;
  for (size_t i = 0; i < n; i++)
    if (track2[i] < '0' || track2[i] > '9') return false;
  memcpy(pan, track2, n);
  pan[n] = 0;
  return true;
}

struct Field55 {
  unsigned char *buf;
  size_t room, len;
  bool ok;
  void add(const unsigned char *p, size_t n) {
    if (!n) return;
    if (len + n > room) {
      ok = false;
      return;
    }
    memcpy(buf + len, p, n);
    len += n;
  }
  void add(const Kept &k) { add(k.obj, k.size); }
  void add(const char *fixedHead, size_t headLen, const unsigned char *v, size_t n) {
    add((const unsigned char *)fixedHead, headLen);
    add(v, n);
  }
};

// The four letters of the cryptogram command's text block.
void Letters(unsigned char out[4]) {
  char text[8] = "";
  if (GetCfgData(EMV_LETTERS_KEY, text, sizeof text) != 4) memcpy(text, "ZAVP", 4);
  memcpy(out, text, 4);
}

// The last answer; cleared when the read ends, as it holds card data.
Answer g_answer;

int Fail(void) {
  memset(&g_answer, 0, sizeof g_answer);
  emv_contactless_deactive_picc(_NFC_Handle);
  return kFailed;
}

}  // namespace

void PadLeft(int width, char fill, const char *text, char *out) {
  size_t n = strlen(text);
  size_t w = width < 0 ? 0 : (size_t)width;
  if (n >= w) {
    memmove(out, text, n + 1);
    return;
  }
  memmove(out + (w - n), text, n + 1);
  memset(out, fill, w - n);
}

int AmountToBcd6(const char *amount, unsigned char out[6]) {
  if (!amount) return -1;
  size_t n = strlen(amount);
  if (n > 12) return -1;
  for (size_t i = 0; i < n; i++)
    if (amount[i] < '0' || amount[i] > '9') return -1;
  char digits[13];
  PadLeft(12, '0', amount, digits);
  PackDigits(digits, 12, out);
  return 0;
}

int ReadContactlessEmv(const char *amount) {
  if (emv_contactless_obtain_status(_NFC_Handle) != NFC_STATE_READY) return kNotReady;
  unsigned char bcdAmount[6];
  if (AmountToBcd6(amount, bcdAmount) != 0) return Fail();

  TranObj &t = g_TranObj;
  Answer &a = g_answer;
  unsigned char cmd[kBufSize];
  Kept aid, dfName, aip, psn, appVersion, cid, atc, ac, iad;
  unsigned n;

  // SELECT PPSE
  static const unsigned char kPpse[] = {0x00, 0xA4, 0x04, 0x00, 0x0E, '2', 'P', 'A', 'Y',  '.', 'S',
                                        'Y',  'S',  '.',  'D',  'D',  'F', '0', '1', 0x02, 0x00};
  if (!Exchange(kPpse, sizeof kPpse, &a) || !Ok(a)) return Fail();
  Keep(a, 0x4F, &aid);
  uint16_t aidLen;
  const unsigned char *aidValue = Value(aid, &aidLen);
  if (aidLen < 5 || aidLen > 16) return Fail();
  memset(t.szEmvAID, 0, sizeof t.szEmvAID);
  HexText(aidValue, aidLen, t.szEmvAID, sizeof t.szEmvAID);
  unsigned char label[kObjMax];
  uint16_t labelLen = sizeof label;
  GetTlvValue(a.data, a.len, label, &labelLen, 0x50);
  if (labelLen > sizeof t.szEmvAppLabel - 1) labelLen = sizeof t.szEmvAppLabel - 1;
  memset(t.szEmvAppLabel, 0, sizeof t.szEmvAppLabel);
  memcpy(t.szEmvAppLabel, label, labelLen);
  Keep(a, 0x84, &dfName);

  // SELECT the application
  memcpy(cmd, "\x00\xA4\x04\x00", 4);
  cmd[4] = (unsigned char)aidLen;
  memcpy(cmd + 5, aidValue, aidLen);
  if (!Exchange(cmd, 5 + aidLen, &a) || !Ok(a)) return Fail();

  // GET PROCESSING OPTIONS
  n = 0;
  memcpy(cmd, "\x80\xA8\x00\x00\x13\x83\x11\x24\x00\x40\x02\x88", 12), n = 12;
  memcpy(cmd + n, bcdAmount, 6), n += 6;
  memcpy(cmd + n, "\x03\x64\x03\x64\x21\x01\x02\x00", 8), n += 8;
  if (!Exchange(cmd, n, &a) || !Ok(a)) return Fail();
  Keep(a, 0x82, &aip);

  // READ RECORD 1 of file 1
  static const unsigned char kRead1[] = {0x00, 0xB2, 0x01, 0x0C, 0x02, 0x00};
  if (!Exchange(kRead1, sizeof kRead1, &a) || !Ok(a)) return Fail();
  Keep(a, 0x5F34, &psn);
  unsigned char v[kObjMax];
  uint16_t vLen = sizeof v;
  char track2[sizeof EMV_Track2];
  char pan[20];
  if (GetTlvValue(a.data, a.len, v, &vLen, 0x57) == 0 || !HexText(v, vLen, track2, sizeof track2) ||
      !PanFromTrack2(track2, pan, sizeof pan))
    return Fail();
  memcpy(EMV_Track2, track2, sizeof track2);
  memset(TranSlot(&t, TRAN_SLOT_F35), 0, 64);
  memcpy(TranSlot(&t, TRAN_SLOT_F35), track2, strlen(track2) + 1);
  memset(TranSlot(&t, TRAN_SLOT_F2), 0, 21);
  memcpy(TranSlot(&t, TRAN_SLOT_F2), pan, strlen(pan) + 1);
  t.CardEntryMethod = 2;
  Keep(a, 0x9F08, &appVersion);
  vLen = sizeof v;
  memset(EMV_9F60, 0, sizeof EMV_9F60);
  if (GetTlvValue(a.data, a.len, v, &vLen, 0x9F60) > 0 && vLen < sizeof EMV_9F60) memcpy(EMV_9F60, v, vLen);
  vLen = sizeof v;
  char tail[2 * kObjMax + 1] = "";
  memset(t.szPanTail, 0, sizeof t.szPanTail);
  if (GetTlvValue(a.data, a.len, v, &vLen, 0x9F25) > 0 && HexText(v, vLen, tail, sizeof tail))
    memcpy(t.szPanTail, tail, strnlen(tail, 4));

  // READ RECORD 2 of file 1: nothing of it is used, so only silence fails
  static const unsigned char kRead2[] = {0x00, 0xB2, 0x02, 0x0C, 0x02, 0x00};
  if (!Exchange(kRead2, sizeof kRead2, &a)) return Fail();

  // Date, time and the unpredictable number
  char date[9] = "", time[7] = "";
  GetDateTime(date, time);
  if (strlen(date) != 8 || strlen(time) != 6) return Fail();
  unsigned char bcdDate[4], bcdTime[3], un[4];
  PackDigits(date, 8, bcdDate);
  PackDigits(time, 6, bcdTime);
  if (!UnpredictableNumber(un)) return Fail();

  // GENERATE AC asking for an ARQC
  n = 0;
  memcpy(cmd, "\x80\xAE\x80\x00\x38", 5), n = 5;
  memcpy(cmd + n, bcdAmount, 6), n += 6;
  memset(cmd + n, 0, 6), n += 6;
  memcpy(cmd + n, "\x03\x64\x80\x00\x00\x80\x00\x03\x64", 9), n += 9;
  memcpy(cmd + n, bcdDate + 1, 3), n += 3;
  cmd[n++] = 0x01;
  memcpy(cmd + n, un, 4), n += 4;
  memcpy(cmd + n, "\x21\x24\x00\x02", 4), n += 4;
  memcpy(cmd + n, bcdTime, 3), n += 3;
  memset(cmd + n, 0, 20);
  Letters(cmd + n), n += 20;
  cmd[n++] = 0x01, cmd[n++] = 0x00;
  if (!Exchange(cmd, n, &a) || !Ok(a)) return Fail();
  Keep(a, 0x9F27, &cid);
  Keep(a, 0x9F36, &atc);
  Keep(a, 0x9F26, &ac);
  if (!ac.size) return Fail();
  uint16_t acLen;
  const unsigned char *acValue = Value(ac, &acLen);
  memset(t.szEmvCryptogram, 0, sizeof t.szEmvCryptogram);
  HexText(acValue, acLen, t.szEmvCryptogram, sizeof t.szEmvCryptogram);
  Keep(a, 0x9F10, &iad);

  // Field 55, the objects in ascending tag order
  memset(_Field55, 0, sizeof _Field55);
  Field55 f = {_Field55, sizeof _Field55, 0, true};
  f.add((const unsigned char *)"\x5F\x2A\x02\x03\x64", 5);
  f.add(psn);
  f.add(aip);
  f.add(dfName);
  f.add((const unsigned char *)"\x95\x05\x80\x00\x00\x80\x00", 7);
  f.add("\x9A\x03", 2, bcdDate + 1, 3);
  f.add((const unsigned char *)"\x9C\x01\x01", 3);
  f.add("\x9F\x02\x06", 3, bcdAmount, 6);
  f.add((const unsigned char *)"\x9F\x03\x06\x00\x00\x00\x00\x00\x00", 9);
  f.add(appVersion);
  f.add(iad);
  f.add((const unsigned char *)"\x9F\x1A\x02\x03\x64", 5);
  f.add("\x9F\x21\x03", 3, bcdTime, 3);
  f.add(ac);
  f.add(cid);
  f.add((const unsigned char *)"\x9F\x34\x03\x24\x00\x02", 6);
  f.add((const unsigned char *)"\x9F\x35\x01\x21", 4);
  f.add(atc);
  f.add("\x9F\x37\x04", 3, un, 4);
  memset(&a, 0, sizeof a);
  if (!f.ok) {
    memset(_Field55, 0, sizeof _Field55);
    _Field55_Len = 0;
    return Fail();
  }
  _Field55_Len = (int)f.len;
  return kRead;
}
