/*
 * Formats the private text items of a request from the working record, the settings and the device
 * serial number, and packs them with BCD length words into field 63 of the message image. The
 * szGet functions read g_TranObj at the moment of the call, so the record has to be filled first.
 * The larger field-63 builders gather items in a Block on the stack and store it once through
 * StoreCounted, so a block that outgrows its room never reaches the image in part.
 * AppendField63BillPay instead extends what the image already holds and therefore runs after the
 * block it adds to.
 */
#include "HostItems.h"

#include <stdio.h>
#include <string.h>

#include "HostDeps.h"
#include "IsoCodec.h"

namespace {

const char kKH10[] = "KH10037";

size_t FieldLen(const char *s, size_t cap) { return strnlen(s, cap); }

// A text field of the record that may fill its whole array without a terminator.
void CopyField(char *dst, size_t dstSize, const char *src, size_t srcCap) {
  // The scan stops at srcCap, so a completely filled array is not read past its end. Callers that
  // size dst as the field plus one keep such a value whole; a smaller dst cuts it.
  const size_t n = FieldLen(src, srcCap);
  const size_t m = n < dstSize - 1 ? n : dstSize - 1;
  memcpy(dst, src, m);
  dst[m] = 0;
}

// Byte block under construction, refused as a whole when it outgrows its room.
struct Block {
  unsigned char b[1000];
  size_t len = 0;
  bool ok = true;
  void Raw(const void *p, size_t n) {
    // Once ok is false, later pieces are refused as well, so a short item cannot slip in behind
    // one that was dropped.
    if (!ok || len + n > sizeof b) {
      ok = false;
      return;
    }
    memcpy(b + len, p, n);
    len += n;
  }
  void Text(const char *s) { Raw(s, strlen(s)); }
  void Bcd2(size_t n) {
    unsigned char l[2];
    IntToBcdBytes(l, n, 2);
    Raw(l, 2);
  }
  // The length word counts the item's own characters, tag included and the word itself excluded.
  void Item(const char *s) {
    Bcd2(strlen(s));
    Text(s);
  }
};

// Field 63 := BCD count of the block, then the block.
void StoreCounted(const Block &blk) {
  unsigned char *img = g_TranObj.IsoImage;
  // The count leaves out its own two bytes: a 45-byte block is stored as 0x00 0x45 and the 45
  // bytes, 47 in the slot.
  if (!blk.ok || blk.len + 2 > static_cast<size_t>(IsoSlotMaxLen(63))) {
    IsoSetBytes(img, 63, nullptr, 0);
    return;
  }
  unsigned char v[1000];
  IntToBcdBytes(v, blk.len, 2);
  memcpy(v + 2, blk.b, blk.len);
  IsoSetBytes(img, 63, v, static_cast<int>(blk.len + 2));
}

void HeadOfForm1(Block &blk, bool zeroBytes) {
  static const unsigned char zeros[3] = {0, 0, 0};
  static const unsigned char len20[2] = {0x00, 0x20};
  if (zeroBytes) blk.Raw(zeros, 3);
  blk.Text("99");
  // The length word of KH06 is the constant 0020 in this form.
  blk.Raw(len20, 2);
  blk.Text(szGetKH06Value());
}

}  // namespace

// Works from the last byte to the first, two digits a step. 1234 in two bytes gives 0x34 and then
// 0x12 in front; 7 gives 0x00 0x07, and 12345 keeps only 0x23 0x45.
void IntToBcdBytes(unsigned char *dst, unsigned long number, int n) {
  for (int i = n - 1; i >= 0; --i) {
    const unsigned lo = number % 10;
    number /= 10;
    const unsigned hi = number % 10;
    number /= 10;
    dst[i] = static_cast<unsigned char>(hi << 4 | lo);
  }
}

// The buffer needs |width| + 1 bytes. "12" becomes "12000" for width 5 and "00012" for width -5
// with fill '0'. Cutting drops the tail whatever the sign.
int PadTextToWidth(char *text, int width, char fill) {
  const int w = width < 0 ? -width : width;
  int n = static_cast<int>(strlen(text));
  if (n >= w) {
    text[w] = 0;
    return w;
  }
  if (width > 0) {
    memset(text + n, fill, w - n);
  } else {
    // The old and new positions can overlap, hence memmove. The terminator is not moved along and
    // is written below.
    memmove(text + (w - n), text, n);
    memset(text, fill, w - n);
  }
  text[w] = 0;
  return w;
}

void PackHexText(unsigned char *dst, const char *text, int n) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (int i = 0; i < n; ++i) {
    const int hi = hex(text[2 * i]);
    // Bytes of dst from this pair on keep their former content, so a caller that needs zeros
    // clears dst beforehand.
    if (hi < 0) return;
    const int lo = hex(text[2 * i + 1]);
    // A second character that is no hex digit counts as 0: "4G" packs to 0x40.
    dst[i] = static_cast<unsigned char>(hi << 4 | (lo < 0 ? 0 : lo));
  }
}

// Unlike PadTextToWidth, this leaves a longer text uncut. The buffer needs width + 1 bytes, and n
// + 1 moves the terminator too.
void PadLeftToWidth(char *text, int width, char fill) {
  const int n = static_cast<int>(strlen(text));
  if (n >= width) return;
  memmove(text + (width - n), text, n + 1);
  memset(text, fill, width - n);
}

void ReadTerminalSerial(char out[13]) {
  memset(out, 0, 13);
  // The length asked for is held to 12, so that the thirteenth byte stays free for the terminator.
  const int len = LEN_SERIALNO > 0 && LEN_SERIALNO <= 12 ? LEN_SERIALNO : 12;
  sys_get_sn(out, len);
  out[12] = 0;
}

void ReadTerminalSerial12(char out[13]) {
  ReadTerminalSerial(out);
  PadLeftToWidth(out, 12, '0');
}

// Reads the unpadded serial on purpose: the zeros that ReadTerminalSerial12 puts before a short
// one would hide the series digit.
int TerminalSeriesDigit(void) {
  char sn[13];
  ReadTerminalSerial(sn);
  switch (sn[0]) {
    case '9': return 9;
    case '3': return 3;
    case '5': return 5;
    case '7': return 7;
    default: return 0;
  }
}

// The device kind depends on the hardware family and on whether the sale came from bFromPcPos
// without an external calculator. With a ten-character serial the item is 6 + 10 + 4 = 20
// characters; the serial is not padded here.
const char *szGetKH06Value(void) {
  static char buf[64];
  memset(buf, 0, sizeof buf);
  char sn[13];
  ReadTerminalSerial(sn);
  const bool pcpos = g_TranObj.bFromPcPos && !IsExternalCalculator();
  const char *kind;
  if (g_nAltHardwareFamily) kind = pcpos ? "HT2N" : "HTN2";
  else kind = pcpos ? "002A" : "D002";
  snprintf(buf, sizeof buf, "KH0600%s%s", sn, kind);
  return buf;
}

const char *szGetKH08Value(void) {
  // Longer sale IDs than 38 characters are sent whole, never cut.
  static char buf[64];
  char id[sizeof g_TranObj.szSaleID + 1];
  CopyField(id, sizeof id, g_TranObj.szSaleID, sizeof g_TranObj.szSaleID);
  char filled[48];
  snprintf(filled, sizeof filled, "%s", id);
  // The negative width fills on the left: "1234" becomes 34 zeros and 1234. For a longer ID its
  // own length is the width, which neither cuts nor fills.
  PadTextToWidth(filled, static_cast<int>(strlen(id)) > 38 ? static_cast<int>(strlen(id)) : -38, '0');
  printf("sTemp :%s \n", filled);
  snprintf(buf, sizeof buf, "KH08%s", filled);
  return buf;
}

const char *szGetKH15Value(void) {
  static char buf[1250];
  char id[sizeof g_TranObj.szSaleID + 1];
  CopyField(id, sizeof id, g_TranObj.szSaleID, sizeof g_TranObj.szSaleID);
  // The length is written without padding, so "1234" gives KH15SP11800041234 and a ten-character
  // ID takes two length digits.
  snprintf(buf, sizeof buf, "KH15SP118000%d%s", static_cast<int>(strlen(id)), id);
  return buf;
}

const char *szGetKH16Value(void) {
  static char buf[500];
  char a1[21], a2[21];
  CopyField(a1, sizeof a1, g_TranObj.szSplitAcc1, sizeof g_TranObj.szSplitAcc1);
  CopyField(a2, sizeof a2, g_TranObj.szSplitAcc2, sizeof g_TranObj.szSplitAcc2);
  // The empty strings only produce 14 and 6 blanks. The second account goes before the first, each
  // after its two-digit length; an empty account leaves "00".
  snprintf(buf, sizeof buf, "KH16%14sSP02%6s%02d%s%02d%s", "", "", static_cast<int>(strlen(a2)), a2,
           static_cast<int>(strlen(a1)), a1);
  return buf;
}

const char *szGetKH17Value(void) {
  static char buf[80];
  char code[4], count[4], amt[51];
  CopyField(code, sizeof code, g_TranObj.szSplitCode, sizeof g_TranObj.szSplitCode);
  CopyField(count, sizeof count, g_TranObj.szSplitCount, sizeof g_TranObj.szSplitCount);
  CopyField(amt, sizeof amt, g_TranObj.szMerchantAmt, sizeof g_TranObj.szMerchantAmt);
  // The three values follow each other without lengths or separators. At most 8 + 3 + 3 + 50 = 64
  // characters result, which the buffer holds.
  snprintf(buf, sizeof buf, "KH17SPAC%s%s%s", code, count, amt);
  return buf;
}

const char *szGetKH18Value(void) {
  static char buf[64];
  char id[sizeof g_TranObj.szSaleID + 1];
  CopyField(id, sizeof id, g_TranObj.szSaleID, sizeof g_TranObj.szSaleID);
  snprintf(buf, sizeof buf, "KH18%s", id);
  return buf;
}

const char *szGetKH19Value(void) {
  static char buf[1250];
  snprintf(buf, sizeof buf, "KH19%s", "999000050");
  return buf;
}

const char *szGetKH21Value(void) {
  static char buf[25];
  snprintf(buf, sizeof buf, "KH21%d", 989);
  return buf;
}

namespace {
// The setting's text, or the delivered default when it is missing or empty.
void ItemSetting(const char *key, const char *fallback, char *out, int size) {
  memset(out, 0, (size_t)size);
  if (GetCfgData(key, out, size) < 0 || !out[0]) snprintf(out, (size_t)size, "%s", fallback);
}
}  // namespace

const char *szGetKH22Value(void) {
  static char buf[48];
  char value[41];
  ItemSetting("TRANSACTION.KH22VALUE", "0000000000000000000000000000000000000000", value, sizeof value);
  snprintf(buf, sizeof buf, "KH22%s", value);
  return buf;
}

const char *szGetKH25Value(void) {
  static char buf[72];
  char value[66];
  ItemSetting("TRANSACTION.KH25VALUE", "00000000000000000000000000000000000000000000000000000000000000000", value,
              sizeof value);
  snprintf(buf, sizeof buf, "KH25%s", value);
  return buf;
}

const char *szGetKH19ValueDated(void) {
  static char buf[1250];
  // The type is reduced to four digits, 12 giving "0012". The precision of 8 also bounds the read
  // of a date that has no terminator.
  snprintf(buf, sizeof buf, "KH19%s%04d%.8s", "999000050", (int)(g_TranObj.TransType % 10000), g_TranObj.szTranDate);
  return buf;
}

const char *szGetKH27Value(void) {
  static char buf[1250];
  snprintf(buf, sizeof buf, "%s", "KH274000273");
  return buf;
}

// TID 12345678 on day 45 with STAN 123 gives 45678, 045 and 0123, that is 456780450123. The STAN
// comes from the setting and the date from the clock at the time of the call, not from the record,
// so a later call can return another reference.
const char *MakeTidStanRef(void) {
  static char buf[32];
  char tid[11] = "";
  GetCfgData(g_TranObj.bAnbar ? "ACQS_ANBAR._1.HOST.TID" : "ACQS._1.HOST.TID", tid, sizeof tid);
  char date[16] = "", time[16] = "";
  GetDateTime(date, time);
  const JalaliDate j = GregorianToJalali(date);
  char stan[16];
  snprintf(stan, sizeof stan, "%06d", GetCfgInt("TRANSACTION.STAN"));
  const size_t tl = strlen(tid);
  snprintf(buf, sizeof buf, "%.5s%03d%s", tl > 3 ? tid + 3 : "", JalaliDayOfYear(j.month, j.day),
           stan + strlen(stan) - 4);
  return buf;
}

// An inquiry carries the oil type and the inquiry ID; other types carry oil type, quantity and
// reference. The two-digit length covers the value alone: type 2, quantity 30 and the reference
// 456780450123 make 17 characters, so KH50172|30|456780450123.
const char *szGetKH50Value(void) {
  static char buf[250];
  char value[200];
  if (g_TranObj.TransType == TRANS_FUEL_INQUIRY) {
    char inq[sizeof g_TranObj.szInquiryID + 1];
    CopyField(inq, sizeof inq, g_TranObj.szInquiryID, sizeof g_TranObj.szInquiryID);
    snprintf(value, sizeof value, "%d|%s", g_TranObj.nTypeOil, inq);
  } else {
    snprintf(value, sizeof value, "%d|%d|%s", g_TranObj.nTypeOil, g_TranObj.nQuantity, MakeTidStanRef());
  }
  snprintf(buf, sizeof buf, "KH50%02d%s", static_cast<int>(strlen(value)), value);
  return buf;
}

// Items are copied into the block here, so the builders' static buffers need to last only until
// this call returns. Two items from the same builder would share one buffer and both show its
// latest text.
void BuildField63Form1(bool zeroBytes, const char *const *items, int count) {
  Block blk;
  HeadOfForm1(blk, zeroBytes);
  static const unsigned char len7[2] = {0x00, 0x07};
  blk.Raw(len7, 2);
  blk.Text(kKH10);
  for (int i = 0; i < count; ++i) blk.Item(items[i]);
  StoreCounted(blk);
}

void BuildField63Advice(void) {
  static const unsigned char len4[2] = {0x00, 0x04};
  Block blk;
  HeadOfForm1(blk, false);
  // KH09 and KH10 go out as bare tags here, hence the length 4 instead of the 7 of "KH10037".
  blk.Raw(len4, 2);
  blk.Text("KH09");
  blk.Raw(len4, 2);
  blk.Text("KH10");
  if (g_TranObj.bSaleID2) blk.Item(szGetKH15Value());
  StoreCounted(blk);
}

void BuildField63Bill(void) {
  char bill[sizeof g_TranObj.szBillID + 1], pay[sizeof g_TranObj.szPayID + 1];
  CopyField(bill, sizeof bill, g_TranObj.szBillID, sizeof g_TranObj.szBillID);
  CopyField(pay, sizeof pay, g_TranObj.szPayID, sizeof g_TranObj.szPayID);
  char kh01[200];
  // Each ID follows its two-digit length; an empty one leaves "00".
  snprintf(kh01, sizeof kh01, "KH010000000000000004IC01%.2d%s%.2d%s", static_cast<int>(strlen(bill)), bill,
           static_cast<int>(strlen(pay)), pay);
  Block blk;
  blk.Text("99");
  blk.Item(kh01);
  blk.Item(szGetKH06Value());
  blk.Item(kKH10);
  StoreCounted(blk);
}

void AppendField63BillPay(void) {
  unsigned char *img = g_TranObj.IsoImage;
  unsigned char *slot = IsoSlot(img, 63);
  // The slot starts with a binary length, high byte first: 0x00 0x2F means 47 bytes. The BCD count
  // of the block comes after it and is part of those 47.
  size_t len = (static_cast<size_t>(slot[0]) << 8) | slot[1];
  const size_t max = IsoSlotMaxLen(63);
  if (len > max) len = 0;
  unsigned char v[1000];
  memcpy(v, slot + 2, len);
  if (len < 2) {
    // No block to extend: start one with its count.
    memset(v, 0, 2);
    len = 2;
  }
  const char *kh06 = szGetKH06Value();
  const size_t k = strlen(kh06);
  // The 11 bytes are two length words and the 7 characters of "KH10037". When the sum does not
  // fit, the block already in the slot is given up as well.
  if (len + k + 11 > max) {
    IsoSetBytes(img, 63, nullptr, 0);
    return;
  }
  IntToBcdBytes(v + len, k, 2);
  memcpy(v + len + 2, kh06, k);
  v[len + 2 + k] = 0x00;
  v[len + 3 + k] = 0x07;
  memcpy(v + len + 4 + k, kKH10, 7);
  const size_t total = len + k + 11;
  // The count is written anew from the total; the old one is not consulted. 47 bytes with a
  // 20-character KH06 become 78, and the count 0x00 0x76. A second call would append both items
  // again.
  IntToBcdBytes(v, total - 2, 2);
  IsoSetBytes(img, 63, v, static_cast<int>(total));
}

void BuildField63Fuel(const char *kh50) {
  unsigned char v[300];
  const size_t n = strlen(kh50);
  if (n + 2 > sizeof v) {
    IsoSetBytes(g_TranObj.IsoImage, 63, nullptr, 0);
    return;
  }
  // With a single item and no "99" head, the item's length word also serves as the count: a
  // 23-character item fills 25 bytes.
  IntToBcdBytes(v, n, 2);
  memcpy(v + 2, kh50, n);
  IsoSetBytes(g_TranObj.IsoImage, 63, v, static_cast<int>(n + 2));
}

void BuildField63Logon(void) {
  unsigned char v[14];
  v[0] = '9';
  v[1] = '5';
  char sn[13];
  ReadTerminalSerial(sn);
  // All 12 bytes are sent, so a shorter serial ends in zero bytes, not in "0" characters. This
  // block has no BCD count.
  memcpy(v + 2, sn, 12);
  IsoSetBytes(g_TranObj.IsoImage, 63, v, 14);
}
