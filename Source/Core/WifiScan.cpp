#include <unistd.h>

#include <vector>

#include "DeviceStatus.h"
#include "LineScreens.h"
#include "LinkSetup.h"
#include "ScreenLib.h"
#include "MsgBox.h"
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
  wnet_set_attached(0);
  return r;
}

int WifiSettingsScreen(void) {
  if (!(gstPosCapability.words[3] & 0x20)) return -2;
  lcdCls();
  DispLcdText(0, 0, LCD_MODE_CENTER | LCD_MODE_INVBAR, "تنظیم وای فای");
  lcdFlip();
  return EditServerIPPort();
}
