// This terminal as the master of an external PIN pad on serial port 0: one
// text command per exchange, the wait for the reply and what the reply puts
// into the transaction record (track 2, card number, PIN block).
#include <stdio.h>
#include <string.h>

#include <unistd.h>
#include "CfgAccess.h"
#include "HostEntries.h"
#include "Pinpad.h"
#include "PinpadProtocol.h"
#include "Timers.h"
#include "TranObj.h"
#include "TransEntries.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "system.h"
#include "uart.h"

const char *Bmp_Display_pinpad = "../images/pinpad.png";

namespace {

const int kPort = 0;
const char *const kAttr = "115200,8,n,1";
const int kPortError = 0x100000;
const int kKeyCancel = 27;
// The PIN pad counts as busy this long after a track or PIN command.
const uint32_t kBusyMs = 20000;
// The PIN pad waits 30 s for a card and then for the PIN; a master that hears
// nothing for longer gives up.
const int kDefaultWaitSeconds = 120;
const int kReplyCap = 500;

using Command = PinpadMasterCommand;
const Command kTrackPin = PINPAD_MASTER_TRACKPIN, kTrack = PINPAD_MASTER_TRACK, kPin = PINPAD_MASTER_PIN,
              kLogon = PINPAD_MASTER_LOGON, kEcho = PINPAD_MASTER_ECHO;

struct Reply {
  char text[kReplyCap];
  int len;
};

// Opens the port afresh: nothing of an earlier exchange (a late answer to a
// cancelled command) is taken for this command's reply.
void OpenFresh() {
  portClose(kPort);
  portOpen(kPort, kAttr);
  portReset(kPort);
}

void SendFrame(const char *text, bool frame) {
  char buf[PINPAD_FRAME];
  memset(buf, 0, sizeof buf);
  snprintf(buf, sizeof buf, "%s", text);
  ShowPinpadScreen();
  OpenFresh();
  portSends(kPort, buf, frame ? PINPAD_FRAME : (int)strlen(buf));
  WipeSecret(buf, sizeof buf);
}

uint32_t ReplyWaitMs(Command c) {
  if (c == kLogon) return 5000;
  int s = GetCfgInt("TERMINAL.PINPADWAIT");
  if (s <= 0) s = kDefaultWaitSeconds;
  return (uint32_t)s * 1000u;
}

// Waits for the reply's first byte, then reads it until the line is quiet for
// 80 ms or 499 bytes are in. 0 with the reply, else the command's result.
int Receive(Command c, Reply *r) {
  r->len = 0;
  r->text[0] = 0;
  if (c == kTrackPin || c == kTrack || c == kPin) StartTimeout(&m_timeoutPinpad, kBusyMs);
  const uint32_t limit = ReplyWaitMs(c);
  const uint32_t t0 = sysGetTimerCount();
  lcdLight(2);
  for (;;) {
    if (kbhit() && kbGetKey() == kKeyCancel) return c == kLogon ? 22 : 32;
    int p = portCheckRecvBuf(kPort);
    if (p == 1) break;
    if (p != 0) return p | kPortError;
    if (sysGetTimerCount() - t0 >= limit) return -4;
    sysDelayMs(10);
  }
  while (r->len < kReplyCap - 1) {
    unsigned char b;
    int p = portRecv(kPort, &b, 80);
    if (p == PORT_IO_FAILED) {
      if (r->len == 0) return -4;
      break;
    }
    if (p != 0) return p | kPortError;
    r->text[r->len++] = (char)b;
  }
  r->text[r->len] = 0;
  return 0;
}

// The track command's text: the kind, the amount, and the track when one was read.
void TrackCommand(const char *word, int kind, char *out, size_t cap) {
  const TranObj &t = g_TranObj;
  char amount[13];
  snprintf(amount, sizeof amount, "%.12s", TranSlot(&t, TRAN_SLOT_F4));
  char track[PINPAD_MAX_TRACK2 + 1];
  snprintf(track, sizeof track, "%.*s", PINPAD_MAX_TRACK2, TranSlot(&t, TRAN_SLOT_F35));
  snprintf(out, cap, "%s*3*%d*%s*%s*%d", word, kind, amount, track, (int)strlen(track));
  WipeSecret(track, sizeof track);
}

void StorePin(const PinpadReply &p) {
  unsigned char *f52 = reinterpret_cast<unsigned char *>(TranSlot(&g_TranObj, TRAN_SLOT_F52));
  memset(f52, 0, 10);
  HexStrToBytes(p.pinHex, PINPAD_PIN_HEX, f52);
}

// The card of the reply into fields 2 and 35, then its acquirer; 0 when served.
int StoreCard(const PinpadReply &p) {
  TranObj &t = g_TranObj;
  char *f2 = TranSlot(&t, TRAN_SLOT_F2);
  char *f35 = TranSlot(&t, TRAN_SLOT_F35);
  memset(f35, 0, 64);
  memset(f2, 0, 21);
  memcpy(f2, p.pan, strlen(p.pan));
  memcpy(f35, p.track, strlen(p.track));
  return GetAcqIssuerByPan(f2);
}

}  // namespace

int PinpadMasterExchange(PinpadMasterCommand c, const char *text) {
  SendFrame(text, true);
  usleep(c == kEcho ? 20 : (c == kTrackPin || c == kTrack) ? 200 : 400);
  Reply r;
  int w = Receive(c, &r);
  if (w != 0) return w;
  PinpadReply p;
  PinpadParseReply(r.text, (size_t)r.len, &p);
  const bool echoed = strncmp(r.text, "1010", 4) == 0;
  WipeSecret(&r, sizeof r);
  int result = 1;
  switch (c) {
    case kTrackPin:
      if (!p.pinOk || !p.trackOk) {
        result = 22;
        break;
      }
      StorePin(p);
      result = StoreCard(p);
      if (result != 0) break;
      StartPreDial();
      ClearTimeout(&m_timeoutPinpad);
      result = 1;
      break;
    case kTrack:
      if (!p.trackOk) {
        result = 22;
        break;
      }
      result = StoreCard(p);
      if (result != 0) break;
      ClearTimeout(&m_timeoutPinpad);
      result = 1;
      break;
    case kPin:
      if (!p.pinOk) {
        result = 22;
        break;
      }
      StorePin(p);
      ClearTimeout(&m_timeoutPinpad);
      break;
    case kEcho:
      ClearTimeout(&m_timeoutPinpad);
      result = echoed ? 100 : 99;
      break;
    case kLogon: ClearTimeout(&m_timeoutPinpad); break;
  }
  WipeSecret(&p, sizeof p);
  return result;
}

namespace {

int TrackExchange(Command c, const char *word, int kind) {
  char text[PINPAD_FRAME];
  TrackCommand(word, kind, text, sizeof text);
  int r = PinpadMasterExchange(c, text);
  WipeSecret(text, sizeof text);
  return r;
}

}  // namespace

void ShowPinpadScreen(void) {
  UIDispCls();
  UIDispPicture(0, 0, 320, 216, Bmp_Display_pinpad);
  UIDispFlip();
}

int IsPinpadTimeout(void) { return IsTimeoutExpired(&m_timeoutPinpad) ? 1 : 0; }

int SendPinpadTrackPin(int kind) { return TrackExchange(kTrackPin, "ZAVTRACKPIN", kind); }

int SendPinpadTrack(int kind) { return TrackExchange(kTrack, "TRACK", kind); }

int SendPinpadPin(int kind) { return TrackExchange(kPin, "PINPAD", kind); }

int SendPinpadEcho(void) { return PinpadMasterExchange(kEcho, "ECHOKELVO"); }

int SendPinpadRescode(void) {
  const TranObj &t = g_TranObj;
  char text[64];
  snprintf(text, sizeof text, "RESCODE*%.*s*%.12s", (int)strnlen(t.RespCode, sizeof t.RespCode), t.RespCode,
           t.szHostDateTime);
  SendFrame(text, false);
  return 1;
}

int SendPinpadBalance(void) {
  char text[32];
  snprintf(text, sizeof text, "BALANCE*%.12s", TranSlot(&g_TranObj, TRAN_SLOT_F4));
  SendFrame(text, true);
  sysDelayMs(1000);
  return 1;
}
