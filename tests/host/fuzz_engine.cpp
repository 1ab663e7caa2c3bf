// libFuzzer target: any bytes the host link hands back go through the
// engine's exchange whole: the frame's length word, the unpack, the match with
// the request, and the additional data of the transaction's kind; for the
// operator's kind, through the terminal-management exchange. The first byte
// picks the kind and the link; the rest is what the link received.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "HostCounters.h"
#include "IsoCodec.h"
#include "OnlineEngine.h"
#include "RespAddData.h"
#include "TranObj.h"
#include "fuzz_line.h"

namespace {

struct Kind {
  int type;
  int entryMode;
  int fuelCard;  // 1 fuel card (mode 1), 2 gas card, 3 oil card
};

const Kind kKinds[] = {
    {TRANS_SALE, 0, 0},         {TRANS_SALE, 1, 0},
    {TRANS_BALANCE, 0, 0},      {TRANS_BILL_PAY, 0, 0},
    {TRANS_TOPUP, 0, 0},        {TRANS_QR, 0, 0},
    {TRANS_GAS_SALE, 0, 0},     {TRANS_FUEL_INQUIRY, 0, 2},
    {TRANS_FUEL_INQUIRY, 0, 3}, {TRANS_CAMPAIGN_INQUIRY, 0, 0},
    {TRANS_NAAN_INQUIRY, 0, 0}, {TRANS_SALE, 0, 1},
    {TRANS_REVERSAL, 0, 0},     {TRANS_BORLU_TMS, 0, 0},
    {TRANS_ONLINE_SALE, 0, 0},  {TRANS_SALE_WITH_ID, 0, 0},
};

const unsigned char *g_answer;
size_t g_answerSize;

template <size_t N>
void Terminated(const char (&slot)[N]) {
  if (!memchr(slot, 0, N)) abort();
}

}  // namespace

extern "C" {
int Comms_GetSocketHandle(void) { return 3; }
int Comms_Send(const unsigned char *, int length) { return length > 0 && length <= FRAME_BUFF_SIZE ? 0 : 251; }
int Comms_Recv(unsigned char *buffer, int maximum) {
  if (g_answerSize == 0) return COMMS_RECV_TIMEOUT;
  const size_t n = g_answerSize < (size_t)maximum ? g_answerSize : (size_t)maximum;
  memcpy(buffer, g_answer, n);
  return (int)n;
}
}

// The terminal-management exchange's link is open; no advice sender runs.
int ConnectHost_BORLU_TMS(int) { return 0; }
void WaitPreDial(void) {}
int AdviceSenderBusy(void) { return 1; }

// The campaign's choice of list: the first item, without a screen.
int ListMenu(const char *, int, const char *const *, unsigned int count, int, int, int) { return count ? 0 : -1; }

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  static const char *const kSettings[][2] = {
      {"TRANSACTION.STAN", "123"}, {"ACQS._1.HOST.TID", "12345678"}, {"ACQS._1.HOST.MID", "123456789012345"}};
  fuzzline::Store(kSettings, sizeof kSettings / sizeof kSettings[0]);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || size - 1 > FRAME_BUFF_SIZE) return 0;  // the link hands over no more
  const uint8_t pick = data[0];
  // The answer in a buffer of its own size, so that a read past it is caught.
  unsigned char *answer = static_cast<unsigned char *>(malloc(size));
  memcpy(answer, data + 1, size - 1);
  g_answer = answer;
  g_answerSize = size - 1;

  const Kind &k = kKinds[pick & 0x0F];
  const bool framed = (pick & 0x10) != 0;
  const bool lottery = (pick & 0x40) != 0;
  fuzzline::Setting("TRANSACTION.LOTTERY", lottery ? "1" : "0");
  TranObj &t = g_TranObj;
  memset(&t, 0, sizeof t);
  t.TransType = k.type;
  t.nSaleEntryMode = k.entryMode;
  t.bFuelCardSale = k.fuelCard == 1;
  t.nFuelCardMode = k.fuelCard == 1 ? 1 : 0;
  t.bGasCard = k.fuelCard == 2;
  t.bFuelCard = k.fuelCard == 3;
  t.bIsNeedReconnect = (pick & 0x80) != 0;
  t.nCommType = framed ? COMM_ETH : COMM_MODEM;
  memcpy(t.TPDU, "\x60\x00\x01\x00\x00", 5);
  IsoSetText(t.IsoImage, 0, k.type == TRANS_REVERSAL ? "0400" : k.type == TRANS_BALANCE ? "0100" : "0200");
  IsoSetText(t.IsoImage, 3, "000000");
  IsoSetText(t.IsoImage, 4, "000000050000");
  IsoSetText(t.IsoImage, 41, "12345678");
  IsoSetText(t.IsoImage, 42, "123456789012345");
  // The request's STAN is the one the seeds' answers carry.
  fuzzline::Setting("TRANSACTION.STAN", "123");
  // A reversal kind would put a reversal on file for every answer not its own.
  const bool withRev = (pick & 0x20) != 0 && !IsReversalTranType(k.type);

  HostExchange x = FlowExchange();
  x.quiet = true;
  x.flow = false;
  static TranObj request;
  x.reqCopy = &request;
  const int r = k.type == TRANS_BORLU_TMS ? SendRecvPacketTMS() : SendRecvPacketOn(x, withRev, true);
  if (*x.recvLen > FRAME_BUFF_SIZE) abort();
  if (r == 0) {
    ProcessRespAddData();
    if (g_BalanceTranObj.nCount < 0 || g_BalanceTranObj.nCount > 4) abort();
    for (int i = 0; i < g_BalanceTranObj.nCount; ++i) Terminated(g_BalanceTranObj.rows[i].szBalance);
    Terminated(t.szTopupSerial);
    Terminated(t.szFuelRemain);
  }
  free(answer);
  return 0;
}
