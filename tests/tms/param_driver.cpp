// Applies two parameter messages in turn, rounds times, on the terminal in
// argv[1]; the kill test kills it at any instant.
#include <stdlib.h>
#include <unistd.h>

#include "Tms.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "kill_messages.h"
#include "tms_env.h"

int main(int argc, char **argv) {
  if (argc < 3 || chdir(argv[1]) != 0) return 2;
  if (InitializeConfig("INTERNALCFG.XML", "", nullptr) != 0) return 3;
  for (int i = 0; i < atoi(argv[2]); ++i)
    for (const tms::ParamMsg &m : {tms::KillMessage('A'), tms::KillMessage('B')}) {
      tms::SetField61(m.Text());
      if (ApplyTMSParamMessage(1) != TMS_PARAM_SAME) return 4;
    }
  return 0;
}
