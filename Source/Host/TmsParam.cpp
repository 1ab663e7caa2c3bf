// The operator's parameter message: checked whole, then stored with one save
// of the key store, then the identity check and, when the host names another
// merchant or terminal, the merchant change.
#include <arpa/inet.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "CfgAccess.h"
#include "CfgBackup.h"
#include "DeviceStatus.h"
#include "Hooks.h"
#include "IsoCodec.h"
#include "Journal.h"
#include "MsgBox.h"
#include "ReqHeader.h"
#include "SaleTypeStatus.h"
#include "Tms.h"
#include "TranObj.h"
#include "ZAVPOS.h"

int m_nCountMerchant;

namespace {

// Widths the key store's readers and the download block hold.
constexpr size_t kMidWidth = 15, kTidWidth = 8, kNameWidth = 500, kUniqueIdWidth = 19, kFooterWidth = 1000,
                 kSaleDataWidth = 500, kAmountWidth = 12, kNumberWidth = 64, kHeaderLineWidth = 50;
// Fields 0 to 44 must be present, even if empty; further ones are accepted and ignored.
constexpr int kFields = 45;

// ASCII digits only, and an empty text is no number. The length is not limited here, so HostPort
// bounds it before using atoi.
bool Digits(const std::string &s) {
  if (s.empty()) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

// A decimal text with an optional sign.
bool SignedNumber(const std::string &s) { return Digits(!s.empty() && (s[0] == '-' || s[0] == '+') ? s.substr(1) : s); }

// Takes numeric IPv4 or IPv6 only; a host name fails. The 16 bytes hold the longer IPv6 form.
bool HostAddress(const std::string &s) {
  unsigned char buf[16];
  return inet_pton(AF_INET, s.c_str(), buf) == 1 || inet_pton(AF_INET6, s.c_str(), buf) == 1;
}

// Five digits at most keep atoi in range: 65535 passes, 0 and 65536 do not. Leading zeros pass and
// are stored as they came.
bool HostPort(const std::string &s) {
  return Digits(s) && s.size() <= 5 && atoi(s.c_str()) >= 1 && atoi(s.c_str()) <= 65535;
}

bool Tpdu(const std::string &s) {
  if (s.size() != 10) return false;
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The first n bytes of a UTF-8 text, cut between characters.
std::string Prefix(const std::string &s, size_t n) {
  // The early return also guarantees that s[n] exists for the loop. A byte of the form 10xxxxxx
  // continues a character: after one blank, two-byte letters start at odd offsets, so a cut at 50
  // falls inside a letter and moves back to 49.
  if (s.size() <= n) return s;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

void Box(int kind, const char *text, int ms) { TmsBox(kind, kTmsTitle, text, ms); }

// The message split and checked: everything the run needs, or why it is refused.
struct ParamMessage {
  std::vector<std::string> f;
  std::string mid, tid, name;
  int merchants = 0;
};

// Fills m on the way and returns the reason for a refusal, or nullptr. A failure here rejects the
// whole message, whereas malformed addresses, ports and TPDUs are left to the staging helpers,
// which skip that one value and keep the rest.
const char *Check(const std::string &text, ParamMessage &m) {
  m.f = SplitFields(text, '\\');
  if (m.f.size() < static_cast<size_t>(kFields)) return "short";
  if (!SignedNumber(m.f[4])) return "merchant count";
  m.merchants = atoi(m.f[4].c_str());
  if (m.merchants < 1) return "merchant count below 1";
  m.mid = m.f[5];
  // Field 6 is the terminal number, optionally followed by a bar and the unique identifier;
  // without the bar the identifier reads as empty and passes.
  const std::vector<std::string> id = SplitFields(m.f[6], '|');
  m.tid = id[0];
  m.name = m.f[7];
  if (m.mid.empty() || m.mid.size() > kMidWidth) return "merchant number";
  if (m.tid.empty() || m.tid.size() > kTidWidth) return "terminal number";
  if (FieldAt(id, 1).size() > kUniqueIdWidth) return "unique identifier";
  if (m.name.size() > kNameWidth) return "merchant name";
  if (m.f[38].size() > kFooterWidth) return "footer";
  if (FieldAt(SplitFields(m.f[37], '|'), 1).size() > kSaleDataWidth) return "sale algorithm data";
  for (int n : {15, 16, 29, 39})
    if (m.f[n].size() > kNumberWidth) return "dial number";
  return nullptr;
}

// A value that fails the test leaves the stored one in force. That includes an empty value, so the
// fields passed here directly cannot clear their keys.
void AddressField(CfgStage &s, const std::string &key, const std::string &value, bool port) {
  if (port ? HostPort(value) : HostAddress(value)) s.Put(key, value);
  else printf("TMS: %s not stored: \"%s\" is no %s\n", key.c_str(), value.c_str(), port ? "port" : "address");
}

// Fields 13 and 14 define the acquirer's two addresses afresh: one the field
// does not hold is cleared, one that is not well-formed keeps its old value.
void AddressPair(CfgStage &s, const std::string &field, const char *key1, const char *key2, bool port) {
  // For ports, "8000" sets the first and clears the second; "8000|" sets the first but keeps the
  // old second, because an empty part after the bar is present yet not well-formed; an empty field
  // clears both.
  const std::vector<std::string> sub = SplitFields(field, '|');
  if (field.empty()) s.Put(key1, "");
  else AddressField(s, key1, sub[0], port);
  if (sub.size() > 1) AddressField(s, key2, sub[1], port);
  else s.Put(key2, "");
}

void TpduFields(CfgStage &s, const std::string &field, const std::vector<std::pair<const char *, const char *>> &keys) {
  const std::vector<std::string> sub = SplitFields(field, '|');
  // Each part belongs to the key pair at the same position; missing parts leave their pairs
  // untouched. Parts of up to seven characters are passed over without a message, longer ones must
  // be ten hex digits.
  for (size_t i = 0; i < keys.size() && i < sub.size(); ++i) {
    if (sub[i].size() <= 7) continue;
    if (!Tpdu(sub[i])) {
      printf("TMS: %s not stored: \"%s\" is no TPDU\n", keys[i].first, sub[i].c_str());
      continue;
    }
    s.Put(keys[i].first, sub[i]);
    // The NII is cut out of the TPDU, so "6000030000" gives "0003". Holding both together keeps
    // the two keys in agreement.
    s.Put(keys[i].second, sub[i].substr(2, 4));
  }
}

// Each position of the text is a switch of its own, counted from 1; position 8 and those after 10
// have no effect. A shorter text leaves the keys of the absent positions as stored, but the menu
// count is still written from the digits that were there.
void FeatureDigits(CfgStage &s, const std::string &d) {
  int counted = 0;
  for (size_t pos = 1; pos <= d.size(); ++pos) {
    const char c = d[pos - 1];
    switch (pos) {
      case 1: {
        const bool known = c >= '1' && c <= '5';
        s.Put("MENU.CUSTOMER._1.STATUS", known ? "1" : "0");
        s.Put("TRANSACTION.TIP", c == '2' ? "1" : "0");
        s.Put("TRANSACTION.UP50", c == '3' ? "1" : "0");
        s.Put("MARKET.STATUS", "0");
        s.Put("TRANSACTION.TAXORG", c == '5' ? "1" : "0");
        if (c == '2' || !known) {
          s.Put("MENU.REPORT.COUNT", "9");
          s.Put("MENU.REPORT._10.STATUS", c == '2' ? "1" : "0");
        }
        if (c == '1' || c == '2') ++counted;
        break;
      }
      case 2:
      case 3:
      case 4:
      case 5:
        // Position 2 switches menu item 3, and so on up to position 5 for item 6. Item 2 is left
        // out because position 6 governs it together with the sale type.
        s.Put(ConfigPath("MENU.CUSTOMER._%d.STATUS", static_cast<int>(pos) + 1), c == '1' ? "1" : "0");
        counted += c == '1';
        break;
      case 6:
        s.Put("TRANSACTION.PREDIAL", "Y");
        if (c >= '1' && c <= '9') {
          s.Put("MENU.CUSTOMER._2.STATUS", "1");
          // The stored type is one less than the digit: "1" stores 0, "3" stores 2 and "9" stores
          // 8. Type 9 therefore cannot come from this digit; algorithm 49 sets it.
          s.Put("SALE_TYPE.STATUS", std::string(1, static_cast<char>(c - 1)));
          ++counted;
        } else {
          s.Put("MENU.CUSTOMER._2.STATUS", "0");
          s.Put("SALE_TYPE.STATUS", "0");
          s.Put("SPECIAL_SALE.PRINT", "0");
        }
        break;
      case 7:
        s.Put("TRANSACTION.PCPOS", c == '1' ? "1" : "0");
        if (c == '1') {
          s.Put("TRANSACTION.PCPOSSWIPE", "0");
          s.Put("TERMINAL.ExternalDeviceTYPE", "0");
        }
        break;
      case 9: s.Put("TASHIM.STATUS", c == '1' ? "1" : "0"); break;
      case 10:
        s.Put("MENU.CUSTOMER._9.STATUS", c == '1' ? "1" : "0");
        counted += c == '1';
        break;
      default: break;
    }
  }
  s.Put("MENU.CUSTOMER.COUNT", std::to_string(counted));
}

// Up to whole bytes stay in one piece; anything longer is cut at 40, not at whole. With whole =
// 50, 45 bytes stay together while 51 become 40 and 11. In the one-piece case DATA2 is not
// cleared, so a reader needs FULLLEN to know whether it counts.
void SplitData(CfgStage &s, const std::string &d, size_t whole) {
  if (d.size() <= whole) {
    s.Put("SALE_ALGORITHM.DATA1", d);
  } else {
    s.Put("SALE_ALGORITHM.DATA1", d.substr(0, 40));
    s.Put("SALE_ALGORITHM.DATA2", d.substr(40));
  }
}

int MarketMenu(CfgStage &s);
int VelmorData(CfgStage &s);
int SaleIdParam(CfgStage &s);

// The field is the algorithm number, a bar and its data. MarketMenu, VelmorData and SaleIdParam
// read the data back through the same stage, so the length and data have to be put before they are
// called; otherwise they would work on the previously stored values.
void SaleAlgorithm(CfgStage &s, const std::string &field, int interactive) {
  const std::vector<std::string> sub = SplitFields(field, '|');
  const std::string &noText = sub[0], &d = FieldAt(sub, 1);
  const int n = atoi(noText.c_str());
  s.Put("SALE_ALGORITHM.FULLLEN", std::to_string(d.size()));
  s.Put("SALE_ALGORITHM.NO", noText);
  s.Put("MARKET.STATUS", n == 47 || n == 48 || n == 56 || n == 62 ? "1" : "0");
  switch (n) {
    case 47:
      // In an automatic run the stored price list stays as it is; only the length, number and
      // market switch above are held.
      if (!interactive) break;
      s.Put("SALE_ALGORITHM.DATA1", d);
      s.Put("MARKET.FIXAMOUNT", "1");
      s.Put("MARKET.FIXID", "0");
      MarketMenu(s);
      break;
    case 48:
    case 56:
      s.Put("SALE_ALGORITHM.DATA1", d);
      s.Put("MARKET.FIXID", "1");
      MarketMenu(s);
      break;
    case 49:
      SplitData(s, d, 40);
      s.Put("MENU.CUSTOMER._2.STATUS", "1");
      s.Put("TRANSACTION.PREDIAL", "Y");
      s.Put("SALE_TYPE.STATUS", "9");
      s.Put("MENU.CUSTOMER._6.STATUS", "0");
      VelmorData(s);
      break;
    case 53:
      SplitData(s, d, 40);
      SaleIdParam(s);
      break;
    case 67: s.Put("SALE_TYPE.LENDATA1", d); break;
    default: SplitData(s, d, 50); break;
  }
}

void Footer(CfgStage &s, const std::string &block) {
  const std::vector<std::string> sub = SplitFields(block, '|');
  const char *keys[] = {"RECEIPT.FOOTER.LN1", "RECEIPT.FOOTER.LN2",  "RECEIPT.FOOTER.LN3",
                        "RECEIPT.FOOTER.LN4", "TERMINAL.LIMITPRINT", "RECEIPT.FOOTER.LN6"};
  for (size_t i = 0; i < 6; ++i) {
    const std::string &v = FieldAt(sub, i);
    // The fifth part is a number among texts: an empty, non-numeric, zero or negative one becomes
    // 250000.
    if (i == 4) s.Put(keys[i], atoi(v.c_str()) >= 1 ? v : "250000");
    else s.Put(keys[i], v.size() < 3 ? "" : v);
  }
}

// Fields 0 to 44 into held writes; false when the automatic run's merchant check stops it.
bool Stage(CfgStage &s, const ParamMessage &m, int interactive) {
  // Only fills the stage. When it returns false the caller drops the stage, so the writes held up
  // to that point do not reach the store.
  const std::vector<std::string> &f = m.f;
  if (m.merchants == 1) s.Put("MUlTIMERCHANT.STATUS", "0");
  if (m.merchants >= 2) s.Put("MUlTIMERCHANT.STATUS", "1");
  s.Put("MUlTIMERCHANT.COUNT", f[4]);
  s.Put("ACQS._1.HOST.YEKTAID", FieldAt(SplitFields(f[6], '|'), 1));
  // Both lookups and the update mark are read from the key store, not from the stage, so they see
  // the state before this message. An interactive run and a pending operator download (2) pass
  // unchecked, which is how a new merchant or terminal number can get through to MerchantChange.
  if (!interactive && GetCfgInt("TERMINAL.NEEDUPDATE") != 2 &&
      (!FindMerchantMID(m.mid.c_str()) || !FindMerchantTID(m.tid.c_str())))
    return false;
  s.Put("RECEIPT.HEADER.LN1", Prefix(m.name, kHeaderLineWidth));
  s.Put("TERMINAL.NAME", m.name);
  s.Put("RECEIPT.HEADER.LN2", f[9]);
  s.Put("VOUCHER.HOST.MID", f[11]);
  AddressPair(s, f[13], "ACQS._1.HOST.ETH._1.IP", "ACQS._1.HOST.ETH._2.IP", false);
  AddressPair(s, f[14], "ACQS._1.HOST.ETH._1.PORT", "ACQS._1.HOST.ETH._2.PORT", true);
  s.Put("ACQS._1.HOST.MODEM._1.NUMBER", f[15]);
  s.Put("ACQS._1.HOST.MODEM._1.PREFIX", "");
  s.Put("ACQS._1.HOST.MODEM._2.NUMBER", f[16]);
  s.Put("ACQS._1.HOST.MODEM._2.PREFIX", "");
  // A version the answer does not give asks for no update.
  const std::string version = s.Get("TERMINAL.VERSION");
  s.Put("TERMINAL.NEEDUPDATE", f[17].empty() || f[17] == version ? "0" : "1");
  TpduFields(s, f[18],
             {{"ACQS._1.HOST.TPDU", "ACQS._1.HOST.NII"},
              {"ACQS._1.HOST.TPDUVAS", "ACQS._1.HOST.NIIVAS"},
              {"ACQS._1.HOST.TPDUBILL", "ACQS._1.HOST.NIIBILL"},
              {"TMS_BORLU.SETTING.TPDU", "TMS_BORLU.SETTING.NII"}});
  TpduFields(s, f[19],
             {{"VOUCHER.HOST.TPDU", "VOUCHER.HOST.NII"}, {"VOUCHER.HOST.TPDUTOPUP", "VOUCHER.HOST.NIITOPUP"}});
  FeatureDigits(s, f[20]);
  // Only an interactive run can move the terminal to another medium, and then all three keys move
  // together. A value other than 0, 1 or 2 keeps the present ones.
  if (interactive) {
    const char *media = f[21] == "0" ? "GPRS" : f[21] == "1" ? "DIAL" : f[21] == "2" ? "IP" : nullptr;
    if (media)
      for (const char *k : {"TRANSACTION.MEDIA", "TMS.SETTING.MEDIA", "TMS_BORLU.SETTING.MEDIA"}) s.Put(k, media);
  }
  // The host may ask for TLS; it cannot take it away.
  if (f[22] == "1") {
    s.Put("ACQS._1.HOST.ETH._1.SSL", "Y");
    s.Put("ACQS._1.HOST.ETH._2.SSL", "Y");
  }
  AddressField(s, "TMS_BORLU.HOST.TCP.IP", f[27], false);
  AddressField(s, "TMS_BORLU.HOST.TCP.PORT", f[28], true);
  s.Put("TMS_BORLU.HOST.DIAL.NUMBER", f[29]);
  AddressField(s, "TMS_BORLU.HOST.DIAL.IP", f[30], false);
  AddressField(s, "TMS_BORLU.HOST.DIAL.PORT", f[31], true);
  AddressField(s, "SPECIAL_SALE.HOST.TCP.IP", f[34], false);
  AddressField(s, "SPECIAL_SALE.HOST.TCP.PORT", f[35], true);
  s.Put("MENU.CUSTOMER._2.NAME", f[36]);
  // Must follow FeatureDigits, because both put the market switch and, for algorithm 49, the sale
  // type, predial and menu items, and the later write wins. A sixth digit "3" first holds sale
  // type 2; algorithm 49 then turns it into 9.
  SaleAlgorithm(s, f[37], interactive);
  s.Put("SPECIAL_SALE.HOST.DIAL.NUMBER", f[39]);
  s.Put("SPECIAL_SALE.HOST.DIAL.PREFIX", "");
  Footer(s, f[38]);
  return true;
}

// The terminal clock from field 2 (yyyymmdd) and the answer's time.
void ClockFromMessage(const std::string &date) {
  // Looking at seven bytes tells a time of exactly six characters from a longer one. The date
  // loses its two century digits and the time is appended, twelve characters in all. If either
  // does not fit, the clock is left alone.
  const char *time = reinterpret_cast<const char *>(IsoSlot(g_TranObj.IsoImage, 12));
  if (date.size() != 8 || !Digits(date) || strnlen(time, 7) != 6) return;
  const std::string text = date.substr(2, 6) + std::string(time, 6);
  SetDateTime(text.c_str());
}

// Every pending record goes before the identity changes; one that stays is
// kept and later sent under the identity it was made with.
void FlushBeforeChange() {
  FlushPendingTrans();
  Journal_Init();
  // The flush does not report what it sent, so the journal counts decide. A negative count is not
  // taken as pending and prints as 0. Records left over cause a message but do not stop the
  // change.
  const int reversals = Journal_Count(JOURNAL_REVERSAL), advices = Journal_Count(JOURNAL_ADVICE);
  if (reversals > 0 || advices > 0) {
    printf("TMS: %d reversal(s) and %d advice(s) still pending before the merchant change\n",
           reversals > 0 ? reversals : 0, advices > 0 ? advices : 0);
    TmsBox(MSGBOX_ERROR, kTmsTitle, "ارسال تراکنش معوق ناموفق بود", 3000);
  }
}

// The order matters: pending records are sent, the journal is deleted after its totals, and only
// then is the new identity stored, so old records are not totalled under the new merchant. Each
// exit returns TMS_PARAM_CHANGED, so the operator run restarts even when the identity was kept;
// the other parameters are already saved by then.
int MerchantChange(const ParamMessage &m) {
  FlushBeforeChange();
  Box(MSGBOX_WARNING, "پذیرنده/ترمینال باید تغییر کند", 2000);
  Box(MSGBOX_WARNING, "شیفت باید تغییر کند", 3000);
  if (g_Hooks.DeleteTransMenu(0) == 0) {
    LogMessage(__FILE__, __LINE__, "merchant change: the totals did not print; journal and identity kept");
    return TMS_PARAM_CHANGED;
  }
  LogMessage(__FILE__, __LINE__, "merchant change: journal deleted after its totals printed; terminal %s merchant %s",
             m.tid.c_str(), m.mid.c_str());
  // Acquirer and voucher identity go into one save, so they cannot end up naming different
  // merchants. The voucher merchant number put here replaces the one Stage took from field 11.
  CfgStage s;
  s.Put("ACQS._1.HOST.TID", m.tid);
  s.Put("ACQS._1.HOST.MID", m.mid);
  s.Put("VOUCHER.HOST.TID", m.tid);
  s.Put("VOUCHER.HOST.MID", m.mid);
  s.Put("RECEIPT.HEADER.LN1", Prefix(m.name, kHeaderLineWidth));
  s.Put("TERMINAL.NAME", m.name);
  s.Put("TERMINAL.LAST_STATUS", "23");
  if (s.Commit() != 0) {
    Box(MSGBOX_ERROR, "حافظه دستگاه مشکل دارد", 3000);
    return TMS_PARAM_CHANGED;
  }
  // Written only once the key store has the new identity, so a failed save leaves the register
  // file alone. It carries the same status 23 as TERMINAL.LAST_STATUS.
  WriteRegisterFile(m.mid.c_str(), m.tid.c_str(), m.merchants, 23);
  Box(MSGBOX_INFO, "تغییر انجام شد", 3000);
  return TMS_PARAM_CHANGED;
}

// The data is a count and that many amounts, separated by stars: "3*1000*2000*5000". A refused
// list shows a box and returns 0, which SaleAlgorithm ignores, so the rest of the message is still
// saved.
int MarketMenu(CfgStage &s) {
  const std::string data = s.Get("SALE_ALGORITHM.DATA1");
  const std::vector<std::string> f = SplitFields(data, '*');
  const int c = atoi(f[0].c_str());
  s.Put("MARKET.COUNT_AMOUNT", std::to_string(c));
  if (c == 0 || c > 10) {
    Box(MSGBOX_WARNING, kBadData, 9000);
    return 0;
  }
  // The whole list is checked before the first amount is put, so one bad amount leaves the old
  // prices complete. Too few amounts fail as well: "3*1000*2000" reads an empty third. This is
  // what allows plain indexing in the loop below.
  for (int i = 1; i <= c; ++i) {
    const std::string &a = FieldAt(f, static_cast<size_t>(i));
    if (a.empty() || a.size() > kAmountWidth) {
      Box(MSGBOX_WARNING, kBadData, 9000);
      return 0;
    }
  }
  for (int i = 1; i <= c; ++i) s.Put(ConfigPath("MARKET._%d.AMOUNT", i), f[static_cast<size_t>(i)]);
  return 1;
}

// DATA2 may still hold the tail of an earlier, longer text, so the full length decides whether it
// belongs. The limit of 41 matches the cut at 40 used for algorithms 49 and 53.
std::string SaleData(const CfgStage &s) {
  std::string d = s.Get("SALE_ALGORITHM.DATA1");
  if (s.GetInt("SALE_ALGORITHM.FULLLEN") >= 41) d += s.Get("SALE_ALGORITHM.DATA2");
  return d;
}

// Parsing fills the shared g_VelmorObj at once, before the keys are saved and even if the list is
// then refused. Stored entries count from 1, array entries from 0. Keys of an earlier, longer list
// remain in the store, so readers must stop at VELMOR.COUNT.
int VelmorData(CfgStage &s) {
  const int count = ParseCardBinList(SaleData(s).c_str(), &g_VelmorObj);
  if (count < 1 || count > 50) {
    Box(MSGBOX_WARNING, kBadData, 9000);
    return 0;
  }
  for (int n = 1; n <= count; ++n) s.Put(ConfigPath("VELMOR._%d.CARDBIN", n), g_VelmorObj.szBin[n - 1]);
  s.Put("VELMOR.COUNT", std::to_string(count));
  return 1;
}

// Status 1 is held first and stands when there is no data; otherwise the later 0 replaces it. The
// name is the text before the first star, or the whole data without one.
int SaleIdParam(CfgStage &s) {
  s.Put("SALE_ID._1.STATUS", "1");
  if (s.GetInt("SALE_ALGORITHM.FULLLEN") == 0) return 1;
  s.Put("SALE_ID._1.NAME", SplitFields(SaleData(s), '*')[0]);
  s.Put("SALE_ID._1.STATUS", "0");
  return 1;
}

// A helper run on its own stores what it held in one save.
int Alone(int (*helper)(CfgStage &)) {
  CfgStage s;
  const int r = helper(s);
  s.Commit();
  return r;
}

}  // namespace

int ParseCardBinList(const char *text, VelmorBinList *list) {
  list->szBin[0][0] = 0;
  list->nCount = 0;
  const size_t capacity = sizeof list->szBin / sizeof list->szBin[0];
  size_t count = 0;
  for (const char *p = text; p && *p;) {
    const char *end = strchr(p, '-');
    // Text after the last hyphen is not an entry: "123456-654321" counts one BIN, "123456-654321-"
    // two.
    if (!end) break;
    const size_t n = static_cast<size_t>(end - p);
    // An entry exactly as long as the array element is refused too, since its closing zero would
    // not fit.
    if (n >= sizeof list->szBin[0]) {
      list->szBin[0][0] = 0;
      return -1;
    }
    // More BINs than the list holds are counted, not kept: the count refuses them.
    if (count < capacity) {
      memcpy(list->szBin[count], p, n);
      list->szBin[count][n] = 0;
    }
    ++count;
    p = end + 1;
  }
  // The list's own count is limited to what was copied, while the return value goes on to 255, so
  // the caller can tell that there were too many.
  list->nCount = static_cast<uint8_t>(count < capacity ? count : capacity);
  return count > 255 ? 255 : static_cast<int>(count);
}

int ManageMarketMenu(void) { return Alone(MarketMenu); }
int ManageVelmorData(void) { return Alone(VelmorData); }
int ApplySaleIdParam(void) { return Alone(SaleIdParam); }

int ApplyTMSParamMessage(int interactive) {
  // Has to be read before the commit below replaces the key, or the comparison with the message's
  // count would always find them equal.
  m_nCountMerchant = GetCfgInt("MUlTIMERCHANT.COUNT");
  const std::string text = Field61Text();
  if (text.empty()) return TMS_PARAM_SAME;
  ParamMessage m;
  if (const char *why = Check(text, m)) {
    printf("TMS: parameter message refused (%s); nothing stored\n", why);
    Box(MSGBOX_WARNING, kBadData, 9000);
    return TMS_PARAM_REFUSED;
  }
  CfgStage s;
  // The stage is dropped unsaved here; the multi-merchant switch is the one key written, straight
  // to the store.
  if (!Stage(s, m, interactive)) {
    PutCfgData("MUlTIMERCHANT.STATUS", "0", 1);
    Box(MSGBOX_WARNING, "مغایرت پذیرنده/ترمینال با مرکز", 3000);
    return TMS_PARAM_MISMATCH;
  }
  if (s.Commit() != 0) {
    Box(MSGBOX_ERROR, "حافظه دستگاه مشکل دارد", 3000);
    return TMS_PARAM_REFUSED;
  }
  ClockFromMessage(m.f[2]);
  // Asks the key store, so it has to come after the commit: a sixth feature digit "2" in this same
  // message has just made the sale type 1.
  if (IsSaleTypeStatus1() && !StoreEasyPurchaseTPDU()) Box(MSGBOX_WARNING, "اطلاعات آسان خرید ایراد دارد", 2000);
  // Stage does not put the acquirer's TID and MID, so the lookups still test the old identity
  // after the commit. A different merchant count alone also leads to the merchant change: going
  // from 1 to 2 does so even with both numbers known. With several merchants the result is
  // TMS_PARAM_CHANGED, which makes the caller fetch the merchant list and restart.
  if (m.merchants == m_nCountMerchant && FindMerchantMID(m.mid.c_str()) && FindMerchantTID(m.tid.c_str())) {
    PutCfgData("TERMINAL.NEEDTMS", "1", 1);
    Box(MSGBOX_WARNING, "سیستم بروز است", 2000);
    return m.merchants >= 2 ? TMS_PARAM_CHANGED : TMS_PARAM_SAME;
  }
  return MerchantChange(m);
}
