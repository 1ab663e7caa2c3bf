// System services of the terminal platform: serial number, hardware table,
// keyboard and backlight settings, beeper, keep-awake, restart, the calendar
// clock and the run-time clock.
//
// On a PC these are simulated. Every change of state is written to the device
// log (sys_log: the simulated terminal's event log, simlog.h), one line each:
//   beep HZ MS                 sound of HZ Hz for MS ms (the call takes MS ms)
//   kbd beep=B freq=F ms=D light=L flag=G   keyboard settings written
//   backlight SECONDS          backlight time set (-1 always on, 0 off)
//   keep-awake VALUE           suspend postponed
//   clock set YYYY-MM-DD HH:MM:SS offset=SECONDS
//   restart                    then the process ends with SIM_RESTART_STATUS
//   power off                  then the process ends with status 0
//
// Settings of the simulated terminal, read once per process: first the file
// <TERMINAL_ROOT>/terminal.conf (lines KEY=VALUE, '#' starts a comment), then
// environment variables, which win over the file:
//   serial=SN          TERMINAL_SERIAL=SN     serial number, at most 12 characters
//                                             (default "5000000001"; the first digit
//                                             is the model series, "3" has no printer)
//   hw.NAME=P [TEXT]   TERMINAL_HW_NAME=P [TEXT]   hardware entry NAME ("machine",
//                                             "printer", "modem", "lan", "wireless",
//                                             "wifi", "nfc", "touchscreen", "uart"):
//                                             P 1 present / 0 absent, TEXT its text
//   backlight=SECONDS  TERMINAL_BACKLIGHT=SECONDS  backlight time at power-on (60)
//   battery=PERCENT    TERMINAL_BATTERY=PERCENT    battery charge (100, charging)
// The calendar clock is the PC's clock plus an offset that sys_set_time moves;
// the PC's clock is never changed. The offset is kept in <TERMINAL_ROOT>/clock.offset
// (decimal seconds) so that it survives a restart, as the device's clock does.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <sys/time.h>
#include <time.h>

#ifdef __cplusplus
extern "C" {
#endif

// Model names of the series, in the order the hardware byte numbers them (1..5).
#define SYS_MODEL_NAMES \
  { "ZP1000", "ZP3000", "ZP5000", "ZP7000", "ZP9000" }
// Longest text of a hardware entry, terminator included.
#define SYS_HW_TEXT_MAX 64
// Longest serial number the platform hands back.
#define SYS_SN_MAX 12

// Keyboard settings record.
typedef struct {
  int32_t beepOn;     // key beep 1 on, 0 off
  uint16_t beepFreq;  // Hz
  uint16_t beepMs;    // ms
  int32_t lightTime;  // key light time, seconds
  int32_t flag;       // flag word
} SysKbdConfig;

// Battery record: words of which the first is the charging state (1 charging)
// and the fifth the charge in percent.
typedef struct {
  int32_t charging;
  int32_t voltage;  // mV
  int32_t present;
  int32_t level;  // 0..4 bars
  int32_t percent;
  int32_t reserved[3];
} SysBatteryInfo;

int sys_get_status_bar_height(void);

// Copies the serial number into buf: at most len bytes and at most 12
// characters, followed by a terminator when there is room. Returns 0, or -1
// for a NULL buffer or len < 1.
int sys_get_sn(char *buf, int len);

// Looks up a hardware entry. text (when not NULL) receives its text, at most
// SYS_HW_TEXT_MAX bytes with the terminator; *present (when not NULL) 1 or 0.
// Returns 0, or -1 for an unknown name (text "" and present 0).
int sys_get_hardware_config(const char *name, char *text, int *present);

int sys_kbd_get(SysKbdConfig *cfg);        // 0, or -1 for NULL
int sys_kbd_set(const SysKbdConfig *cfg);  // 0, or -1 for NULL

int sys_backlight_get_time(void);         // seconds; -1 always on, 0 off
int sys_backlight_set_time(int seconds);  // 0

int sys_battery_info(SysBatteryInfo *info);  // 0, or -1 for NULL

// Sounds hz (0: silence) for ms milliseconds; returns when the tone has ended.
int beep(int hz, int ms);

// Keeps the terminal from suspending for a while (value as the caller's timer gives it).
int sys_delay_to_suspend(int value);

// Restarts the terminal: never returns on the simulated terminal.
int sys_reboot(void);
// Powers the terminal off: never returns on the simulated terminal.
int sys_poweroff(void);

// Sets the calendar clock to the broken-down local time t (tm_wday, tm_yday
// and tm_isdst are not read). Returns 0, or -1 with errno EINVAL for a field
// out of range.
int sys_set_time(const struct tm *t);
// The calendar clock as time(): seconds since the epoch, stored in *t when t is not NULL.
time_t sys_time(time_t *t);

// The run-time clock: steady, counted from an arbitrary instant, never set.
int getruntime(struct timeval *tv);

// Where a path of the device's file system is found: an absolute path
// ("/dev/ttyS3") below the root the platform keeps the device's files under
// ("/" on the terminal itself, the terminal's directory on a PC); a relative
// path is returned unchanged. Returns out, or NULL when it does not fit.
char *sys_fs_path(const char *devicePath, char *out, size_t outSize);

// Appends one line to the device log.
void sys_log(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

#ifdef __cplusplus
}
#endif
