// The simulated terminal's event log: beeps, LEDs, icons, restarts and the like,
// one line each, so that a driver or a test can see what the device did.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// Exit status of the program when the terminal restarts; the driver starts it again.
#define SIM_RESTART_STATUS 75

// Appends "<monotonic ms> <text>\n" to <root>/terminal.log, or to stderr without a root.
void simLog(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

#ifdef __cplusplus
}
#endif
