// Timers, clock, beeper and system services.
//
// The millisecond clock and the soft timers run on the platform's run-time
// clock, which is steady: the terminal sets its calendar clock from every host
// answer, and a wall-clock base would stretch or cut every time-out at each step.
#include "system.h"

#include <errno.h>
#include <pthread.h>
#include <string.h>
#include <strings.h>
#include <time.h>

#include "pos_system.h"

namespace {

// Keeps 32 soft timers as absolute second and microsecond deadlines, cleared by a worker thread,
// and wraps platform calls for date, sound, backlight and power. sysTimerSet stores a deadline and
// wakes the thread, while sysTimerCheck works out the remainder from the deadline itself. One
// mutex guards the timer table and the thread's start and stop flags. The clock origin and the
// condition variable are set up once through ensureInit, which has to run before the condition
// variable is used.
struct SoftTimer {
  int active;
  int sec;
  int usec;
};

SoftTimer global_timer[SYS_TIMER_COUNT];
pthread_mutex_t global_timer_lock = PTHREAD_MUTEX_INITIALIZER;
// Has no static initialiser because initTick gives it a clock attribute first.
pthread_cond_t global_timer_cond;
int global_timer_flag;
pthread_t global_timer_pid;
bool global_timer_started;

// Zero point of sysGetTimerCount, fixed by the first ensureInit.
struct timeval global_tick;
pthread_once_t g_tickOnce = PTHREAD_ONCE_INIT;

const int kToneHz[8] = {0, 1680, 1834, 2020, 2127, 2380, 2700, 2900};

void initTick() {
  getruntime(&global_tick);
  // The thread sleeps on the same steady clock the timers count on.
  pthread_condattr_t a;
  pthread_condattr_init(&a);
  // thread_timer computes its wait deadline from CLOCK_MONOTONIC. With the default real-time clock
  // that deadline would normally lie far in the past and the wait would return at once.
  pthread_condattr_setclock(&a, CLOCK_MONOTONIC);
  pthread_cond_init(&global_timer_cond, &a);
  pthread_condattr_destroy(&a);
}

void ensureInit() { pthread_once(&g_tickOnce, initTick); }

// Clears the timers that are due; returns how many stay armed. Lock held.
int scanTimers() {
  struct timeval now;
  getruntime(&now);
  int left = 0;
  for (SoftTimer &t : global_timer) {
    if (!t.active) continue;
    // Microseconds decide only when the seconds are equal: a deadline of 5 s 900000 us is not due
    // at 5 s 100000 us but is due at 6 s 0 us.
    if (now.tv_sec > t.sec || (now.tv_sec == t.sec && now.tv_usec >= t.usec)) t = SoftTimer{0, 0, 0};
    else left++;
  }
  return left;
}

// Holds the lock except while waiting. With nothing armed it sleeps until signalled; with timers
// armed it rescans about every 10 ms, or sooner when signalled.
void *thread_timer(void *) {
  pthread_mutex_lock(&global_timer_lock);
  while (global_timer_flag) {
    int active = 0;
    for (const SoftTimer &t : global_timer) active += t.active;
    if (!active) {
      pthread_cond_wait(&global_timer_cond, &global_timer_lock);
      continue;
    }
    if (scanTimers() > 0) {
      struct timespec until;
      clock_gettime(CLOCK_MONOTONIC, &until);
      until.tv_nsec += 10 * 1000000L;
      // tv_nsec must stay below one second or the wait fails with EINVAL and the loop spins.
      // 995000000 + 10000000 becomes one more second and 5000000 ns.
      if (until.tv_nsec >= 1000000000L) {
        until.tv_sec++;
        until.tv_nsec -= 1000000000L;
      }
      pthread_cond_timedwait(&global_timer_cond, &global_timer_lock, &until);
    }
  }
  pthread_mutex_unlock(&global_timer_lock);
  return nullptr;
}

// Keeps the last two decimal digits: 59 gives 0x59, 125 gives 0x25.
unsigned char toBcd(int v) { return (unsigned char)(((v / 10) % 10) << 4 | (v % 10)); }
int fromBcd(unsigned char b) { return (b >> 4) * 10 + (b & 0x0F); }

}  // namespace

extern "C" {

uint32_t sysGetTimerCount(void) {
  ensureInit();
  struct timeval now;
  getruntime(&now);
  long sec = now.tv_sec - global_tick.tv_sec;
  long usec = now.tv_usec - global_tick.tv_usec;
  // Borrow a second: from 10.9 s to 12.1 s gives 2 s and -800000 us, which becomes 1 s and 200000
  // us, so 1200 ms.
  if (usec < 0) {
    sec--;
    usec += 1000000;
  }
  // The count wraps at 2^32 ms, about 49.7 days; unsigned differences stay right across one wrap.
  return (uint32_t)sec * 1000u + (uint32_t)(usec / 1000);
}

void sysTimerSet(unsigned int n, unsigned int ms) {
  if (n >= SYS_TIMER_COUNT) return;
  ensureInit();
  pthread_mutex_lock(&global_timer_lock);
  struct timeval now;
  getruntime(&now);
  SoftTimer &t = global_timer[n];
  t.sec = (int)(now.tv_sec + ms / 1000);
  t.usec = (int)(now.tv_usec + (ms % 1000) * 1000);
  // Normalised because scanTimers compares the fields separately: 2500 ms set at 3 s 600000 us
  // gives 5 s 1100000 us, stored as 6 s 100000 us.
  if (t.usec >= 1000000) {
    t.sec++;
    t.usec -= 1000000;
  }
  t.active = 1;
  // Needed when the thread sleeps with nothing armed, since that wait has no time-out.
  pthread_cond_signal(&global_timer_cond);
  pthread_mutex_unlock(&global_timer_lock);
}

int sysTimerCheck(unsigned int n) {
  if (n >= SYS_TIMER_COUNT) return 0;
  pthread_mutex_lock(&global_timer_lock);
  int left = 0;
  const SoftTimer &t = global_timer[n];
  if (t.active) {
    struct timeval now;
    getruntime(&now);
    long sec = t.sec - now.tv_sec;
    long usec = t.usec - now.tv_usec;
    if (usec < 0) {
      sec--;
      usec += 1000000;
    }
    // Rounds down: 400 us before the deadline gives 0, and 400 us after it gives -1 s and 999600
    // us, so -1.
    left = (int)(sec * 1000 + usec / 1000);
  }
  pthread_mutex_unlock(&global_timer_lock);
  return left;
}

void sysDelayMs(int ms) {
  if (ms <= 0) return;
  struct timespec ts = {ms / 1000, (long)(ms % 1000) * 1000000L};
  // nanosleep writes the unslept remainder back to ts, so a signal does not lengthen or cut the
  // delay.
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

int sysGetTime(BcdDateTime *t) {
  if (!t) return -1;
  time_t now = sys_time(nullptr);
  struct tm tm;
  if (!localtime_r(&now, &tm)) return -1;
  // tm_year counts from 1900, so 2024 is 124 and is stored as 0x24.
  t->year = toBcd(tm.tm_year - 100);
  t->month = toBcd(tm.tm_mon + 1);
  t->day = toBcd(tm.tm_mday);
  t->hour = toBcd(tm.tm_hour);
  t->minute = toBcd(tm.tm_min);
  t->second = toBcd(tm.tm_sec);
  t->weekday = toBcd(tm.tm_wday == 0 ? 7 : tm.tm_wday);
  return 0;
}

int sysSetTime(const BcdDateTime *t) {
  if (!t) return -1;
  struct tm tm;
  memset(&tm, 0, sizeof tm);
  tm.tm_year = fromBcd(t->year) + 100;
  tm.tm_mon = fromBcd(t->month) - 1;
  tm.tm_mday = fromBcd(t->day);
  tm.tm_hour = fromBcd(t->hour);
  tm.tm_min = fromBcd(t->minute);
  tm.tm_sec = fromBcd(t->second);
  return sys_set_time(&tm);
}

void sysBeef(unsigned int tone, int ms) {
  if (tone > 7) return;
  beep(kToneHz[tone], ms);
}

void sysBeep(void) { sysBeef(4, 100); }

void kbSound(unsigned int tone, int ms) {
  SysKbdConfig k;
  // Starts from the current settings so that fields not set here survive; if they cannot be read,
  // those fields become zero.
  if (sys_kbd_get(&k) != 0) memset(&k, 0, sizeof k);
  if (tone > 7) return;
  k.beepOn = tone != 0;
  k.beepFreq = (uint16_t)kToneHz[tone];
  // Clamped to the 16-bit field; a plain cast would turn 70000 into 4464.
  k.beepMs = (uint16_t)(ms < 0 ? 0 : ms > 0xFFFF ? 0xFFFF : ms);
  sys_kbd_set(&k);
}

void kbSetSlipFW(int flag) {
  SysKbdConfig k;
  if (sys_kbd_get(&k) != 0) return;
  k.flag = flag ? 1 : 0;
  sys_kbd_set(&k);
}

void lcdLight(int mode) {
  switch (mode) {
    case 0:
    case 1: {
      SysKbdConfig k;
      // Modes 0 and 1 both apply the stored key-light time; if it cannot be read, the backlight is
      // left as it is.
      if (sys_kbd_get(&k) == 0) sys_backlight_set_time(k.lightTime);
      break;
    }
    case 2: sys_backlight_set_time(-1); break;
    case 3: sys_backlight_set_time(0); break;
    default: break;
  }
}

void kbSetLightTime(unsigned int ms) {
  if (ms) sys_backlight_set_time((int)(ms / 1000));
}

int sysReset(void) { return sys_reboot(); }
int sysPowerOff(void) { return sys_poweroff(); }
int sysReadSN(char *buf) { return sys_get_sn(buf, 13); }

int sysReadConfig(unsigned char *out) {
  if (!out) return 1;
  static const char *const models[] = SYS_MODEL_NAMES;
  char text[SYS_HW_TEXT_MAX];
  int present = 0;

  // Emptied first, so a query that writes no text matches no known name instead of comparing stack
  // contents.
  text[0] = 0;
  sys_get_hardware_config("machine", text, &present);
  out[0] = 0;
  for (int i = 0; i < 5; i++)
    if (strcasecmp(text, models[i]) == 0) out[0] = (unsigned char)(i + 1);

  text[0] = 0;
  sys_get_hardware_config("printer", text, &present);
  out[1] = strcasecmp(text, "stylus") == 0 ? 'S' : 'T';

  auto has = [&](const char *name) -> unsigned char {
    int p = 0;
    char t[SYS_HW_TEXT_MAX];
    sys_get_hardware_config(name, t, &p);
    return p ? 1 : 0;
  };
  out[2] = has("modem");
  out[8] = has("lan");
  out[9] = out[10] = has("wireless");
  out[11] = has("wifi");
  out[12] = has("nfc");
  out[13] = has("touchscreen");
  return 1;
}

int sysGetLastError(int, int *err) {
  if (err) *err = errno;
  return 0;
}

int sysSetPowerKey(int) { return 1500; }
int sysGetPowerKeyStatus(void) { return -1; }
int sysGetPowerStatus(void) { return -3; }
int sysGetVolt(void) { return -3; }
int sysPowerSave(void) { return 0; }
int sysEncode2bmp(void) { return 0; }
void sysAutoPowerSave(int) {}
void sysReadVer(char *) {}

// Fails with ENODEV in errno, where sysGetLastError can pick it up on the same thread.
int accGetMotion(void *) {
  errno = ENODEV;
  return 1;
}

int system_timer_initialize(void) {
  ensureInit();
  pthread_mutex_lock(&global_timer_lock);
  if (!global_timer_started) {
    // The first start drops timers armed before it; a call while the thread is running skips this
    // block and keeps them.
    memset(global_timer, 0, sizeof global_timer);
    // Set before the thread exists, because the thread tests it first and would otherwise end at
    // once.
    global_timer_flag = 1;
    if (pthread_create(&global_timer_pid, nullptr, thread_timer, nullptr) == 0) global_timer_started = true;
    else global_timer_flag = 0;
  }
  pthread_mutex_unlock(&global_timer_lock);
  return 0;
}

int system_timer_exit(void) {
  ensureInit();
  pthread_mutex_lock(&global_timer_lock);
  // Copied and cleared under the lock, so of two concurrent callers only one joins the thread.
  bool started = global_timer_started;
  global_timer_started = false;
  global_timer_flag = 0;
  pthread_cond_signal(&global_timer_cond);
  pthread_mutex_unlock(&global_timer_lock);
  // Joined after unlocking: the thread needs the lock to return from its wait and see the cleared
  // flag.
  if (started) pthread_join(global_timer_pid, nullptr);
  return 0;
}

}  // extern "C"
