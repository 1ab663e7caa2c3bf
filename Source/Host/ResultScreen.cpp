/*
 * Turns the two-character answer code of the shared transaction record into one message box. Flags
 * of the record choose the text table and the code chooses the kind of box. Both entry points end
 * in the same box step, which alone replaces the text for the code -1.
 */
#include "ResultScreen.h"

#include <string.h>

#include "AmountText.h"
#include "MsgBox.h"
#include "RespTexts.h"
#include "TranObj.h"

namespace {

const char kBillPaid[] = "قبض پرداخته شده است";
const char kNotDone[] = "تراکنش انجام نشده است";
const char kResultTitle[] = "نتیجه تراکنش";

// Both time-outs are under a second: the box waits half a second for a key.
void Show(int kind, const char *title, const char *code, const char *line) {
  int timeout = 10;
  if (strcmp(code, "-1") == 0) {
    line = kNotDone;
    timeout = 500;
  }
  DispMsgBox(kind, title, line, nullptr, timeout);
}

}  // namespace

void DisplayResp(void) {
  const TranObj &t = g_TranObj;
  if (!t.bRespRecv) return;
  const char code[3] = {t.RespCode[0], t.RespCode[1], 0};
  const char *title = GetTransTypeName(t.TransType);
  // Has to come before the table lookup: on these two types a 48 is shown as a bill already paid,
  // with a warning box instead of the error box.
  if (strcmp(code, "48") == 0 && (t.TransType == TRANS_BILL_PAY || t.TransType == TRANS_BILL_PAY2)) {
    Show(MSGBOX_WARNING, title, code, kBillPaid);
    return;
  }
  char line[RESP_TEXT_SIZE] = {};
  if (t.bGasCard || t.bFuelCard) ConvRespCodeSpecial(code, line);
  else if (t.bVelmorSale || t.bQRPay) ConvRespCodeCampaign(code, line);
  else ConvRespCode1(code, line);
  Show(strcmp(code, "00") == 0 ? MSGBOX_SUCCESS : MSGBOX_ERROR, title, code, line);
}

void DisplayRespPinpad(void) {
  const TranObj &t = g_TranObj;
  const char code[3] = {t.RespCode[0], t.RespCode[1], 0};
  char line[RESP_TEXT_SIZE] = {};
  ConvRespCode1(code, line);
  Show(strcmp(code, "00") == 0 ? MSGBOX_INFO : MSGBOX_ERROR, kResultTitle, code, line);
}
