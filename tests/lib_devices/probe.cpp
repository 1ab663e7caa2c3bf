// Runs single library calls in a process of its own, so that the tests can
// start the simulated terminal with different settings and see restarts.
//   probe sn LEN | readsn | config | settime HEX12 | gettime | reset | poweroff | statusbar
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "pos_system.h"
#include "system.h"

static void hex(const unsigned char *p, int n) {
  for (int i = 0; i < n; i++) printf("%02x", p[i]);
  printf("\n");
}

int main(int argc, char **argv) {
  if (argc < 2) return 2;
  const char *cmd = argv[1];
  unsigned char buf[64];
  memset(buf, 0xAA, sizeof buf);
  if (!strcmp(cmd, "sn") && argc > 2) {
    int len = atoi(argv[2]);
    if (len < 1 || len > 60) return 2;
    int r = sys_get_sn((char *)buf, len);
    printf("%d ", r);
    hex(buf, len + 1);
  } else if (!strcmp(cmd, "readsn")) {
    int r = sysReadSN((char *)buf);
    printf("%d ", r);
    hex(buf, 14);
  } else if (!strcmp(cmd, "config")) {
    printf("%d ", sysReadConfig(buf));
    hex(buf, 15);
  } else if (!strcmp(cmd, "settime") && argc > 2 && strlen(argv[2]) == 12) {
    for (int i = 0; i < 6; i++) {
      unsigned v;
      sscanf(argv[2] + 2 * i, "%2x", &v);
      buf[i] = (unsigned char)v;
    }
    printf("%d\n", sysSetTime((const BcdDateTime *)buf));
  } else if (!strcmp(cmd, "gettime")) {
    printf("%d ", sysGetTime((BcdDateTime *)buf));
    hex(buf, 7);
  } else if (!strcmp(cmd, "reset")) {
    fflush(stdout);
    sysReset();
    return 1;
  } else if (!strcmp(cmd, "poweroff")) {
    sys_delay_to_suspend(111);
    fflush(stdout);
    sysPowerOff();
    return 1;
  } else if (!strcmp(cmd, "statusbar")) {
    printf("%d\n", sys_get_status_bar_height());
  } else {
    return 2;
  }
  return 0;
}
