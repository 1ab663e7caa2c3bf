// Entry points of the menus, settings and cash-register links subsystem. Their
// bodies are still to come; until then each one does nothing and gives the
// result of "nothing chosen".
#include "MenuEntries.h"

#include <string.h>
#include <unistd.h>

#include "ZAVPOS.h"

void WifiPowerOn() {}

void DispSplash() {}

void TcpLinkInit() {}

// No master device talks to us yet: wait as a pass with no command would.
void PinpadDeviceLoop() { usleep(200 * 1000); }

void DispIdleScreen() {}

void PCPOSModeLoop() {}

void DispPCPOSIdle() {}

void DispCalcIdle() {}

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

int FindMerchantMID(const char *mid) {
  return matchesMerchant(mid, "ACQS._1.HOST.MID", "MUlTIMERCHANT._%d.MID", 15);
}

int FindMerchantTID(const char *tid) {
  return matchesMerchant(tid, "ACQS._1.HOST.TID", "MUlTIMERCHANT._%d.TID", 8);
}

int SaleEntry(int) { return 22; }

int MainMenu(int) { return 0; }

int MainMenuNoSale() { return MainMenu(0); }

int ReportMenu() { return 0; }

int InitialSettingsMenu() { return 0; }

void CommSettingsMenu() {}

int CommMediaEntry() { return 22; }

int DeleteTransMenu(int) { return 0; }

void SwitchCommMedia() {}
