/*
 * Brings the payment terminal from process start to its endless loops. RunTerminal is the single
 * path: InitTerminal looks for a second instance and sets up display, keyboard and suspend timer,
 * then the delivered settings are merged, the journal and devices are opened, and the serial
 * number is read. The order matters, because later steps read the merged settings, and the PIN-pad
 * check and the series flags read the serial number kept in g_serialNo. Control ends either in the
 * PIN-pad loop or in IdleMainLoop, which receives the values gathered in g_Startup.
 */
#include "Startup.h"

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "CfgAccess.h"
#include "DeviceStatus.h"
#include "HomeScreen.h"
#include "Hooks.h"
#include "IdleLoop.h"
#include "Journal.h"
#include "MsgBox.h"
#include "Passwords.h"
#include "Timers.h"
#include "Touch.h"
#include "TranObj.h"
#include "VisualText.h"
#include "ZAVPOS.h"
#include "magcard.h"
#include "pos_system.h"
#include "varn.h"

int Current_YValue = 0;
int m_CounterOfReset = 0;
int m_CounterOfResetMagnet = 0;
int m_Count_E_Connect = 0;
int m_bIsCheck400220 = 0;
int m_bIsBadFile = 0;
int g_nAltHardwareFamily = 0;
int LEN_SERIALNO = 12;
int m_bIs9000seri = 0;
int m_bIs3000seri = 0;
int m_bIs7000seri = 0;
StartupState g_Startup = {};

namespace {

timer_t g_suspendTimer;
bool g_suspendTimerMade;  // a program that made none (a tool, a test) has nothing to arm
char g_serialNo[14];

// The executable behind /proc/<pid>/exe; false when it cannot be read.
bool readExe(const char *pid, char *out, size_t size) {
  char link[300];
  snprintf(link, sizeof link, "/proc/%s/exe", pid);
  ssize_t n = readlink(link, out, size - 1);
  if (n <= 0) return false;
  // readlink writes no terminator, which is why the call above was given size - 1.
  out[n] = 0;
  return true;
}

bool isNumber(const char *s) {
  // An empty name is no number; of the /proc entries "1234" passes and "self" does not.
  if (!*s) return false;
  for (; *s; ++s)
    if (*s < '0' || *s > '9') return false;
  return true;
}

void readSerial() {
  // Zeroed first so that no characters of an earlier read remain; LEN_SERIALNO (12) is below the
  // 14 bytes of the buffer and must stay so.
  memset(g_serialNo, 0, sizeof g_serialNo);
  sys_get_sn(g_serialNo, LEN_SERIALNO);
}

// Step 22: the link medium on the status bar and, for a known one, a short notice.
void showMedia(const char *media) {
  for (int icon : {7, 10, 1, 3}) lcdSetIcon(icon, 0);
  if (strcmp(media, "IP") == 0) {
    lcdSetIcon(10, 1);
    DispMsgBox(MSGBOX_INFO, "", "ارتباط از طریق شبکه", "", 1000);
  } else if (strcmp(media, "DIAL") == 0) {
    DispMsgBox(MSGBOX_INFO, "", "ارتباط از طریق تلفن", "", 1000);
    lcdSetIcon(1, 1);
  } else if (strcmp(media, "GPRS") == 0) {
    DispMsgBox(MSGBOX_INFO, "", "ارتباط از طریق موبایل", "", 1000);
    lcdSetIcon(2, 1);
  } else if (strcmp(media, "WIFI") == 0) {
    DispMsgBox(MSGBOX_INFO, "", "ارتباط از طریق وای فای", "", 1000);
    lcdSetIcon(2, 1);
  }
}

// Step 3 of the terminal start: the program's fonts in the library's cache.
void loadFonts() {
  if (IDirectFBFont *f = dfb_get_font(32, 0)) dfb_destroy_font(f);
  dfb_create_font("/usr/share/fonts/arialnb.ttf", 32, nullptr);
  dfb_create_font("../fonts/courbd.ttf", 26, nullptr);
  int w = 0, h = 0;
  lcdGetSize(&w, &h);
  // A 128 x 64 display keeps the Latin font at size 26 and skips the font and colour settings
  // below.
  if (w == 128 && h == 64) return;
  // The cache is looked up by size alone: this also drops the Latin font just made.
  for (int i = 0; i < 2; ++i)
    if (IDirectFBFont *f = dfb_get_font(26, 0)) dfb_destroy_font(f);
  dfb_create_font("../fonts/koodakbd.ttf", 26, nullptr);
  for (int size : {13, 30, 15}) {
    if (IDirectFBFont *f = dfb_get_font(size, 0)) dfb_destroy_font(f);
    dfb_create_font("../fonts/koodakbd.ttf", size, nullptr);
  }
  lcdSetFont("../fonts/koodakbd.ttf", "GBK", 0, 26, 0);
  lcdSetFgColor(0xFF);
  lcdSetBgColor((LcdColor)0xFFFFFFFF);
  lcdCls();
}

void setKeyboard() {
  SysKbdConfig kbd;
  memset(&kbd, 0, sizeof kbd);
  // The present settings are read first, so that the fields not named below go back unchanged.
  sys_kbd_get(&kbd);
  char beep[3] = {0};
  GetCfgData("TERMINAL.BEEPKEYBOARD", beep, sizeof beep);
  kbd.beepOn = atoi(beep) != 0 ? 1 : 0;
  kbd.beepFreq = 2800;
  kbd.beepMs = 20;
  kbd.lightTime = 120;
  kbd.flag = 1;
  sys_kbd_set(&kbd);
}

}  // namespace

int IsAlreadyRunning() {
  char self[16];
  snprintf(self, sizeof self, "%d", (int)getpid());
  char own[1024], other[1024];
  if (!readExe(self, own, sizeof own)) return 0;
  DIR *d = opendir("/proc/");
  if (!d) return 0;
  int found = 0;
  while (struct dirent *e = readdir(d)) {
    if (!isNumber(e->d_name)) continue;
    long pid = strtol(e->d_name, nullptr, 10);
    if (pid <= 1 || pid == (long)getpid()) continue;
    // A process whose link cannot be read is passed over, so it never counts as a second instance.
    if (readExe(e->d_name, other, sizeof other) && strcmp(own, other) == 0) {
      found = (int)pid;
      break;
    }
  }
  closedir(d);
  return found;
}

// Runs on a thread the system supplies at each expiry, not on the main one; the value handed on is
// the 111 set in CreateSuspendTimer.
void timer_thread(union sigval value) { sys_delay_to_suspend(value.sival_int); }

int CreateSuspendTimer() {
  struct sigevent ev;
  memset(&ev, 0, sizeof ev);
  ev.sigev_notify = SIGEV_THREAD;
  ev.sigev_notify_function = timer_thread;
  ev.sigev_value.sival_int = 111;
  // The timer is made disarmed: nothing fires before StartSuspendTimer.
  if (timer_create(CLOCK_REALTIME, &ev, &g_suspendTimer) != 0) {
    perror("fail to timer_create");
    exit(-1);
  }
  g_suspendTimerMade = true;
  return 0;
}

int StartSuspendTimer(int seconds, long nanoseconds) {
  if (!g_suspendTimerMade) return -1;
  struct itimerspec its;
  memset(&its, 0, sizeof its);
  // A zero first value would disarm the timer, so 10 ns makes the first expiry come almost at
  // once. StartSuspendTimer(30, 0) thus fires now and then every 30 seconds; with (0, 0) it fires
  // only once.
  its.it_value.tv_nsec = 10;
  its.it_interval.tv_sec = seconds;
  its.it_interval.tv_nsec = nanoseconds;
  if (timer_settime(g_suspendTimer, 0, &its, nullptr) != 0) {
    perror("fail to timer_settime");
    exit(-1);
  }
  return 0;
}

int StopSuspendTimer() {
  if (!g_suspendTimerMade) return -1;
  struct itimerspec its;
  memset(&its, 0, sizeof its);
  // A zero first expiry disarms the timer but keeps it, so it can be armed again.
  if (timer_settime(g_suspendTimer, 0, &its, nullptr) != 0) {
    perror("fail to timer_settime");
    exit(-1);
  }
  return 0;
}

int PutAllTMSCfgToInternalCfg(void *, const char *key, const char *value) {
  // A password arriving in the delivered file is kept only as its hash.
  PutCfgSetting(key, value, (int)strlen(value));
  return 1;
}

int CheckPinpadDevice() {
  // Only a serial number starting with 3 is asked about; a failed query counts as no PIN-pad
  // device. readSerial must have run, else the answer is 0.
  if (g_serialNo[0] != '3') return 0;
  int present = 0;
  if (sys_get_hardware_config("uart", nullptr, &present) != 0) return 0;
  return present != 0 ? 1 : 0;
}

int GetTerminalSeries() {
  switch (g_serialNo[0]) {
    case '9': return 9;
    case '3': return 3;
    case '5': return 5;
    case '7': return 7;
    default: return 0;
  }
}

void InitStan() {
  // A counter already in the store is kept, so numbering goes on across restarts.
  if (GetCfgInt("TRANSACTION.STAN") == 0) SetCfgInt("TRANSACTION.STAN", GetNextStan());
}

int IsAltHardwareFamily() { return 0; }

void DrawSplashPicture(int x, int y, const char *file) { lcdDrawPicture(x, y, 144, 90, file); }

int InitTerminal(int *argc, char ***argv) {
  // Checked before anything else, so a second instance leaves display, keyboard and timer alone.
  if (IsAlreadyRunning() != 0) return 1;
  application_init(argc, argv);
  loadFonts();
  setKeyboard();
  if (sys_backlight_get_time() == -1) sys_backlight_set_time(3600);
  // Otherwise writing to a connection the other end has closed would kill the process; ignored,
  // the write fails with an error instead.
  signal(SIGPIPE, SIG_IGN);
  CreateSuspendTimer();
  return 0;
}

void RunTerminal(int argc, char **argv) {
  // The console often goes to a file: line by line, so that a killed or
  // restarted program leaves the lines that tell why.
  setvbuf(stdout, NULL, _IOLBF, 0);
  Current_YValue = 0;
  m_CounterOfReset = 0;
  m_CounterOfResetMagnet = 0;
  InitDispTextMutex();
  g_Hooks.TcpLinkInit();
  m_Count_E_Connect = 0;

  int other = InitTerminal(&argc, &argv);
  WifiPowerOn();
  // The radio is powered on even when another instance was found; only then does this one leave.
  if (other) exit(0);

  DispSplash();

  char textFile[64];
  snprintf(textFile, sizeof textFile, "../appcfg/%s.txt", "ZAVPOS");
  // The delivered file goes only once its values are safely in the store; a failed
  // merge keeps it for the next start.
  if (InitializeConfig("INTERNALCFG.XML", textFile, PutAllTMSCfgToInternalCfg) == 0) remove(textFile);
  // The terminal goes on with the settings it could keep; the merchant must
  // know that the others are gone.
  if (const char *aside = CfgStoreSetAside()) {
    printf("settings store damaged, set aside as %s\n", aside);
    TellSettingFault("تنظیمات پایانه", "فایل تنظیمات آسیب دیده بود", "با پشتیبانی تماس بگیرید");
  }
  HashPlainPasswords();

  char apn[260];
  memset(apn, 0, sizeof apn);
  GetCfgData("TRANSACTION.GPRSAPN", apn, 64);
  Comms_Initialize(apn);

  Journal_Init();
  g_Hooks.InitPrinterCanvas();
  m_bIsCheck400220 = 0;
  m_bIsBadFile = 0;
  TouchInit();
  stPosParam.nDispConvert = 1;
  g_nAltHardwareFamily = IsAltHardwareFamily();
  LEN_SERIALNO = 12;
  printf("LEN_SERIALNO:%d g_nAltHardwareFamily:%d\n", LEN_SERIALNO, g_nAltHardwareFamily);
  fflush(stdout);
  g_AdSlot = 0;
  magClose();
  magOpen();
  StartTimeout(&m_timeoutReversVerify, 60000);
  StartTimeout(&m_timeoutCheckFileSystem, 1000);
  StartTimeout(&m_timeoutCheckRecordCount, 80000);
  StartTimeout(&m_timeoutads, 2000);
  InitStan();
  TouchOpen();
  // Has to come before CheckPinpadDevice and the series flags, which read only the stored copy.
  readSerial();

  if (CheckPinpadDevice() == 1) {
    sys_log("zavpos: start-up done, PIN-pad device mode");
    // This loop has no exit: in PIN-pad mode the medium, the update periods and the idle loop
    // below are not reached.
    for (;;) {
      ClearTranObjs();
      g_Hooks.PinpadDeviceLoop();
    }
  }

  memset(g_Startup.media, 0, sizeof g_Startup.media);
  GetCfgData("TRANSACTION.MEDIA", g_Startup.media, sizeof g_Startup.media);
  showMedia(g_Startup.media);

  char needTms[3] = {0};
  GetCfgData("TERMINAL.NEEDTMS", needTms, sizeof needTms);
  if (atoi(needTms) == 0) ClearAdviceFile(0);
  g_TranObj.bSendCardToPc = 1;

  g_Startup.ploven = GetCfgInt("TRANSACTION.PCPOSPLOVEN") != 0;
  g_Startup.calculator = 0;
  if (GetCfgInt("TERMINAL.ExternalDeviceTYPE") == 3) {
    // The series flags are still clear here: they are set below.
    if (m_bIs7000seri || m_bIs9000seri) {
      lcdCls();
      DispMsgBox(MSGBOX_ERROR, "ارتباط با ماشین حساب", "سرویس پشتیبانی نمی شود", "", 1000);
      DispIdleScreen();
    }
    // A PC link and the calculator exclude each other: with TRANSACTION.PCPOS at 1 the calculator
    // stays off.
    if (GetCfgInt("TRANSACTION.PCPOS") == 1) {
      lcdCls();
      DispMsgBox(MSGBOX_ERROR, "ارتباط با ماشین حساب", "امکان  همزمان پی سی پوز نیست", "", 1000);
      DispIdleScreen();
    } else {
      g_Startup.calculator = 1;
    }
  }

  g_Startup.operatorPeriodMs = TmsPeriodMs("TMS_BORLU.SETTING.PERIOD");
  g_Startup.makerPeriodMs = TmsPeriodMs("TMS.SETTING.PERIOD");
  StartTimeout(&m_timeoutZAVConfig, g_Startup.operatorPeriodMs);
  StartTimeout(&m_timeoutZAVTMS, g_Startup.makerPeriodMs);

  // At most one flag becomes 1; a serial number starting with 5 leaves all three at 0, though
  // GetTerminalSeries gives 5.
  m_bIs9000seri = g_serialNo[0] == '9';
  m_bIs3000seri = g_serialNo[0] == '3';
  m_bIs7000seri = g_serialNo[0] == '7';

  sys_log("zavpos: start-up done");
  IdleMainLoop(g_Startup.ploven, g_Startup.calculator, g_Startup.media, g_Startup.operatorPeriodMs,
               g_Startup.makerPeriodMs);
}
