// The terminal's WiFi module. On a PC the networks in reach are a list: lines
// "SSID SIGNAL [open|wpa]" (signal 0..100) in <TERMINAL_ROOT>/wifi-networks, or
// in the file named by TERMINAL_WIFI_NETWORKS. Each scan is logged ("wifi scan N").
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct {
  char ssid[33];
  uint8_t _pad[3];
  int32_t signal;   // 0..100
  int32_t secured;  // 1 WPA, 0 open
} WifiNetwork;

// Scans the networks in reach into list (at most max, strongest first).
// The count found, 0 when none is in reach, -1 for a bad argument.
int wifi_scan_ssid(WifiNetwork *list, int max);

#ifdef __cplusplus
}
#endif
