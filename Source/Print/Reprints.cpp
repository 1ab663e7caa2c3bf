// Reprints search the journal record by record into g_TranObj and print the
// first approved match as a duplicate; the record found stays in g_TranObj.
#include "Reprints.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "CfgAccess.h"
#include "InputDialogs.h"
#include "Journal.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "PrintReceipt.h"
#include "ReportScan.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

namespace {

const char kNothingFound[] = "شماره رکورد پیدا نشد";

bool Approved(const TranObj &t) { return strncmp(t.RespCode, "00", 2) == 0; }

int NotFound(const char *title, const char *line) { return DispMsgBox(MSGBOX_ERROR, title, line, NULL, 1000); }

struct NumberSearch {
  const char *title, *prompt;
  int maxLen, field;
  bool newestFirst;  // the trace number is reused: the newest match is the one meant
};

int Reprint(const NumberSearch &s) {
  memset(m_szNameOfReport, 0, sizeof m_szNameOfReport);
  snprintf(m_szNameOfReport, sizeof m_szNameOfReport, "%s", s.title);
  if (Journal_Count(JOURNAL_TRAN) <= 0) return NotFound(s.title, kNothingFound);
  char entry[16] = {0};
  int r = GetInput(s.title, nullptr, s.prompt, 1, 0, 1, s.maxLen, entry);
  if (r != 0) return r;
  char wanted[16];
  if (s.field == 11) snprintf(wanted, sizeof wanted, "%06d", TextToInt(entry));
  else snprintf(wanted, sizeof wanted, "%s", entry);
  int at = s.newestFirst ? Journal_Last(JOURNAL_TRAN) : Journal_First(JOURNAL_TRAN);
  while (at >= 0 && Journal_Read(JOURNAL_TRAN, &g_TranObj) >= 0) {
    if (Approved(g_TranObj) && strcmp(FieldText(s.field), wanted) == 0) {
      PrintDuplicateTrans(g_TranObj.TransType, 0);
      return 0;
    }
    at = s.newestFirst ? Journal_Prev(JOURNAL_TRAN) : Journal_Next(JOURNAL_TRAN);
  }
  return NotFound(s.title, kNothingFound);
}

// A number of at most four digits, as the validators read it; -1 otherwise.
int Small(const char *text) {
  if (!text || !*text || strlen(text) > 4 || strspn(text, "0123456789") != strlen(text)) return -1;
  return TextToInt(text);
}

}  // namespace

int ReprintByTrace(void) { return Reprint({"چاپ تراکنش با پیگیری", "شماره پیگیری", 6, 11, true}); }

int ReprintByRRN(void) { return Reprint({"چاپ تراکنش با شماره مرجع", "شماره مرجع", 15, 37, false}); }

int ReprintLast(void) {
  const char kTitle[] = "چاپ آخرین تراکنش";
  if (Journal_Count(JOURNAL_TRAN) <= 0) return NotFound(kTitle, kNothingFound);
  int at = Journal_Last(JOURNAL_TRAN);
  while (at >= 0 && Journal_Read(JOURNAL_TRAN, &g_TranObj) >= 0) {
    const TranObj &t = g_TranObj;
    if (Approved(t) && IsType(t.TransType, {1, 7, 8, 32, 37})) {
      int compact = t.TransType == 1 && !t.bEasyPurchase && !t.bRefund ? 1 : 0;
      PrintDuplicateTrans(t.TransType, compact);
      return 0;
    }
    at = Journal_Prev(JOURNAL_TRAN);
  }
  return NotFound(kTitle, "موردی یافت نشد");
}

int SelectMerchantForReport(char *tidOut, char *nameOut) {
  int initial = CfgNumber("MUlTIMERCHANT.ENABLE_INDEX", 6);
  int count = CfgNumber("MUlTIMERCHANT.COUNT", 6);
  if (count > 8) count = 8;
  std::vector<std::string> names;
  std::vector<int> numbers;
  for (int i = 1; i <= count; i++) {
    if (CfgNumber(ConfigPath("MUlTIMERCHANT._%d.STATUS", i), 6) == 0) continue;
    char name[50];
    CfgText(ConfigPath("MUlTIMERCHANT._%d.NAME", i), name, sizeof name);
    names.push_back(name);
    numbers.push_back(i);
  }
  std::vector<const char *> items;
  for (const std::string &s : names) items.push_back(s.c_str());
  int k = ListMenu("نام فروشگاه", 0, items.data(), (unsigned)items.size(), initial, 1, 1);
  if (k < 1 || k > 8 || k > (int)numbers.size()) return 22;
  CfgText(ConfigPath("MUlTIMERCHANT._%d.TID", numbers[k - 1]), tidOut, 9);
  CfgText(ConfigPath("MUlTIMERCHANT._%d.NAME", numbers[k - 1]), nameOut, 40);
  return 0;
}

int SelectReportMerchant(char *tid, char *name, uint8_t *oneMerchant) {
  static const char *const kItems[] = {"همه حسابها", "حساب فعال"};
  int choice = CfgNumber("MUlTIMERCHANT.ALL", 5) != 0 ? 1 : 2;
  for (;;) {
    UIDispCls();
    int r = ListMenu("مدیریت حساب", 0, kItems, 2, choice, 1, 1);
    if (r == -1) return 22;
    if (r == 1) {
      *oneMerchant = 0;
      CfgText("MUlTIMERCHANT._1.TID", tid, 9);
      CfgText("MUlTIMERCHANT._1.NAME", name, 40);
      return 0;
    }
    if (r == 2) {
      *oneMerchant = 1;
      return SelectMerchantForReport(tid, name);
    }
    choice = r;
  }
}

int IsValidMonth(const char *text) {
  int v = Small(text);
  return v >= 1 && v <= 12;
}

int IsValidDay(const char *text) {
  int v = Small(text);
  return v >= 1 && v <= 31;
}

int IsValidYear(const char *text) {
  int v = text && strlen(text) == 4 ? Small(text) : -1;
  return v >= 1394 && v <= 1408;
}
