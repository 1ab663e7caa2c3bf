// The terminal's named LEDs: the status-bar icons and the indicator lights.
// The simulated terminal logs every change.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Sets the LED of that name to a brightness of 0 (off) to 255. Returns 0, or
// -1 for a missing or overlong name.
int led_set_brightness(const char *name, int brightness);

// The brightness last set for the LED of that name; 0 for one never set.
int led_get_brightness(const char *name);

#ifdef __cplusplus
}
#endif
