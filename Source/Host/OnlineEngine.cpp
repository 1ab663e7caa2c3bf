#include "OnlineEngine.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <initializer_list>

#include "Dump.h"
#include "Hooks.h"
#include "HostCounters.h"
#include "HostDeps.h"
#include "HostEntries.h"
#include "IsoCodec.h"
#include "MsgBox.h"
#include "ReqHeader.h"
#include "ReqMakers.h"
#include "ZAVUIDisplay.h"
#include "system.h"

unsigned char sSendPacketBuff[FRAME_BUFF_SIZE];
uint16_t usSendPacketLen;
unsigned char sRecvPacketBuff[FRAME_BUFF_SIZE];
uint16_t usRecvPacketLen;
unsigned char stTemp[6];
uint8_t m_ucRetComm;

namespace {

constexpr const char *kProcessing = "در حال پردازش";

bool In(int v, std::initializer_list<int> set) {
  for (int s : set)
    if (s == v) return true;
  return false;
}

const char *Slot(const TranObj &t, int field) { return reinterpret_cast<const char *>(IsoSlot(t.IsoImage, field)); }

void ErrorBox(const char *line) { DispMsgBox(MSGBOX_ERROR, kProcessing, line, nullptr, 1000); }

void MemoryFailure() {
  UIDispCls();
  DispMsgBoxTimed(MSGBOX_ERROR, nullptr, "حافظه دستگاه مشکل دارد", nullptr, 20000);
  m_bIsBadFile = 1;
}

void SwitchLine() { iCurrentLine = iCurrentLine > 1 ? 0 : 1 - iCurrentLine; }

// The reversal record of the running request, once it is on file: removed
// only after the answer's bookkeeping, so that a power cut in between leaves
// the reversal rather than nothing.
bool g_deferReversalDelete;
bool g_reversalToDelete;
char g_revStan[7], g_revTid[9];

int PackOn(HostExchange &x) {
  TranObj &t = *x.rec;
  unsigned char *img = t.IsoImage;
  if (strncmp(Slot(t, 0), "0220", 5) != 0 && strncmp(Slot(t, 0), "0400", 5) != 0) {
    char stan[8];
    snprintf(stan, sizeof stan, "%06d", CurrentStan());
    IsoSetText(img, 11, stan);
  }
  printf("trace  1:%s , g_TranObj.TransType:%d \n", Slot(t, 11), t.TransType);
  memcpy(IsoSlot(img, 24), t.NII, 2);
  memset(x.send, 0, FRAME_BUFF_SIZE);
  memset(x.recv, 0, FRAME_BUFF_SIZE);
  *x.recvLen = 0;
  *x.sendLen = 0;
  unsigned char work[FRAME_BUFF_SIZE];
  unsigned short len = 0;
  const int r = IsoPack(g_IsoFieldDefinition, img, work, &len, ISO_MAX_MESSAGE_LEN);
  printf("makereqpacket \n");
  if (r < 0) return r;
  memcpy(x.send, t.TPDU, 5);
  memcpy(x.send + 5, work, len);
  *x.sendLen = static_cast<uint16_t>(len + 5);
  printf("trace  2:%s \n", Slot(t, 0));
  return 0;
}

uint8_t SendOn(HostExchange &x) {
  if (!x.quiet)
    DispMsgBox(MSGBOX_SEND_RECEIVE, nullptr,
               x.rec->TransType == TRANS_REVERSAL ? "ارسال تراکنش اصلاحیه" : "در حال ارسال", nullptr, 0);
  printf("SendPacket().....\n");
  DumpHexData(x.send, *x.sendLen);
  return static_cast<uint8_t>(Comms_Send(x.send, *x.sendLen) & 0xFF);
}

// A failure comes back as the link's own value (below 1), so that a count
// of 251 bytes never reads as a time-out.
int RecvOn(HostExchange &x, unsigned char *buffer, uint16_t maximum) {
  if (!x.quiet)
    DispMsgBox(MSGBOX_SEND_RECEIVE, nullptr,
               x.rec->TransType == TRANS_REVERSAL ? "دریافت پاسخ اصلاحیه" : "در حال دریافت", nullptr, 0);
  const int n = Comms_Recv(buffer, maximum);
  if (n > 0 && !In(x.rec->TransType, {29, 11, 10, 12, 7, 34, 36})) DumpHexData(buffer, n);
  return n;
}

int UnpackOn(HostExchange &x) {
  if (*x.recvLen < 9) return -1;
  memcpy(x.tpdu, x.recv, 5);
  x.tpdu[5] = 0;
  const int r =
      IsoUnpack(g_IsoFieldDefinition, x.recv + 5, static_cast<unsigned short>(*x.recvLen - 5), x.rec->IsoImage);
  if (r != 0 || IsoSlot(x.rec->IsoImage, 39)[0] == 0) return -1;
  return 0;
}

bool Approved(const TranObj &t) { return memcmp(Slot(t, 39), "00", 2) == 0; }

// An amount text of 1 to 12 digits.
bool AmountDigits(const char *s) {
  const size_t n = strnlen(s, 13);
  if (n == 0 || n > 12) return false;
  for (size_t i = 0; i < n; ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// The same number, whatever leading zeros either text has.
bool SameAmount(const char *a, const char *b) {
  while (*a == '0') ++a;
  while (*b == '0') ++b;
  return strncmp(a, b, 12) == 0;
}

// Where a flow reads the host's amount: the inquiries and authorisations (0100:
// bill, fuel, gas, bread, online purchase, campaign), the balances (processing
// code 31) and the rest that a declined fuel card leaves to pay. A QR purchase
// is an 0100 that keeps its own amount.
bool AnswerNamesAmount(const TranObj &q, const TranObj &a) {
  if (q.TransType == TRANS_QR) return false;
  if (strncmp(Slot(q, 0), "0100", 4) == 0 || strncmp(Slot(q, 3), "31", 2) == 0) return true;
  return q.bFuelCardSale && q.nFuelCardMode == 1 && !Approved(a);
}

// Settles field 4 of the answer a against the request q: the answer's amount
// stays only where a flow reads it, and only as digits; anywhere else the
// request's is kept, and an approval of another amount is no answer to it.
bool AmountAgrees(TranObj &a, const TranObj &q) {
  const bool given = BitmapTestBit(IsoSlot(a.IsoImage, 1), 4);
  if (!given) return true;
  const bool digits = AmountDigits(Slot(a, 4));
  if (AnswerNamesAmount(q, a)) return digits;
  const bool same = digits && SameAmount(Slot(a, 4), Slot(q, 4));
  memcpy(IsoSlot(a.IsoImage, 4), IsoSlot(q.IsoImage, 4), IsoSlotMaxLen(4) + 2);
  return same || !Approved(a);
}

// Whether the answer belongs to the request copy: its message type the
// request's answer, its STAN (a bill payment's may differ), its terminal and
// its amount. keepCopies leaves both copies as they are.
int MatchOn(HostExchange &x, bool keepCopies = false) {
  TranObj &a = *x.rec, &q = *x.reqCopy;
  const bool sameStan = memcmp(Slot(a, 11), Slot(q, 11), 6) == 0;
  const bool ours =
      IsAnswerOf(&a, &q) || (a.TransType == TRANS_BILL_PAY && !sameStan && IsAnswerType(Slot(a, 0), Slot(q, 0)) &&
                             strncmp(Slot(a, 41), Slot(q, 41), 8) == 0);
  const bool match = ours && AmountAgrees(a, q);
  auto clear = [&] {
    if (keepCopies) return;
    if (x.flow) memset(&g_BkupTranObj, 0, sizeof g_BkupTranObj);
    memset(&q, 0, sizeof q);
  };
  if (!match) {
    // Nothing of an answer that is not ours reaches the record.
    memcpy(a.IsoImage, q.IsoImage, sizeof a.IsoImage);
    clear();
    return 0;
  }
  if (sameStan) {
    clear();
  } else {
    char s[7];
    memcpy(s, Slot(q, 11), 6);
    s[6] = 0;
    char next[8];
    snprintf(next, sizeof next, "%06d", NextStan(atoi(s)));
    if (memcmp(Slot(a, 11), next, 6) == 0) clear();
  }
  return 1;
}

}  // namespace

int IsAnswerType(const char *answer, const char *request) {
  for (int i = 0; i < 4; ++i)
    if (answer[i] < '0' || answer[i] > '9' || request[i] < '0' || request[i] > '9') return 0;
  return answer[0] == request[0] && answer[1] == request[1] && (request[2] - '0') % 2 == 0 &&
         answer[2] == request[2] + 1 && answer[3] == request[3];
}

int IsAnswerOf(const TranObj *answer, const TranObj *request) {
  return IsAnswerType(Slot(*answer, 0), Slot(*request, 0)) && strncmp(Slot(*answer, 11), Slot(*request, 11), 6) == 0 &&
         strncmp(Slot(*answer, 41), Slot(*request, 41), 8) == 0;
}

int DeleteJournalRecordsOf(int id, const char *stan, const char *tid) {
  const int count = Journal_Count(id);
  if (count <= 0) return 0;
  TranObj *rec = static_cast<TranObj *>(malloc(sizeof(TranObj)));
  int *drop = static_cast<int *>(malloc(sizeof(int) * static_cast<size_t>(count)));
  int n = 0;
  if (rec && drop && Journal_First(id) == 0) {
    do {
      const int at = Journal_Read(id, rec);
      if (at < 0) break;
      if (memcmp(Slot(*rec, 11), stan, 6) == 0 && memcmp(Slot(*rec, 41), tid, strlen(tid)) == 0 && n < count)
        drop[n++] = at;
    } while (Journal_Next(id) >= 0);
  }
  const int removed = n > 0 ? Journal_DeleteMany(id, drop, n) : 0;
  free(rec);
  free(drop);
  return removed;
}

void DeleteReversalsOf(const char *stan, const char *tid) { DeleteJournalRecordsOf(JOURNAL_REVERSAL, stan, tid); }

void DeleteReversalOfAnswer(void) {
  char stan[7], tid[9];
  snprintf(stan, sizeof stan, "%.6s", Slot(g_TranObj, 11));
  snprintf(tid, sizeof tid, "%.8s", Slot(g_TranObj, 41));
  DeleteReversalsOf(stan, tid);
}

int IsFramedLink(int commType) { return In(commType, {4, 8, 16, 32}); }

HostExchange &FlowExchange(void) {
  static HostExchange x = {&g_TranObj,
                           &g_BkupTranObj_Khadamat_Bug,
                           sSendPacketBuff,
                           &usSendPacketLen,
                           sRecvPacketBuff,
                           &usRecvPacketLen,
                           stTemp,
                           false,
                           true};
  return x;
}

int makereqpacket(void) { return PackOn(FlowExchange()); }

uint8_t SendPacket(const unsigned char *buffer, uint16_t length) {
  HostExchange x = FlowExchange();
  x.send = const_cast<unsigned char *>(buffer);
  x.sendLen = &length;
  x.quiet = AdviceSenderBusy();
  return SendOn(x);
}

int RecvPacket(unsigned char *buffer, uint16_t maximum) {
  HostExchange x = FlowExchange();
  x.quiet = AdviceSenderBusy();
  return RecvOn(x, buffer, maximum);
}

int RecvUnpack(void) { return UnpackOn(FlowExchange()); }

int IsRespMatchRequest(void) { return MatchOn(FlowExchange()); }

int SendRecvPacket(uint8_t withRev, uint8_t firstTry) { return SendRecvPacketOn(FlowExchange(), withRev, firstTry); }

int SendRecvPacketOn(HostExchange &x, bool withRev, bool firstTry) {
  TranObj &t = *x.rec;
  if (x.flow) {
    WaitPreDial();
  }
  // Nothing connected ahead (predial off, or the link was dropped): connect now.
  if (Comms_GetSocketHandle() < 0) ConnectHostFor(x.rec, x.quiet ? 0 : 1);
  // The framing is that of the link that is open, however it was opened.
  else if (g_CommTxnParams.ucCommType != COMM_NONE) x.rec->nCommType = g_CommTxnParams.ucCommType;
  const int type = t.TransType;
  const bool stanType = IsStanTranType(type);
  if (!firstTry && stanType) DecStan();
  const int packed = PackOn(x);
  if (packed >= 0) {
    // The answer must bring its own response code: a stale one never reads as approval.
    memset(IsoSlot(t.IsoImage, 39), 0, IsoSlotMaxLen(39) + 2);
    // Nor its approval code: one the answer does not give is not there.
    if (!BitmapTestBit(IsoSlot(t.IsoImage, 1), 38)) memset(IsoSlot(t.IsoImage, 38), 0, IsoSlotMaxLen(38) + 2);
  }
  *x.reqCopy = t;
  if (packed < 0) {
    if (stanType) IncStan();
    printf("E_MAKE_PACKET...\n");
    return E_MAKE_PACKET;
  }
  memset(t.RespCode, 0, sizeof t.RespCode);
  const bool framed = IsFramedLink(t.nCommType);
  if (framed) {
    if (*x.sendLen + 2 > FRAME_BUFF_SIZE) return E_MAKE_PACKET;
    memmove(x.send + 2, x.send, *x.sendLen);
    x.send[0] = static_cast<unsigned char>(*x.sendLen >> 8);
    x.send[1] = static_cast<unsigned char>(*x.sendLen);
    *x.sendLen = static_cast<uint16_t>(*x.sendLen + 2);
  }

  // A transaction's reversal is on file, and its STAN used up, before any
  // byte of the request leaves: a power cut during the send leaves a reversal.
  bool reversalStored = false;
  if (withRev) {
    t.bRespRecv = 0;
    if (type != TRANS_REVERSAL && IsReversalTranType(type)) {
      printf("SaveReversalTranData \n");
      if (SaveReversalTranData() != 0) {
        MemoryFailure();
        return E_MEMORY;
      }
      reversalStored = true;
    }
    if (stanType) IncStan();
  }

  const uint8_t r = SendOn(x);
  if (r == COMMS_NOT_CONNECTED || r == COMMS_NOTHING_SENT) {
    SwitchLine();
    // Nothing left the terminal: the request never was.
    if (reversalStored) {
      char stan[7], tid[9];
      snprintf(stan, sizeof stan, "%.6s", Slot(t, 11));
      snprintf(tid, sizeof tid, "%.8s", Slot(t, 41));
      DeleteReversalsOf(stan, tid);
    }
    if (withRev && stanType) DecStan();
    return E_CONNECT;
  }
  if (r >= 243) {
    SwitchLine();
    if (!withRev && stanType) IncStan();
    if (reversalStored) printf("REVERSE SAVE SHODD \n");
    if (m_Count_E_Connect < 5) {
      m_Count_E_Connect++;
    } else {
      m_Count_E_Connect = 0;
      sysReset();
    }
    return E_CONNECT;
  }
  if (r != 0) {
    if (!withRev && stanType) IncStan();
    return E_SEND_PACKET;
  }

  int n = RecvOn(x, x.recv, FRAME_BUFF_SIZE);
  if (n < 1) {
    if ((n & 0xFF) == 251 && type != TRANS_GAS_SALE) {
      printf("ucRet2 == 251 \n");
      return E_RECV_PACKET;
    }
    n = 0;
  }
  *x.recvLen = static_cast<uint16_t>(n);
  if (framed) {
    const int L = n >= 2 ? (x.recv[0] << 8) | x.recv[1] : 0;
    if (x.flow) SetNeedReconnect();
    const bool accept = n >= 2 && (In(type, {7, 14, 13, 12, 29, 34, 36}) || t.bIsNeedReconnect || L + 2 == n);
    if (!accept) {
      printf("E_RECV_PACKET_TIMEOUT#1 \n");
      return E_RECV_PACKET_TIMEOUT;
    }
    // Never more than what arrived, whatever the length word says.
    const int usable = L < n - 2 ? L : n - 2;
    memmove(x.recv, x.recv + 2, static_cast<size_t>(usable));
    memset(x.recv + usable, 0, static_cast<size_t>(FRAME_BUFF_SIZE - usable));
    *x.recvLen = static_cast<uint16_t>(usable);
  }
  if (UnpackOn(x) != 0) {
    if (framed) {
      printf("E_RECV_PACKET_TIMEOUT#2 \n");
      return E_RECV_PACKET_TIMEOUT;
    }
    printf("return E_RECV_PACKET \n");
    return E_RECV_PACKET;
  }
  if (!withRev) return 0;

  t.bRespRecv = 1;
  // A 91 of our own request leaves its reversal on file for later delivery.
  const bool code91 = IsRespCode91(type);
  char stan[7], tid[9];
  snprintf(stan, sizeof stan, "%.6s", Slot(*x.reqCopy, 11));
  snprintf(tid, sizeof tid, "%.8s", Slot(*x.reqCopy, 41));
  if (MatchOn(x, code91)) {
    if (code91) return 0;
    if (g_deferReversalDelete) {
      g_reversalToDelete = true;
      memcpy(g_revStan, stan, sizeof stan);
      memcpy(g_revTid, tid, sizeof tid);
    } else {
      DeleteReversalsOf(stan, tid);
    }
    return 0;
  }
  t.bRespMismatch = 1;
  t.bRespRecv = 0;
  // An answer that is not ours approves nothing, whoever reads it.
  memset(IsoSlot(t.IsoImage, 39), 0, IsoSlotMaxLen(39) + 2);
  memset(t.RespCode, 0, sizeof t.RespCode);
  return type == TRANS_QR ? 0 : E_RECV_PACKET;
}

namespace {

void FinishDeferredReversal() {
  if (g_reversalToDelete) DeleteReversalsOf(g_revStan, g_revTid);
  g_reversalToDelete = false;
}

// Steps 1-6 of an online transaction: pending work first, then the record's host.
int Prepare(uint8_t prePrint) {
  char media[16] = "";
  GetCfgData("TRANSACTION.MEDIA", media, sizeof media);
  InsertShiftNoToTransaction();
  g_BkupTranObj = g_TranObj;
  UIDispCls();
  DispMsgBox(MSGBOX_TRY_CONNECTION, nullptr, "در حال برقراری ارتباط", nullptr, 0);
  if (SendPendingReversal(1) == 0) {
    printf("E3 \n");
    ErrorBox("ارتباط قطع شد");
    bIsRelease = 1;
    return E_PENDING_REVERSAL;
  }
  if (SendPendingVerify(0) == 0) {
    printf("E4 \n");
    ErrorBox("ارتباط قطع شد");
    bIsRelease = 1;
    return E_PENDING_VERIFY;
  }
  char status[8] = "";
  GetCfgData("SALE_TYPE.STATUS", status, sizeof status);
  if (atoi(status) != 0 && g_TranObj.bSaleType) {
    if (!g_TranObj.bFromPcPos) CopyTempCardToTran();
    if (g_TranObj.bSaleType) {
      if (IsSaleType2() || IsSaleType3() || IsSaleType5() || IsSaleType6() || IsSaleType7() || IsSaleType8Alg5()) {
        char nii[8] = "", tpdu[16] = "";
        GetCfgData(ConfigPath("ACQS._%d.HOST.NII", g_TranObj.AcqNo), nii, sizeof nii);
        GetCfgData(ConfigPath("ACQS._%d.HOST.TPDU", g_TranObj.AcqNo), tpdu, sizeof tpdu);
        HexToBytes(nii, g_TranObj.NII, 2);
        HexToBytes(tpdu, g_TranObj.TPDU, 5);
      } else {
        SetTPDUandNIIforSpecialPay();
      }
    }
  }
  char date[16] = "";
  GetDateTime(date, nullptr);
  memset(g_TranObj.szTranDate, 0, sizeof g_TranObj.szTranDate);
  memcpy(g_TranObj.szTranDate, date, strnlen(date, 8));
  // The receipt head prints from a record that is complete by now.
  if (prePrint) {
    g_Hooks.ResetReceiptState();
    StartThreadPreprintFunc();
  }
  return 0;
}

// Step 7: the exchange with its reconnect-and-repeat. -1 goes on to the answer path.
int ExchangeLoop() {
  char media[16] = "";
  GetCfgData("TRANSACTION.MEDIA", media, sizeof media);
  bool reconnected = false;
  bool firstTry = true;
  for (;;) {
    if (!firstTry) {
      // The repeat sends the request as it was, not what the failed answer left.
      g_TranObj = g_BkupTranObj_Khadamat_Bug;
    }
    const int r = SendRecvPacket(1, firstTry);
    if (r == E_SEND_PACKET) {
      ErrorBox("خطا در ارسال");
      DisconnectHostWithMsg(1);
      bIsRelease = 1;
      return r;
    }
    m_bIsCheck400220 = 1;
    if (r == E_CONNECT) {
      if (!strcasecmp(media, "IP") || !strcasecmp(media, "GPRS") || !strcasecmp(media, "WIFI")) {
        ErrorBox("شبکه متصل نیست");
        ScanWifiIfLan();
      } else if (!strcasecmp(media, "DIAL")) {
        ErrorBox("خط وصل نیست");
      }
      bIsRelease = 1;
      StartThreadPreprintMethod();
      return r;
    }
    m_Count_E_Connect = 0;
    int result = r;
    switch (r) {
      case 0: return -1;
      case E_MAKE_PACKET: ErrorBox("قالب پیام دارای اشکال است"); break;
      case E_RECV_PACKET: ErrorBox("اشکال در دریافت اطلاعات"); break;
      case E_RECV_PACKET_TIMEOUT:
        if (!IsFramedLink(g_TranObj.nCommType)) {
          ErrorBox("اشکال در دریافت اطلاعات");
          result = E_RECV_PACKET;
          break;
        }
        if (reconnected || g_TranObj.TransType == 25) {
          ErrorBox(" اشکال در دریافت اطلاعات");
          DisconnectHostWithMsg(1);
          result = E_RECV_PACKET;
          break;
        }
        DisconnectHost(1);
        StartPreDial();
        printf("reconnect4 \n");
        SetNeedReconnect();
        if (In(g_TranObj.TransType, {7, 14, 13}) || g_TranObj.bIsNeedReconnect) {
          printf("reconnect6666...\n");
          reconnected = true;
          firstTry = false;
          continue;
        }
        ErrorBox("اشکال در دریافت اطلاعات");
        break;
      case E_MEMORY:
        printf("E5 \n");
        ErrorBox("ارتباط قطع شد");
        return r;
      default:
        printf("E5 \n");
        ErrorBox("ارتباط قطع شد");
        bIsRelease = 1;
        return r;
    }
    bIsRelease = 1;
    StartThreadPreprintMethod();
    return result;
  }
}

// An approval of an advised kind has its advice on file, flushed, before the
// transaction is journalled and its reversal deleted: a kill at any moment
// leaves the reversal or the advice. Where a kill leaves both, the reversal
// sender keeps the advice of a journalled transaction and the reversal of
// any other, never both. 24 when the advice could not be kept.
bool AdvisedApproval() { return Approved(g_TranObj) && IsVerifyTranType(g_TranObj.TransType); }

int KeepApprovalOnFile() {
  if (!AdvisedApproval()) return 0;
  if (SaveVerifyTranData() != 0) {
    MemoryFailure();
    return E_MEMORY;
  }
  return 0;
}

// Steps 8-9: the bookkeeping every accepted answer gets.
int AnswerBookkeeping() {
  ProcessRespAddData();
  if (const int kept = KeepApprovalOnFile()) return kept;
  if (IsSaveTranType(g_TranObj.TransType)) {
    if (SaveTranData() == 255) {
      MemoryFailure();
      return E_MEMORY;
    }
  }
  // The last ticket goes after the journal: a reversal found there is taken
  // as already done, which must never happen to a transaction not journalled.
  SaveLastTicket();
  if (IsSaveTranType(g_TranObj.TransType) && IsBug220()) {
    printf("******IsBug220****** \n");
    UIDispCls();
    DispMsgBoxTimed(MSGBOX_ERROR, nullptr, "حافظه دستگاه مشکل دارد", nullptr, 20000);
    if (SaveTranData() == 255) {
      MemoryFailure();
      return E_MEMORY;
    }
  }
  SetTranDateTimeFromHost();
  return 0;
}

struct DeferGuard {
  DeferGuard() {
    g_deferReversalDelete = true;
    g_reversalToDelete = false;
  }
  ~DeferGuard() {
    g_deferReversalDelete = false;
    g_reversalToDelete = false;
  }
};

int Online(uint8_t adviceNow, uint8_t prePrint, bool verify) {
  int r = Prepare(prePrint);
  if (r != 0) return r;
  DeferGuard defer;
  r = ExchangeLoop();
  if (r >= 0) return r;
  r = AnswerBookkeeping();
  if (r != 0) return r;
  if (!verify) {
    FinishDeferredReversal();
    StartThreadPreprintMethod();
    return 0;
  }
  if (!Approved(g_TranObj)) {
    FinishDeferredReversal();
    StartThreadPreprintMethod();
    return 0;
  }
  m_bIsCheck400220 = 0;
  if (IsRefInvoiceTranType(g_TranObj.TransType)) IncRefInvoice();
  if (!IsVerifyTranType(g_TranObj.TransType)) {
    FinishDeferredReversal();
    StartThreadPreprintMethod();
    return 0;
  }
  FinishDeferredReversal();
  if (adviceNow) {
    printf("bIsVerfiyWithThread \n");
    SendPendingVerify(0);
  } else {
    SendPendingTrans();
    printf(" else   bIsVerfiyWithThread \n");
  }
  StartThreadPreprintMethod();
  return 0;
}

int Wrapper(void (*maker)(), uint8_t first, const char *console) {
  if (maker) maker();
  DeferGuard defer;
  int r = SendRecvPacket(1, first);
  if (r == 0) r = KeepApprovalOnFile();
  // The flow journals what these bring: an advised approval's reversal goes
  // once it is journalled (DeleteReversalOfAnswer).
  if (r == 0 && !AdvisedApproval()) FinishDeferredReversal();
  if (r != 0) {
    printf("%s", console);
    bIsRelease = 1;
    ErrorBox("ارتباط قطع شد");
  }
  return r;
}

void NaanMaker() {
  printf("Naan3    g_TranObj.TransType:%d \n", g_TranObj.TransType);
  MakeReqNaanSale();
}

}  // namespace

// The receipt head, printing from its own copy meanwhile, is out before the
// caller prints anything below it.
int OnlineCommProc(uint8_t adviceNow, uint8_t prePrint) {
  const int r = Online(adviceNow, prePrint, true);
  WaitPreprintDone();
  return r;
}

int OnlineCommProcNoVerify(uint8_t, uint8_t prePrint) {
  const int r = Online(0, prePrint, false);
  WaitPreprintDone();
  return r;
}

int OnlineCommProcBill(void) { return Wrapper(MakeReqBillPay, 1, "E9 "); }
int OnlineCommProcNaan(void) { return Wrapper(NaanMaker, 0, "E9 "); }
int OnlineCommProcGas(void) { return Wrapper(MakeReqGas, 1, "E8 "); }
int OnlineCommProcFuel(void) { return Wrapper(MakeReqFuel, 1, "E7 "); }

namespace {

// The answer to a terminal-management request: its message type one step
// on, and the request's STAN and terminal carried back.
bool TmsAnswerMatches(const HostExchange &x, const char *mti, const char *stan, const char *tid) {
  const unsigned char *bitmap = x.recv + 5 + 2;
  if (*x.recvLen < 5 + 10 || !BitmapTestBit(bitmap, 11) || !BitmapTestBit(bitmap, 41)) return false;
  char want[12];
  snprintf(want, sizeof want, "%04d", (atoi(mti) + 10) % 10000);
  const TranObj &a = *x.rec;
  return strncmp(Slot(a, 0), want, 4) == 0 && strncmp(Slot(a, 11), stan, 6) == 0 && strncmp(Slot(a, 41), tid, 8) == 0;
}

}  // namespace

int SendRecvPacketTMS(void) {
  WaitPreDial();
  HostExchange &x = FlowExchange();
  // An answer without field 61 must not find the text of an earlier one.
  memset(IsoSlot(g_TranObj.IsoImage, 61), 0, IsoSlotMaxLen(61) + 2);
  if (PackOn(x) < 0) return E_MAKE_PACKET;
  // No response code outlives a failed exchange.
  memset(IsoSlot(g_TranObj.IsoImage, 39), 0, IsoSlotMaxLen(39) + 2);
  char mti[5], stan[7], tid[9];
  snprintf(mti, sizeof mti, "%.4s", Slot(g_TranObj, 0));
  snprintf(stan, sizeof stan, "%.6s", Slot(g_TranObj, 11));
  snprintf(tid, sizeof tid, "%.8s", Slot(g_TranObj, 41));
  if (ConnectHost_BORLU_TMS(1) != 0) return E_CONNECT;
  uint16_t &len = *x.sendLen;
  const bool framed = IsFramedLink(g_TranObj.nCommType);
  if (framed) {
    if (len + 2 > FRAME_BUFF_SIZE) return E_MAKE_PACKET;
    memmove(x.send + 2, x.send, len);
    x.send[0] = static_cast<unsigned char>(len >> 8);
    x.send[1] = static_cast<unsigned char>(len);
    len = static_cast<uint16_t>(len + 2);
  }
  if (SendPacket(x.send, len) != 0) return E_SEND_PACKET;
  int n = RecvPacket(x.recv, FRAME_BUFF_SIZE);
  if (n < 1) return E_RECV_PACKET;
  *x.recvLen = static_cast<uint16_t>(n);
  if (framed) {
    const int L = n >= 2 ? (x.recv[0] << 8) | x.recv[1] : 0;
    if (n < 2 || (!In(g_TranObj.TransType, {7, 14, 13, 11}) && L + 2 != n)) return E_RECV_PACKET;
    const int usable = L < n - 2 ? L : n - 2;
    memmove(x.recv, x.recv + 2, static_cast<size_t>(usable));
    *x.recvLen = static_cast<uint16_t>(usable);
  }
  if (RecvUnpack() != 0) return E_RECV_PACKET;
  if (!TmsAnswerMatches(x, mti, stan, tid)) {
    printf("TMS answer does not match the request %s %s\n", mti, stan);
    memset(IsoSlot(g_TranObj.IsoImage, 39), 0, IsoSlotMaxLen(39) + 2);
    memset(IsoSlot(g_TranObj.IsoImage, 61), 0, IsoSlotMaxLen(61) + 2);
    return E_RECV_PACKET;
  }
  return 0;
}

int OnlineCommProcTMSBORLU(void) {
  const int r = SendRecvPacketTMS();
  if (r != 0) {
    printf("E6 ");
    bIsRelease = 1;
    ErrorBox("ارتباط قطع شد");
    return r;
  }
  ProcessRespAddData();
  return 0;
}
