// The terminal's WiFi module. On a PC the networks in reach are a list: lines
// "SSID SIGNAL [open|wpa [PASSWORD]]" (signal 0..100; "" names a network that
// hides its name) in <TERMINAL_ROOT>/wifi-networks, or in the file named by
// TERMINAL_WIFI_NETWORKS. Without the hardware entry "wifi" every call fails.
// Logged: "wifi power N", "wifi scan FOUND of ROOM", "wifi connect SSID mode M
// ok|refused" (never the password), "wifi disconnect". The last connection block
// is kept in <TERMINAL_ROOT>/wifi-connect.bin (owner only) for inspection.
#pragma once
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// One scan entry: the network name text in bytes 0-99, the network word in 124-127.
#define WIFI_SCAN_ENTRY_SIZE 128
#define WIFI_SCAN_NAME_OFFSET 0
#define WIFI_SCAN_NAME_SIZE 100
#define WIFI_SCAN_WORD_OFFSET 124

// The connection block: zero-filled, then byte 3 = 1, the security mode (0 open,
// 2 password) in 4-7, the network word in 8-11, the name in 12-139 (at most 127
// characters), 0 in 140-143, the password in 144-207 (at most 63 characters) and
// five 16-byte texts in 400-479.
#define WIFI_CONNECT_BLOCK_SIZE 480
#define WIFI_BLOCK_FLAG_OFFSET 3
#define WIFI_BLOCK_MODE_OFFSET 4
#define WIFI_BLOCK_WORD_OFFSET 8
#define WIFI_BLOCK_NAME_OFFSET 12
#define WIFI_BLOCK_NAME_SIZE 128
#define WIFI_BLOCK_ZERO_OFFSET 140
#define WIFI_BLOCK_PASSWORD_OFFSET 144
#define WIFI_BLOCK_PASSWORD_SIZE 64
#define WIFI_BLOCK_TEXTS_OFFSET 400
#define WIFI_BLOCK_TEXT_SIZE 16

// Powers the module (1) or not (0): 0, or a negative value without the module.
int wifi_power_control_force(int on);
// Scans into entries: *count gives the room (entries of 128 bytes) and receives
// the number found, strongest first. 0, or -1 for a bad argument or no module.
int wifi_scan_ssid(void *entries, int *count);
// Joins the network the block names: 0 joined, -1 refused (not in reach, wrong
// word, wrong or missing password, no module).
int wifi_connect_ssid(const void *block);
// Forgets the current network: 0.
int wifi_disconnect(void);

#ifdef __cplusplus
}
#endif
