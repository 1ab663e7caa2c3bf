// Start-up of the payment application: from power-on to the first idle pass.
#pragma once
#include <signal.h>

// Pen row of the print canvas.
extern int Current_YValue;
// Presses of the letter-mode key at the idle screen.
extern int m_CounterOfReset;
// Card-reader resets; above 2 the idle loop restores the configuration backup.
extern int m_CounterOfResetMagnet;
// Link failures counted by the send step.
extern int m_Count_E_Connect;
// Asks the idle loop to send pending reversals and advices once.
extern int m_bIsCheck400220;
// A journal append failed; the idle loop restarts the terminal.
extern int m_bIsBadFile;
// Hardware-family flag read by receipts; always 0.
extern int g_nAltHardwareFamily;
// Length of the serial number asked of the platform.
extern int LEN_SERIALNO;
// Model series from the first character of the serial number.
extern int m_bIs9000seri;
extern int m_bIs3000seri;
extern int m_bIs7000seri;

// The terminal parameter record; the display wrapper reads nDispConvert.
#include "LinkRecords.h"

// What start-up hands to the main loops.
struct StartupState {
  int ploven;      // TRANSACTION.PCPOSPLOVEN set
  int calculator;  // external calculator mode on
  char media[10];  // TRANSACTION.MEDIA as read at start
  unsigned operatorPeriodMs;
  unsigned makerPeriodMs;
};
extern StartupState g_Startup;

// 1 when another instance runs (nothing else done), 0 once the terminal side is up.
int InitTerminal(int *argc, char ***argv);
// The process id of another process running the same executable, or 0.
int IsAlreadyRunning();
// The keep-awake timer; each ends the program with exit(-1) when the system refuses.
// Arming or disarming a timer that was never made does nothing and gives -1.
int CreateSuspendTimer();
int StartSuspendTimer(int seconds, long nanoseconds);
int StopSuspendTimer();
void timer_thread(union sigval value);
// Callback of the configuration merge: stores one delivered key. Always 1.
int PutAllTMSCfgToInternalCfg(void *ignored, const char *key, const char *value);
int CheckPinpadDevice();
// 9, 3, 5 or 7 from the first character of the serial number, else 0.
int GetTerminalSeries();
void InitStan();
int IsAltHardwareFamily();
// Draws a 144 x 90 picture at (x, y).
void DrawSplashPicture(int x, int y, const char *file);

// The program: start-up, then the loops. Never returns.
[[noreturn]] void RunTerminal(int argc, char **argv);
