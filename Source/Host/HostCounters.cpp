#include "HostCounters.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <initializer_list>
#include <memory>
#include <new>
#include <string>

#include "HostDeps.h"
#include "HostLists.h"
#include "IsoCodec.h"

namespace {

bool In(int type, std::initializer_list<int> set) {
  for (int t : set)
    if (t == type) return true;
  return false;
}

bool GasFuelOrRefund() {
  const TranObj &t = TranRec();
  return t.bGasCard || t.bFuelCard || t.bRefund;
}

const char *Slot(int field) { return reinterpret_cast<const char *>(IsoSlot(g_TranObj.IsoImage, field)); }

}  // namespace

int IsStanTranType(int type) {
  // 40 sends a STAN from the counter like the others; without it here the
  // next request would go out with the same STAN.
  return In(type, {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 13, 23, 24, 25, 27, 29, 30, 31, 32, 33, 34, 36, 37, 40});
}

int IsReversalTranType(int type) {
  if (type == TRANS_TOPUP || GasFuelOrRefund()) return 0;
  return In(type, {1, 27, 32, 37, 38});
}

int IsVerifyTranType(int type) {
  if (type == TRANS_TOPUP || GasFuelOrRefund()) return 0;
  return In(type, {1, 27, 37});
}

int IsSaveTranType(int type) {
  if (g_TranObj.bAnbar) return 0;
  if (In(type, {1, 8, 37})) return 1;
  if (type == TRANS_CAMPAIGN_SALE) {
    const VelmorCampaign *c = ChosenCampaign();
    return c && (c->cUnit == '0' || c->cUnit == '1' || c->cUnit == '2');
  }
  return 0;
}

int IsRefInvoiceTranType(int type) { return In(type, {1, 5, 8, 13, 27, 32, 33, 37}); }

int IsRespCode91(int type) {
  if (!In(type, {1, 8, 32, 37})) return 0;
  char rc[3];
  memcpy(rc, Slot(39), 2);
  rc[2] = 0;
  return atoi(rc) == 91;
}

int NextStan(int s) { return s >= STAN_MAX || s < 1 ? 1 : s + 1; }

int PrevStan(int s) { return s <= 1 || s > STAN_MAX ? STAN_MAX : s - 1; }

int CurrentStan(void) {
  int v = GetCfgInt("TRANSACTION.STAN");
  if (v <= 0) {
    // The journal's last record is read into a record of this call's own: the
    // advice sender reaches here while the flow works on g_TranObj.
    std::unique_ptr<TranObj> scratch(new (std::nothrow) TranObj);
    v = scratch ? GetNextStanInto(scratch.get()) : 1;
  }
  if (v > STAN_MAX) v = 1;
  return v;
}

void IncStan(void) {
  // An unset counter becomes the STAN after the journal's last.
  const bool unset = GetCfgInt("TRANSACTION.STAN") <= 0;
  const int cur = CurrentStan();
  SetCfgInt("TRANSACTION.STAN", unset ? cur : NextStan(cur));
}

void DecStan(void) {
  const int v = CurrentStan();
  printf("old stan:%d \n", v);
  SetCfgInt("TRANSACTION.STAN", PrevStan(v));
}

void IncRefInvoice(void) { SetCfgInt("INTERNAL.REFINVOICE", GetCfgInt("INTERNAL.REFINVOICE") + 1); }

namespace {

// The bread list's lines as the record keeps them: name, item ID, amount
// text and the quantity word at the end of the 92-byte line.
constexpr int kNaanLine = 92;
constexpr int kNaanLines = 5;
static_assert(sizeof(SabadNaanRow) == kNaanLine, "bread line");
static_assert(sizeof(g_TranObj.NaanBasket) == kNaanLine * kNaanLines, "bread basket of the record");

void CopyNaanBasket() {
  memset(g_TranObj.NaanBasket, 0, sizeof g_TranObj.NaanBasket);
  int count = g_SabadNaanObj.nCount;
  if (count < 0) count = 0;
  const int lines = count < kNaanLines ? count : kNaanLines;
  for (int i = 0; i < lines; ++i) {
    const unsigned char *src = reinterpret_cast<const unsigned char *>(&g_SabadNaanObj.rows[i]);
    unsigned char *dst = g_TranObj.NaanBasket + i * kNaanLine;
    memcpy(dst, src, strnlen(reinterpret_cast<const char *>(src), 63));
    memcpy(dst + 64, src + 64, strnlen(reinterpret_cast<const char *>(src + 64), 9));
    memcpy(dst + 74, src + 74, strnlen(reinterpret_cast<const char *>(src + 74), 13));
    memcpy(dst + 88, src + 88, 4);
  }
  // Readers walk the lines by the count: it never names a line the record lacks.
  g_TranObj.nNaanBasketCount = lines;
  g_TranObj.nNaanBasketNo = g_SabadNaanObj.nSpare;
}

}  // namespace

int SaveTranDataKeeps(void) {
  const int type = g_TranObj.TransType;
  if (type != TRANS_NAAN_SALE && !In(type, {1, 7, 8, 32})) return 0;
  if (!g_TranObj.bRefund && strncmp(Slot(0), "0210", 5) != 0) return 0;
  return memcmp(g_TranObj.RespCode, "00", 2) == 0 ? 1 : 0;
}

int SaveLastTicket(void) {
  const TranObj &t = TranRec();
  if (!IsReversalTranType(t.TransType)) return 0;
  const char *mti = reinterpret_cast<const char *>(IsoSlot(t.IsoImage, 0));
  if (t.RespCode[0] != '0' || t.RespCode[1] != '0' || strncmp(mti, "0210", 4) != 0) return 1;
  if (Journal_Count(3) > 20) Journal_Clear(3);
  return Journal_Insert(3, &t);
}

int SaveTranData(void) {
  const int type = g_TranObj.TransType;
  printf("save...:%d/n", type);
  if (type == TRANS_NAAN_SALE) CopyNaanBasket();
  if (!SaveTranDataKeeps()) return 0;
  // The journal keeps no track 2 and no PIN block.
  TranObj copy = g_TranObj;
  memset(IsoSlot(copy.IsoImage, 35), 0, IsoSlotMaxLen(35) + 2);
  memset(IsoSlot(copy.IsoImage, 52), 0, IsoSlotMaxLen(52) + 2);
  memset(copy.szPinBlockHex, 0, sizeof copy.szPinBlockHex);
  return Journal_Insert(JOURNAL_TRAN, &copy) < 0 ? 255 : 0;
}

namespace {

int DaysFromCivil(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  return era * 146097 + yoe * 365 + yoe / 4 - yoe / 100 + doy - 719468;
}

// The answer carries no year: the one that puts its month and day nearest
// the terminal's own date (a 31 December terminal answered 0101 is in the next year).
int NearestYear(const char *date, const char *mmdd) {
  const int y = atoi(std::string(date + 2, 2).c_str()) + 2000;
  const int m = atoi(std::string(date + 4, 2).c_str()), d = atoi(std::string(date + 6, 2).c_str());
  const int hm = atoi(std::string(mmdd, 2).c_str()), hd = atoi(std::string(mmdd + 2, 2).c_str());
  const int today = DaysFromCivil(y, m, d);
  int best = y, bestGap = 1 << 30;
  for (int cand = y - 1; cand <= y + 1; ++cand) {
    const int gap = abs(DaysFromCivil(cand, hm, hd) - today);
    if (gap < bestGap) {
      bestGap = gap;
      best = cand;
    }
  }
  return best % 100;
}

void ClockFromAnswer(bool keepText) {
  char date[16] = "", time[16] = "";
  GetDateTime(date, time);
  char mmdd[5], hms[7];
  snprintf(mmdd, sizeof mmdd, "%.4s", Slot(13));
  snprintf(hms, sizeof hms, "%.6s", Slot(12));
  char text[16];
  if (strlen(date) >= 8 && strlen(mmdd) == 4)
    snprintf(text, sizeof text, "%02d%s%s", NearestYear(date, mmdd), mmdd, hms);
  else snprintf(text, sizeof text, "%.2s%s%s", strlen(date) >= 4 ? date + 2 : "", mmdd, hms);
  if (keepText) {
    memset(g_TranObj.szHostDateTime, 0, sizeof g_TranObj.szHostDateTime);
    memcpy(g_TranObj.szHostDateTime, text, strnlen(text, 12));
  }
  // Only twelve digits set the clock: a malformed answer leaves it alone.
  bool digits = strlen(text) == 12;
  for (int i = 0; digits && i < 12; ++i) digits = text[i] >= '0' && text[i] <= '9';
  if (digits) SetDateTime(text);
}

}  // namespace

void SetTranDateTimeFromHost(void) { ClockFromAnswer(true); }

void SetTerminalClockFromHost(void) { ClockFromAnswer(false); }

int RandomInRange(int low, int high) {
  if (high <= low) return low;
  srand(static_cast<unsigned>(time(nullptr)));
  return rand() % (high - low + 1) + low;
}

const char *MakeRefNumber(void) {
  static char ref[32];
  const int r = RandomInRange(10000, 99999);
  char date[16] = "", now[16] = "";
  GetDateTime(date, now);
  const JalaliDate j = GregorianToJalali(date);
  const int d = JalaliDayOfYear(j.month, j.day);
  char s[16];
  snprintf(s, sizeof s, "%06d", GetCfgInt("TRANSACTION.STAN"));
  memset(g_TranObj.szOrgStan, 0, 8);
  memcpy(g_TranObj.szOrgStan, s, strnlen(s, 7));
  printf("origStan %s\n", g_TranObj.szOrgStan);
  printf("time 37 %s\n", now);
  const size_t sl = strlen(s);
  snprintf(ref, sizeof ref, "%05d%03d%s%.2s", r, d, s + sl - 2, strlen(now) >= 6 ? now + 4 : "00");
  return ref;
}

int OnlineNoOp(void) { return 0; }
