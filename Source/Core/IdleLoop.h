// The main thread's two loops after start-up: the device modes, and the idle
// pass with its maintenance timers.
#pragma once
#include <stdint.h>

// What the loops keep between passes.
struct IdleLoopState {
  int ploven;               // the PLOVEN cash-register variant serves for good
  int calculator;           // the external calculator mode
  char media[10];           // TRANSACTION.MEDIA as read at start
  uint32_t operatorPeriod;  // ms; 0: the operator's exchange is off
  uint32_t makerPeriod;     // ms; 0: the maker's download check is off
  uint32_t trayPeriod;      // ms
  int trayRetried;          // the one retry of the operator exchange per run was made
};
extern IdleLoopState g_IdleLoop;

// Set after a failed exchange: the next hang-up is forced.
extern int bIsRelease;
// Set while the advice sender runs.
extern int bIsThreadIsAlive;

// A terminal-management period key (minutes) in ms; 0 for a missing, empty,
// zero or negative value, which turns that exchange off.
uint32_t TmsPeriodMs(const char *key);

// Entered once from start-up; never returns.
[[noreturn]] void IdleMainLoop(int ploven, int calculator, const char *media, uint32_t operatorPeriodMs,
                               uint32_t makerPeriodMs);

// Steps of the outer loop before the idle passes (device modes, pending update).
void IdleOuterSteps(IdleLoopState *s);
// One idle pass; 1 when the outer loop is to run again, 0 for the next pass.
int IdlePass(IdleLoopState *s);

// 1 (and icon 5 on) when a reversal or an advice is waiting to be sent.
int ShowPendingIcon(void);
// 3000 records or more: the operator is told, the oldest 1000 go and the
// terminal restarts. 0 otherwise.
int CheckJournalRecordCount(void);
// Writes the terminal-management link medium ("GPRS" on the 9000 series, else "LAN").
void SetMediaLast(void);
void ReopenMagReader(void);
