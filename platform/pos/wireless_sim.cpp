// Signal levels of the wireless modules: the simulated terminal has neither a
// GPRS nor a WiFi module, so both report no signal. Weak, for the link layer's own.
#include <stddef.h>

extern "C" {
__attribute__((weak)) int wnet_signal(int *level) {
  if (level) *level = 0;
  return 0;
}
__attribute__((weak)) int wifi_get_signal(int *level) {
  if (level) *level = 0;
  return 0;
}
}
