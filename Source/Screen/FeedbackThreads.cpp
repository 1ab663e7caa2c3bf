#include "FeedbackThreads.h"

#include "Hooks.h"
#include "Timers.h"

// The records are detached: nobody joins these threads, and each releases itself.
void StartThreadBeepTranOK(void) { ThreadRecStart(&ThreadBeep, ThreadBeepTranOK); }

void StartThreadBeepPinpad(void) { ThreadRecStart(&ThreadPinPad, ThreadBeepPinpad); }

void StartThreadDisplayResp(void) { ThreadRecStart(&ThreadDisplayRespCode, ThreadDisplayResp); }

void *ThreadDisplayResp(void *) {
  g_Hooks.DisplayResp();
  return nullptr;
}
