/*
 * Runs the terminal between transactions. IdleMainLoop goes through the device modes of
 * IdleOuterSteps, then repeats IdlePass until a pass returns 1. A pass redraws the home screen,
 * does the maintenance whose timers have expired, then calls the key dispatch and runs a
 * transaction when that returns 0. The work is done in sequence on the calling thread, so a slow
 * exchange delays the keys. IdleLoopState keeps the medium and periods given at start, while the
 * calculator setting is read again from the configuration.
 */
#include "IdleLoop.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

#include "CfgAccess.h"
#include "CfgBackup.h"
#include "HomeScreen.h"
#include "Hooks.h"
#include "Journal.h"
#include "MsgBox.h"
#include "Startup.h"
#include "Timers.h"
#include "Touch.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "magcard.h"
#include "pos_system.h"
#include "system.h"
#include "varn.h"

IdleLoopState g_IdleLoop;
int bIsRelease;
int bIsThreadIsAlive;

uint32_t TmsPeriodMs(const char *key) {
  int minutes = GetCfgInt(key);
  if (minutes <= 0) return 0;
  // Longer than the millisecond tick can hold: the longest period it can.
  uint64_t ms = (uint64_t)minutes * 60000u;
  // 71582 minutes give 4294920000 ms and still fit; 71583 give 4294980000 and are cut to the
  // limit.
  return ms > 0xFFFFFFFEu ? 0xFFFFFFFEu : (uint32_t)ms;
}

static int IsCalculatorDevice(void) { return GetCfgInt("TERMINAL.ExternalDeviceTYPE") == 3; }

static void CalculatorNotice(const char *line) {
  UIDispCls();
  DispMsgBox(MSGBOX_ERROR, "ارتباط با ماشین حساب", line, NULL, 1000);
}

// IdlePass uses this as a condition, so testing it there also switches the icon.
int ShowPendingIcon(void) {
  if (Journal_Count(JOURNAL_REVERSAL) > 0 || Journal_Count(JOURNAL_ADVICE) > 0) {
    lcdSetIcon(5, 1);
    return 1;
  }
  lcdSetIcon(5, 0);
  return 0;
}

void SetMediaLast(void) {
  printf("SetMediaLast ");
  const char *media = m_bIs9000seri ? "GPRS" : "LAN";
  PutCfgData("TRANSACTION.MEDIA", media, (int)strlen(media));
  PutCfgData("TMS.SETTING.MEDIA", media, (int)strlen(media));
}

void ReopenMagReader(void) {
  magClose();
  sysDelayMs(1000);
  magOpen();
}

int CheckJournalRecordCount(void) {
  if (Journal_Count(JOURNAL_TRAN) < 3000) return 0;
  DispMsgBox(MSGBOX_WAITING, "بازسازی اطلاعات", "بعد از بازسازی ریست خواهدشد", NULL, 1000);
  beep(2700, 600);
  memset(&g_TranObj, 0, sizeof g_TranObj);
  Journal_First(JOURNAL_TRAN);
  // An unreadable first record ends the attempt here, with neither compaction nor restart.
  if (Journal_Read(JOURNAL_TRAN, &g_TranObj) < 0) return 0;
  int ret = Journal_Compact(JOURNAL_TRAN);
  printf("ret:%d \n", ret);
  fflush(stdout);
  // A successful compaction leaves the journal's slot closed with a count of 0, so the restart is
  // what makes the kept records reachable again.
  sysReset();
  return 0;
}

void IdleOuterSteps(IdleLoopState *s) {
  g_Hooks.PCPOSModeLoop();
  if (s->calculator) {
    if (m_bIs7000seri || m_bIs9000seri) {
      CalculatorNotice("سرویس پشتیبانی نمی شود");
      DispIdleScreen();
    }
    if (GetCfgInt("TRANSACTION.PCPOS") == 1) {
      CalculatorNotice("امکان  همزمان پی سی پوز نیست");
    } else {
      // The setting is read again every round, so changing it ends the mode after the current
      // ExternalDeviceLoop returns.
      while (IsCalculatorDevice()) {
        ClearTranObjs();
        g_Hooks.ExternalDeviceLoop();
        g_Hooks.DisconnectHostWithMsg(0);
      }
    }
    DispIdleScreen();
  }
  if (s->ploven) {
    for (;;) {
      ClearTranObjs();
      g_Hooks.PCPOSSerialLoop();
      g_Hooks.DisconnectHostWithMsg(0);
    }
  }
  g_Hooks.CheckNeedUpdateTMS(0, 0);
  if (IsTMSUpdatePending()) {
    // The key is in seconds: 30 becomes 30000 ms.
    s->trayPeriod = (uint32_t)GetCfgInt("TMS_BORLU.SETTING.PERIOD_TRAY") * 1000u;
    printf("nPeriodTray : %d \n", (int)s->trayPeriod);
    StartTimeout(&m_timeoutZAVTrayAgainConfig, s->trayPeriod);
  }
}

static void CheckConfiguration(void) {
  // Limits the identifier check to about once a second, however quickly the passes follow each
  // other.
  if (!IsTimeoutExpired(&m_timeoutCheckFileSystem)) return;
  if (CheckConfigIdentifiers()) DispIdleScreen();
  StartTimeout(&m_timeoutCheckFileSystem, 1000);
}

int IdlePass(IdleLoopState *s) {
  // The calculator loop in the outer loop is the one that waits for this
  // device; go there only when it can run, or the two loops would turn
  // into each other without ever waiting.
  if (IsCalculatorDevice() && !m_bIs7000seri && !m_bIs9000seri && GetCfgInt("TRANSACTION.PCPOS") != 1) {
    s->calculator = 1;
    return 1;
  }
  TouchOpen();
  bIsThreadIsAlive = 0;
  if (strcasecmp(s->media, "GPRS") != 0) lcdLight(2);
  ClearTranObjs();
  DispIdleScreen();

  if (IsTMSUpdatePending() && IsTimeoutExpired(&m_timeoutZAVTrayAgainConfig) && !s->trayRetried) {
    g_Hooks.RunPendingOperatorDownload();
    DispIdleScreen();
    printf("nPeriodTray1 : %d \n", (int)s->trayPeriod);
    s->trayRetried = 1;
  }

  CheckConfiguration();

  if (IsTimeoutExpired(&m_timeoutCheckRecordCount)) {
    CheckJournalRecordCount();
    DispIdleScreen();
  }

  // s->media is the copy taken at start, so a later change of TRANSACTION.MEDIA does not alter
  // this choice while the loop runs.
  bool linkMedia = !strcasecmp(s->media, "GPRS") || !strcasecmp(s->media, "IP");
  if (IsTimeoutExpired(&m_timeoutReversVerify) && linkMedia) {
    bIsRelease = 1;
    g_Hooks.DisconnectHost(1);
  }

  // The timer is set again, for 150 seconds, only by a send that returns 0. If both return
  // something else it stays expired, and the next pass tries again. The timer is tested last, so
  // the icon is refreshed even while the wait is still running.
  if (IsScheduleReverse() && ShowPendingIcon() && IsTimeoutExpired(&m_timeoutReversVerify)) {
    if (g_Hooks.SendPendingReversal(1) == 0) StartTimeout(&m_timeoutReversVerify, 150000);
    if (g_Hooks.SendPendingVerify(1) == 0) StartTimeout(&m_timeoutReversVerify, 150000);
    g_Hooks.DisconnectHostWithMsg(1);
    ResetTran();
    DispIdleScreen();
  }

  // The flag is cleared before the send, so one request causes one attempt; with nothing pending
  // it stays set for a later pass.
  if (m_bIsCheck400220 && ShowPendingIcon()) {
    m_bIsCheck400220 = 0;
    g_Hooks.SendPendingAndHangUp();
  }

  // A period of 0 (or none configured) turns the exchange off.
  if (s->makerPeriod && IsTimeoutExpired(&m_timeoutZAVTMS)) {
    g_Hooks.CheckNeedUpdateTMS(0, 1);
    // Started after the exchange, so the period runs from its end and a long exchange does not
    // make the next one due at once.
    StartTimeout(&m_timeoutZAVTMS, s->makerPeriod);
    DispIdleScreen();
  }

  if (s->operatorPeriod && IsTimeoutExpired(&m_timeoutZAVConfig)) {
    g_Hooks.DoBORLUTMS(0, 0);
    ResetTran();
    g_Hooks.DisconnectHostWithMsg(0);
    sysReset();
    StartTimeout(&m_timeoutZAVConfig, s->operatorPeriod);
    DispIdleScreen();
  }

  int r = g_Hooks.IdleKeyDispatch();
  if (m_bIsBadFile) sysReset();
  // Read again after the key dispatch: if the setting now names the calculator, the pass ends
  // before any transaction starts.
  if (IsCalculatorDevice()) {
    s->calculator = 1;
    return 1;
  }
  if (r == 0) {
    lcdSetFgColor(0xFF);  // opaque black
    g_Hooks.DoTransaction();
    g_Hooks.WaitPendingTrans();
    ResetTran();
  }
  g_Hooks.DisconnectHostWithMsg(0);
  TouchClose();
  return 0;
}

void IdleMainLoop(int ploven, int calculator, const char *media, uint32_t operatorPeriodMs, uint32_t makerPeriodMs) {
  IdleLoopState *s = &g_IdleLoop;
  // Clears trayRetried too, which allows the single retry for this run.
  memset(s, 0, sizeof *s);
  s->ploven = ploven;
  s->calculator = calculator;
  snprintf(s->media, sizeof s->media, "%s", media ? media : "");
  s->operatorPeriod = operatorPeriodMs;
  s->makerPeriod = makerPeriodMs;
  for (;;) {
    IdleOuterSteps(s);
    while (IdlePass(s) == 0) {
    }
  }
}
