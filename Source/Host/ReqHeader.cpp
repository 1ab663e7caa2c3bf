/*
 * Prepares the working record g_TranObj for one outgoing request: the fields shared by requests,
 * the terminal and merchant identifiers, field 62, and the NII and TPDU that pick the destination
 * host. The header variants differ in where they take identifiers and host pair from, and most end
 * in MakeRequest, which looks up the maker for TransType in one table. The maker has to run last,
 * because some makers copy header slots into their own texts and the bill makers replace the NII
 * and TPDU. Identifiers and host keys come from the settings, and a slot that a variant does not
 * write keeps what the record already held.
 */
#include "ReqHeader.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "HostDeps.h"
#include "InputDialogs.h"
#include "IsoCodec.h"
#include "MsgBox.h"
#include "ReqMakers.h"

namespace {

unsigned char *Img() { return g_TranObj.IsoImage; }

// The buffer is cleared first and the result of GetCfgData is not looked at, so a key that yields
// nothing reads as an empty text.
void KeyText(const char *key, char *buf, int size) {
  memset(buf, 0, size);
  GetCfgData(key, buf, size);
}

void DateTimeFields() {
  char date[16] = "", time[16] = "";
  GetDateTime(date, time);
  // The month and day are characters 4 to 7 of the date, so YYYYMMDD gives MMDD. A date shorter
  // than 8 characters leaves field 13 with an empty text.
  char mmdd[5] = "";
  if (strlen(date) >= 8) memcpy(mmdd, date + 4, 4);
  IsoSetText(Img(), 13, mmdd);
  IsoSetText(Img(), 12, time);
}

void HeaderFields(const char *posEntry) {
  IsoSetText(Img(), 22, posEntry);
  IsoSetText(Img(), 25, "00");
  DateTimeFields();
}

// Terminal and merchant identifiers from two keys. One that is not digits
// fitting its field is told to the merchant and leaves the field empty, which
// the packer refuses: nothing is sent under a damaged identifier.
void IdsFrom(const char *tidKey, const char *midKey) {
  char tid[9], mid[16];
  const bool tidOk = CfgDigitText(tidKey, tid, sizeof tid, 8);
  const bool midOk = CfgDigitText(midKey, mid, sizeof mid, 15);
  IsoSetText(Img(), 41, tid);
  IsoSetText(Img(), 42, mid);
  // When both identifiers are bad only the terminal number is reported, so the merchant gets one
  // message per call.
  if (!tidOk || !midOk) {
    const char *what = !tidOk ? "شماره پایانه نادرست است" : "شماره پذیرنده نادرست است";
    printf("request identifiers refused: %s\n", !tidOk ? tidKey : midKey);
    TellSettingFault("تنظیمات پایانه", what, "با پشتیبانی تماس بگیرید");
  }
}

void AcquirerIds(int acq) {
  char tidKey[64], midKey[64];
  // Each path is copied before the next ConfigPath call, so nothing here depends on the first
  // result outliving the second.
  snprintf(tidKey, sizeof tidKey, "%s", ConfigPath("ACQS._%d.HOST.TID", acq));
  snprintf(midKey, sizeof midKey, "%s", ConfigPath("ACQS._%d.HOST.MID", acq));
  IdsFrom(tidKey, midKey);
}

// Besides the identifiers this sets the merchant name in the record and stores it as the first
// receipt header line, so choosing a merchant also changes the settings. nameLen is the longest
// name taken, without its terminator.
void MerchantIds(int n, int nameLen) {
  char tidKey[64], midKey[64];
  snprintf(tidKey, sizeof tidKey, "%s", ConfigPath("MUlTIMERCHANT._%d.TID", n));
  snprintf(midKey, sizeof midKey, "%s", ConfigPath("MUlTIMERCHANT._%d.MID", n));
  IdsFrom(tidKey, midKey);
  char name[101];
  // The size passed never exceeds the buffer: a nameLen of 40 gives 41 bytes, and 100 gives the
  // full 101.
  KeyText(ConfigPath("MUlTIMERCHANT._%d.NAME", n), name, nameLen + 1 < (int)sizeof name ? nameLen + 1 : sizeof name);
  memset(g_TranObj.szMerchantName, 0, sizeof g_TranObj.szMerchantName);
  memcpy(g_TranObj.szMerchantName, name, strnlen(name, sizeof g_TranObj.szMerchantName - 1));
  PutCfgData("RECEIPT.HEADER.LN1", name, static_cast<int>(strlen(name)));
}

// The length sent follows the text: 1 becomes "000001", and a value above 999999 would take seven
// bytes.
void Field62(int value) {
  char t[16];
  snprintf(t, sizeof t, "%06d", value);
  IsoSetBytes(Img(), 62, t, static_cast<int>(strlen(t)));
}

void PrintTpdu(const char *prefix) {
  char hex[11];
  BinToHexText(hex, g_TranObj.TPDU, 5);
  printf("%sg_TranObj.TPDU:%s\n", prefix, hex);
}

// Reads both values as hexadecimal text, 4 digits for the 2 bytes of NII and 10 digits for the 5
// bytes of TPDU. They are replaced as a pair, since both belong to the same host.
void NiiTpduFrom(const char *niiKey, const char *tpduKey) {
  char nii[5], tpdu[11];
  KeyText(niiKey, nii, sizeof nii);
  KeyText(tpduKey, tpdu, sizeof tpdu);
  HexToBytes(nii, g_TranObj.NII, 2);
  HexToBytes(tpdu, g_TranObj.TPDU, 5);
}

void AcquirerNiiTpdu(int acq) {
  char niiKey[64], tpduKey[64];
  snprintf(niiKey, sizeof niiKey, "%s", ConfigPath("ACQS._%d.HOST.NII", acq));
  snprintf(tpduKey, sizeof tpduKey, "%s", ConfigPath("ACQS._%d.HOST.TPDU", acq));
  NiiTpduFrom(niiKey, tpduKey);
}

// The entry is fixed at 1; AcqNo plays no part on this route.
void AnbarNiiTpdu() {
  char niiKey[64], tpduKey[64];
  snprintf(niiKey, sizeof niiKey, "%s", ConfigPath("ACQS_ANBAR._%d.HOST.NII", 1));
  snprintf(tpduKey, sizeof tpduKey, "%s", ConfigPath("ACQS_ANBAR._%d.HOST.TPDU", 1));
  NiiTpduFrom(niiKey, tpduKey);
}

// Voucher or top-up host by the voucher kind; any other kind keeps the record's pair.
bool VoucherNiiTpdu() {
  if (g_TranObj.nVoucherKind == 1) {
    NiiTpduFrom("VOUCHER.HOST.NII", "VOUCHER.HOST.TPDU");
  } else if (g_TranObj.nVoucherKind == 2) {
    NiiTpduFrom("VOUCHER.HOST.NIITOPUP", "VOUCHER.HOST.TPDUTOPUP");
    // True only says that the second pair was loaded. Two header variants print the TPDU on it,
    // and SetCommReqField ignores it.
    return true;
  }
  return false;
}

// In SpecialPayHeader these sale types go to the acquirer's own NII and TPDU instead of the
// special-pay pair.
bool AnySpecialSaleType() {
  return IsSaleType2() || IsSaleType3() || IsSaleType5() || IsSaleType6() || IsSaleType7() || IsSaleType8Alg5();
}

// The request maker of each transaction type, marked with the narrowest header
// variant that may call it: the special-pay and no-merchant headers reach the
// basic makers only, the fuel card's header also its own, SetCommReqField all.
// A type not listed, or out of its header's reach, gets no maker here: the flow
// or the engine builds that request.
enum MakerReach { REACH_BASIC, REACH_FUEL_CARD, REACH_ALL };

struct Maker {
  int type;
  void (*make)(void);
  // The narrowest reach allowed to call the maker. MakeRequest compares it with <=, so the
  // enumerators must stay ordered from narrow to wide.
  MakerReach from;
};

constexpr Maker kMakers[] = {
    {TRANS_SALE, MakeReqSale, REACH_BASIC},
    {TRANS_BALANCE, MakeReqBalance, REACH_BASIC},
    {TRANS_BILL_PAY, MakeReqBill, REACH_BASIC},
    {TRANS_TOPUP, MakeReqTopUp, REACH_BASIC},
    {TRANS_LOGON, MakeReqLogon, REACH_BASIC},
    {TRANS_QR, MakeReqQR, REACH_FUEL_CARD},
    {TRANS_FUEL_SALE, MakeReqFuel23, REACH_FUEL_CARD},
    {TRANS_FUEL_24, MakeReqFuel24, REACH_FUEL_CARD},
    {TRANS_FUEL_INQUIRY, MakeReqFuelInquiry, REACH_FUEL_CARD},
    {TRANS_CAMPAIGN_SALE, MakeReqCampaignSale, REACH_FUEL_CARD},
    {TRANS_CAMPAIGN_BALANCE, MakeReqCampaignBalance, REACH_FUEL_CARD},
    {TRANS_CAMPAIGN_INQUIRY, MakeReqCampaignInquiry, REACH_FUEL_CARD},
    {TRANS_GAS_SALE, MakeReqFuel29, REACH_ALL},
    {TRANS_NAAN_INQUIRY, MakeReqNaanInquiry, REACH_ALL},
    {TRANS_NAAN_AUTH, MakeReqNaan38, REACH_ALL},
    {TRANS_ONLINE_INQUIRY, MakeReqOnlineInquiry, REACH_ALL},
    {TRANS_ONLINE_SALE, MakeReqOnlinePay, REACH_ALL},
    {TRANS_GAS_INQUIRY, MakeReqOnlineInquiry41, REACH_ALL},
};

// Compares each pair of rows at compile time. MakeRequest stops at the first row of a type, so a
// second row for it would never be used.
constexpr bool TypesUnique() {
  for (size_t i = 0; i < sizeof kMakers / sizeof kMakers[0]; ++i)
    for (size_t j = i + 1; j < sizeof kMakers / sizeof kMakers[0]; ++j)
      if (kMakers[i].type == kMakers[j].type) return false;
  return true;
}
static_assert(TypesUnique(), "one maker per transaction type");

// A type found but out of the caller's reach ends the search without a message. TRANS_QR, for
// example, needs REACH_FUEL_CARD, so with REACH_BASIC nothing is made and the record keeps its
// earlier bitmap and message type.
void MakeRequest(MakerReach caller) {
  for (const Maker &m : kMakers) {
    if (m.type != g_TranObj.TransType) continue;
    if (m.from <= caller) m.make();
    return;
  }
}

void SpecialPayHeader() {
  printf("SetCommReqField ");
  // Leaves before any header field is written: MakeReqBillPay picks its own NII and TPDU, while
  // date, entry mode and identifiers go as the record holds them.
  if (g_TranObj.TransType == TRANS_BILL_PAY2) {
    MakeReqBillPay();
    return;
  }
  HeaderFields("021");
  const bool voucher = g_TranObj.TransType == TRANS_TOPUP;
  // With several merchants, bMultiMerchant set and bFromPcPos clear, no branch applies and fields
  // 41 and 42 stay as they are. A top-up keeps them too, as well as its NII and TPDU.
  if (!voucher) {
    if (!IsMultiMerchant()) AcquirerIds(g_TranObj.AcqNo);
    else if (!g_TranObj.bMultiMerchant) MerchantIds(1, 100);
    else if (g_TranObj.bFromPcPos) MerchantIds(g_TranObj.nMultiMerchantNo, 40);
  }
  Field62(1);
  if (!voucher) {
    if (AnySpecialSaleType()) AcquirerNiiTpdu(g_TranObj.AcqNo);
    else SetTPDUandNIIforSpecialPay();
  }
  printf("Prepare Packet ");
  MakeRequest(REACH_BASIC);
}

}  // namespace

// The two key names are spelt differently on purpose of matching: StoreEasyPurchaseTPDU writes
// exactly these two, so they can only be changed together.
void SetTPDUandNIIforEasyPurchase(void) { NiiTpduFrom("ACQS._1.HOST.NIIASANKHRID", "ACQS._1.HOST.TPDUASANKHARID"); }

// The easy-purchase pair needs one of the two sale-type conditions and bIsVAS clear.
// SetCommReqField and SetTPDUandNIIforBill come here only with bIsVAS set, so from them the VAS
// pair is always the one loaded.
void SetTPDUandNIIforSpecialPay(void) {
  printf("SetTPDUandNIIforSpecialPay ");
  if ((IsSaleTypeStatus1() || IsSaleType_Alg43_68_69()) && !g_TranObj.bIsVAS) SetTPDUandNIIforEasyPurchase();
  else NiiTpduFrom("ACQS._1.HOST.NIIVAS", "ACQS._1.HOST.TPDUVAS");
}

// Called by the bill makers themselves, and so overrides the pair that a header variant loaded
// before them.
void SetTPDUandNIIforBill(void) {
  if (!g_TranObj.bIsVAS) NiiTpduFrom("ACQS._1.HOST.NIIBILL", "ACQS._1.HOST.TPDUBILL");
  else SetTPDUandNIIforSpecialPay();
}

void SetCommReqField(void) {
  printf("SetCommReqField ");
  TranObj &t = g_TranObj;
  if (t.TransType == TRANS_BILL_PAY2) {
    MakeReqBillPay();
    return;
  }
  // The campaign inquiry is the one type here with another entry mode.
  HeaderFields(t.TransType == TRANS_CAMPAIGN_INQUIRY ? "004" : "021");

  if (t.bRefahiTerminal) {
    // welfare terminal: the caller's identifiers stand
  } else if (t.TransType == TRANS_TOPUP) {
    IdsFrom("VOUCHER.HOST.TID", "VOUCHER.HOST.MID");
  } else if (!IsMultiMerchant()) {
    // The empty branch is deliberate in effect: the identifiers already in the record stay, while
    // NII and TPDU are still chosen below.
    if (t.bRefahiCard) {
    } else if (t.bAnbar) {
      char tidKey[64], midKey[64];
      snprintf(tidKey, sizeof tidKey, "%s", ConfigPath("ACQS_ANBAR._%d.HOST.TID", 1));
      snprintf(midKey, sizeof midKey, "%s", ConfigPath("ACQS_ANBAR._%d.HOST.MID", 1));
      IdsFrom(tidKey, midKey);
    } else {
      AcquirerIds(t.AcqNo);
    }
  } else if (!t.bMultiMerchant) {
    MerchantIds(1, 40);
  } else if (t.bFromPcPos) {
    // With an external calculator the identifiers come from acquirer nMultiAcqNo instead of the
    // merchant table, so the merchant name and the receipt header line are left unchanged.
    if (!IsExternalCalculator()) {
      MerchantIds(t.nMultiMerchantNo, 40);
    } else {
      printf("g_TranObj.AcqNo1111 :%d \n", t.nMultiAcqNo);
      AcquirerIds(t.nMultiAcqNo);
      printf("szTermID1111 :%s \n", reinterpret_cast<const char *>(IsoSlot(Img(), 41)));
    }
  }

  Field62(1);

  if (t.TransType == TRANS_TOPUP) {
    VoucherNiiTpdu();
  } else if (!t.bIsVAS) {
    if (t.bAnbar) AnbarNiiTpdu();
    else AcquirerNiiTpdu(t.AcqNo);
  } else {
    SetTPDUandNIIforSpecialPay();
  }
  printf("Prepare Packet ");
  // Has to follow the NII and TPDU choice above: run earlier, MakeReqBill's own pair would be
  // overwritten.
  MakeRequest(REACH_ALL);
}

// This entry point and the Copy one share a single body, so a change in SpecialPayHeader reaches
// the callers of both.
void SetCommReqFieldSpecialPay(void) { SpecialPayHeader(); }

void SetCommReqFieldSpecialPayCopy(void) { SpecialPayHeader(); }

// Writes neither field 41 nor field 42, so the caller must have put the identifiers into the
// record beforehand.
void SetCommReqFieldNoMerchant(void) {
  printf("SetCommReqField ");
  TranObj &t = g_TranObj;
  if (t.TransType == TRANS_BILL_PAY2) {
    MakeReqBillPay();
    return;
  }
  HeaderFields("021");
  Field62(1);
  if (t.TransType == TRANS_TOPUP) {
    if (VoucherNiiTpdu()) PrintTpdu("44444");
  } else if (t.bAnbar) {
    AnbarNiiTpdu();
  } else {
    AcquirerNiiTpdu(t.AcqNo);
  }
  printf("Prepare Packet ");
  MakeRequest(REACH_BASIC);
}

void SetCommReqFieldFuelCard(void) {
  printf("SetCommReqField ");
  TranObj &t = g_TranObj;
  if (t.TransType == TRANS_BILL_PAY2) {
    MakeReqBillPay();
    return;
  }
  HeaderFields("021");
  if (t.TransType == TRANS_TOPUP) IdsFrom("VOUCHER.HOST.TID", "VOUCHER.HOST.MID");
  else if (!IsMultiMerchant()) AcquirerIds(t.AcqNo);
  else if (!t.bMultiMerchant) MerchantIds(1, 40);
  else if (t.bFromPcPos) MerchantIds(t.nMultiMerchantNo, 40);
  Field62(1);
  if (t.TransType == TRANS_TOPUP) {
    if (VoucherNiiTpdu()) PrintTpdu("33333");
  } else {
    AcquirerNiiTpdu(t.AcqNo);
  }
  printf("Prepare Packet ");
  MakeRequest(REACH_FUEL_CARD);
}

// The identifiers are those of charity nCharityNo, but the request still travels to the acquirer's
// host. MakeReqSale is called directly, so TransType has no say here.
void SetCommReqFieldNikookari(void) {
  TranObj &t = g_TranObj;
  HeaderFields("021");
  t.bCharity = 1;
  char tidKey[64], midKey[64];
  snprintf(tidKey, sizeof tidKey, "%s", ConfigPath("NIKOOKARI._%d.TID", t.nCharityNo));
  snprintf(midKey, sizeof midKey, "%s", ConfigPath("NIKOOKARI._%d.MID", t.nCharityNo));
  IdsFrom(tidKey, midKey);
  Field62(1);
  AcquirerNiiTpdu(t.AcqNo);
  MakeReqSale();
}

void SetCommReqFieldEMV(void) {
  TranObj &t = g_TranObj;
  IsoSetText(Img(), 22, "071");
  IsoSetText(Img(), 25, "00");
  AcquirerIds(t.AcqNo);
  // Unlike the other variants, field 62 carries the configured STAN here: 123 goes out as
  // "000123".
  Field62(GetCfgInt("TRANSACTION.STAN"));
  AcquirerNiiTpdu(1);
  MakeReqEMVSale();
}

void SetCommReqFieldTMSBORLU(int kind) {
  HeaderFields("021");
  // Must come before the maker, which copies fields 41 and 42 into the text of field 60.
  AcquirerIds(1);
  Field62(1);
  NiiTpduFrom("TMS_BORLU.SETTING.NII", "TMS_BORLU.SETTING.TPDU");
  // Any other kind leaves the header filled but makes no request: bitmap, message type and
  // processing code stay as they were.
  switch (kind) {
    case 0: MakeReqTMSParam(); break;
    case 1: MakeReqTMSMultiMerchant(); break;
    case 2: MakeReqTMSTashim(); break;
    default: break;
  }
}

namespace {

// A decimal text of at most 12 digits right-aligned in 12 zeros.
bool Digits12(const char *src, char dst[13]) {
  // Null and empty both count as zero and give twelve zeros; "1500" gives "000000001500".
  const size_t n = src ? strlen(src) : 0;
  if (n > 12) return false;
  for (size_t i = 0; i < n; ++i)
    if (src[i] < '0' || src[i] > '9') return false;
  memset(dst, '0', 12);
  memcpy(dst + 12 - n, src, n);
  dst[12] = 0;
  return true;
}

}  // namespace

// Adds from the last digit leftwards with a carry: for 950 + 75 the digits are 5, then 2 carry 1,
// then 0 carry 1, then 1, giving "000000001025". Both inputs are copied before out is written, so
// out may be the same buffer as a or b.
void AddDecStr12(const char *a, const char *b, char out[13]) {
  char x[13], y[13];
  if (!Digits12(a, x) || !Digits12(b, y)) {
    out[0] = 0;
    return;
  }
  int carry = 0;
  for (int i = 11; i >= 0; --i) {
    const int s = (x[i] - '0') + (y[i] - '0') + carry;
    out[i] = static_cast<char>('0' + s % 10);
    carry = s / 10;
  }
  out[12] = 0;
}

int StoreEasyPurchaseTPDU(void) {
  char data[51];
  KeyText("SALE_ALGORITHM.DATA1", data, sizeof data);
  if (!data[0]) return 0;
  char tok[64] = "";
  if (!GetTokenStar(data, 0, tok, sizeof tok)) return 0;
  const int count = atoi(tok);
  if (count <= 0) {
    printf("D2 nCount:%d \n", count);
    return 0;
  }
  char tpdu[64] = "";
  // Token 0 is a count and that many tokens follow it before the TPDU: with a count of 2, tokens 1
  // and 2 are skipped and token 3 is taken.
  if (!GetTokenStar(data, count + 1, tpdu, sizeof tpdu)) return 0;
  if (strlen(tpdu) <= 7) return 0;
  PutCfgData("ACQS._1.HOST.TPDUASANKHARID", tpdu, static_cast<int>(strlen(tpdu)));
  // The NII is cut out of the TPDU, four characters after the first two: "6001230000" gives
  // "0123". The length check above comes before both writes, so a short token changes neither key.
  PutCfgData("ACQS._1.HOST.NIIASANKHRID", tpdu + 2, 4);
  return 1;
}

// Returns 0 whatever the identifiers were; one that was refused shows only as an empty field 41 or
// 42.
int SelectEnabledMerchant(void) {
  const int n = GetCfgInt("MUlTIMERCHANT.ENABLE_INDEX");
  g_TranObj.nMultiAcqNo = n;
  MerchantIds(n, 100);
  return 0;
}

int GetAmountIranianPurchase(char *out) {
  char amount[10] = "";
  int r = GetAmountInput("خرید ایرانی", "مبلغ به ریال", 1, 9, amount);
  // The mask turns a negative dialog result into a positive one, -1 into 255 for example.
  if (r != 0) return r & 0xFF;
  // Nine digits at most come in, so the value always fits the ten places: "1500" becomes
  // "0000001500".
  snprintf(out, 11, "%010lld", atoll(amount));
  return 0;
}
