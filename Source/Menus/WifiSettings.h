// The application's side of the WiFi module.
#pragma once
#include <stdint.h>

#define WIFI_SCAN_ROOM 32  // networks a scan has room for
#define WIFI_LIST_ROOM 30  // networks the list shows
#define WIFI_NO_CHOICE (-1)

struct WifiScanRecord {
  char name[100];
  uint32_t word;  // the platform's word of the network, handed back unchanged
};

struct WifiConnectRequest {
  uint8_t flag;
  int32_t security;  // 0 open, 2 with password
  uint32_t word;
  char name[100];
  char password[100];
  char texts[5][16];
};

// The networks of the last scan that led to a choice, in the order shown.
extern WifiScanRecord g_ssid[WIFI_SCAN_ROOM];

// -1 without a count or below 1; otherwise the platform's result, the records
// filled from its entries on success.
int WifiScan(WifiScanRecord *records, int *count);
// The position in g_ssid (the list shown) of the network chosen, or WIFI_NO_CHOICE.
int WifiSelectNetwork();
// The WiFi server settings on the line screen: -2 without WiFi capability.
int WifiSettingsScreen(void);
// The platform's connection block of a request.
void WifiBuildBlock(const WifiConnectRequest &req, unsigned char block[480]);
// -1 without a request; otherwise the platform's result.
int WifiConnect(const WifiConnectRequest *req);
