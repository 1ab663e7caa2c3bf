// The cash-register mode: while TRANSACTION.PCPOS is 1 the terminal waits for
// the cash register's requests on the USB port, the RS-232 port or the TCP
// link, keeps up the idle maintenance, serves a few keys, runs each request's
// transaction and answers it.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "CfgAccess.h"
#include "CfgBackup.h"
#include "DeviceStatus.h"
#include "FeedbackThreads.h"
#include "FlowSteps.h"
#include "HostEntries.h"
#include "IdleDispatch.h"
#include "IdleLoop.h"
#include "ImageDialogs.h"
#include "InputDialogs.h"
#include "IsoCodec.h"
#include "MenuEntries.h"
#include "MsgBox.h"
#include "OnlineEngine.h"
#include "Passwords.h"
#include "PcPos.h"
#include "PcPosTcp.h"
#include "PrintEntries.h"
#include "Startup.h"
#include "Timers.h"
#include "Touch.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "lcd.h"
#include "magcard.h"
#include "system.h"
#include "uart.h"
#include "varn.h"

namespace {

const char *const kTitle = "ارتباط با پی سی";
const char *const kSerialAttr = "115200,8,n,1";
// A framed request must reach its EOT within this time of its first byte; an
// unframed one ends when the line has been quiet this long.
const uint32_t kRequestMs = 5000;
const uint32_t kQuietMs = 200;

enum Channel { kUsb = 0, kRs232 = 1, kTcp = 2 };

struct Cycle {
  int channel;
  int port;   // serial port number
  int check;  // check values on
  int framed;
};

// Bytes of the TCP link after the end of a request: the start of the next one.
PcPosAssembler g_Tcp;
char g_TcpSpill[TCP_RECV_CAP];
size_t g_TcpSpillLen;

int ChannelOf() {
  int type = GetCfgInt("TERMINAL.PCPOSTYPE");
  return type == 0 ? kUsb : type == 1 ? kRs232 : kTcp;
}

void OpenChannel(Cycle &c) {
  c.channel = ChannelOf();
  c.port = c.channel == kUsb ? 6 : 0;
  if (c.channel == kTcp) {
    // Not listening is said, not left for the cash register to find out.
    if (TcpServerStart() < 0) {
      TellSettingFault(kTitle, "پورت ارتباط با صندوق باز نشد", "شماره پورت را اصلاح کنید");
      DispPCPOSIdle();
    }
  } else {
    portClose(c.port);
    portOpen(c.port, kSerialAttr);
  }
}

// Sends an answer on the cycle's channel; a serial port gets a fresh open and
// is closed after it.
void SendAnswer(const Cycle &c, const char *text, size_t len) {
  char framed[2048];
  int n = PcPosFrame(text, len, c.framed, framed, sizeof framed);
  if (n < 0) return;
  if (c.channel == kTcp) {
    TcpSendToClient(framed, n);
    return;
  }
  portClose(c.port);
  portOpen(c.port, kSerialAttr);
  portSends(c.port, framed, n);
  portCheckSendBuf(c.port);
  sysDelayMs(1000);
  portClose(c.port);
}

void ErrorAnswer(const Cycle &c, const char *code, const char *message) {
  if (message) {
    UIDispCls();
    DispMsgBox(MSGBOX_ERROR, kTitle, message, NULL, 1000);
  }
  SendAnswer(c, code, strlen(code));
}

void RestartChannel(Cycle &c, bool restartServer) {
  c.channel = ChannelOf();
  DispPCPOSIdle();
  if (c.channel == kTcp && restartServer) TcpServerStop();
  OpenChannel(c);
}

int OnKey(Cycle &c, int key) {
  switch (key) {
    case KEY_BACKSPACE: QrKeySale(); break;
    case KEY_ENTER:
    case KEY_TOUCH:
      DeviceModeMainMenu();
      RestartChannel(c, false);
      break;
    case KEY_CANCEL:
      ShowDeviceInfoFull();
      DispPCPOSIdle();
      break;
    case '1':
      if (PromptForUserPassword("گزارشات") == 0) ReportMenu();
      ResetTran();
      DispPCPOSIdle();
      break;
    case '2':
      ShowServerInfo();
      DispPCPOSIdle();
      break;
    case '3':
      InitialSettingsMenu();
      ResetTran();
      RestartChannel(c, true);
      break;
    case '4':
      // The configuration download; the mode loop we are in goes on afterwards.
      if (PromptForConfigPassword("دریافت پیکربندی") == 0) {
        DoBORLUTMS(1, 0);
        ResetTran();
        DisconnectHostWithMsg(1);
      }
      ResetTran();
      DispPCPOSIdle();
      break;
    case '8': ShowLastSales(); break;
    case KEY_UP:
      if (GetLimitShowTranWithPass() == 0 || PromptForUserPassword("نمایش تراکنش ها") == 0) ShowCashDeskToday();
      break;
    case KEY_DOWN:
      if (GetLimitShowTranWithPass() == 0 || PromptForUserPassword("نمایش تراکنش ها") == 0) ShowLastTran();
      break;
    case KEY_ALPHA: FactoryKeyPress(); break;
    case KEY_FUNC:
      CommMediaEntry();
      DispPCPOSIdle();
      break;
    default: break;
  }
  return 0;
}

}  // namespace

void DeviceModeMaintenance(bool *trayDone, void (*redraw)(void)) {
  const IdleLoopState &s = g_IdleLoop;
  if (s.makerPeriod && IsTimeoutExpired(&m_timeoutZAVTMS)) {
    CheckNeedUpdateTMS(0, 1);
    if (GetCfgInt("TRANSACTION.PCPOS") == 0) sysReset();
    DisconnectHostWithMsg(1);
    StartTimeout(&m_timeoutZAVTMS, s.makerPeriod);
    redraw();
  }
  if (IsTMSUpdatePending() && IsTimeoutExpired(&m_timeoutZAVTrayAgainConfig) && !*trayDone) {
    SetMediaLast();
    ResetTran();
    DoBORLUTMS(1, 0);
    ResetTran();
    DisconnectHostWithMsg(0);
    *trayDone = true;
    redraw();
  }
  if (s.operatorPeriod && IsTimeoutExpired(&m_timeoutZAVConfig)) {
    DoBORLUTMS(0, 0);
    ResetTran();
    DisconnectHostWithMsg(0);
    sysReset();
  }
  if (IsTimeoutExpired(&m_timeoutCheckFileSystem)) {
    if (CheckConfigIdentifiers()) redraw();
    StartTimeout(&m_timeoutCheckFileSystem, 1000);
  }
  if (IsTimeoutExpired(&m_timeoutCheckRecordCount)) {
    CheckJournalRecordCount();
    // Once a period, as start-up arms it: every pass would redraw for nothing.
    StartTimeout(&m_timeoutCheckRecordCount, 80000);
    redraw();
  }
  if (IsScheduleReverse() && ShowPendingIcon() && IsTimeoutExpired(&m_timeoutReversVerify)) {
    if (SendPendingReversal(1) != 0) StartTimeout(&m_timeoutReversVerify, 150000);
    if (SendPendingVerify(1) != 0) StartTimeout(&m_timeoutReversVerify, 150000);
    DisconnectHostWithMsg(1);
    ResetTran();
    redraw();
  }
}

namespace {

// A swiped card starts an ordinary sale while the terminal waits.
void SwipePoll() {
  int r = PollMagCardIdle();
  if (r == 0 || r == 12 || r == 1) {
    magReset();
    TouchClose();
  }
  if (g_TranObj.CardEntryMethod == 1) {
    if (SaleEntry(0) == 0) {
      DoTransaction();
      WaitPendingTrans();
      ResetTran();
    }
    DispPCPOSIdle();
  }
}

// A request from the serial port: 1 complete, 0 cut (no EOT in time), -1 port error.
int ReadSerialRequest(const Cycle &c, PcPosAssembler &a) {
  uint32_t start = sysGetTimerCount();
  for (;;) {
    unsigned char b;
    uint32_t waited = sysGetTimerCount() - start;
    uint32_t left = waited < kRequestMs ? kRequestMs - waited : 0;
    uint32_t wait = c.framed ? left : kQuietMs;
    // An over-long bare request ends when the line goes quiet, or when it has
    // run as long as a framed one may.
    if (!c.framed && a.excess && left == 0) return 1;
    if (wait == 0) return 0;
    int r = portRecv(c.port, &b, wait);
    if (r == PORT_IO_FAILED) return c.framed ? 0 : 1;  // unframed: the line went quiet
    if (r != 0) return -1;
    PcPosAssemblerFeed(&a, (const char *)&b, 1);
    if (PcPosAssemblerComplete(&a)) return 1;
  }
}

// Moves what the TCP link holds into the request; 1 complete, 0 not yet, -2 cut.
int PollTcpRequest(const Cycle &c, PcPosAssembler &a, uint32_t *first, uint32_t *last) {
  char bytes[TCP_RECV_CAP];
  size_t n = 0;
  if (g_TcpSpillLen) {
    n = g_TcpSpillLen;
    memcpy(bytes, g_TcpSpill, n);
    g_TcpSpillLen = 0;
  }
  n += (size_t)TcpTakeRecv(bytes + n, (int)(sizeof bytes - n));
  uint32_t now = sysGetTimerCount();
  if (n) {
    if (a.len == 0) *first = now;
    *last = now;
    size_t used = PcPosAssemblerFeed(&a, bytes, n);
    memcpy(g_TcpSpill, bytes + used, n - used);
    g_TcpSpillLen = n - used;
  }
  if (a.len == 0) return 0;
  if (TcpClientHeld() != 0) {
    // The client went away before its request was whole.
    PcPosAssemblerReset(&a, c.framed);
    g_TcpSpillLen = 0;
    return 0;
  }
  if (PcPosAssemblerComplete(&a)) return 1;
  if (!c.framed && now - *last >= kQuietMs) return 1;
  if (now - *first >= kRequestMs) return c.framed ? -2 : a.excess ? 1 : 0;
  return 0;
}

// The special bill's amount, in its payment ID: the ID left-padded with "0" to
// 13 digits, its first 8 digits in thousands of rials, as 12 digits.
void SpecialBillAmount(const char *payId, char out[13]) {
  char pay[32];
  size_t n = strlen(payId);
  size_t pad = n < 13 ? 13 - n : 0;
  memset(pay, '0', pad);
  snprintf(pay + pad, sizeof pay - pad, "%s", payId);
  snprintf(out, 13, "0%.8s000", pay);
}

// Runs the transaction of an accepted request. 1 when the after-reply step is due.
int RunRequest(const Cycle &c, const PcPosRequest &r, int alg, char *replyAmount, bool *answered) {
  TranObj &t = g_TranObj;
  *answered = false;
  memcpy(t.RespCode, "-1", 2);
  StartPreDialSilent();
  UIDispCls();
  t.bSaleID2 = 0;
  const char *firstId = alg == 46 ? "" : r.saleId;
  switch (r.type) {
    case 0:
      PcPosSetPurchase(r.amount);
      SalePCPOS(1);
      return 1;
    case 1:
      PcPosSetPurchase(r.amount);
      t.bSaleWithID = 1;
      if (alg == 46) {
        snprintf(t.szSaleID, sizeof t.szSaleID, "%s", r.saleId);
        t.bSaleID2 = 1;
      } else if (alg == 8) {
        GetCfgData("SALE_ALGORITHM.DATA1", t.szSaleID, sizeof t.szSaleID);
      } else if (alg == 9) {
        GetCfgData("ACQS._1.HOST.TID", t.szSaleID, sizeof t.szSaleID);
      } else {
        snprintf(t.szSaleID, sizeof t.szSaleID, "%s", firstId);
      }
      SalePCPOS(1);
      return 1;
    case 2:
    case 5:
      // A split purchase is a purchase of the whole amount.
      PcPosSetPurchase(r.amount);
      PcPosSetSplit(&r);
      if (r.type == 5) {
        snprintf(t.szSaleID, sizeof t.szSaleID, "%s", firstId);
        t.bSplitSaleWithID = 1;
      }
      SalePCPOS(1);
      t.bSplitSale = 0;
      t.bSplitSaleWithID = 0;
      t.bFromPcPos = 0;
      return 1;
    case 4:
      PcPosSetPurchase(r.amount);
      t.bSaleType = 1;
      snprintf(t.szSaleData, sizeof t.szSaleData, "%s", r.saleTypeCode);
      SalePCPOSSaleData(1);
      return 1;
    case 6: {
      if (GetCfgInt("TERMINAL.CHABAHARSPECIALBILL") == 0) {
        PcPosSetBill(&r);
        BillPayTransPCPOS();
        t.bFromPcPos = 0;
        snprintf(replyAmount, 13, "%.12s", TranSlot(&t, TRAN_SLOT_F4));
        return 0;
      }
      t.szSaleID[0] = 0;
      t.bSaleWithID = 1;
      t.bIsVAS = 1;
      t.bSpecialPC670000 = 1;
      PcPosSetPurchase("000000000000");
      // The amount is in the payment ID: its first 8 of 13 digits, in thousands.
      char amount[13];
      SpecialBillAmount(r.payId, amount);
      snprintf(TranSlot(&t, TRAN_SLOT_F4), 14, "%s", amount);
      char grouped[32], line[64];
      GroupedAmount(amount, grouped, sizeof grouped);
      snprintf(line, sizeof line, "مبلغ %s ریال", grouped);
      if (strspn(amount, "0") == 12 || DispYesNo("پرداخت قبض", "مبلغ قبض", line, "خیر", "بلی", 1) != 1) {
        memcpy(t.RespCode, "-1", 2);
        snprintf(TranSlot(&t, TRAN_SLOT_F39), 4, "%s", "-1");
        SendAnswer(c, "-1", 2);
        *answered = true;
        return 0;
      }
      char saleId[64];
      int n = snprintf(saleId, sizeof saleId, "004|%s$%s|", r.billId, r.payId);
      if (n < 0 || (size_t)n >= sizeof t.szSaleID) {
        // Longer IDs than the record's sale ID holds: refused like a declined amount.
        memcpy(t.RespCode, "-1", 2);
        SendAnswer(c, "-1", 2);
        *answered = true;
        return 0;
      }
      memcpy(t.szSaleID, saleId, (size_t)n + 1);
      SalePCPOS(1);
      return 1;
    }
    case 7:
      for (int i = 0; i < 4; ++i) snprintf(t.szCustomerInfo[i], sizeof t.szCustomerInfo[i], "%s", r.texts[i]);
      if (alg == 66) snprintf(t.szCustomerInfo[0], sizeof t.szCustomerInfo[0], "%s", firstId);
      PcPosSetPurchase(r.amount);
      if (alg == 46 || atoi(r.t0) >= 2) {
        t.bSaleID2 = alg == 46 ? 1 : 0;
        t.bSaleWithID = 1;
        snprintf(t.szSaleID, sizeof t.szSaleID, "%s", r.t1);
      }
      SalePCPOS(1);
      return 1;
    case 8:
      PcPosSetPurchase(r.amount);
      t.bSaleType = 1;
      t.bIsAsanKharidDarou = 1;
      ParseDateAmountList(r.list, r.listLength, &g_AsanKharid_Darou);
      snprintf(t.szSaleData, sizeof t.szSaleData, "%s", r.list);
      SalePCPOSMedicine(0);
      return 0;
    default: return 0;
  }
}

// Checks, runs and answers one received request.
void ServeRequest(const Cycle &c, const PcPosAssembler &a) {
  const char *text;
  size_t len = PcPosAssemblerText(&a, &text);
  if (len == 0 || text[0] == 0) {
    StartThreadBeepPinpad();
    DispMsgBox(MSGBOX_ERROR, kTitle, "ارتباط با پی سی قطع می باشد", NULL, 1000);
    return;
  }
  lcdLight(2);
  StartThreadBeepPinpad();
  PcPosRequest r;
  PcPosParseAssembled(&a, c.check, PCPOS_VARIANT_MODE, &r);
  char serial[13];
  PcPosTerminalSerial(serial);
  if (bIsDeviceIsReady() != 1) return ErrorAnswer(c, "-201", NULL);
  if (r.stage < PCPOS_CUT_MID || strcmp(r.serial, serial) != 0)
    return ErrorAnswer(c, "-201", "سریال دستگاه اشتباه است");
  if (r.stage < PCPOS_CUT_TID || !FindMerchantMID(r.mid)) return ErrorAnswer(c, "-203", "پذیرنده دستگاه اشتباه است");
  if (r.stage < PCPOS_CUT_FIELDS || !FindMerchantTID(r.tid)) return ErrorAnswer(c, "-202", "ترمینال دستگاه اشتباه است");
  if (r.stage < PCPOS_COMPLETE) return ErrorAnswer(c, "-200", "عملیات ناشناخته است");
  if (r.type == 4 && !IsSaleTypeStatus1()) return ErrorAnswer(c, "-202", "سرویس  غیرفعال می باشد");
  if (c.check && !PcPosRequestCheckMatches(&r)) return ErrorAnswer(c, "-204", "سی آر سی  نادرست");
  if (r.type == 3 || r.type == 9) return ErrorAnswer(c, "-200", "عملیات ناشناخته است");
  // A purchase of nothing is refused as the amount entry refuses it; a bill's
  // amount comes from its inquiry.
  if (r.type != 6 && strspn(r.amount, "0") == 12) return ErrorAnswer(c, "-200", "مبلغ ورودی اشتباه است");

  const int alg = CfgNumber("SALE_ALGORITHM.NO", 3);
  char amount[13];
  snprintf(amount, sizeof amount, "%s", r.amount);
  bool answered = false;
  int afterReply = RunRequest(c, r, alg, amount, &answered);
  if (answered) return;
  if (PcPosNoAnswer()) {
    ErrorAnswer(c, "-200", NULL);
  } else {
    bIsThreadIsAliveCOM = 0;
    PcPosReplyTexts x;
    PcPosReplyFields f;
    PcPosRecordReply(r, &x, &f);
    f.amount = amount;
    f.saleId = alg == 46 ? "" : r.saleId;
    f.saleId2 = alg == 66 ? (r.type == 7 ? r.t1 : "") : NULL;
    char reply[1024];
    int n = PcPosBuildReply(&f, c.check, reply, sizeof reply);
    if (n > 0) SendAnswer(c, reply, (size_t)n);
    if (afterReply) SalePCPOS(0);
  }
  DeviceModeRequestDone(1);
}

bool g_InModeLoop;

}  // namespace

int PCPOSCycle(void) {
  Cycle c{};
  char md5[4] = "";
  GetCfgData("TERMINAL.PCPOSMD5", md5, sizeof md5);
  c.check = md5[0] != '0';
  c.framed = GetCfgInt("TRANSACTION.PCPOSVER") != 21;
  g_TranObj.CardEntryMethod = 0;
  DispPCPOSIdle();
  OpenChannel(c);
  if (g_Tcp.framed != c.framed) {
    PcPosAssemblerReset(&g_Tcp, c.framed);
    g_TcpSpillLen = 0;
  }
  bool trayDone = false;
  PcPosAssembler serial;
  uint32_t first = 0, last = 0;
  // The backlight stays on while the mode waits (once: each call is a device request).
  lcdLight(2);
  for (;;) {
    ClearTranObjs();
    if (GetCfgInt("TRANSACTION.PCPOSSWIPE") != 0) SwipePoll();
    DeviceModeMaintenance(&trayDone, DispPCPOSIdle);
    if (kbhit()) {
      sysDelayMs(1000);
      return OnKey(c, kbGetKey());
    }
    if (c.channel != kTcp) {
      int r = portCheckRecvBuf(c.port);
      if (r == 0) {
        sysDelayMs(20);
        continue;
      }
      if (r != 1) {
        // A port that does not open or read: the next cycle tries again, not at once.
        sysDelayMs(500);
        return 0;
      }
      PcPosAssemblerReset(&serial, c.framed);
      int got = ReadSerialRequest(c, serial);
      if (got < 0) return 0;
      if (got == 0) {
        ErrorAnswer(c, "-200", "عملیات ناشناخته است");
        return 0;
      }
      ServeRequest(c, serial);
      return 0;
    }
    int got = PollTcpRequest(c, g_Tcp, &first, &last);
    if (got == 0) {
      sysDelayMs(20);
      continue;
    }
    // The link's assembler is free for the next request while this one runs.
    PcPosAssembler request = g_Tcp;
    PcPosAssemblerReset(&g_Tcp, c.framed);
    if (got < 0) {
      ErrorAnswer(c, "-200", "عملیات ناشناخته است");
      return 0;
    }
    ServeRequest(c, request);
    return 0;
  }
}

void PCPOSModeLoop() {
  // The menus reached from a cycle call this again; the loop already running goes on.
  if (g_InModeLoop || GetCfgInt("TRANSACTION.PCPOS") != 1) return;
  g_InModeLoop = true;
  int v;
  do {
    v = GetCfgInt("TRANSACTION.PCPOS");
    ClearTranObjs();
    PCPOSCycle();
    DisconnectHostWithMsg(0);
  } while (v != 0);
  g_InModeLoop = false;
}
