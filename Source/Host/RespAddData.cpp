/*
 * Reads the field image of an answer in g_TranObj and spreads its additional data over the
 * transaction record and the global lists. ProcessRespAddData sets RespCode first, because most
 * later steps run on approval alone, then picks its steps by transaction type. Text fields go to
 * the list parsers through FieldText, while the top-up, fuel-card and balance helpers cut their
 * data out themselves. Request and answer share the image, so the bitmap in slot 1 tells new data
 * from leftovers. Field 37 may be replaced near the end, so code that needs the answer's value
 * must read it earlier.
 */
#include "RespAddData.h"

#include <stdio.h>
#include <string.h>

#include "AnswerItems.h"
#include "HostLists.h"
#include "IsoCodec.h"
#include "ReqMakers.h"
#include "TranObj.h"
#include "ZAVPOS.h"

BalanceList g_BalanceTranObj;

namespace {

TranObj &T() { return g_TranObj; }
unsigned char *Img() { return T().IsoImage; }

// An absent field keeps whatever the request left in its slot.
bool Present(int field) { return BitmapTestBit(IsoSlot(Img(), 1), field) != 0; }

// Data of a variable field up to its first NUL, within its length word.
const char *FieldText(int field, int *length) {
  const unsigned char *slot = IsoSlot(Img(), field);
  int n = 0;
  if (Present(field)) {
    // The slot opens with a two-byte length, high byte first: 0x01 0x2C means 300. Clamping it to
    // the field's maximum keeps strnlen inside the slot.
    n = (slot[0] << 8) | slot[1];
    const int max = IsoSlotMaxLen(field);
    if (n > max) n = max;
    n = static_cast<int>(strnlen(reinterpret_cast<const char *>(slot + 2), n));
  }
  *length = n;
  // This points into the image, not at a copy. For an absent field it points at leftovers with a
  // length of 0, so callers must test the length first.
  return reinterpret_cast<const char *>(slot + 2);
}

bool IsBcd(unsigned char b) { return (b >> 4) <= 9 && (b & 0x0F) <= 9; }

// Field 60: a byte not used, the serial's digit count, the PIN's digit count,
// the serial digits in whole bytes, then the 8-byte enciphered PIN.
void TopupData() {
  TranObj &t = T();
  memset(t.szTopupSerial, 0, sizeof t.szTopupSerial);
  memset(t.szTopupPin, 0, sizeof t.szTopupPin);
  t.nTopupPinLen = 0;
  if (!Present(60)) return;
  const unsigned char *slot = IsoSlot(Img(), 60);
  int len = (slot[0] << 8) | slot[1];
  if (len > IsoSlotMaxLen(60)) len = IsoSlotMaxLen(60);
  const unsigned char *d = slot + 2;
  if (len < 3 || !IsBcd(d[1]) || !IsBcd(d[2])) return;
  const int serial = BcdToByte(d[1]);
  char hex[2 * 200 + 1];
  BinToHexText(hex, d, len);
  // Positions count hex digits: 6 for the three leading bytes, then the serial rounded up to whole
  // bytes. A serial of 15 digits puts the PIN at 6 + 15 + 1 = 22, so its 16 digits end at 38 and
  // the field needs 19 bytes.
  const int pin = 6 + serial + serial % 2;
  if (serial >= static_cast<int>(sizeof t.szTopupSerial) || pin + 16 > 2 * len) {
    printf("top-up answer: serial of %d digits does not fit the %d bytes\n", serial, len);
    return;
  }
  // The array was cleared and the serial is shorter than it, so a terminating NUL remains.
  memcpy(t.szTopupSerial, hex + 6, serial);
  memcpy(t.szTopupPin, hex + pin, 16);
  t.nTopupPinLen = BcdToByte(d[2]);
}

void FuelCardData() {
  TranObj &t = T();
  char item[65];
  const int n = FindAnswerItem(IsoSlot(Img(), 63), IsoSlotMaxLen(63), "KH21", item, sizeof item);
  if (n < 0) return;
  // The balance takes characters 8 to 19, so a shorter item leaves the earlier balance in place,
  // while the remainder below is cleared either way.
  if (n >= 20) {
    memcpy(t.szFuelBalance, item + 8, 12);
    t.szFuelBalance[12] = 0;
  }
  memset(t.szFuelRemain, 0, sizeof t.szFuelRemain);
  // Takes what follows character 28, at most 13 characters: an item of 35 gives 7.
  if (n > 28) memcpy(t.szFuelRemain, item + 28, n - 28 < 13 ? n - 28 : 13);
}

// Does no checking; BalanceEntry must have accepted the entry first.
int TwoDigits(const char *p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

bool AllDigits(const char *p, int n) {
  for (int i = 0; i < n; ++i)
    if (p[i] < '0' || p[i] > '9') return false;
  return true;
}

// An entry the receipt can print as it stands: both types two digits, sign
// "C" or "D", a 12-digit balance. Anything else would print another meaning.
bool BalanceEntry(const char *e) { return AllDigits(e, 4) && (e[7] == 'C' || e[7] == 'D') && AllDigits(e + 8, 12); }

void Balances() {
  memset(&g_BalanceTranObj, 0, sizeof g_BalanceTranObj);
  char item[165];
  const int n = FindAnswerItem(IsoSlot(Img(), 63), IsoSlotMaxLen(63), "KH26", item, sizeof item);
  if (n < 0) return;
  printf("kh26 De #%d , len:%d \n", T().TransType == TRANS_BALANCE ? 1 : 2, n);
  // Counts whole entries of 20 characters and caps them at the four rows: an item of 50 gives 2,
  // and its last 10 characters are ignored.
  const int entries = n / 20 < 4 ? n / 20 : 4;
  int count = 0;
  for (int k = 0; k < entries; ++k) {
    const char *e = item + 20 * k;
    if (!BalanceEntry(e)) {
      printf("kh26 entry %d refused\n", k + 1);
      continue;
    }
    // The count moves on accepted entries alone, so rows stay without gaps. "0102xxxC000000150000"
    // becomes account type 1, balance type 2, sign 1 and "000000150000"; the three characters
    // before the sign are not read.
    BalanceRow &r = g_BalanceTranObj.rows[count++];
    r.nAccountType = TwoDigits(e);
    r.nBalanceType = TwoDigits(e + 2);
    r.nSign = e[7] == 'C' ? 1 : 0;
    memcpy(r.szBalance, e + 8, 12);
    printf("account %d, balance %d, sign %d: %s\n", r.nAccountType, r.nBalanceType, r.nSign, r.szBalance);
  }
  g_BalanceTranObj.nCount = count;
}

void EchoQRList() {
  const int rows = g_QRTranObj.nCount < 0 ? 0 : g_QRTranObj.nCount < 10 ? g_QRTranObj.nCount : 10;
  for (int r = 0; r < rows; ++r) {
    const QRTranRow &q = g_QRTranObj.rows[r];
    // The card number as receipts show it: first 6 and last 4.
    char pan[sizeof q.szPan] = "";
    const size_t n = strlen(q.szPan);
    for (size_t i = 0; i < n; ++i) pan[i] = i < 6 || i + 4 >= n ? q.szPan[i] : '*';
    pan[n] = 0;
    printf("QR %d: amount %s, terminal %s, %s, RRN %s, STAN %s, card %s\n", r + 1, q.szAmount, q.szTerminal,
           q.szDateTime, q.szRrn, q.szStan, pan);
  }
}

}  // namespace

void ProcessRespAddData(void) {
  TranObj &t = T();
  // Cleared first, so an answer without field 39 cannot inherit an earlier approval.
  memset(t.RespCode, 0, sizeof t.RespCode);
  if (Present(39)) memcpy(t.RespCode, IsoSlot(Img(), 39), sizeof t.RespCode);
  const bool approved = t.RespCode[0] == '0' && t.RespCode[1] == '0';
  int n = 0;
  const char *text = nullptr;

  if (t.TransType == TRANS_TOPUP && approved) TopupData();
  if (t.bFuelCardSale && approved && t.nFuelCardMode == 1) FuelCardData();
  if (GetCfgInt("TRANSACTION.LOTTERY") != 0) {
    const unsigned char *s = IsoSlot(Img(), 60);
    // The mark is a field 60 of length 4 whose text starts with "34". It does not depend on
    // approval, and with the setting off the flag keeps its value.
    t.bLottery = Present(60) && s[0] == 0 && s[1] == 4 && s[2] == '3' && s[3] == '4';
  }
  // The comma operator runs FieldText only once the type and approval tests have passed, and sets
  // n before it is compared.
  if (t.TransType == TRANS_QR && approved && (text = FieldText(48, &n), n > 0)) {
    ParseQRTranData(text, n, &g_QRTranObj);
    EchoQRList();
  }
  if (t.TransType == TRANS_NAAN_INQUIRY && approved && (text = FieldText(48, &n), n > 0)) {
    printf("POS_ESTEALAM_NAAN...\n");
    ParseNaanList(text, n, &g_SabadNaanObj);
  }
  if (t.TransType == TRANS_GAS_SALE && approved) {
    if ((text = FieldText(60, &n), n > 0)) ParseGasMovazeList(text, n, &g_GasMovazeObj);
    if ((text = FieldText(63, &n), n > 0)) ParseGasSilandrList(text, n, &g_GasSilandrObj);
  }
  if (t.TransType == TRANS_FUEL_INQUIRY && approved && (text = FieldText(48, &n), n > 0)) {
    // The gas flag is tested first, so it wins if both card flags are set.
    if (t.bGasCard) ParseGasInquiry(text, n, &g_GasInquiryObj);
    else if (t.bFuelCard) ParseOilInquiry(text, n, &g_OilInquiryObj);
  }
  if (t.TransType == TRANS_CAMPAIGN_INQUIRY && approved && (text = FieldText(48, &n), n > 0))
    _FillCampaignStructure(text, n);
  // Comparing one character beyond the field takes in the terminator, so a longer code with this
  // beginning does not match. This step runs whatever the response code is.
  if (strncmp(reinterpret_cast<const char *>(IsoSlot(Img(), 3)), "190004", IsoSlotMaxLen(3) + 1) == 0) {
    memset(IsoSlot(Img(), 37), 0, IsoSlotMaxLen(37) + 2);
    SetCommonReqFields();
  }
  if (approved && (t.TransType == TRANS_BALANCE || (t.TransType == TRANS_SALE && t.nSaleEntryMode != 0))) Balances();
}
