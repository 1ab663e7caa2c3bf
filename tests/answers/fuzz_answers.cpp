// libFuzzer target: any text a host may put in a list field goes through the
// list parsers, and any field 63 through the item search, without a read or a
// write outside the input and the records, and every text slot stays terminated.
// The first byte picks the parser.
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "AnswerItems.h"
#include "HostLists.h"
#include "ListMenu.h"
#include "ZAVPOS.h"

TranObj g_TranObj;
QRTranList g_QRTranObj;
SabadNaanList g_SabadNaanObj;
TranObj &TranRec(void) { return g_TranObj; }

// What the parsers call outside the lists: the store and the menu.
int ListMenu(const char *, int, const char *const *items, unsigned int count, int, int, int) {
  for (unsigned i = 0; i < count; ++i)
    if (!memchr(items[i], 0, sizeof _VelmorCampaign[0].szName)) __builtin_trap();
  return static_cast<int>(count);
}
int PutCfgData(const char *key, const char *data, int length) {
  if (!key || !data || length < 0 || strlen(data) != static_cast<size_t>(length)) __builtin_trap();
  return 0;
}
const char *ConfigPath(const char *pattern, ...) {
  static char key[64];
  va_list ap;
  va_start(ap, pattern);
  vsnprintf(key, sizeof key, pattern, ap);
  va_end(ap);
  return key;
}

namespace {

template <size_t N>
void Terminated(const char (&slot)[N]) {
  if (!memchr(slot, 0, N)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const char *text = reinterpret_cast<const char *>(data + 1);
  const int n = static_cast<int>(size - 1);
  switch (data[0] % 8) {
    case 0:
      ParseQRTranData(text, n, &g_QRTranObj);
      for (const QRTranRow &r : g_QRTranObj.rows) {
        Terminated(r.szAmount), Terminated(r.szTerminal), Terminated(r.szStan), Terminated(r.szPan);
        Terminated(r.szDateTime), Terminated(r.szRrn), Terminated(r.szExtra);
      }
      break;
    case 1:
      ParseNaanList(text, n, &g_SabadNaanObj);
      for (const SabadNaanRow &r : g_SabadNaanObj.rows)
        Terminated(r.szNameHex), Terminated(r.szId), Terminated(r.szAmount);
      break;
    case 2:
      ParseGasMovazeList(text, n, &g_GasMovazeObj);
      for (const GasMovazeRow &r : g_GasMovazeObj.rows) Terminated(r.szName), Terminated(r.szCode);
      break;
    case 3:
      ParseGasSilandrList(text, n, &g_GasSilandrObj);
      for (const GasSilandrRow &r : g_GasSilandrObj.rows)
        Terminated(r.szSize), Terminated(r.szCode), Terminated(r.szValue);
      break;
    case 4: ParseGasInquiry(text, n, &g_GasInquiryObj); break;
    case 5:
      ParseOilInquiry(text, n, &g_OilInquiryObj);
      if (g_OilInquiryObj.nKind < 0 || g_OilInquiryObj.nKind > 9) __builtin_trap();
      break;
    case 6: {
      _FillCampaignStructure(text, n);
      for (const VelmorCampaign &c : _VelmorCampaign) {
        Terminated(c.szName), Terminated(c.szId), Terminated(c.szPercent), Terminated(c.szMax);
        Terminated(c.szMin), Terminated(c.szValue7), Terminated(c.szValue10);
      }
      const int chosen = ShowCampaignList();
      if (chosen < 0 || chosen > VELMOR_CAMPAIGN_ROWS) __builtin_trap();
      for (int idx = -1; idx <= VELMOR_CAMPAIGN_ROWS; ++idx) {
        g_TranObj.nCampaignIdx = idx;
        char out[13];
        CalcCampaignDiscount("000001000000", out);
        if (!out[0] || strtoull(out, nullptr, 10) > 1000000) __builtin_trap();
      }
      break;
    }
    default: {
      // A field-63 slot of exactly the input's size: length word, then data.
      if (n < 2) break;
      unsigned char *slot = static_cast<unsigned char *>(malloc(n));
      memcpy(slot, text, n);
      char kh26[165], kh21[65];
      const int a = FindAnswerItem(slot, n - 2, "KH26", kh26, sizeof kh26);
      const int b = FindAnswerItem(slot, n - 2, "KH21", kh21, sizeof kh21);
      free(slot);
      if (a > 164 || b > 64 || (a >= 0 && kh26[a]) || (b >= 0 && kh21[b])) __builtin_trap();
      break;
    }
  }
  return 0;
}
