// The operator's terminal-management exchanges: parameters, then the split
// settlement and the merchant list that follow them.
#include <stdio.h>
#include <string.h>

#include "CfgBackup.h"
#include "HomeScreen.h"
#include "Hooks.h"
#include "HostCounters.h"
#include "HostEntries.h"
#include "IdleLoop.h"
#include "IsoCodec.h"
#include "Journal.h"
#include "MsgBox.h"
#include "OnlineEngine.h"
#include "ReqHeader.h"
#include "Startup.h"
#include "Tms.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "system.h"

namespace {

// A host that leaves the operator download pending after each accepted answer
// gets this many runs in a row.
constexpr int kMaxRounds = 3;

const char kTashimDone[] = "تسهیم موفق انجام شد";
const char kMultiDone[] = "چندپذیرندگی موفق انجام شد";

void Box(int kind, const char *text, int ms) { TmsBox(kind, kTmsTitle, text, ms); }

// At most two characters are read; a slot that starts with a zero byte gives an empty code, which
// callers treat as having no code to show.
std::string RespCode() {
  const char *rc = reinterpret_cast<const char *>(IsoSlot(g_TranObj.IsoImage, 39));
  return std::string(rc, strnlen(rc, 2));
}

void ErrorCodeBox(const std::string &code) {
  const std::string text = "شماره خطا" + code;
  Box(MSGBOX_ERROR, text.c_str(), 2000);
}

void Connecting() {
  g_TranObj.TransType = TRANS_BORLU_TMS;
  DispMsgBox(MSGBOX_TRY_CONNECTION, nullptr, "در حال اتصال", nullptr, 0);
  StartPreDial_BORLU_TMS();
  DispMsgBox(MSGBOX_TRY_CONNECTION, nullptr, "در حال اتصال", nullptr, 0);
}

// One request of the kind and its answer; true when the host accepted it.
bool Exchange(int kind) {
  g_TranObj.TransType = TRANS_BORLU_TMS;
  SetCommReqFieldTMSBORLU(kind);
  return OnlineCommProcTMSBORLU() == 0 && RespCode() == "00";
}

// Shows the bad-data box itself only when the answer had no field 61 text; with a text present the
// failure is passed on without a box from here.
bool TashimStored() {
  if (ApplyTashimParam() == 0) return true;
  if (Field61Text().empty()) Box(MSGBOX_ERROR, kBadData, 2000);
  return false;
}

// Runs after the parameter message is saved, so the split-settlement switch tested here is the one
// the ninth feature digit has just set.
void TashimFollowUp(bool announce) {
  if (GetCfgInt("TASHIM.STATUS") == 0) return;
  if (Exchange(2) && TashimStored() && announce) Box(MSGBOX_WARNING, kTashimDone, 2000);
}

void MultiMerchantFollowUp() {
  if (GetCfgInt("MUlTIMERCHANT.STATUS") == 0) return;
  if (Exchange(1) && ApplyMultiMerchantParam() == 0) Box(MSGBOX_WARNING, kMultiDone, 2000);
}

enum Round { ROUND_DONE, ROUND_AGAIN };

// One parameter exchange and what follows it; ROUND_AGAIN when the host
// accepted and still leaves the operator download pending.
Round OperatorRound(int interactive, int info) {
  g_TranObj.TransType = TRANS_BORLU_TMS;
  // The factory mark is cleared only after the host accepts, so a refused run leaves it set and
  // the register file is read again next time.
  if (GetCfgInt("TERMINAL.FACTORYMODE") != 0) ReadRegisterFile();
  Connecting();
  if (!Exchange(0)) {
    const std::string code = RespCode();
    if (code == "09") {
      if (info) {
        g_Hooks.PrintTerminalInfo();
        return ROUND_DONE;
      }
      ErrorCodeBox(code);
    } else if (code == "22") {
      UIDispCls();
      TmsBox(MSGBOX_WARNING, "پیغام امنیتی", "دستگاه غیرمجاز می باشد.", 3000);
    }
    return ROUND_DONE;
  }
  // Taken before the message is applied, because a merchant change overwrites both keys and the
  // configuration print below is given the earlier pair.
  char tid[16] = "", mid[20] = "";
  GetCfgData("ACQS._1.HOST.TID", tid, sizeof tid);
  GetCfgData("ACQS._1.HOST.MID", mid, sizeof mid);
  PutCfgData("TERMINAL.FACTORYMODE", "0", 1);
  SetTerminalClockFromHost();
  const int r = ApplyTMSParamMessage(interactive);
  if (r == TMS_PARAM_MISMATCH || r == TMS_PARAM_REFUSED) return ROUND_DONE;
  if (r == TMS_PARAM_CHANGED) {
    CfgStage s;
    if (GetCfgInt("TERMINAL.NEEDUPDATE") == 2) s.Put("TERMINAL.NEEDUPDATE", "0");
    s.Put("TERMINAL.NEEDTMS", "1");
    s.Commit();
    // Both exchanges have to finish before the reset. They reuse the answer image, so the
    // parameter message must have been applied by now.
    TashimFollowUp(false);
    MultiMerchantFollowUp();
    if (interactive) g_Hooks.PrintMultiMerchantConfig(tid, mid);
    printf("TMS: parameters changed, restarting\n");
    fflush(stdout);
    sysReset();
    return ROUND_DONE;
  }
  if (interactive) g_Hooks.PrintMultiMerchantConfig(tid, mid);
  Box(MSGBOX_WARNING, "سیستم بروز است", 2000);
  TashimFollowUp(true);
  // A stored parameter message sets this key to 0 or 1. The 2 can still stand when the answer had
  // no field 61 text, which returns TMS_PARAM_SAME with nothing stored.
  if (GetCfgInt("TERMINAL.NEEDUPDATE") == 2) return ROUND_AGAIN;
  CheckNeedUpdateTMS(1, 1);
  return ROUND_DONE;
}

}  // namespace

// The result says whether the exchange is enabled, not whether the pending records went out: 1 is
// returned even if some remain.
int SendPendingBeforeTMS(void) {
  if (GetCfgInt("TRANSACTION.BORLUTMS") == 0) return 0;
  if (Journal_Count(JOURNAL_REVERSAL) > 0 || Journal_Count(JOURNAL_ADVICE) > 0) SendPendingAndHangUp();
  return 1;
}

void SendPendingAndHangUp(void) {
  StartPreDial();
  SendPendingReversal(0);
  SendPendingVerify(0);
  DisconnectHostWithMsg(1);
  ResetTran();
  DispIdleScreen();
}

// Returns 0 whatever was sent; a caller that needs the outcome has to count the journal
// afterwards.
int FlushPendingTrans(void) {
  SendPendingReversal(1);
  SendPendingVerify(1);
  ResetTran();
  DisconnectHostWithMsg(0);
  return 0;
}

void DoBORLUTMS(int interactive, int info) {
  printf("DoBORLUTMS(%d, %d)\n", interactive, info);
  fflush(stdout);
  LEN_SERIALNO = 12;
  if (SendPendingBeforeTMS() == 0) return;
  // Another run for a download still pending is a retry: interactive, without the information print.
  for (int round = 1; OperatorRound(interactive, info) == ROUND_AGAIN; ++round) {
    // With a limit of 3, the first and second ROUND_AGAIN each start another run and the third
    // ends here.
    if (round == kMaxRounds) {
      printf("TMS: the host left the download pending %d times; left to the retry timer\n", round);
      Box(MSGBOX_ERROR, kBadData, 2000);
      return;
    }
    // Interactive also means that Stage skips its merchant check and lets field 21 choose the
    // medium.
    interactive = 1;
    info = 0;
    SetMediaLast();
    ResetTran();
  }
}

// Unlike the other two exchanges it does not send pending records first or test whether the
// exchange is enabled.
int DOBORLUTMS_Tashim(void) {
  Connecting();
  if (!Exchange(2)) {
    const std::string code = RespCode();
    if (!code.empty()) ErrorCodeBox(code);
    return -1;
  }
  SetTerminalClockFromHost();
  if (!TashimStored()) return -1;
  Box(MSGBOX_WARNING, kTashimDone, 2000);
  return 0;
}

void DOBORLUTMS_MultiMerchant(void) {
  if (SendPendingBeforeTMS() == 0) return;
  Connecting();
  PutCfgData("TERMINAL.NEEDTMS", "1", 1);
  // With the merchant list switched off there is nothing to request, so the run ends before
  // Exchange.
  if (GetCfgInt("MUlTIMERCHANT.STATUS") == 0) {
    Box(MSGBOX_WARNING, kMultiDone, 2000);
    return;
  }
  if (!Exchange(1)) {
    const std::string code = RespCode();
    if (!code.empty()) ErrorCodeBox(code);
    return;
  }
  if (ApplyMultiMerchantParam() != 0) {
    if (Field61Text().empty()) Box(MSGBOX_ERROR, kBadData, 2000);
    return;
  }
  Box(MSGBOX_WARNING, kMultiDone, 2000);
  g_Hooks.PrintMultiMerchantList();
}
