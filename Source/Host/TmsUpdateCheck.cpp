// The update mark the parameter message sets, acted on: the maker's download
// or the pending operator download. Apart from the download itself, which the
// link layer reaches without the operator's exchanges.
#include <stdio.h>

#include "HomeScreen.h"
#include "HostEntries.h"
#include "IdleLoop.h"
#include "MsgBox.h"
#include "OnlineEngine.h"
#include "Tms.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "system.h"
#include "tms.h"

namespace {

void Restart() {
  fflush(stdout);
  sysReset();
}

}  // namespace

void RunPendingOperatorDownload(void) {
  SetMediaLast();
  ResetTran();
  DoBORLUTMS(1, 0);
  ResetTran();
  DisconnectHostWithMsg(0);
}

int CheckNeedUpdateTMS(int announce, int allowDownload) {
  printf("CheckNeedUpdateTMS(%d, %d)\n", announce, allowDownload);
  fflush(stdout);
  const int mark = GetCfgInt("TERMINAL.NEEDUPDATE");
  if (mark == 1 && allowDownload) {
    if (announce) {
      TmsBox(MSGBOX_WARNING, kTmsTitle, "دستگاه نیاز به بروزرسانی دارد.", 3000);
      Restart();
    } else {
      ForgetLastDownload();
      if (ConnectHost_TMS() == 0) {
        TmsBox(MSGBOX_WARNING, kTmsTitle, "اشکال در اتصال به سرور.", 3000);
        return 0;
      }
      // A download that failed leaves the terminal running as it was.
      if (LastDownloadResult() >= 0) Restart();
    }
  } else if (mark == 2) {
    RunPendingOperatorDownload();
  }
  DispIdleScreen();
  return 1;
}
