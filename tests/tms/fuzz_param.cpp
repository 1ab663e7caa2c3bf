// libFuzzer target: any text of the operator's answers in field 61 through the
// parameter message (interactive and automatic), the split-settlement table
// and the multi-merchant table, each on a fresh store of one terminal; and
// the sale algorithm's helpers on what the message stored. The first byte
// picks the text's reader; the rest is the field.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "IsoCodec.h"
#include "Tms.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "fuzz_line.h"

namespace {

const char kStore[] =
    "<?xml version=\"1.0\"?>\n<config>\n"
    "  <key name=\"ACQS._1.HOST.MID\" value=\"123456789012345\"/>\n"
    "  <key name=\"ACQS._1.HOST.TID\" value=\"12345678\"/>\n"
    "  <key name=\"MUlTIMERCHANT.COUNT\" value=\"1\"/>\n"
    "  <key name=\"TERMINAL.VERSION\" value=\"2.1\"/>\n"
    "</config>\n";

}  // namespace

// What the merchant change does besides the store: no pending records to
// send, and the totals' report before the journal goes is refused.
int FlushPendingTrans(void) { return 0; }
int DeleteTransMenu(int) { return 0; }
extern "C" int sysSetTime(const BcdDateTime *) { return 0; }
int ListMenu(const char *, int, const char *const *, unsigned int count, int, int, int) { return count ? 0 : -1; }

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  fuzzline::Store(nullptr, 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || size - 1 > (size_t)IsoSlotMaxLen(61)) return 0;  // the field holds no more
  FILE *f = fopen("INTERNALCFG.XML", "wb");
  if (!f || fputs(kStore, f) < 0 || fclose(f) != 0) abort();
  if (InitializeConfig("INTERNALCFG.XML", nullptr, nullptr) != 0) abort();
  memset(&g_TranObj, 0, sizeof g_TranObj);
  IsoSetBytes(g_TranObj.IsoImage, 61, data + 1, static_cast<int>(size - 1));
  IsoSetText(g_TranObj.IsoImage, 12, "101500");
  const int pick = data[0];
  int r = 0;
  switch (pick & 3) {
    case 0:
    case 1:
      r = ApplyTMSParamMessage((pick & 3) == 0);
      if (r != TMS_PARAM_SAME && r != TMS_PARAM_CHANGED && r != TMS_PARAM_MISMATCH && r != TMS_PARAM_REFUSED) abort();
      break;
    case 2: r = ApplyTashimParam(); break;
    default: r = ApplyMultiMerchantParam(); break;
  }
  if (pick & 4) {
    ManageMarketMenu();
    ManageVelmorData();
    ApplySaleIdParam();
    if (g_VelmorObj.nCount > sizeof g_VelmorObj.szBin / sizeof g_VelmorObj.szBin[0]) abort();
  }
  // Whatever was stored, the identity still fits its readers.
  char mid[64], tid[64];
  if (GetCfgData("ACQS._1.HOST.MID", mid, sizeof mid) > 15 || GetCfgData("ACQS._1.HOST.TID", tid, sizeof tid) > 8)
    abort();
  (void)r;
  return 0;
}
