/*
 * Answers attach and detach requests from the hardware entry alone, keeping no state.
 */
#include "wnet_attach.h"

#include "pos_system.h"
#include "simlog.h"

int wnet_set_attached(int on) {
  int present = 0;
  bool ok = sys_get_hardware_config("wireless", nullptr, &present) == 0 && present;
  simLog("wnet attach %d %s", on ? 1 : 0, ok ? "ok" : "failed");
  return ok ? 0 : -1;
}
