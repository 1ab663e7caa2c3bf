// Control channel of the simulated terminal: a unix socket in the terminal's root
// through which the driver presses keys, taps the touch panel and takes the screen.
//
// One request per connection, one line: "ping", "key CODE", "touch X Y" or
// "screen". The answer is a line "ok ..." or "error TEXT"; "screen" answers
// "ok LENGTH" followed by a PNG file of LENGTH bytes: the 320 x 240 screen as a
// person sees it, the status bar included.
//
// The touch panel is a pseudo-terminal speaking the touchkit protocol, linked as
// the device's touch-panel path under the root; tslib reads it as on the device.
#pragma once
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Set to "1" (with the root) to have the channel started before main.
#define SIM_CONTROL_ENV "TERMINAL_CONTROL"
// File name of the socket in the root.
#define SIM_CONTROL_SOCKET "control.sock"
// The touch panel's device path (mapped below the root) and tslib's settings file.
#define SIM_TOUCH_DEVICE "/dev/input/by-path/platform-touchscreen-event"
#define SIM_TSLIB_CONF "/etc/ts.conf"

// Directory (below the root) where the simulated printer leaves each print job
// as a PNG file; the driver lists them oldest first.
#define SIM_PRINT_DIR "/printed"

// Starts the channel once; a constructor calls it when SIM_CONTROL_ENV asks. 0 or -1.
int simControlStart(void);

// The screen as a PNG file in a malloc'ed buffer; 0, or -1 while there is no display.
int simScreenPng(unsigned char **png, size_t *len);

#ifdef __cplusplus
}
#endif
