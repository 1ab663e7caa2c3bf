// Stand-ins until the online engine and terminal management are built: each
// says on the console that it was called.
#include "HostEntries.h"

#include <stdio.h>

int bIsRelease;
int bIsThreadIsAlive;

void CheckNeedUpdateTMS(int announce, int allowDownload) {
  printf("CheckNeedUpdateTMS(%d, %d)\n", announce, allowDownload);
  fflush(stdout);
}

int DoBORLUTMS(int interactive, int info) {
  printf("DoBORLUTMS(%d, %d)\n", interactive, info);
  fflush(stdout);
  return 0;
}

int SendPendingReversal(unsigned char predial) {
  printf("SendPendingReversal(%d)\n", predial);
  fflush(stdout);
  return 1;
}

int SendPendingVerify(unsigned char predial) {
  printf("SendPendingVerify(%d)\n", predial);
  fflush(stdout);
  return 1;
}

int StartPreDial(void) { return 0; }
void DisconnectHost(int) { bIsRelease = 0; }
void DisconnectHostWithMsg(int) { bIsRelease = 0; }
void WaitPendingTrans(void) {}
