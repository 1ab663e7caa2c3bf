// libFuzzer target: any bytes on the PIN pad's line through the master's
// exchanges (the reply into the record) and through the PIN-pad device's loop
// (a command from its master, its answer). The first byte picks the side and
// the command; the rest is what the line delivers.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "Pinpad.h"
#include "PinpadProtocol.h"
#include "TranObj.h"
#include "fuzz_line.h"

int PinpadDeviceLoop(void);

namespace {

// A card as the device's own reader would leave it.
const char kTrack2[] = "6037991234567890=25121010000012345678";

}  // namespace

// Around the exchanges: the card reader, the PIN entry and the screens.
int WaitForCardSwipe(int, int) {
  snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F35), 38, "%s", kTrack2);
  snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F2), 17, "%.16s", kTrack2);
  return 0;
}
int GetPin(void) {
  snprintf(g_TranObj.szPinBlockHex, sizeof g_TranObj.szPinBlockHex, "%s", "1A2B3C4D5E6F7081");
  return 0;
}
int StartPreDial(void) { return 0; }
void StartThreadBeepPinpad(void) {}
void DisplayRespPinpad(void) {}
void DispDeviceModeIdle(const char *, bool) {}
extern "C" int sysSetTime(const BcdDateTime *) { return 0; }

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  static const char *const kSettings[][2] = {{"CARDBINS.COUNT", "1"},
                                             {"CARDBINS.RANGE_1.LOW", "603799"},
                                             {"CARDBINS.RANGE_1.HIGH", "603799"},
                                             {"ACQS.COUNT", "1"},
                                             {"ACQS._1.ISSUERS.COUNT", "1"},
                                             {"ACQS._1.ISSUERS._1.ID", "MELLI"},
                                             {"ACQS._1.ISSUERS._1.BINRANGES.COUNT", "1"},
                                             {"ACQS._1.ISSUERS._1.BINRANGES._1", "RANGE_1"},
                                             {"TERMINAL.PINPADWAIT", "5"}};
  fuzzline::Store(kSettings, sizeof kSettings / sizeof kSettings[0]);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1) return 0;
  const uint8_t pick = data[0];
  // The bytes in a buffer of their own size, so that a read past them is caught.
  unsigned char *bytes = static_cast<unsigned char *>(malloc(size));
  memcpy(bytes, data + 1, size - 1);
  fuzzline::Deliver(bytes, size - 1);
  TranObj &t = g_TranObj;
  memset(&t, 0, sizeof t);
  snprintf(TranSlot(&t, TRAN_SLOT_F4), 13, "%s", "000000150000");

  if (pick & 1) {
    PinpadDeviceLoop();
    // Every answer is one whole frame.
    if (fuzzline::g_sent.size() % PINPAD_FRAME != 0) abort();
  } else {
    const int kind = (pick >> 4) & 3;
    switch ((pick >> 1) % 6) {
      case 0: SendPinpadTrackPin(kind); break;
      case 1: SendPinpadTrack(kind); break;
      case 2: SendPinpadPin(kind); break;
      case 3: SendPinpadEcho(); break;
      case 4: PinpadMasterExchange(PINPAD_MASTER_LOGON, "ZAVLOGON"); break;
      default: SendPinpadBalance(); break;
    }
    if (!memchr(TranSlot(&t, TRAN_SLOT_F2), 0, 21) || !memchr(TranSlot(&t, TRAN_SLOT_F35), 0, 64)) abort();
  }
  free(bytes);
  return 0;
}
