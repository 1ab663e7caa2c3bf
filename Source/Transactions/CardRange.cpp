// Routing a card by its number: configured card ranges, the acquirers whose
// issuers list the range, and the issuer chosen among them.
#include "TransEntries.h"

#include <stdio.h>
#include <string.h>

#include "CfgAccess.h"
#include "CfgBackup.h"
#include "Conv.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "Startup.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

namespace {

constexpr int kMaxList = 64;

// A range bound must be a digit prefix: an empty or non-numeric bound would
// compare as equal to every card.
bool IsDigitBound(const char *s) {
  if (!*s) return false;
  for (; *s; s++)
    if (*s < '0' || *s > '9') return false;
  return true;
}

// Lists longer than this are no configuration: a huge count would read
// missing keys for minutes with the card in hand.
constexpr int kMaxCount = 9999;
bool g_badCount = false;  // a count of this card's routing was refused

int CfgCount(const char *key) {
  int n = CfgListCount(key, kMaxCount);
  if (n >= 0) return n;
  g_badCount = true;
  return 0;
}

// The card is refused for its settings, not for itself.
bool TellBadCount() {
  if (!g_badCount) return false;
  TellSettingFault(NULL, "تنظیمات کارت نادرست است", "با پشتیبانی تماس بگیرید");
  return true;
}

// 1 when any bin-range entry of issuer i of acquirer a names the range.
int IssuerListsRange(int a, int i, const char *rangeName) {
  int hits = 0;
  int n = CfgCount(ConfigPath("ACQS._%d.ISSUERS._%d.BINRANGES.COUNT", a, i));
  for (int b = 1; b <= n; b++) {
    char entry[34] = "";
    GetCfgData(ConfigPath("ACQS._%d.ISSUERS._%d.BINRANGES._%d", a, i, b), entry, sizeof entry);
    if (strcmp(entry, rangeName) == 0) hits++;
  }
  return hits;
}

// A list of up to kMaxList configuration texts for ListMenu.
struct NameList {
  char names[kMaxList][129];
  const char *items[kMaxList];
  int count = 0;
  void add(const char *key) {
    if (count >= kMaxList) return;
    names[count][0] = 0;
    GetCfgData(key, names[count], sizeof names[count]);
    items[count] = names[count];
    count++;
  }
  int choose(const char *title) {
    UIDispCls();
    return ListMenu(title, 0, items, (unsigned)count, 1, 1, 1);
  }
};

}  // namespace

int GetCardBinRangeNo(const char *pan) {
  int count = CfgCount("CARDBINS.COUNT");
  for (int r = 1; r <= count; r++) {
    char low[20] = "", high[20] = "";
    GetCfgData(ConfigPath("CARDBINS.RANGE_%d.HIGH", r), high, sizeof high);
    GetCfgData(ConfigPath("CARDBINS.RANGE_%d.LOW", r), low, sizeof low);
    if (!IsDigitBound(low) || !IsDigitBound(high)) continue;
    if (CompareDecimalStr(pan, low) >= 0 && CompareDecimalStr(pan, high) <= 0) return r;
  }
  return 0;
}

int GetAcqIssuerByPan(const char *pan) {
  g_badCount = false;
  int r = GetCardBinRangeNo(pan);
  if (r == 0) {
    if (!TellBadCount()) DispMsgBox(MSGBOX_ERROR, NULL, "کارت پشتیبانی نمی شود", NULL, 1000);
    return 12;
  }
  char rangeName[24];
  snprintf(rangeName, sizeof rangeName, "RANGE_%d", r);

  int acqs[kMaxList];
  int nAcq = 0;
  int acqCount = CfgCount("ACQS.COUNT");
  for (int a = 1; a <= acqCount && nAcq < kMaxList; a++) {
    int issuers = CfgCount(ConfigPath("ACQS._%d.ISSUERS.COUNT", a));
    for (int i = 1; i <= issuers; i++)
      if (IssuerListsRange(a, i, rangeName)) {
        acqs[nAcq++] = a;
        break;
      }
  }
  if (nAcq == 0) {
    m_CounterOfResetMagnet++;
    if (!TellBadCount()) DispMsgBox(MSGBOX_ERROR, NULL, "کارت خوانده نشد", NULL, 1000);
    return 12;
  }
  BackupConfig();
  m_CounterOfResetMagnet = 0;

  static NameList list;  // large; the main thread alone routes cards
  int acq = acqs[0];
  if (nAcq > 1) {
    list.count = 0;
    for (int k = 0; k < nAcq; k++) list.add(ConfigPath("ACQS._%d.NAME", acqs[k]));
    int c = list.choose("انتخاب پذیرنده");
    if (c < 1 || c > nAcq) return 1;
    acq = acqs[c - 1];
  }

  int issuers[kMaxList];
  int nIss = 0;
  int issuerCount = CfgCount(ConfigPath("ACQS._%d.ISSUERS.COUNT", acq));
  for (int i = 1; i <= issuerCount; i++)
    for (int hits = IssuerListsRange(acq, i, rangeName); hits > 0 && nIss < kMaxList; hits--) issuers[nIss++] = i;
  int issuer = nIss > 0 ? issuers[0] : 1;
  char id[33];
  if (nIss >= 2) {
    list.count = 0;
    for (int k = 0; k < nIss; k++) {
      id[0] = 0;
      GetCfgData(ConfigPath("ACQS._%d.ISSUERS._%d.ID", acq, issuers[k]), id, sizeof id);
      list.add(ConfigPath("ISSUER.%s.NAME", id));
    }
    int c = list.choose("انتخاب صادرکننده");
    if (c < 1 || c > nIss) return 1;
    issuer = issuers[c - 1];
  }

  TranObj &t = g_TranObj;
  t.AcqNo = acq;
  id[0] = 0;
  GetCfgData(ConfigPath("ACQS._%d.ISSUERS._%d.ID", acq, issuer), id, sizeof id);
  t.szIssuerName[0] = 0;
  t.szIssuerType[0] = 0;
  GetCfgData(ConfigPath("ISSUER.%s.NAME", id), t.szIssuerName, sizeof t.szIssuerName);
  GetCfgData(ConfigPath("ISSUER.%s.TYPE", id), t.szIssuerType, sizeof t.szIssuerType);
  return 0;
}

int SelectAcquirer(void) {
  int count = CfgCount("ACQS.COUNT");
  if (count <= 1) return 1;
  static NameList list;
  list.count = 0;
  for (int a = 1; a <= count; a++) list.add(ConfigPath("ACQS._%d.NAME", a));
  int c = list.choose("انتخاب پذیرنده");
  if (c < 1 || c > list.count) return -1;
  return c;
}
