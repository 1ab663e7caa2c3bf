// One purchase, as the purchase flow runs it, on the terminal in argv[1]
// against the host on port argv[2]; the kill test kills it at any instant.
// With argv[3] "screens" it goes the way of the flows that show and print the
// approval before they send its advice: a pause stands for the screens.
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "engine_env.h"

int main(int argc, char **argv) {
  if (argc < 3) return 2;
  const bool fresh = access((std::string(argv[1]) + "/INTERNALCFG.XML").c_str(), F_OK) != 0;
  engine_test::SetUpTerminal(argv[1], atoi(argv[2]), fresh);
  engine_test::FillPurchase();
  int r;
  if (argc > 3 && strcmp(argv[3], "screens") == 0) {
    r = OnlineCommProcNoVerify(0, 0);
    usleep(300 * 1000);
    if (r == 0 && memcmp(g_TranObj.RespCode, "00", 2) == 0) SendPendingVerify(0);
  } else {
    r = OnlineCommProc(0, 0);
    WaitPendingTrans();
  }
  DisconnectHost(1);
  fprintf(stderr, "purchase %d\n", r);
  return 0;
}
