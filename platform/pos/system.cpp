// Simulated system services of the terminal (see pos_system.h).
#include "pos_system.h"

#include <ctype.h>
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>

#include "simlog.h"
#include "simroot.h"

namespace {

// The position of a name here is its index in Settings::hw, and its upper-case form ends the
// variable name, so "printer" is also read from TERMINAL_HW_PRINTER.
const char *const kHwNames[] = {"machine", "printer", "modem", "lan", "wireless", "wifi", "nfc", "touchscreen", "uart"};
constexpr int kHwCount = sizeof kHwNames / sizeof kHwNames[0];

struct HwEntry {
  int present;
  // Set by setHw for the file and the environment alike, so that a default derived from the serial
  // number does not override an explicit presence.
  bool given;
  char text[SYS_HW_TEXT_MAX];
};

struct Settings {
  char serial[SYS_SN_MAX + 1];
  HwEntry hw[kHwCount];
  int backlight;
  int battery;
};

// Filled by loadSettings under g_setOnce and only read afterwards, which is why readers going
// through settings() take no lock.
Settings g_set;
pthread_once_t g_setOnce = PTHREAD_ONCE_INIT;

pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;  // keyboard record, backlight, clock file
SysKbdConfig g_kbd = {1, 2800, 20, 60, 0};
int g_backlight;

// Seconds to add to the host's clock. It is atomic because sys_time reads it without g_lock.
std::atomic<long long> g_clockOffset{0};
pthread_once_t g_clockOnce = PTHREAD_ONCE_INIT;

int hwIndex(const char *name) {
  for (int i = 0; i < kHwCount; i++)
    if (strcmp(kHwNames[i], name) == 0) return i;
  return -1;
}

void trim(char *s) {
  size_t n = strlen(s);
  while (n && isspace((unsigned char)s[n - 1])) s[--n] = 0;
  size_t i = 0;
  while (s[i] && isspace((unsigned char)s[i])) i++;
  // The count n - i + 1 takes the terminating zero along, and memmove is needed because source and
  // target overlap.
  if (i) memmove(s, s + i, n - i + 1);
}

void setSerial(const char *v) {
  if (strlen(v) > SYS_SN_MAX) simLog("settings: serial number \"%s\" cut to %d characters", v, SYS_SN_MAX);
  snprintf(g_set.serial, sizeof g_set.serial, "%.*s", SYS_SN_MAX, v);
}

// "P [TEXT]": presence digit, then the entry's text.
void setHw(int i, const char *v) {
  HwEntry &e = g_set.hw[i];
  e.present = atoi(v) != 0;
  e.given = true;
  // The scan passes the first word and the blanks after it: "1 thermal" sets present to 1 and
  // leaves t at "thermal". With "0" alone t reaches the end and an earlier text stays.
  const char *t = v;
  while (*t && !isspace((unsigned char)*t)) t++;
  while (isspace((unsigned char)*t)) t++;
  if (*t) snprintf(e.text, sizeof e.text, "%s", t);
}

void applySetting(const char *key, const char *val) {
  if (strcmp(key, "serial") == 0) {
    setSerial(val);
  } else if (strncmp(key, "hw.", 3) == 0 && hwIndex(key + 3) >= 0) {
    setHw(hwIndex(key + 3), val);
  } else if (strcmp(key, "backlight") == 0) {
    g_set.backlight = atoi(val);
  } else if (strcmp(key, "battery") == 0) {
    g_set.battery = atoi(val);
  } else {
    simLog("settings: unknown key \"%s\"", key);
  }
}

// Applies the built-in defaults, then terminal.conf, then the environment, so the later source
// wins. It runs inside pthread_once and must not call settings(), which would wait for itself.
void loadSettings() {
  setSerial("5000000001");
  for (int i = 0; i < kHwCount; i++) g_set.hw[i].present = 1;
  g_set.backlight = 60;
  g_set.battery = 100;

  char path[512];
  if (simRoot()[0] && simPath("/terminal.conf", path, sizeof path)) {
    if (FILE *f = fopen(path, "re")) {
      char line[512];
      while (fgets(line, sizeof line, f)) {
        // A '#' ends the line wherever it stands, even inside a value.
        if (char *c = strchr(line, '#')) *c = 0;
        // The split is at the first '=', so a value may contain further ones. Lines without any
        // are skipped silently.
        char *eq = strchr(line, '=');
        if (!eq) continue;
        *eq = 0;
        trim(line);
        trim(eq + 1);
        if (line[0]) applySetting(line, eq + 1);
      }
      fclose(f);
    }
  }
  if (const char *v = getenv("TERMINAL_SERIAL")) setSerial(v);
  for (int i = 0; i < kHwCount; i++) {
    char name[64];
    snprintf(name, sizeof name, "TERMINAL_HW_%s", kHwNames[i]);
    for (char *p = name; *p; p++) *p = (char)toupper((unsigned char)*p);
    if (const char *v = getenv(name)) setHw(i, v);
  }
  if (const char *v = getenv("TERMINAL_BACKLIGHT")) g_set.backlight = atoi(v);
  if (const char *v = getenv("TERMINAL_BATTERY")) g_set.battery = atoi(v);

  // Texts not given follow the serial number: its first digit is the model series.
  HwEntry &machine = g_set.hw[hwIndex("machine")];
  // The serial number "5000000001" gives "ZP5000"; an empty one gives "ZP0000".
  if (!machine.text[0]) snprintf(machine.text, sizeof machine.text, "ZP%c000", g_set.serial[0] ? g_set.serial[0] : '0');
  HwEntry &printer = g_set.hw[hwIndex("printer")];
  // Series 3 has no printer unless a setting said otherwise. This must come before the text
  // default, which depends on the final presence.
  if (g_set.serial[0] == '3' && !printer.given) printer.present = 0;
  if (!printer.text[0]) snprintf(printer.text, sizeof printer.text, "%s", printer.present ? "thermal" : "none");
  g_backlight = g_set.backlight;
}

const Settings &settings() {
  pthread_once(&g_setOnce, loadSettings);
  return g_set;
}

bool clockFile(char *path, size_t size) { return simRoot()[0] && simPath("/clock.offset", path, size); }

void loadClock() {
  char path[512];
  if (!clockFile(path, sizeof path)) return;
  if (FILE *f = fopen(path, "re")) {
    long long off = 0;
    if (fscanf(f, "%lld", &off) == 1) g_clockOffset = off;
    fclose(f);
  }
}

// Written beside and renamed over, so that a kill leaves the old or the new offset.
void saveClock(long long off) {
  char path[512], tmp[520];
  if (!clockFile(path, sizeof path)) return;
  // The path has at most 511 characters, so ".tmp" and the terminator fit in 520 bytes.
  snprintf(tmp, sizeof tmp, "%s.tmp", path);
  int fd = open(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char text[32];
  int n = snprintf(text, sizeof text, "%lld\n", off);
  // The data is flushed before the rename, or a power loss could leave the new name on an empty
  // file.
  bool ok = write(fd, text, n) == n && fsync(fd) == 0;
  close(fd);
  if (!ok || rename(tmp, path) != 0) unlink(tmp);
}

[[noreturn]] void endProcess(int status) {
  // _exit skips the exit handlers and does not flush stdio, so buffered output must be written out
  // here.
  fflush(NULL);
  _exit(status);
}

}  // namespace

extern "C" {

int sys_get_status_bar_height(void) { return 24; }

int sys_get_sn(char *buf, int len) {
  if (!buf || len < 1) return -1;
  const char *sn = settings().serial;
  int n = (int)strlen(sn);
  // The terminator is added only when there is room: a ten-character number with len 10 fills the
  // buffer without a zero, and a longer one is cut.
  if (n > len) n = len;
  memcpy(buf, sn, n);
  if (n < len) buf[n] = 0;
  return 0;
}

// An unknown or null name yields an empty text, presence 0 and -1. The text buffer must hold
// SYS_HW_TEXT_MAX bytes; either output may be null.
int sys_get_hardware_config(const char *name, char *text, int *present) {
  const Settings &s = settings();
  int i = name ? hwIndex(name) : -1;
  if (text) snprintf(text, SYS_HW_TEXT_MAX, "%s", i >= 0 ? s.hw[i].text : "");
  if (present) *present = i >= 0 ? s.hw[i].present : 0;
  return i >= 0 ? 0 : -1;
}

int sys_kbd_get(SysKbdConfig *cfg) {
  if (!cfg) return -1;
  pthread_mutex_lock(&g_lock);
  *cfg = g_kbd;
  pthread_mutex_unlock(&g_lock);
  return 0;
}

int sys_kbd_set(const SysKbdConfig *cfg) {
  if (!cfg) return -1;
  pthread_mutex_lock(&g_lock);
  g_kbd = *cfg;
  pthread_mutex_unlock(&g_lock);
  simLog("kbd beep=%d freq=%u ms=%u light=%d flag=%d", (int)cfg->beepOn, (unsigned)cfg->beepFreq, (unsigned)cfg->beepMs,
         (int)cfg->lightTime, (int)cfg->flag);
  return 0;
}

int sys_backlight_get_time(void) {
  settings();
  pthread_mutex_lock(&g_lock);
  int t = g_backlight;
  pthread_mutex_unlock(&g_lock);
  return t;
}

int sys_backlight_set_time(int seconds) {
  // Loading sets g_backlight as well, so it has to happen before the assignment; a later first
  // load would overwrite the value set here.
  settings();
  pthread_mutex_lock(&g_lock);
  g_backlight = seconds;
  pthread_mutex_unlock(&g_lock);
  simLog("backlight %d", seconds);
  return 0;
}

int sys_battery_info(SysBatteryInfo *info) {
  if (!info) return -1;
  const Settings &s = settings();
  memset(info, 0, sizeof *info);
  info->charging = s.battery >= 100 ? 0 : 1;
  info->present = 1;
  info->percent = s.battery;
  // Integer division gives the steps: 80 percent is level 3 and 4080 in voltage, and level 4 is
  // reached only at 100.
  info->level = s.battery >= 100 ? 4 : s.battery / 25;
  info->voltage = 3600 + s.battery * 6;
  return 0;
}

int beep(int hz, int ms) {
  simLog("beep %d %d", hz, ms);
  if (ms > 0) {
    struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
    // nanosleep writes the time left back into ts, so an interrupted beep goes on for the
    // remainder and not from the start.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
  }
  return 0;
}

int sys_delay_to_suspend(int value) {
  simLog("keep-awake %d", value);
  return 0;
}

int sys_reboot(void) {
  simLog("restart");
  endProcess(SIM_RESTART_STATUS);
}

int sys_poweroff(void) {
  simLog("power off");
  endProcess(0);
}

int sys_set_time(const struct tm *t) {
  // Second 60 admits a leap second, and the years 70 to 200 stand for 1970 to 2100. The day is
  // checked against 31 only, whatever the month.
  if (!t || t->tm_mon < 0 || t->tm_mon > 11 || t->tm_mday < 1 || t->tm_mday > 31 || t->tm_hour < 0 || t->tm_hour > 23 ||
      t->tm_min < 0 || t->tm_min > 59 || t->tm_sec < 0 || t->tm_sec > 60 || t->tm_year < 70 || t->tm_year > 200) {
    errno = EINVAL;
    return -1;
  }
  struct tm tm = *t;
  // With -1 mktime works out daylight saving itself. It also normalizes the copy, so 31 April
  // becomes 1 May, and that is what gets logged.
  tm.tm_isdst = -1;
  time_t want = mktime(&tm);
  if (want == (time_t)-1) {
    errno = EINVAL;
    return -1;
  }
  // The stored offset is loaded first, because a later first call of sys_time would otherwise run
  // loadClock and could replace the offset set here.
  pthread_once(&g_clockOnce, loadClock);
  // Only the difference is kept, so the clock runs on with the host's: setting it one hour ahead
  // stores 3600.
  long long off = (long long)want - (long long)time(NULL);
  pthread_mutex_lock(&g_lock);
  g_clockOffset = off;
  saveClock(off);
  pthread_mutex_unlock(&g_lock);
  simLog("clock set %04d-%02d-%02d %02d:%02d:%02d offset=%lld", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
         tm.tm_hour, tm.tm_min, tm.tm_sec, off);
  return 0;
}

time_t sys_time(time_t *t) {
  pthread_once(&g_clockOnce, loadClock);
  time_t now = (time_t)((long long)time(NULL) + g_clockOffset.load());
  if (t) *t = now;
  return now;
}

int getruntime(struct timeval *tv) {
  if (!tv) return -1;
  struct timespec ts;
  // The monotonic clock is unaffected by sys_set_time, so differences between two calls stay
  // usable as durations.
  clock_gettime(CLOCK_MONOTONIC, &ts);
  tv->tv_sec = ts.tv_sec;
  tv->tv_usec = ts.tv_nsec / 1000;
  return 0;
}

}  // extern "C"
