/*
 * Builds the requests inside g_TranObj.IsoImage. A maker opens a field bitmap with Begin, adds
 * conditional bits, fills the slots that are its own, and closes with Finish, which stores bitmap,
 * message type and processing code. Slots it does not fill must already be in the record, from the
 * header step or, for a reversal or advice, from the original transaction. Where a content cannot
 * be built the slot is emptied but its bit stays, so that the packer rejects the request. The
 * bitmap and the record are global, so two makers must not run at the same time.
 */
#include "ReqMakers.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#include "HostCounters.h"
#include "HostDeps.h"
#include "HostItems.h"
#include "HostLists.h"
#include "IsoCodec.h"
#include "ReqHeader.h"

// Bitmap of the request being made, 8 bytes for fields 1 to 64. A bit set after Finish no longer
// reaches the record.
unsigned char g_BitMap[8];
unsigned char _Field55[512];
// Number of bytes of _Field55 that MakeReqEMVSale sends; both have to be set before it runs.
int _Field55_Len;
// Goes out as field 56. It is read through RecText, so it may fill the array without a terminator.
char EMV_9F60[64];

namespace {

TranObj &T() { return g_TranObj; }
unsigned char *Img() { return g_TranObj.IsoImage; }
const char *Text(int field) { return reinterpret_cast<const char *>(IsoSlot(Img(), field)); }

void Begin(std::initializer_list<int> fields) {
  memset(g_BitMap, 0, sizeof g_BitMap);
  for (int f : fields) BitmapSetBit(g_BitMap, f);
}
void Bit(int f) { BitmapSetBit(g_BitMap, f); }

// Bitmap into the record, then message type and processing code (null keeps it).
void Finish(const char *mti, const char *pc) {
  // The bitmap lives in slot 1. The processing code is overwritten just below, so a maker that
  // decides by the stored code has to read it before calling Finish. A null mti keeps the stored
  // message type in the same way.
  memcpy(IsoSlot(Img(), 1), g_BitMap, sizeof g_BitMap);
  if (mti) IsoSetText(Img(), 0, mti);
  if (pc) IsoSetText(Img(), 3, pc);
}

void SetBytes(int field, const char *text) { IsoSetBytes(Img(), field, text, static_cast<int>(strlen(text))); }
// An empty slot: the packer refuses the request instead of sending old content.
void Unfillable(int field) { IsoSetBytes(Img(), field, nullptr, 0); }

// A record text field that may fill its array without a terminator; buf
// holds sizeof field + 1 bytes.
const char *RecTextN(const char *field, size_t n, char *buf) {
  const size_t len = strnlen(field, n);
  memcpy(buf, field, len);
  buf[len] = 0;
  return buf;
}
// Takes the size with sizeof, so field must be a real array; a pointer would cut the text to the
// size of a pointer.
#define RecText(field, buf) RecTextN(field, sizeof(field), buf)

// Comparing 7 characters includes the terminator of a six-digit code, so only an exact match
// counts, not a longer text that begins with it.
bool StoredPcIs(const char *pc) { return strncmp(Text(3), pc, 7) == 0; }

// Bit and content go together: field 37 gets a new reference only when it is also announced in the
// bitmap.
void AutoRrn() {
  if (GetAutoRRN()) {
    Bit(37);
    SetCommonReqFields();
  }
}

bool SaleTypeRule() {
  const bool special =
      IsSaleType2() || IsSaleType3() || IsSaleType5() || IsSaleType6() || IsSaleType7() || IsSaleType8Alg5();
  return !special && T().bSaleType;
}

// Only valid between Begin and Finish, because MakeTashimData sets bit 46 itself.
void TashimField() {
  const char *text = MakeTashimData();
  SetBytes(46, text);
}

void KeyOr(const char *key, const char *fallback, char *buf, int size) {
  memset(buf, 0, size);
  // A failed read and an empty value are treated alike: both give the fallback.
  if (GetCfgData(key, buf, size) < 0 || !buf[0]) snprintf(buf, size, "%s", fallback);
}

void ReadTid(int acq, char out[11]) {
  memset(out, 0, 11);
  GetCfgData(ConfigPath("ACQS._%d.HOST.TID", acq), out, 11);
  // Up to ten characters are read, but only the first eight are kept.
  out[8] = 0;
}

// Bread texts: TID, date and time, serial, series, the fixed words, kind.
bool BreadHead(char *out, size_t size, int kind) {
  char date[16] = "", time[16] = "";
  GetDateTime(date, time);
  char sn[13];
  ReadTerminalSerial12(sn);
  // snprintf returns the length the text needed, so false means it did not fit; the callers then
  // empty field 48 rather than send a cut text.
  const int n =
      snprintf(out, size, "%s%s%s|%s|ZAV%d%s%s|%d|", Text(41), date, time, sn, TerminalSeriesDigit(), "A", "002", kind);
  return n > 0 && static_cast<size_t>(n) < size;
}

void BreadText() {
  char text[1000];
  if (!BreadHead(text, sizeof text, 2)) {
    Unfillable(48);
    return;
  }
  int count = g_SabadNaanObj.nCount;
  if (count < 0) count = 0;
  const int rows = count < 15 ? count : 15;
  size_t len = strlen(text);
  int w = snprintf(text + len, sizeof text - len, "%d|", count);
  len += w;
  for (int i = 0; i < rows && len < sizeof text; ++i) {
    const SabadNaanRow &r = g_SabadNaanObj.rows[i];
    int32_t qty;
    // The quantity is read from byte 88 of the row, so the layout of SabadNaanRow must keep it
    // there. memcpy makes the read independent of alignment.
    memcpy(&qty, reinterpret_cast<const unsigned char *>(&r) + 88, 4);
    char id[11], amt[15];
    // The precision stops the copy at ten characters, as the record text may have no terminator;
    // the amount below is bounded in the same way at fourteen.
    snprintf(id, sizeof id, "%.*s", static_cast<int>(strnlen(r.szId, 10)), r.szId);
    snprintf(amt, sizeof amt, "%.*s", static_cast<int>(strnlen(r.szAmount, 14)), r.szAmount);
    w = snprintf(text + len, sizeof text - len, "%d;%s;%s|", static_cast<int>(qty), id, amt);
    len += w;
  }
  // len adds up what each piece needed, not what was written. With 990 bytes used, a row of 20
  // characters brings it to 1010, which ends the loop and is caught here, so no shortened basket
  // is sent.
  if (len >= sizeof text) {
    Unfillable(48);
    return;
  }
  printf("szTemp48:%s \n", text);
  SetBytes(48, text);
}

// The gas texts by unit; false when the unit is neither.
bool GasText() {
  // Both texts end with field 37, so the reference has to be in its slot before the call. On false
  // field 48 is untouched, and the caller must empty it.
  const TranObj &t = T();
  char buf[200];
  if (t.nGasUnit == 2) {
    snprintf(buf, sizeof buf, "B|%d|%d|%d|%s", t.nQuantity, t.nGasDistributor[0], t.nTypeOil, Text(37));
  } else if (t.nGasUnit == 1) {
    snprintf(buf, sizeof buf, "C|%d|%d|%d|%d|%d|%d|%s", t.nGasDistributor[2], t.nGasDistributor[3],
             t.nGasDistributor[1], t.nQuantity, t.nTypeOil, t.nGasDistributor[0], Text(37));
  } else {
    return false;
  }
  SetBytes(48, buf);
  return true;
}

// Common body of the fuel requests. The field lists passed in contain 37, which is why a new
// reference is always made. One text, cut at 249 characters, serves field 48 and, with block63,
// the builder of field 63.
void FuelMaker(std::initializer_list<int> fields, const char *mti, const char *pc, bool block63) {
  Begin(fields);
  SetCommonReqFields();
  const char *kh50 = szGetKH50Value();
  char item[250];
  snprintf(item, sizeof item, "%s", kh50);
  SetBytes(48, item);
  if (block63) BuildField63Fuel(item);
  Finish(mti, pc);
}

// Terminal identification of the terminal-management requests.
void TmsMaker(const char *pc) {
  Begin({3, 11, 22, 24, 25, 41, 42, 60});
  char version[50];
  memset(version, 0, sizeof version);
  GetCfgData("TERMINAL.VERSION", version, sizeof version);
  char sn[13];
  ReadTerminalSerial12(sn);
  char text[300];
  // The parts are joined by backslashes. With series digit 5 and version 2.1 the text starts
  // "ZAV5000\2.1\", followed by serial, terminal and merchant number, so fields 41 and 42 must be
  // filled first.
  snprintf(text, sizeof text, "%s%d%s\\%s\\%s\\%s\\%s", "ZAV", TerminalSeriesDigit(), "000", version, sn, Text(41),
           Text(42));
  SetBytes(60, text);
  Finish("0300", pc);
}

}  // namespace

void SetCommonReqFields(void) {
  // Clearing 13 bytes and copying 12 leaves a terminator, so that Text(37) can be used as a
  // string.
  memset(IsoSlot(Img(), 37), 0, 13);
  memcpy(IsoSlot(Img(), 37), MakeRefNumber(), 12);
}

// Builds the split text: organisation, sale identifier, number of parties, the main share, then
// one share for each further party. The result is a static buffer that the next call overwrites,
// and bit 46 is set on the way, so call it after Begin.
const char *MakeTashimData(void) {
  static char text[256];
  const int n = T().nTashimNo;
  // Indexed 1 to 9 like the SUB keys. The share loop reads subs[1] to subs[c], which relies on the
  // positive entries standing from SUB1 on without a gap.
  int subs[10] = {};
  int c = 0;
  for (int m = 1; m <= 9; ++m) {
    char key[64];
    snprintf(key, sizeof key, "TASHIM._%d.SUB%d", n, m);
    subs[m] = GetCfgInt(key);
    if (subs[m] > 0) ++c;
    printf("nSub:%d  , nNumberOfTashim:%d\n", subs[m], c);
  }
  const int d = GetCfgInt(ConfigPath("TASHIM._%d.MERCHANT_DISCOUNT", n));
  const int s = GetCfgInt(ConfigPath("TASHIM._%d.SALEID", n));
  const int o = GetCfgInt(ConfigPath("TASHIM._%d.ORG", n));
  char org[sizeof T().szTranAmtORG + 1];
  const long long a = atoll(RecText(T().szTranAmtORG, org));
  // The rate is in ten-thousandths: 500 on an amount of 1000000 sets 50000 aside for the other
  // parties. Without other parties nothing is set aside and the main share is the whole of field
  // 4.
  const long long m = c == 0 ? 0 : static_cast<long long>(d / 10000.0 * static_cast<double>(a));
  const long long amount = atoll(Text(4));
  char id[sizeof T().szSaleID + 1];
  RecText(T().szSaleID, id);
  const bool even = s % 2 == 0;
  int len;
  // An empty identifier is written as "id1=0" only when SALEID is even; when it is odd the text
  // reads "id1=" with nothing behind it.
  if (even && !id[0]) len = snprintf(text, sizeof text, "%d|id1=0|%d|%lld|", o, c + 1, amount - m);
  else len = snprintf(text, sizeof text, "%d|id1=%s|%d|%lld|", o, id, c + 1, amount - m);
  printf(even ? "tmp2:%s , amount:%s , _nMerchantAmt:%lld \n" : "tmp1:%s , amount:%s , _nMerchantAmt:%lld \n", text,
         Text(4), m);
  long long sum = 0;
  for (int j = 1; j <= c && len > 0 && static_cast<size_t>(len) < sizeof text; ++j) {
    long long share;
    if (j < c) {
      share = static_cast<long long>(subs[j] / 10000.0 * static_cast<double>(m));
      sum += share;
    } else {
      // The last party takes what is left, so rounding loses nothing. For 50001 at 3333, 3333 and
      // 3334 the shares are 16665, 16665 and 16671.
      share = m - sum;
    }
    len += snprintf(text + len, sizeof text - len, j < c ? "%lld|" : "%lld", share);
  }
  Bit(46);
  return text;
}

// Serves the plain sale and its variants, refund and card programme included. Flags in the record
// choose message type, processing code, the items of field 63 and the source of field 60.
void MakeReqSale(void) {
  TranObj &t = T();
  Begin({3, 4, 11, 22, 24, 25, 35, 41, 42, 52, 62, 63});
  if (t.bRefund) {
    printf("barghast az kharid ");
    // Only the bit is set: a refund sends the reference already in the record, where AutoRrn would
    // replace it with a new one.
    Bit(37);
  } else if (!t.bIsAsanKharidDarou && !t.bEasyPurchase) {
    AutoRrn();
  }
  if (t.bTashim) {
    printf("is tashim.... ");
    TashimField();
  }
  const bool rule = SaleTypeRule();
  // The rule on its own does not announce field 60 for a refund or for Alg40; the other conditions
  // below still can.
  const bool ruleBit = rule && !(t.bRefund || IsSaleType8Alg40());
  if (rule && !ruleBit) printf("whatttt? ");
  if ((t.bCardProg && t.nCardProgKind == 1) || ruleBit || t.bSpecialPC670000 || t.bSaleAlg41) Bit(60);

  const char *mti = "0200";
  const char *pc = "000000";
  // The first flag that matches wins, so a card programme overrides a refund and a fixed-amount
  // item keeps the plain 0200 with 000000. For a kind other than 1 or 2 the stored message type
  // stands.
  if (t.bCardProg) {
    mti = t.nCardProgKind == 1 ? "0100" : t.nCardProgKind == 2 ? "0200" : nullptr;
    pc = "370000";
  } else if (t.bRefund) {
    mti = "0300";
    // IsNeverSentRecord recognises a refund by this code, and a card programme of kind 1 by 370000
    // with a message type starting "01", and drops their reversals and advices. Changing a code
    // here means changing it there.
    pc = "320000";
  } else if (t.bFixedAmountItem) {
  } else if (t.bSpecialPC670000) {
    pc = "670000";
  } else if (IsSaleType_Alg43_68_69() && t.bIsAsanKharidDarou) {
    printf("bIsAsanKharidDarou ");
    pc = "000001";
  }

  // Exactly the most the flags can add: three single items and three for a split sale. A further
  // item needs a larger array.
  const char *items[6];
  int n = 0;
  if (t.bSaleWithID) {
    items[n++] = szGetKH08Value();
    printf("strlen(szGetKH08Value()) :%d \n", static_cast<int>(strlen(items[n - 1])));
  }
  if (t.nSaleEntryMode == 1) items[n++] = szGetKH27Value();
  if (t.bSaleID2) items[n++] = szGetKH15Value();
  if (t.bSplitSale) {
    items[n++] = szGetKH16Value();
    items[n++] = szGetKH17Value();
    if (t.bSplitSaleWithID) items[n++] = szGetKH18Value();
  }
  BuildField63Form1(t.bTashim, items, n);

  // Sized by szSaleData but shared by three fields, so szSaleData2 and szSaleID must not be longer
  // than that array.
  char buf[sizeof t.szSaleData + 1];
  const char *f60 = nullptr;
  // Later lines win: szSaleData replaces szSaleID, which replaces szSaleData2.
  if (t.bSaleAlg41) f60 = RecText(t.szSaleData2, buf);
  if (t.bSpecialPC670000) f60 = RecText(t.szSaleID, buf);
  if (rule && !t.bRefund) f60 = RecText(t.szSaleData, buf);
  if (f60) SetBytes(60, f60);
  Finish(mti, pc);
}

void MakeReqEMVSale(void) {
  Begin({3, 4, 11, 22, 24, 25, 35, 41, 42, 52, 55, 56, 61, 62, 63});
  // Binary content, so the length is passed along; a zero byte inside it does not end the field.
  IsoSetBytes(Img(), 55, _Field55, _Field55_Len);
  char tag[sizeof EMV_9F60 + 1];
  RecText(EMV_9F60, tag);
  IsoSetText(Img(), 56, tag);
  static const unsigned char zeros[8] = {};
  // The length is given explicitly because SetBytes would measure eight zero bytes as an empty
  // text.
  IsoSetBytes(Img(), 61, zeros, 8);
  BuildField63Form1(true, nullptr, 0);
  Finish("0200", "000000");
}

void MakeReqBalance(void) {
  Begin({3, 11, 22, 24, 25, 35, 41, 42, 52});
  AutoRrn();
  // Field 63 is announced and built only when bBalanceReq is set.
  if (T().bBalanceReq) {
    Bit(63);
    const char *items[] = {szGetKH19Value()};
    BuildField63Form1(false, items, 1);
  }
  Finish("0100", "310000");
}

namespace {

void BillInquiryText(const char *mobile) {
  char inq[sizeof T().szInquiryID + 1];
  char text[200];
  // The parts are inquiry kind, identifier and mobile number. The identifier may fill its array,
  // hence the copy through RecText.
  snprintf(text, sizeof text, "%d|%s|%s", T().nBillInquiryKind, RecText(T().szInquiryID, inq), mobile);
  SetBytes(48, text);
}

}  // namespace

void MakeReqBill(void) {
  // Replaces the NII and TPDU that the header step loaded, so it must not be moved in front of
  // that step.
  SetTPDUandNIIforBill();
  Begin({3, 11, 22, 24, 25, 35, 41, 42, 62, 63});
  AutoRrn();
  const char *pc = "190000";
  if (T().bBillInquiry) {
    Bit(48);
    pc = "190001";
    char mobile[16];
    KeyOr("TRANSACTION.BILLINQUIRYMOBILE", "09000000000", mobile, sizeof mobile);
    BillInquiryText(mobile);
  }
  BuildField63Bill();
  Finish("0100", pc);
}

void MakeReqBillPay(void) {
  SetTPDUandNIIforBill();
  // Field 37 is announced but not renewed, so the record must already hold a reference. Header
  // variants skip their own fields for this type, which puts the same demand on 12, 13, 22, 25, 41
  // and 42.
  Begin({3, 4, 11, 12, 13, 22, 24, 25, 35, 37, 41, 42, 52, 54, 62, 63});
  const char *pc = "170000";
  if (T().bBillInquiry) {
    Bit(48);
    pc = "170001";
    char mobile[sizeof T().szTopupMobile + 1];
    // The number comes from the record here, whereas MakeReqBill takes it from the settings.
    BillInquiryText(RecText(T().szTopupMobile, mobile));
  }
  SetBytes(54, "FFFFFFFFFFFF");
  AppendField63BillPay();
  Finish("0200", pc);
}

void MakeReqTopUp(void) {
  TranObj &t = T();
  Begin({3, 4, 11, 12, 13, 22, 24, 25, 35, 41, 42, 48, 52, 62, 63});
  AutoRrn();
  if (t.nVoucherKind == 2) Bit(61);
  const char *pc;
  if (t.nVoucherKind == 1) {
    pc = "150001";
    // Fixed layout of 47 bytes: 16 spaces, "AT", 13 bytes of product and 13 of category
    // identifier, then " 01". Identifiers shorter than 13 are filled up with zero bytes, not
    // spaces.
    unsigned char v[47];
    memset(v, ' ', 16);
    memcpy(v + 16, "AT", 2);
    memset(v + 18, 0, 26);
    memcpy(v + 18, t.szVoucherProductId, strnlen(t.szVoucherProductId, 13));
    memcpy(v + 31, t.szVoucherCategoryId, strnlen(t.szVoucherCategoryId, 13));
    memcpy(v + 44, " 01", 3);
    IsoSetBytes(Img(), 48, v, sizeof v);
  } else {
    // With nVoucherKind 2 this code makes IsNeverSentRecord drop the record's reversal or advice
    // unsent.
    pc = "930000";
    char sn[13], tid[11], mobile[sizeof t.szTopupMobile + 1], kind[sizeof t.szTopupKind + 1];
    ReadTerminalSerial12(sn);
    ReadTid(t.AcqNo, tid);
    RecText(t.szTopupMobile, mobile);
    RecText(t.szTopupKind, kind);
    char f61[100];
    snprintf(f61, sizeof f61, "POS|ZAV|%s|%s|%s", sn, mobile, tid);
    SetBytes(61, f61);
    // 18 bytes: mobile number and operator letter, the rest zero.
    unsigned char v[18] = {};
    // An 11-digit number and one letter take 12 of the 18 bytes; anything longer than 18 is cut.
    char head[32];
    snprintf(head, sizeof head, "%s%s", mobile, kind);
    memcpy(v, head, strnlen(head, sizeof v));
    IsoSetBytes(Img(), 48, v, sizeof v);
  }
  BuildField63Form1(false, nullptr, 0);
  Finish("0200", pc);
}

void MakeReqFuel(void) { FuelMaker({3, 4, 11, 22, 24, 25, 35, 37, 41, 42, 48, 52, 63}, "0200", "170005", true); }

void MakeReqFuel23(void) { FuelMaker({3, 11, 22, 24, 25, 35, 37, 41, 42, 48, 52, 63}, "0100", "330000", true); }

void MakeReqFuel24(void) {
  const int oil = T().nTypeOil;
  // These four values of nTypeOil select 350000, so 8 gives 350000 and 3 gives 340000.
  const bool gas = oil == 7 || oil == 8 || oil == 11 || oil == 12;
  FuelMaker({3, 11, 22, 24, 25, 35, 37, 41, 42, 48, 52, 63}, "0100", gas ? "350000" : "340000", true);
}

void MakeReqFuelInquiry(void) { FuelMaker({3, 11, 22, 24, 25, 35, 37, 41, 42, 48, 52}, "0100", "190007", false); }

void MakeReqGas(void) {
  Begin({3, 4, 11, 12, 13, 22, 24, 25, 35, 37, 41, 42, 48, 52});
  // Has to come before GasText, which puts the new reference at the end of field 48.
  SetCommonReqFields();
  const int unit = T().nGasUnit;
  // Without the gas data or a known unit the request is not sendable.
  if (!T().bGasCard || !GasText()) Unfillable(48);
  if (unit == 2) Finish("0200", "170003");
  else if (unit == 1) Finish("0200", "170004");
  else {
    // Finish keeps the old processing code when given null, so field 3 is emptied separately after
    // it.
    Finish("0200", nullptr);
    IsoSetText(Img(), 3, "");
  }
}

void MakeReqFuel29(void) {
  Begin({3, 11, 22, 24, 25, 35, 37, 41, 42, 52, 63});
  SetCommonReqFields();
  SetBytes(63, "u");
  Finish("0100", "190004");
}

void MakeReqOnlineInquiry41(void) {
  Begin({3, 4, 11, 12, 13, 22, 24, 25, 35, 41, 42, 48});
  // No new reference is made here: the text ends with whatever field 37 holds at this point.
  if (!GasText()) Unfillable(48);
  Finish("0100", "190038");
}

void MakeReqNaanSale(void) {
  Begin({3, 4, 11, 12, 13, 22, 24, 25, 35, 41, 42, 48, 52, 62, 63});
  BreadText();
  BuildField63Form1(true, nullptr, 0);
  Finish("0200", "190031");
}

void MakeReqNaan38(void) {
  Begin({3, 4, 11, 12, 13, 22, 24, 25, 35, 41, 42, 48});
  BreadText();
  Finish("0100", "190032");
}

void MakeReqNaanInquiry(void) {
  Begin({3, 11, 12, 13, 41, 42, 48});
  char text[200];
  if (BreadHead(text, sizeof text, 1)) SetBytes(48, text);
  else Unfillable(48);
  // The bread sale uses the same processing code; the message type, 0100 here and 0200 there,
  // tells the two apart.
  Finish("0100", "190031");
}

void MakeReqCampaignSale(void) {
  Begin({3, 4, 11, 22, 24, 25, 35, 37, 41, 42, 48, 52, 62, 63});
  SetCommonReqFields();
  if (const VelmorCampaign *c = ChosenCampaign()) {
    char id[6], pct[4], max[8], min[9], org[sizeof T().szTranAmtORG + 1];
    // The campaign texts may lack a terminator, so each is copied with its own upper length.
    // Without a chosen campaign field 48 is emptied instead.
    snprintf(id, sizeof id, "%.*s", static_cast<int>(strnlen(c->szId, 5)), c->szId);
    snprintf(pct, sizeof pct, "%.*s", static_cast<int>(strnlen(c->szPercent, 3)), c->szPercent);
    snprintf(max, sizeof max, "%.*s", static_cast<int>(strnlen(c->szMax, 7)), c->szMax);
    snprintf(min, sizeof min, "%.*s", static_cast<int>(strnlen(c->szMin, 7)), c->szMin);
    RecText(T().szTranAmtORG, org);
    printf("ind:%d , id:%sorg:%s,disc:%s , max:%smin:%s \n", T().nCampaignIdx, id, org, pct, max, min);
    char text[100];
    snprintf(text, sizeof text, "%s|%s|%s|%s|%s", id, org, pct, max, min);
    SetBytes(48, text);
  } else {
    Unfillable(48);
  }
  BuildField63Form1(false, nullptr, 0);
  Finish("0200", "100008");
}

void MakeReqCampaignBalance(void) {
  Begin({3, 11, 22, 24, 25, 35, 37, 41, 42, 48, 52});
  SetCommonReqFields();
  if (const VelmorCampaign *c = ChosenCampaign()) {
    char id[6];
    snprintf(id, sizeof id, "%.*s", static_cast<int>(strnlen(c->szId, 5)), c->szId);
    SetBytes(48, id);
  } else {
    Unfillable(48);
  }
  Finish("0200", "310008");
}

void MakeReqCampaignInquiry(void) {
  Begin({3, 11, 12, 13, 22, 24, 25, 32, 35, 37, 41});
  SetCommonReqFields();
  IsoSetText(Img(), 32, "06175734");
  Finish("0100", "190008");
}

void MakeReqOnlineInquiry(void) {
  Begin({3, 11, 12, 13, 22, 24, 25, 35, 41, 42});
  // Field 48 of the online purchase that follows echoes this answer's field 48:
  // no older content may stand in the slot.
  Unfillable(48);
  Finish("0100", "190038");
}

void MakeReqOnlinePay(void) {
  Begin({3, 4, 11, 22, 24, 25, 35, 41, 42, 52, 62, 63});
  // The slot holds what the inquiry's answer left, MakeReqOnlineInquiry having emptied it before.
  // The bit depends on the length because an empty field cannot be packed.
  if (IsoGetLength(Img(), 48) > 0) Bit(48);
  BuildField63Form1(true, nullptr, 0);
  Finish("0200", "100029");
}

void MakeReqQR(void) {
  TranObj &t = T();
  Begin({2, 3, 11, 12, 13, 37, 41, 42, 48});
  char pan[20], rrn[14];
  KeyOr("QRTRANSACTION.PLACEHOLDERPAN", "0000000000000000", pan, sizeof pan);
  KeyOr("QRTRANSACTION.PLACEHOLDERRRN", "000000000000", rrn, sizeof rrn);
  IsoSetText(Img(), 2, pan);
  if (GetAutoRRN()) SetCommonReqFields();
  IsoSetText(Img(), 37, rrn);
  char text[200];
  const char *pc;
  // The first state value selects the step, and with it the processing code and the layout of
  // field 48.
  switch (t.nQRState[0]) {
    case 1: {
      pc = "999001";
      Bit(4);
      bool ok = true;
      if (GetQRInvoiceNumber() == 1) {
        char stan[16];
        snprintf(stan, sizeof stan, "%06d", CurrentStan());
        IsoSetText(Img(), 11, stan);
        char sn[13], old[sizeof t.szInvoiceNo + 1], inv[64];
        ReadTerminalSerial(sn);
        RecText(t.szInvoiceNo, old);
        // Joins the serial without its first four characters, the last four digits of the STAN, a
        // dash and the old number: 000012345678, 001234 and 77 give "123456781234-77". The STAN
        // has at least six digits, so stepping back four stays inside it. The result replaces the
        // record's number, so a second run on the same record would prefix it again.
        const int n = snprintf(inv, sizeof inv, "%s%s-%s", strlen(sn) > 4 ? sn + 4 : "", stan + strlen(stan) - 4, old);
        // A number that outgrows its field is not sent cut.
        memset(t.szInvoiceNo, 0, sizeof t.szInvoiceNo);
        if (n > 0 && static_cast<size_t>(n) < sizeof t.szInvoiceNo) memcpy(t.szInvoiceNo, inv, n);
        else ok = false;
      }
      char m1[sizeof t.szQRMobile1 + 1], m2[sizeof t.szQRMobile2 + 1], inv[sizeof t.szInvoiceNo + 1];
      snprintf(text, sizeof text, "2|%s|%s|%s", RecText(t.szQRMobile1, m1), RecText(t.szQRMobile2, m2),
               RecText(t.szInvoiceNo, inv));
      if (ok) SetBytes(48, text);
      else Unfillable(48);
      break;
    }
    case 2: {
      pc = "999002";
      char ref[sizeof t.szQRRef + 1];
      snprintf(text, sizeof text, "%d|%s", t.nQRState[1], RecText(t.szQRRef, ref));
      SetBytes(48, text);
      break;
    }
    case 3:
      pc = "999003";
      snprintf(text, sizeof text, "%d|", t.nQRState[1]);
      SetBytes(48, text);
      break;
    default:
      pc = "999000";
      IsoSetText(Img(), 4, "00000000");
      // An unknown state still receives a code, but the emptied field 48 keeps the request from
      // being packed.
      Unfillable(48);
      break;
  }
  Finish("0100", pc);
}

// Rebuilds the stored transaction as a 0400. SetReversalTran has already changed TransType, so the
// kind of the original is recognised by its stored processing code, read before Finish replaces
// it.
void MakeReqReversal(void) {
  TranObj &t = T();
  const bool topup = StoredPcIs("150001");
  const bool bread = StoredPcIs("190031");
  Begin({3, 4, 11, 22, 24, 25, 35, 41, 42, 52, 62, 63});
  if (t.bFuelCardSale && t.nFuelCardMode == 1) Bit(2);
  if (topup || bread) {
    Bit(12);
    Bit(13);
  }
  // Sets the bit without calling SetCommonReqFields: the reversal has to carry the original's
  // reference, and AutoRrn would put a new one in its place.
  if (!t.bIsAsanKharidDarou && !t.bEasyPurchase && GetAutoRRN()) Bit(37);
  // The split text is worked out again from the current TASHIM settings instead of being taken
  // from slot 46.
  if (t.bTashim) TashimField();
  if (topup || t.bGasCard || bread || t.bNaan) Bit(48);
  if (t.bSpecialPC670000) {
    Bit(60);
    char id[sizeof t.szSaleID + 1];
    SetBytes(60, RecText(t.szSaleID, id));
  }
  // A copy of the code, because Finish writes slot 3 and must not be handed a pointer into that
  // same slot.
  char pc[8];
  if (t.bSpecialPC670000) snprintf(pc, sizeof pc, "670000");
  else if (IsSaleType_Alg43_68_69() && t.bIsAsanKharidDarou) snprintf(pc, sizeof pc, "000001");
  else snprintf(pc, sizeof pc, "%.6s", Text(3));
  // A card programme sent as 0200 is reversed as a plain sale. The 0100 kind does not get here
  // from SendPendingReversal, which drops it first.
  if (strcmp(pc, "370000") == 0) snprintf(pc, sizeof pc, "000000");
  Finish("0400", pc);
}

void MakeReqVerify(void) {
  TranObj &t = T();
  Begin({3, 4, 11, 22, 24, 25, 35, 41, 42, 52, 62, 63});
  // The answer's own fields go as it gave them: not every host sends an
  // approval code or a reference, and an empty field cannot be packed.
  for (int f : {12, 13, 37, 38})
    if (Text(f)[0]) Bit(f);
  if (t.bFuelCardSale && t.nFuelCardMode == 1) Bit(2);
  if (t.bTashim) TashimField();
  // TransType can be tested here because SetVerifyTran keeps TRANS_TOPUP and turns any other type
  // into TRANS_SALE.
  if (t.TransType == TRANS_TOPUP || t.bNaan) Bit(48);
  if (t.bSpecialPC670000) {
    Bit(60);
    char id[sizeof t.szSaleID + 1];
    SetBytes(60, RecText(t.szSaleID, id));
  }
  // The code is chosen anew, top-up first, and the one stored in slot 3 is not carried over as it
  // is in a reversal.
  const char *pc = "000000";
  if (t.TransType == TRANS_TOPUP) pc = "150001";
  else if (t.bSpecialPC670000) pc = "670000";
  else if (IsSaleType_Alg43_68_69() && t.bIsAsanKharidDarou) pc = "000001";
  else if (t.bNaan) pc = "190031";
  BuildField63Advice();
  Finish("0220", pc);
}

void MakeReqLogon(void) {
  Begin({3, 11, 24, 41, 42, 63});
  BuildField63Logon();
  Finish("0800", "920000");
}

void MakeReqTMSParam(void) { TmsMaker("999997"); }

void MakeReqTMSMultiMerchant(void) { TmsMaker("999994"); }

void MakeReqTMSTashim(void) { TmsMaker("999995"); }
