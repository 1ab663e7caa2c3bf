#include <unistd.h>

#include "DeviceStatus.h"
#include "MsgBox.h"
#include "pos_system.h"
#include "wifi.h"

void ScanWifiIfLan(void) {
  int lan = 0;
  if (sys_get_hardware_config("lan", nullptr, &lan) != 0 || !lan) return;
  DispMsgBox(MSGBOX_WAITING, "درحال دریافت اطلاعات شبکه", "لطفا منتظر بمانید", nullptr, 500);
  WifiNetwork found[10];
  wifi_scan_ssid(found, 10);
  sleep(1);
}
