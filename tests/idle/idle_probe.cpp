// Runs the idle loops of the program in a simulated terminal, started as the
// program's start-up does, with periods shortened for the tests:
//   idle_probe [--minute MS] [--record-check MS] [--keys DELAY:KEY,KEY...] loop|journal
// The working directory is the install directory; TERMINAL_ROOT names the root.
// "journal" runs the journal-size check once and exits 0 when it returned.
// Keys (decimal codes or single characters) are sent to the screen's window,
// one every DELAY ms, starting DELAY ms after the loops began.
#include <directfb.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "IdleLoop.h"
#include "Journal.h"
#include "Startup.h"
#include "Timers.h"
#include "Touch.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "kb_watch.h"
#include "magcard.h"
#include "pos_display.h"
#include "pos_system.h"
#include "simctl.h"
#include "varn.h"

namespace {

int g_keyDelay;
std::vector<int> g_keys;

// Until the counter has moved by n, at most 20 s.
void AwaitCount(unsigned (*counter)(void), unsigned n) {
  unsigned from = counter();
  for (int i = 0; i < 20000 && counter() - from < n; i++) usleep(1000);
}

void *SendKeys(void *) {
  for (int key : g_keys) {
    usleep((useconds_t)g_keyDelay * 1000);
    // The idle wait empties the keyboard when it begins: type once it looks for keys.
    AwaitCount(kbEmptyPolls, 3);
    unsigned taken = kbKeysTaken();
    IDirectFBWindow *w = lcdGetFgWindow();
    DFBWindowEvent ev;
    memset(&ev, 0, sizeof ev);
    ev.clazz = DFEC_WINDOW;
    ev.type = DWET_KEYDOWN;
    ev.key_symbol = (DFBInputDeviceKeySymbol)key;
    w->SendEvent(w, &ev);
    ev.type = DWET_KEYUP;
    w->SendEvent(w, &ev);
    fprintf(stderr, "probe: key %d\n", key);
    for (int i = 0; i < 20000 && kbKeysTaken() == taken; i++) usleep(1000);
  }
  return nullptr;
}

void ParseKeys(const char *arg) {
  g_keyDelay = atoi(arg);
  const char *p = strchr(arg, ':');
  while (p && *++p) {
    const char *end = strchr(p, ',');
    std::string k(p, end ? (size_t)(end - p) : strlen(p));
    g_keys.push_back(k.size() == 1 ? (unsigned char)k[0] : atoi(k.c_str()));
    p = end;
  }
}

}  // namespace

// The dispatcher's purchase and the flows of the idle keys and swipes, as
// witnesses of how they were reached: the flows themselves are tested on their own.
int SaleTrans(int preDial) {
  printf("SaleTrans(%d)\n", preDial);
  fflush(stdout);
  return 22;
}

int BillPayTrans(const char *, const char *, int barcode) {
  printf("BillPayTrans(%d)\n", barcode);
  fflush(stdout);
  return 22;
}

int OnlineSaleTrans(int preDial) {
  printf("OnlineSaleTrans(%d)\n", preDial);
  fflush(stdout);
  return 22;
}

int main(int argc, char **argv) {
  int minute = 60000, recordCheck = 80000;
  int i = 1;
  for (; i + 1 < argc && argv[i][0] == '-'; i += 2) {
    if (!strcmp(argv[i], "--minute")) minute = atoi(argv[i + 1]);
    if (!strcmp(argv[i], "--record-check")) recordCheck = atoi(argv[i + 1]);
    if (!strcmp(argv[i], "--keys")) ParseKeys(argv[i + 1]);
  }
  if (i >= argc) return 2;
  const char *action = argv[i];
  setvbuf(stdout, nullptr, _IOLBF, 0);
  setenv("DFBARGS", POS_DFBARGS, 0);
  int dargc = 1;
  char **dargv = argv;
  application_init(&dargc, &dargv);
  UIDispInit();
  // The tests ask the control channel when the idle wait looks for keys.
  simControlStart();
  InitializeConfig("INTERNALCFG.XML", "../appcfg/ZAVPOS.txt", PutAllTMSCfgToInternalCfg);
  remove("../appcfg/ZAVPOS.txt");
  Journal_Init();
  TouchInit();
  magClose();
  magOpen();
  StartTimeout(&m_timeoutReversVerify, 60000);
  StartTimeout(&m_timeoutCheckFileSystem, 1000);
  StartTimeout(&m_timeoutCheckRecordCount, (uint32_t)recordCheck);
  StartTimeout(&m_timeoutads, 2000);

  if (!strcmp(action, "journal")) {
    printf("journal check: %d\n", CheckJournalRecordCount());
    return 0;
  }

  char media[10] = "";
  GetCfgData("TRANSACTION.MEDIA", media, sizeof media);
  // The periods as start-up reads them, with the test's length of a minute.
  uint32_t op = TmsPeriodMs("TMS_BORLU.SETTING.PERIOD") / 60000u * (uint32_t)minute;
  uint32_t maker = TmsPeriodMs("TMS.SETTING.PERIOD") / 60000u * (uint32_t)minute;
  StartTimeout(&m_timeoutZAVConfig, op);
  StartTimeout(&m_timeoutZAVTMS, maker);
  char sn[14] = "";
  sys_get_sn(sn, 12);
  m_bIs9000seri = sn[0] == '9';
  m_bIs3000seri = sn[0] == '3';
  m_bIs7000seri = sn[0] == '7';
  int calc = GetCfgInt("TERMINAL.ExternalDeviceTYPE") == 3 && GetCfgInt("TRANSACTION.PCPOS") != 1;
  if (!g_keys.empty()) {
    pthread_t t;
    pthread_create(&t, nullptr, SendKeys, nullptr);
    pthread_detach(t);
  }
  printf("probe: loops\n");
  IdleMainLoop(GetCfgInt("TRANSACTION.PCPOSPLOVEN") != 0, calc, media, op, maker);
}
