// The PIN-pad device mode: a terminal of the PIN-pad series serves for good as
// the external PIN pad of another terminal, on serial port 1. One cycle waits
// for one command, reads the card or takes the PIN, and answers.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "CfgAccess.h"
#include "DeviceStatus.h"
#include "FeedbackThreads.h"
#include "MsgBox.h"
#include "Passwords.h"
#include "PcPos.h"
#include "Pinpad.h"
#include "PinpadProtocol.h"
#include "ReportScreens.h"
#include "ResultScreen.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "lcd.h"
#include "pos_system.h"
#include "system.h"
#include "uart.h"

const char *Bmp_Display_pinpad_device = "../images/pinpaddevice.png";

namespace {

const int kPort = 1;
const char *const kAttr = "115200,8,n,1";
const int kPortError = 0x100000;
const int kCommandMax = 150;
const char *const kCancelled = "عملیات لغو شد";
const char *const kPinCancelled = "عملیات ورود رمز لغو شد";

void Reopen() {
  portClose(kPort);
  portOpen(kPort, kAttr);
}

void Send(const char *text) {
  char frame[PINPAD_FRAME];
  memset(frame, 0, sizeof frame);
  snprintf(frame, sizeof frame, "%s", text);
  portSends(kPort, frame, PINPAD_FRAME);
  portCheckSendBuf(kPort);
  WipeSecret(frame, sizeof frame);
}

// Track 2, the PIN block (empty when none was taken) and the track's length.
void SendCard() {
  const TranObj &t = g_TranObj;
  char track[PINPAD_MAX_TRACK2 + 1];
  snprintf(track, sizeof track, "%.*s", PINPAD_MAX_TRACK2, TranSlot(&t, TRAN_SLOT_F35));
  char text[PINPAD_FRAME];
  snprintf(text, sizeof text, "%s*%.16s*%d", track, t.szPinBlockHex, (int)strlen(track));
  Send(text);
  WipeSecret(track, sizeof track);
  WipeSecret(text, sizeof text);
}

int Refuse(const char *line) {
  DispMsgBox(MSGBOX_ERROR, NULL, line, NULL, 1000);
  Send("0");
  return 0;
}

// The amount and the kind of the command into the record (0: balance inquiry).
void SetAmountAndKind(const PinpadField &kind, const PinpadField &amount) {
  TranObj &t = g_TranObj;
  char *f4 = TranSlot(&t, TRAN_SLOT_F4);
  memset(f4, 0, 13);
  memcpy(f4, amount.p, amount.n < 12 ? amount.n : 12);
  t.TransType = kind.n == 1 && kind.p[0] == '0' ? TRANS_BALANCE : TRANS_SALE;
}

// The card of a PINPAD command, read on the master: its told number of
// characters of the track, bounded, and the card number up to the separator.
int CardOfCommand(const PinpadField &track, const PinpadField &length) {
  TranObj &t = g_TranObj;
  char told[8] = "";
  if (PinpadFieldCopy(length, told, sizeof told) != 0) return -1;
  char *end = NULL;
  long n = strtol(told, &end, 10);
  if (!told[0] || *end || n < 2 || n > PINPAD_MAX_TRACK2 || (size_t)n > track.n) return -1;
  char pan[PINPAD_MAX_PAN + 1];
  if (PinpadPanOfTrack(track.p, (size_t)n, pan) != 0) return -1;
  char *f35 = TranSlot(&t, TRAN_SLOT_F35);
  char *f2 = TranSlot(&t, TRAN_SLOT_F2);
  memset(f35, 0, 64);
  memcpy(f35, track.p, (size_t)n);
  memset(f2, 0, 21);
  memcpy(f2, pan, strlen(pan));
  WipeSecret(pan, sizeof pan);
  return 0;
}

void ShowBalance(const PinpadField &amount) {
  char grouped[24], line[64];
  PinpadGroupedAmount(amount.p, amount.n, grouped, sizeof grouped);
  snprintf(line, sizeof line, "مبلغ %s ریال", grouped);
  DispMsgBox(MSGBOX_INFO, "موجودی", line, NULL, 10000);
}

void ShowResult(const PinpadField &code, const PinpadField &when) {
  TranObj &t = g_TranObj;
  if (code.n == 0) {
    memcpy(t.RespCode, "99", 2);
  } else {
    memset(t.RespCode, 0, sizeof t.RespCode);
    memcpy(t.RespCode, code.p, code.n < sizeof t.RespCode ? code.n : sizeof t.RespCode);
  }
  // The clock follows the host only from a real date and time.
  if (PinpadDateTimeValid(when.p, when.n)) {
    char text[13];
    memcpy(text, when.p, 12);
    text[12] = 0;
    SetDateTime(text);
  }
  DisplayRespPinpad();
}

// Enter shows the device information; cancel leaves the mode behind the admin
// password when TERMINAL.PINPADMODE allows it.
void Keys() {
  if (!kbhit()) return;
  int key = kbGetKey();
  if (key == KEY_ENTER) {
    ShowDeviceInfo();
    DispPinpadDeviceIdle();
  } else if (key == KEY_CANCEL && GetCfgInt("TERMINAL.PINPADMODE") != 0) {
    if (PromptForAdminPassword("خروج") == 0) {
      DispMsgBox(MSGBOX_ERROR, NULL, "در حال خروج...", NULL, 100);
      beep(4000, 400);
      beep(3000, 400);
      beep(2500, 350);
      Comms_Deinitialize();
      exit(0);
    }
    DispPinpadDeviceIdle();
  }
}

// Serves one command; 0 to go on with the next cycle.
int Serve(const char *text, size_t len) {
  PinpadField f[6] = {};
  int count = PinpadSplit(text, len, f, 6);
  for (int i = count; i < 6; ++i) f[i] = PinpadField{text + len, 0};
  switch (PinpadCommandOf(text, len)) {
    case PINPAD_CMD_BALANCE:
      StartThreadBeepPinpad();
      ShowBalance(f[1]);
      return 0;
    case PINPAD_CMD_RESCODE:
      StartThreadBeepPinpad();
      ShowResult(f[1], f[2]);
      return 0;
    case PINPAD_CMD_ECHO: Send("101010"); break;
    case PINPAD_CMD_TRACK:
      StartThreadBeepPinpad();
      if (WaitForCardSwipe(1, 30) != 0) return Refuse(kCancelled);
      SendCard();
      break;
    case PINPAD_CMD_PINPAD:
      StartThreadBeepPinpad();
      if (CardOfCommand(f[4], f[5]) != 0 || GetAcqIssuerByPan(TranSlot(&g_TranObj, TRAN_SLOT_F2)) != 0)
        return Refuse(kPinCancelled);
      SetAmountAndKind(f[2], f[3]);
      if (GetPin() != 0) return Refuse(kPinCancelled);
      SendCard();
      break;
    case PINPAD_CMD_TRACKPIN:
      StartThreadBeepPinpad();
      // The swipe wait looks the card up as it reads it.
      if (WaitForCardSwipe(1, 30) != 0) return Refuse(kCancelled);
      SetAmountAndKind(f[2], f[3]);
      if (GetPin() != 0) return Refuse(kPinCancelled);
      SendCard();
      break;
    case PINPAD_CMD_LOGON:
      StartThreadBeepPinpad();
      Send("ZAVLOGON*1");
      break;
    default: return 0;
  }
  portClose(kPort);
  return 0;
}

}  // namespace

void DispPinpadDeviceIdle(void) { DispDeviceModeIdle(Bmp_Display_pinpad_device); }

int PinpadDeviceLoop(void) {
  DispPinpadDeviceIdle();
  Reopen();
  lcdLight(2);
  for (;;) {
    ClearTranObjs();
    Keys();
    int r = DeviceModePortPoll(kPort);
    if (r == 1) break;
    if (r != 0) return r;
  }
  char text[kCommandMax + 1];
  size_t len = 0;
  while (len < (size_t)kCommandMax) {
    unsigned char b;
    int r = portRecv(kPort, &b, len == 0 ? 100 : 80);
    if (r == PORT_IO_FAILED) {
      if (len == 0) return -4;
      break;
    }
    if (r != 0) return r | kPortError;
    text[len++] = (char)b;
  }
  text[len] = 0;
  // The zero tail of a 300-byte frame arrives as an empty text.
  const size_t n = strlen(text);
  if (n < 5) return 0;
  int r = Serve(text, n);
  WipeSecret(text, sizeof text);
  return r;
}
