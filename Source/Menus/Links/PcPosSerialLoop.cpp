// The serial variant of the cash register (TRANSACTION.PCPOSPLOVEN): one
// request per run on the USB device port, the transaction, and a reply of
// exactly 300 bytes; the idle loop runs it for good.
#include <stdio.h>
#include <string.h>

#include "CfgAccess.h"
#include "DeviceStatus.h"
#include "HostEntries.h"
#include "IdleLoop.h"
#include "IsoCodec.h"
#include "MenuEntries.h"
#include "MsgBox.h"
#include "OnlineEngine.h"
#include "PcPos.h"
#include "PrintEntries.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "lcd.h"
#include "magcard.h"
#include "pos_system.h"
#include "system.h"
#include "uart.h"

namespace {

const int kPort = 6;
const char *const kAttr = "115200,8,n,1";
const char *const kTitle = "ارتباط با پی سی";
// A box without picture and beep.
const int kPlainBox = 512;
const int kPortError = 0x100000;

void Reopen() {
  portClose(kPort);
  portOpen(kPort, kAttr);
}

// Sends the answer on a freshly opened port, waits for it to leave, closes the port.
void Answer(const char *bytes, int len) {
  Reopen();
  portSends(kPort, bytes, len);
  portCheckSendBuf(kPort);
  sysDelayMs(1000);
  portClose(kPort);
}

int Refuse(int kind, const char *line, const char *code, int result) {
  UIDispCls();
  DispMsgBox(kind, kTitle, line, NULL, 1000);
  Answer(code, 4);
  return result;
}

void Keys() {
  if (!kbhit()) return;
  switch (kbGetKey()) {
    case KEY_CANCEL: ShowDeviceInfoFull(); break;
    case '0': ShowServerInfo(); break;
    case KEY_FUNC: CommMediaEntry(); break;
    case KEY_TOUCH:
      g_TranObj.bFromPcPos = 0;
      MainMenuNoSale();
      break;
    default: return;
  }
  DispPCPOSIdle();
}

void ScheduledSending() {
  if (!(IsScheduleReverse() && ShowPendingIcon() && IsTimeoutExpired(&m_timeoutReversVerify))) return;
  if (SendPendingReversal(1) == 0) StartTimeout(&m_timeoutReversVerify, 150000);
  if (SendPendingVerify(1) == 0) StartTimeout(&m_timeoutReversVerify, 150000);
  DisconnectHostWithMsg(0);
  ResetTran();
  DispPCPOSIdle();
}

// The request: 5 s for its first byte, then it ends at a gap of 80 ms. Its
// length (cap: longer, the rest read and dropped so that it is no next
// request), -4 when nothing came, or a port error.
int Receive(char *buf, int cap) {
  int n = 0;
  uint32_t start = 0;
  for (;;) {
    unsigned char b;
    int r = portRecv(kPort, &b, n == 0 ? 5000 : 80);
    if (r == PORT_IO_FAILED) return n > 0 ? n : -4;
    if (r != 0) return r | kPortError;
    if (n == 0) start = sysGetTimerCount();
    if (n < cap) {
      buf[n++] = (char)b;
    } else if (sysGetTimerCount() - start > 5000) {
      return n;  // a line that never goes quiet
    }
  }
}

void Reply(const PcPosRequest &r) {
  PcPosReplyTexts x;
  PcPosReplyFields f;
  PcPosRecordReply(r, &x, &f);
  // No answer of its own (none, or one that was not this request's) is "-1";
  // without a card the card number stays empty then.
  if (!x.resp[0]) snprintf(x.resp, sizeof x.resp, "-1");
  if (PcPosNoAnswer() && TranSlot(&g_TranObj, TRAN_SLOT_F2)[0] == 0) x.pan[0] = 0;
  x.time[0] = 0;
  GetDateTime(NULL, x.time);
  char frame[300];
  if (PcPosBuildSerialReply(&f, frame) == 300) Answer(frame, 300);
}

}  // namespace

int PCPOSSerialLoop(void) {
  DispPCPOSIdle();
  Reopen();
  const uint32_t t0 = sysGetTimerCount();
  bool anyByte = false;
  // One byte more than a request may have: a longer one is refused.
  char buf[PCPOS_MAX_REQUEST + 1];
  int len = 0;
  for (;;) {
    ClearTranObjs();
    if (!anyByte && sysGetTimerCount() - t0 > 19999) g_TranObj.bSendCardToPc = 1;
    ScheduledSending();
    Keys();
    int card = PollMagCardIdle();
    if (card == 0 || card == 1 || card == 12) {
      magReset();
      Reopen();
    }
    int r = portCheckRecvBuf(kPort);
    if (r == 1) {
      anyByte = true;
      len = Receive(buf, (int)sizeof buf);
      if (len < 0) {
        portClose(kPort);
        return len;
      }
      break;
    }
    if (r != 0) {
      // A port that does not open or read: the next run tries again, not at once.
      sysDelayMs(500);
      return r | kPortError;
    }
    sysDelayMs(20);
  }
  lcdLight(2);
  beep(2580, 500);

  PcPosRequest req;
  PcPosParseRequest(buf, (size_t)len, 0, PCPOS_VARIANT_SERIAL, &req);
  char serial[13];
  PcPosTerminalSerial(serial);
  if (req.stage < PCPOS_CUT_MID || strcmp(req.serial, serial) != 0)
    return Refuse(MSGBOX_ERROR, "سریال دستگاه اشتباه است", "-201", -1);
  if (req.stage < PCPOS_CUT_TID || !FindMerchantMID(req.mid))
    return Refuse(MSGBOX_ERROR, "پذیرنده دستگاه اشتباه است", "-203", -2);
  if (req.stage < PCPOS_CUT_FIELDS || !FindMerchantTID(req.tid))
    return Refuse(kPlainBox, "ترمینال دستگاه اشتباه است", "-202", -3);
  const char *unknown = "عملیات ناشناخته است";
  if (req.stage < PCPOS_COMPLETE) return Refuse(kPlainBox, unknown, "-200", -6);
  if (req.type == 3) return Refuse(kPlainBox, unknown, "-200", -4);
  if (req.type == 4) return Refuse(kPlainBox, unknown, "-200", -5);
  if (req.type != 0 && req.type != 1 && req.type != 2 && req.type != 5 && req.type != 6)
    return Refuse(kPlainBox, unknown, "-200", -6);
  // A purchase of nothing is refused as the amount entry refuses it.
  if (req.type != 6 && strspn(req.amount, "0") == 12) return Refuse(kPlainBox, "مبلغ ورودی اشتباه است", "-200", -6);

  TranObj &t = g_TranObj;
  StartPreDial();
  UIDispCls();
  // Until a host answers, the reply says there was none.
  memcpy(t.RespCode, "-1", 2);
  bool afterReply = true;
  switch (req.type) {
    case 0:
    case 1:
      // The purchase runs before the reply, so that the reply carries its result.
      t.szSaleID[0] = 0;
      PcPosSetPurchase(req.amount);
      t.bSendCardToPc = 1;
      if (req.type == 1) {
        t.bSaleWithID = 1;
        snprintf(t.szSaleID, sizeof t.szSaleID, "%s", req.saleId);
      }
      SalePCPOS(1);
      break;
    case 2:
    case 5:
      PcPosSetPurchase(req.amount);
      if (req.type == 5) {
        snprintf(t.szSaleID, sizeof t.szSaleID, "%s", req.saleId);
        t.bSplitSaleWithID = 1;
      }
      PcPosSetSplit(&req);
      SalePCPOS(1);
      t.bSplitSale = 0;
      t.bFromPcPos = 0;
      t.bSplitSaleWithID = 0;
      break;
    default:  // 6
      PcPosSetBill(&req);
      BillPayTransPCPOS();
      t.bFromPcPos = 0;
      afterReply = false;
      break;
  }
  Reply(req);
  if (afterReply) SalePCPOS(0);
  DeviceModeRequestDone(0);
  return 0;
}
