/*
 * Scans for WiFi networks, switches the WiFi radio on and waits for the wireless network to
 * attach, reducing driver results to a count or a code.
 */
#include <unistd.h>

#include <vector>

#include "DeviceStatus.h"
#include "LineScreens.h"
#include "MsgBox.h"
#include "ScreenLib.h"
#include "pos_system.h"
#include "system.h"
#include "wifi.h"
#include "wnet_attach.h"

void ScanWifiIfLan(void) {
  int lan = 0;
  if (sys_get_hardware_config("lan", nullptr, &lan) != 0 || !lan) return;
  DispMsgBox(MSGBOX_WAITING, "درحال دریافت اطلاعات شبکه", "لطفا منتظر بمانید", nullptr, 500);
  ScanWifiNetworks(10);
  sleep(1);
}

int ScanWifiNetworks(int room) {
  if (room < 1) return -1;
  // The entries found are dropped on return; the caller gets only their number, or -1.
  std::vector<unsigned char> area(static_cast<size_t>(room) * WIFI_SCAN_ENTRY_SIZE);
  int count = room;
  return wifi_scan_ssid(area.data(), &count) == 0 ? count : -1;
}

int WaitWirelessAttach(int ms) {
  int r = -4;
  for (uint32_t start = sysGetTimerCount(); sysGetTimerCount() - start < (uint32_t)(ms > 0 ? ms : 0);) {
    r = wnet_set_attached(1);
    if (r == 0) return 0;
    sysDelayMs(500);
  }
  // Time is up: the last failure is returned, or -4 when ms allowed no attempt.
  wnet_set_attached(0);
  return r;
}

int WifiPowerOn() { return wifi_power_control_force(1) >= 0 ? 1 : 0; }
