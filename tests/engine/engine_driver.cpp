// One purchase, as the purchase flow runs it, on the terminal in argv[1]
// against the host on port argv[2]; the kill test kills it at any instant.
#include <stdio.h>
#include <unistd.h>

#include "engine_env.h"

int main(int argc, char **argv) {
  if (argc < 3) return 2;
  const bool fresh = access((std::string(argv[1]) + "/INTERNALCFG.XML").c_str(), F_OK) != 0;
  engine_test::SetUpTerminal(argv[1], atoi(argv[2]), fresh);
  engine_test::FillPurchase();
  const int r = OnlineCommProc(0, 0);
  WaitPendingTrans();
  DisconnectHost(1);
  fprintf(stderr, "purchase %d\n", r);
  return 0;
}
