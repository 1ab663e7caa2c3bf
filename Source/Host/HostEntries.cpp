// Stand-ins until terminal management is built: each says on the console
// that it was called.
#include "HostEntries.h"

#include <stdio.h>

void CheckNeedUpdateTMS(int announce, int allowDownload) {
  printf("CheckNeedUpdateTMS(%d, %d)\n", announce, allowDownload);
  fflush(stdout);
}

int DoBORLUTMS(int interactive, int info) {
  printf("DoBORLUTMS(%d, %d)\n", interactive, info);
  fflush(stdout);
  return 0;
}
