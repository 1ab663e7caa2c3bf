#include "CfgAccess.h"

#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "AmountText.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "Startup.h"
#include "TranObj.h"
#include "ZAVPOS.h"

namespace {

const int kMsgBoxWarning = 2;
const int kMsgBoxError = 3;

int SaleAlg(void) { return CfgNumber("SALE_ALGORITHM.NO", 3); }
int Flag(const char *key, int size) { return CfgNumber(key, size) != 0; }
const char *Pan(void) { return TranSlot(&TranRec(), TRAN_SLOT_F2); }
void PutText(const char *key, const char *text) { PutCfgData(key, text, static_cast<int>(strlen(text))); }

}  // namespace

void CfgText(const char *key, char *buf, int size) {
  memset(buf, 0, static_cast<size_t>(size));
  if (GetCfgData(key, buf, size) < 0) buf[0] = 0;
  buf[size - 1] = 0;
}

int64_t TextToInt64(const char *text) {
  const char *p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  bool neg = false;
  if (*p == '-' || *p == '+') neg = *p++ == '-';
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    int d = *p - '0';
    if (v > (INT64_MAX - d) / 10) {
      v = INT64_MAX;
      while (*p >= '0' && *p <= '9') ++p;
      break;
    }
    v = v * 10 + d;
  }
  return neg ? -v : v;
}

int TextToInt(const char *text) {
  int64_t v = TextToInt64(text);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

int CfgNumber(const char *key, int size) {
  char buf[64];
  if (size > static_cast<int>(sizeof buf)) size = sizeof buf;
  CfgText(key, buf, size);
  return TextToInt(buf);
}

namespace {

bool AllDigits(const char *s, size_t minLen, size_t maxLen) {
  size_t n = strlen(s);
  if (n < minLen || n > maxLen) return false;
  for (size_t i = 0; i < n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// A present, non-empty value that GetCfgData refused did not fit.
bool Present(const char *key) { return GetCfgChar(key) != 0; }

void Refused(const char *key, const char *why) {
  printf("setting %s refused: %s\n", key, why);
  fflush(stdout);
}

}  // namespace

bool CfgDigitText(const char *key, char *buf, int size, int maxLen, bool *missing) {
  if (missing) *missing = false;
  if (size <= maxLen) maxLen = size - 1;
  memset(buf, 0, static_cast<size_t>(size));
  int n = GetCfgData(key, buf, size);
  if (n > 0 && AllDigits(buf, 1, static_cast<size_t>(maxLen))) return true;
  if (n <= 0 && !Present(key)) {
    if (missing) *missing = true;
  } else {
    Refused(key, n < 0 || n > maxLen ? "too long" : "not digits alone");
  }
  memset(buf, 0, static_cast<size_t>(size));
  return false;
}

int CfgPort(const char *key) {
  char text[6];
  bool missing = false;
  if (!CfgDigitText(key, text, sizeof text, 5, &missing)) return -1;
  long port = strtol(text, nullptr, 10);
  if (port < 1 || port > 65535) {
    Refused(key, "not a port from 1 to 65535");
    return -1;
  }
  return static_cast<int>(port);
}

int CfgListCount(const char *key, int max) {
  char text[12];
  bool missing = false;
  if (!CfgDigitText(key, text, sizeof text, 10, &missing)) return missing ? 0 : -1;
  long long n = strtoll(text, nullptr, 10);
  if (n > max) {
    Refused(key, "more than the list can hold");
    return -1;
  }
  return static_cast<int>(n);
}

void TellSettingFault(const char *title, const char *line1, const char *line2) {
  printf("setting fault shown: %s\n", line1);
  fflush(stdout);
  DispMsgBox(kMsgBoxError, title, line1, line2, 3000);
}

bool TerminalIdSound(const char *text) { return AllDigits(text, 4, 8); }
bool MerchantIdSound(const char *text) { return AllDigits(text, 7, 15); }

int GetQRInvoiceNumber(void) {
  CfgNumber("QRTRANSACTION.INVOICENUMBER", 3);
  return 1;
}
int GetPCPOSType(void) { return CfgNumber("TERMINAL.PCPOSTYPE", 5); }
int GetPCPOSPort(void) { return CfgNumber("TERMINAL.PCPOSPORT", 3); }
int GetPCPOSPinpadType(void) { return CfgNumber("TRANSACTION.TYPEPCPOSPINPAD", 3); }
int GetPCPOSVer(void) { return CfgNumber("TRANSACTION.PCPOSVER", 4); }
int GetTwoLines(void) { return CfgNumber("TERMINAL.TWOLINES", 10); }
int GetSecondPrintBill(void) { return CfgNumber("TERMINAL.SECONDPRINTBILL", 10); }
int GetAutoRRN(void) { return CfgNumber("TRANSACTION.AUTO_RRN", 10); }
int ReadSecondPrintFast(void) { return CfgNumber("TERMINAL.SECONDPRINTFAST", 10); }
int GetFactoryMode(void) { return CfgNumber("TERMINAL.FACTORYMODE", 10); }
int GetLimitShowTranWithPass(void) { return CfgNumber("TERMINAL.LIMITSHOWTRANWITHPASS", 10); }
int IsSecondPrintSet(void) { return Flag("TERMINAL.SECONDPRINT", 3); }
int IsPrintSerial(void) { return Flag("TERMINAL.PRINTSERIAL", 3); }
int IsMultiMerchant(void) { return Flag("MUlTIMERCHANT.STATUS", 3); }
int IsSpecialSalePrint(void) { return Flag("SPECIAL_SALE.PRINT", 3); }
int GetBarcodeMode(void) { return CfgNumber("TERMINAL.BARCODE", 3); }
int GetQRCodeMode(void) { return CfgNumber("TERMINAL.QRCODE", 3); }
int GetPinpadMode(void) { return CfgNumber("TRANSACTION.PINPAD", 3); }
int GetPinpadMode2(void) { return CfgNumber("TRANSACTION.PINPAD", 3); }
int GetPCPOSSwipe(void) { return CfgNumber("TRANSACTION.PCPOSSWIPE", 3); }
int IsExternalCalculator(void) { return CfgNumber("TERMINAL.ExternalDeviceTYPE", 3) == 3; }
int IsChabaharSpecialBill(void) { return Flag("TERMINAL.CHABAHARSPECIALBILL", 3); }
int GetPCPOS(void) { return CfgNumber("TRANSACTION.PCPOS", 3); }
int GetShiftAutoChange(void) { return CfgNumber("SHIFT.AUTOCHANGE", 50); }
int GetShiftStatus(void) { return CfgNumber("SHIFT.STATUS", 50); }
int GetShiftNo(void) { return CfgNumber("SHIFT.NO", 50); }
int GetFastSale(void) { return CfgNumber("TERMINAL.FASTSALE", 3); }
int IsUp50(void) { return Flag("TRANSACTION.UP50", 3); }
int IsTaxOrg(void) { return Flag("TRANSACTION.TAXORG", 3); }
int IsScheduleReverse(void) { return Flag("TRANSACTION.SCHEDULE_REVERSE", 3); }

int IsSaleType_Alg43_68_69(void) {
  if (CfgNumber("SALE_TYPE.STATUS", 3) != 1) return 0;
  int alg = SaleAlg();
  return alg == 43 || alg == 68 || alg == 69;
}

int IsSaleType_Alg68_69(void) {
  if (CfgNumber("SALE_TYPE.STATUS", 3) != 1) return 0;
  int alg = SaleAlg();
  return alg == 68 || alg == 69;
}

int IsSaleAlg46_56(void) {
  int alg = SaleAlg();
  return alg == 46 || alg == 56;
}
int IsSaleAlg50(void) { return SaleAlg() == 50; }
int IsSaleAlg53(void) { return SaleAlg() == 53; }

int IsUnderPrintLimit(void) {
  const TranObj &t = TranRec();
  if (t.bAnbar || t.bFuelCard || t.bGasCard) return 0;
  char limit[21];
  CfgText("TERMINAL.LIMITPRINT", limit, sizeof limit);
  char amount[15];
  memcpy(amount, TranSlot(&t, TRAN_SLOT_F4), 14);
  amount[14] = 0;
  return TextToInt64(limit) > TextToInt64(amount);
}

int GetSecondPrintFast(void) {
  if (IsUnderPrintLimit()) return 0;
  return CfgNumber("TERMINAL.SECONDPRINTFAST", 10);
}

int IsSecondPrint(void) {
  if (IsUnderPrintLimit()) return 0;
  return Flag("TERMINAL.SECONDPRINT", 3);
}

char m_szTerminal[11];

int IsMainTerminalId(void) {
  char tid[10];
  CfgText("ACQS._1.HOST.TID", tid, sizeof tid);
  return strncmp(tid, m_szTerminal, 8) == 0;
}

int GetMerchantNameForTerminal(char *buffer) {
  char tid[10];
  CfgText("ACQS._1.HOST.TID", tid, sizeof tid);
  if (strncmp(tid, m_szTerminal, 8) == 0) {
    CfgText("TERMINAL.NAME", buffer, 50);
    return 1;
  }
  for (int n = 2; n <= 8; ++n) {
    CfgText(ConfigPath("MUlTIMERCHANT._%d.TID", n), tid, sizeof tid);
    if (strncmp(tid, m_szTerminal, 8) == 0) {
      CfgText(ConfigPath("MUlTIMERCHANT._%d.NAME", n), buffer, 50);
      return 1;
    }
  }
  CfgText("TERMINAL.NAME", buffer, 50);
  return 0;
}

int IsFixedBinGroupCard(void) {
  const char *pan = Pan();
  return strncmp(pan, "50580113", 8) == 0 || strncmp(pan, "50580114", 8) == 0 || strncmp(pan, "50580115", 8) == 0;
}

int IsFixedBinCard(void) { return strncmp(Pan(), "58921040", 8) == 0; }

int FindPanPrefixInList(const char *list, int m) {
  if (!list || m < 0) return -1;
  char field[64] = "";
  if (!GetTokenStar(list, 0, field, sizeof field) || !field[0]) return -1;
  int k = TextToInt(field + 1);
  for (int i = 1; i <= k; ++i) {
    if (!GetTokenStar(list, i, field, sizeof field)) break;
    if (strncmp(field, Pan(), static_cast<size_t>(m)) == 0) return i;
  }
  return -1;
}

void SetNeedReconnect(void) {
  static const int kAlgsWithId[] = {0, 11, 22, 28, 32, 35, 38, 52, 54, 59, 61, 64, 65};
  int alg = SaleAlg();
  int reconnect = CfgNumber("TERMINAL.RECONNECT", 3);
  size_t idLen = strnlen(g_TranObj.szSaleID, sizeof g_TranObj.szSaleID);
  bool withId = idLen > 0;
  bool need = g_TranObj.bSaleID2 || g_TranObj.bRefund ||
              (g_TranObj.bIsAsanKharidDarou && (alg == 43 || alg == 68 || alg == 69)) || (withId && reconnect == 1);
  if (withId) {
    for (int a : kAlgsWithId) need = need || alg == a;
  }
  g_TranObj.bIsNeedReconnect = need ? 1 : 0;
  printf("reconnect:%d , id len:%d , need reconnect:%d \n", reconnect, static_cast<int>(idLen),
         g_TranObj.bIsNeedReconnect);
}

int SetSpecialTranByBin(void) {
  // The card range is the first 8 characters of a longer rule text.
  char data[600];
  CfgText("SALE_ALGORITHM.DATA1", data, sizeof data);
  if (strlen(data) < 8 || strncmp(Pan(), data, 8) != 0) return 0;
  g_TranObj.bRefahiCard = 0;
  g_TranObj.TransType = TRANS_SALE_SPECIAL_BIN;
  TransTypeMenu = 1;
  g_TranObj.bIsVAS = 1;
  g_TranObj.bSpecialBinCard = 1;
  g_TranObj.bSaleWithID = 1;
  return 1;
}

int IsTashimActive(void) {
  if (SaleAlg() == 60) return SetSpecialTranByBin() != 0;
  int status = CfgNumber("TASHIM.STATUS", 3);
  printf("szTempTashimBORLU:%d \n", status);
  return status != 0;
}

int GetMarketMode(void) {
  int alg = SaleAlg();
  if (CfgNumber("MARKET.STATUS", 6) != 1) return 0;
  switch (alg) {
    case 47: return CfgNumber("MARKET.GETCOUNT", 6) == 1 ? 1 : 2;
    case 48:
      if (CfgNumber("MARKET.FIXID", 6) != 1) return 5;
      return CfgNumber("MARKET.FIXAMOUNT", 6) == 1 ? 4 : 3;
    case 56:
      if (CfgNumber("MARKET.FIXID", 6) != 1) return 5;
      return CfgNumber("MARKET.FIXAMOUNT", 6) == 1 ? 6 : 3;
    default: return 0;
  }
}

int CheckVelmorCardBin(void) {
  if (SaleAlg() != 49) return 0;
  int count = CfgNumber("VELMOR.COUNT", 2);
  for (int n = 1; n <= count; ++n) {
    char bin[16];
    CfgText(ConfigPath("VELMOR._%d.CARDBIN", n), bin, sizeof bin);
    if (strncmp(Pan(), bin, strlen(bin)) == 0) return 1;
  }
  return 2;
}

int IsTMSUpdatePending(void) {
  return CfgNumber("TERMINAL.NEEDUPDATE", 10) == 2 && CfgNumber("TERMINAL.NEEDTMS", 10) == 0;
}

void InsertShiftNoToTransaction(void) { g_TranObj.nShiftNo = GetShiftStatus() != 0 ? GetShiftNo() : 0; }

void ResetShift(void) {
  char zero[12];
  snprintf(zero, sizeof zero, "%d", 0);
  PutText("SHIFT.NO", zero);
  PutText("SHIFT.STATUS", "0");
}

static const char *const kOnOff[] = {"فعال", "غیر فعال"};

void SetPCPOSSwipe(void) {
  const char *title = "همزمانی کشیدن کارت";
  char cur[10];
  CfgText("TRANSACTION.PCPOSSWIPE", cur, sizeof cur);
  int initial = cur[0] == '1' ? 1 : 2;
  int r = ListMenu(title, 0, kOnOff, 2, initial, 1, 1);
  if (r == 1) {
    PutText("TRANSACTION.PCPOSSWIPE", "1");
    DispMsgBox(kMsgBoxWarning, NULL, title, NULL, 5000);
  } else if (r == 2) {
    PutText("TRANSACTION.PCPOSSWIPE", "0");
  }
}

void SetCalculatorDevice(void) {
  char cur[2];
  CfgText("TERMINAL.ExternalDeviceTYPE", cur, sizeof cur);
  int initial = cur[0] == '3' ? 1 : 2;
  int r = ListMenu("ماشین حساب", 0, kOnOff, 2, initial, 1, 1);
  if (r == 1) {
    if (m_bIs7000seri || m_bIs9000seri) {
      PutText("TERMINAL.ExternalDeviceTYPE", "0");
      DispMsgBox(kMsgBoxError, "ارتباط با ماشین حساب", "سرویس پشتیبانی نمی شود", NULL, 1000);
    } else if (GetPCPOS() == 1) {
      PutText("TERMINAL.ExternalDeviceTYPE", "0");
      DispMsgBox(kMsgBoxError, "ارتباط با ماشین حساب", "امکان  همزمان پی سی پوز نیست", NULL, 1000);
    } else {
      PutText("TERMINAL.ExternalDeviceTYPE", "3");
      PutText("TRANSACTION.PCPOSSWIPE", "1");
      DispMsgBox(kMsgBoxWarning, NULL, "ماشین حساب فعال شد", NULL, 5000);
    }
  } else if (r == 2) {
    PutText("TERMINAL.ExternalDeviceTYPE", "0");
  }
}

namespace {

// Slot 1 is the terminal's own host, slots 2 to 8 the multi-merchant entries.
// The slot (1..8) whose value equals text in its first n characters, 0 for none.
// An empty text or an unset slot never matches.
int matchingSlot(const char *text, const char *firstKey, const char *pattern, size_t n, size_t cap) {
  if (!text || !text[0]) return 0;
  for (int slot = 1; slot <= 8; ++slot) {
    char value[17] = "";
    GetCfgData(slot == 1 ? firstKey : ConfigPath(pattern, slot), value, (int)cap);
    if (value[0] && strncmp(text, value, n) == 0) return slot;
  }
  return 0;
}

}  // namespace

int FindMerchantMID(const char *mid) {
  return matchingSlot(mid, "ACQS._1.HOST.MID", "MUlTIMERCHANT._%d.MID", 15, 16) != 0;
}

int FindMerchantTID(const char *tid) {
  int slot = matchingSlot(tid, "ACQS._1.HOST.TID", "MUlTIMERCHANT._%d.TID", 8, 10);
  if (slot == 0) return 0;
  g_TranObj.nMultiMerchantNo = slot;
  if (slot > 1) g_TranObj.bMultiMerchant = 1;
  return 1;
}
