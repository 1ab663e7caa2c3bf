// The amount devices' side: the shared amount word, the receiver that feeds the
// serial line's bytes to the parser of the configured device type, and the
// calculator's scrambler settings and idle screen.
#include "AmountDevice.h"

#include <ctype.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#include "CfgAccess.h"
#include "PcPos.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "pos_system.h"
#include "system.h"
#include "uart.h"

const char *Bmp_Display_calc = "../images/calc.png";

namespace {

// Guarded by g_ExtDevMutex. One slot, not a queue: a new amount replaces one not yet taken.
int g_ExtDevAmount;
pthread_mutex_t g_ExtDevMutex = PTHREAD_MUTEX_INITIALIZER;

// Both parsers keep their state between receiver passes, so a frame may arrive in several pieces.
ExtDevScaleParser g_scale;
ExtDevTlvParser g_tlv;

void Publish(int amount, void *) {
  pthread_mutex_lock(&g_ExtDevMutex);
  g_ExtDevAmount = amount;
  pthread_mutex_unlock(&g_ExtDevMutex);
}

void PublishWithBeep(int amount, void *ctx) {
  Publish(amount, ctx);
  // Sounds after Publish has released the lock, so the beep does not hold up a taker.
  beep(2700, 600);
}

// The first character of a setting as a digit, -1 when it is none.
int Digit(const char *key) {
  char text[4] = "";
  GetCfgData(key, text, sizeof text);
  return isdigit((unsigned char)text[0]) ? text[0] - '0' : -1;
}

// The -1 in choice equals what Digit returns for a setting without a digit, so until a port is
// chosen the pass sees no change and stops at the negative port.
struct Receiver {
  int port = -1;    // 0 or 6 once chosen
  int choice = -1;  // the TERMINAL.PCPOSTYPE digit it was chosen by
  int type = -1;    // the device type the port was opened for
  bool open = false;
};
Receiver g_receiver;

void ResetParser(int type) {
  if (type == 1) ParseExtDevScale(NULL, 0);
  if (type == 2) ParseExtDevTlvFrame(NULL, 0);
}

void Feed(int type, const unsigned char *bytes, int n) {
  switch (type) {
    case 1: ParseExtDevScale(bytes, n); break;
    case 2: ParseExtDevTlvFrame(bytes, n); break;
    default: ParseExtDevNone(bytes, n); break;
  }
}

// Accepts only the exact length, 16 hex digits for 8 bytes, and checks them all before converting.
// On failure out is untouched, so the caller can fill in its default.
bool ReadHex(const char *key, unsigned char *out, int bytes) {
  char text[40] = "";
  GetCfgData(key, text, sizeof text);
  if ((int)strlen(text) != 2 * bytes) return false;
  for (int i = 0; i < 2 * bytes; ++i)
    if (!isxdigit((unsigned char)text[i])) return false;
  ExtDevHexToBin(out, text, bytes);
  return true;
}

}  // namespace

int TakeExtDevAmount(void) {
  // Reading and clearing share one lock; otherwise an amount published between the two would be
  // wiped unseen.
  pthread_mutex_lock(&g_ExtDevMutex);
  int v = g_ExtDevAmount;
  if (v != 0) g_ExtDevAmount = 0;
  pthread_mutex_unlock(&g_ExtDevMutex);
  return v;
}

void ParseExtDevNone(const unsigned char *, int) {}

void ParseExtDevScale(const unsigned char *bytes, int n) {
  // An empty feed means reset, so a caller with nothing received must not call this in the middle
  // of a frame.
  if (!bytes || n <= 0) return ExtDevScaleReset(&g_scale);
  ExtDevScaleFeed(&g_scale, bytes, (size_t)n, PublishWithBeep, NULL);
}

void ParseExtDevTlvFrame(const unsigned char *bytes, int n) {
  if (!bytes || n <= 0) return ExtDevTlvReset(&g_tlv);
  ExtDevTlvFeed(&g_tlv, bytes, (size_t)n, Publish, NULL);
}

void ExtDevHexToBin(unsigned char *dst, const char *hex, int size) {
  memset(dst, 0, (size_t)size);
  // Stops at the first pair that is not hex and leaves the rest zero: "12G4" with size 2 gives
  // 0x12, 0x00. The terminator also stops it, so short text is not read past its end.
  for (int i = 0; i < size && isxdigit((unsigned char)hex[2 * i]) && isxdigit((unsigned char)hex[2 * i + 1]); ++i) {
    char two[3] = {hex[2 * i], hex[2 * i + 1], 0};
    dst[i] = (unsigned char)strtoul(two, NULL, 16);
  }
}

void ReceiverPass(void) {
  Receiver &r = g_receiver;
  // The cash-register mode owns the lines.
  if (GetCfgInt("TRANSACTION.PCPOS") != 0) return;
  const int choice = Digit("TERMINAL.PCPOSTYPE");
  if (choice != r.choice) {
    // Both ports are closed whichever was in use; clearing open makes the code below reopen the
    // chosen one.
    portClose(0);
    portClose(6);
    r.open = false;
    ResetParser(r.type);
    r.choice = choice;
    if (choice == 0) r.port = 0;
    if (choice == 1) r.port = 6;
  }
  int type = Digit("TERMINAL.ExternalDeviceTYPE");
  if (type != 1 && type != 2) type = 0;
  if (type == 0) {
    ResetParser(r.type);
    // Recording 0 makes a later return to type 1 or 2 count as a change, which reopens the port
    // and resets the parser.
    r.type = 0;
    return;
  }
  if (r.port < 0) return;
  // Also true after a failed open, so opening is retried on each pass. The two types run at
  // different speeds, so a change of type needs a reopen, and half a frame from before it must be
  // dropped.
  if (type != r.type || !r.open) {
    portClose(r.port);
    r.open = portOpen(r.port, type == 1 ? "38400,8,n,1" : "9600,8,n,1") == 0;
    r.type = type;
    ResetParser(type);
    if (!r.open) return;
  }
  unsigned char buf[100];
  int n = 0;
  // Takes at most 99 bytes per pass; what remains waits for the next one. Bytes read before an
  // error are still fed.
  while (n < 99 && portCheckRecvBuf(r.port) == 1) {
    if (portRecv(r.port, &buf[n], 20) != 0) break;
    ++n;
  }
  // The check for n keeps an idle line from resetting a half-received frame.
  if (n > 0) Feed(type, buf, n);
}

void *receiver(void *) {
  for (;;) {
    ReceiverPass();
    sysDelayMs(100);
  }
  return NULL;
}

void StartReceiverThread(void) {
  static pthread_once_t once = PTHREAD_ONCE_INIT;
  // Repeated calls start no second thread, which matters because g_receiver and the parser states
  // have no lock of their own.
  pthread_once(&once, [] {
    pthread_t t;
    if (pthread_create(&t, NULL, receiver, NULL) == 0) pthread_detach(t);
  });
}

void CalcScramblerFromSettings(CalcScrambler *s) {
  // Defaults of this terminal's own, for calculators set up to match them.
  static const unsigned char kTable[8] = {0x5A, 0x3C, 0x96, 0xE1, 0x0F, 0x7B, 0x24, 0xD8};
  // Each setting falls back on its own. Both tables default to the same bytes, since XOR with the
  // same table undoes itself.
  if (!ReadHex("TERMINAL.CALCUNSCRAMBLETABLE", s->unscrambleTable, 8)) memcpy(s->unscrambleTable, kTable, 8);
  if (!ReadHex("TERMINAL.CALCSCRAMBLETABLE", s->scrambleTable, 8)) memcpy(s->scrambleTable, kTable, 8);
  if (!ReadHex("TERMINAL.CALCCONST1", &s->first, 1)) s->first = 0xA5;
  if (!ReadHex("TERMINAL.CALCCONST2", &s->second, 1)) s->second = 0x3E;
}

void DispCalcIdle(void) {
  DispDeviceModeIdle(Bmp_Display_calc, false);
  ResetTran();
  // Closed first so that the port comes back with the calculator's line settings, whatever it was
  // opened with before.
  portClose(0);
  portOpen(0, "115200,8,n,1,n");
}
