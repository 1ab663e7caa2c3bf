// Entry points of the menus, settings and cash-register links subsystem. Their
// bodies are still to come; until then each one does nothing and gives the
// result of "nothing chosen". They are weak, so that the real entry wins as soon
// as its subsystem defines it.
#include "MenuEntries.h"

#include <string.h>
#include <unistd.h>

#include "Startup.h"
#include "VisualText.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

#define PENDING __attribute__((weak))

PENDING void WifiPowerOn() {}

PENDING void TcpLinkInit() {}

// No master device talks to us yet: wait as a pass with no command would.
PENDING void PinpadDeviceLoop() { usleep(200 * 1000); }

PENDING void PCPOSModeLoop() {}

PENDING void DispPCPOSIdle() {}

PENDING void DispCalcIdle() {}

namespace {

// Compares text with the key of the first merchant and of merchants 2 to 8 over n characters.
int matchesMerchant(const char *text, const char *firstKey, const char *pattern, size_t n) {
  if (!text) return 0;
  char value[64];
  GetCfgData(firstKey, value, sizeof value);
  if (strncmp(text, value, n) == 0) return 1;
  for (int i = 2; i <= 8; ++i) {
    GetCfgData(ConfigPath(pattern, i), value, sizeof value);
    if (strncmp(text, value, n) == 0) return 1;
  }
  return 0;
}

}  // namespace

PENDING int FindMerchantMID(const char *mid) {
  return matchesMerchant(mid, "ACQS._1.HOST.MID", "MUlTIMERCHANT._%d.MID", 15);
}

PENDING int FindMerchantTID(const char *tid) {
  return matchesMerchant(tid, "ACQS._1.HOST.TID", "MUlTIMERCHANT._%d.TID", 8);
}

PENDING int MainMenu(int) { return 0; }

PENDING int MainMenuNoSale() { return MainMenu(0); }

PENDING int ReportMenu() { return 0; }

PENDING int InitialSettingsMenu() { return 0; }

PENDING void CommSettingsMenu() {}

PENDING int CommMediaEntry() { return 22; }

PENDING int DeleteTransMenu(int) { return 0; }

PENDING void SwitchCommMedia() {}
