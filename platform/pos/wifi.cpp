// Simulated WiFi scan (see wifi.h).
#include "wifi.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "simlog.h"
#include "simroot.h"

int wifi_scan_ssid(WifiNetwork *list, int max) {
  if (!list || max < 1) return -1;
  char path[4096];
  const char *named = getenv("TERMINAL_WIFI_NETWORKS");
  if (named && named[0])
    snprintf(path, sizeof path, "%s", named);
  else
    snprintf(path, sizeof path, "%s/wifi-networks", simRoot());
  // Every network in reach, then the strongest max of them.
  WifiNetwork all[64];
  int n = 0;
  if (FILE *f = fopen(path, "r")) {
    char line[256];
    while (n < 64 && fgets(line, sizeof line, f)) {
      char ssid[256], kind[16] = "open";
      int signal = 0;
      if (line[0] == '#' || sscanf(line, "%255s %d %15s", ssid, &signal, kind) < 2) continue;
      if (strlen(ssid) > 32 || signal < 0 || signal > 100) continue;
      WifiNetwork &w = all[n++];
      memset(&w, 0, sizeof w);
      memcpy(w.ssid, ssid, strlen(ssid));
      w.signal = signal;
      w.secured = strcmp(kind, "open") != 0;
    }
    fclose(f);
  }
  std::stable_sort(all, all + n, [](const WifiNetwork &a, const WifiNetwork &b) { return a.signal > b.signal; });
  if (n > max) n = max;
  memcpy(list, all, sizeof(WifiNetwork) * static_cast<size_t>(n));
  simLog("wifi scan %d", n);
  return n;
}
