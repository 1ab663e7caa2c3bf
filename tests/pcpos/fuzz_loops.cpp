// libFuzzer target: any bytes from the cash register through the mode's
// serial and TCP loops and the serial variant's loop: the framing, the
// request's checks and the answer sent back. The first byte picks the line,
// the framing, the check values and the TCP link's chunks; the rest is what
// the cash register sends. The transactions themselves do not run.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fuzz_line.h"
#include "pos_system.h"
// The mode's loop with its request assembler in reach: each input starts on
// an empty one.
#include "PcPosCycle.cpp"
#include "Timers.h"

int PCPOSSerialLoop(void);

namespace {

std::string g_tcpSent;
size_t g_chunk;

}  // namespace

// The cash register's TCP client: it sends the input in chunks and stays.
int TcpServerStart(void) { return 0; }
int TcpServerStop(void) { return 0; }
int TcpTakeRecv(char *destination, int capacity) {
  if (capacity < 0) abort();
  size_t n = fuzzline::Left();
  if (g_chunk && n > g_chunk) n = g_chunk;
  if (n > (size_t)capacity) n = (size_t)capacity;
  memcpy(destination, fuzzline::g_data + fuzzline::g_at, n);
  fuzzline::g_at += n;
  return (int)n;
}
int TcpClientHeld(void) { return 0; }
int TcpSendToClient(const char *bytes, int length) {
  if (length < 0) abort();
  g_tcpSent.append(bytes, (size_t)length);
  return length;
}

// What the loops call around a request: the terminal and its transactions.
extern "C" int sys_get_sn(char *buf, int len) {
  snprintf(buf, (size_t)len, "%s", "900000000042");
  return 0;
}
int beep(int, int) { return 0; }
extern "C" void magReset(void) {}
int PollMagCardIdle(void) { return -1; }
void DeviceModeRequestDone(int) {}
void DispPCPOSIdle() {}
void StartThreadBeepPinpad(void) {}
int IsScheduleReverse(void) { return 0; }
int bIsDeviceIsReady(void) { return 1; }
int StartPreDial(void) { return 0; }
int StartPreDialSilent(void) { return 0; }
int DispYesNo(const char *, const char *, const char *, const char *, const char *, int) { return 1; }
int SalePCPOS(int) { return 0; }
int SalePCPOSSaleData(int) { return 0; }
int SalePCPOSMedicine(int) { return 0; }
int BillPayTransPCPOS(void) { return 0; }

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  static const char *const kSettings[][2] = {
      {"ACQS._1.HOST.MID", "123456789012345"}, {"ACQS._1.HOST.TID", "12345678"}, {"SALE_ALGORITHM.NO", "3"}};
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
  g_tcpSent.clear();
  g_chunk = pick >> 4;

  const int l = pick & 3, u = (pick >> 2) & 1, c = (pick >> 3) & 1;
  fuzzline::Setting("TERMINAL.PCPOSTYPE", l == 1 ? "1" : l == 2 ? "2" : "0");
  fuzzline::Setting("TRANSACTION.PCPOSVER", u ? "21" : "0");
  fuzzline::Setting("TERMINAL.PCPOSMD5", c ? "1" : "0");

  // The maintenance between requests is not due while the input lasts.
  for (TimeoutTimer *due : {&m_timeoutZAVTMS, &m_timeoutReversVerify, &m_timeoutCheckFileSystem,
                            &m_timeoutCheckRecordCount, &m_timeoutZAVConfig, &m_timeoutZAVTrayAgainConfig})
    StartTimeout(due, 0xF0000000u);
  PcPosAssemblerReset(&g_Tcp, !u);
  g_TcpSpillLen = 0;
  if (l == 3) {
    PCPOSSerialLoop();
    // One answer: a refusal's code or the 300-byte reply.
    if (!fuzzline::g_sent.empty() && fuzzline::g_sent.size() != 4 && fuzzline::g_sent.size() != 300) abort();
  } else {
    PCPOSCycle();
    const std::string &sent = l == 2 ? g_tcpSent : fuzzline::g_sent;
    if (sent.size() > 2048) abort();
  }
  free(bytes);
  return 0;
}
