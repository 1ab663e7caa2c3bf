// The online engine: one prepared request to the host and its answer back
// into the transaction record, with the link, the reversal and advice
// bookkeeping and the worker threads around it.
#pragma once
#include <stdint.h>

#include "EnginePending.h"
#include "Timers.h"
#include "TranObj.h"
#include "ZAVPOS.h"

// Engine results (kept by the flows in m_ucRetComm for the receipt).
enum {
  E_MAKE_PACKET = 4,
  E_CONNECT = 5,
  E_SEND_PACKET = 6,
  E_RECV_PACKET = 7,
  E_PENDING_REVERSAL = 9,
  E_PENDING_VERIFY = 20,
  E_RECV_PACKET_TIMEOUT = 23,
  E_MEMORY = 24,
};

constexpr int FRAME_BUFF_SIZE = 1024;
extern unsigned char sSendPacketBuff[FRAME_BUFF_SIZE];
extern uint16_t usSendPacketLen;
extern unsigned char sRecvPacketBuff[FRAME_BUFF_SIZE];
extern uint16_t usRecvPacketLen;
// TPDU of the last answer, NUL-terminated.
extern unsigned char stTemp[6];

extern int m_Count_E_Connect;  // link failures while sending, in a row
extern int iCurrentLine;       // IP line tried next (0 or 1)
extern int bIsThreadIsAliveCOM;
extern CommTxnParams g_CommTxnParams;
extern ModemParams g_ModemParams;
extern uint8_t m_ucRetComm;
extern int m_FourceTo230;

// An exchange's working record, request copy and frame buffers. The flow's
// exchange works on g_TranObj and the globals above; the advice sender has
// its own, so that it never touches what the flow is using.
struct HostExchange {
  TranObj *rec;
  TranObj *reqCopy;
  unsigned char *send;
  uint16_t *sendLen;
  unsigned char *recv;
  uint16_t *recvLen;
  unsigned char *tpdu;
  bool quiet;  // no status boxes
  bool flow;   // the flow's own exchange (reversal bookkeeping, matching)
};
HostExchange &FlowExchange(void);

int OnlineCommProc(uint8_t adviceNow, uint8_t prePrint);
int OnlineCommProcNoVerify(uint8_t ignored, uint8_t prePrint);
int OnlineCommProcBill(void);
int OnlineCommProcNaan(void);
int OnlineCommProcGas(void);
int OnlineCommProcFuel(void);
int OnlineCommProcTMSBORLU(void);
int SendRecvPacket(uint8_t withRev, uint8_t firstTry);
int SendRecvPacketOn(HostExchange &x, bool withRev, bool firstTry);
int SendRecvPacketTMS(void);
int makereqpacket(void);
uint8_t SendPacket(const unsigned char *buffer, uint16_t length);
// The byte count, or the link's failure (below 1; low byte 251 a time-out).
int RecvPacket(unsigned char *buffer, uint16_t maximum);
int RecvUnpack(void);
int IsRespMatchRequest(void);
// 1 when the message type answer is the answer to request: 0210 for 0200,
// 0230 for 0220, 0410 for 0400, 0810 for 0800 and so on.
int IsAnswerType(const char *answer, const char *request);
// 1 when answer is the answer to request: its message type, its STAN and its terminal.
int IsAnswerOf(const TranObj *answer, const TranObj *request);
// 1 for the link types that carry a length word.
int IsFramedLink(int commType);

// Link control.
int ConnectHost(int show);
// The same for the acquirer of rec, whose link type it sets.
int ConnectHostFor(TranObj *rec, int show);
int ConnectHost_BORLU_TMS(int show);
int ConnectHost_TMSMaker(int show);
int ConnectHost_TMS(void);
int ConnectHost_Special(int show);
int StartPreDialSilent(void);
int StartPreDial_BORLU_TMS(void);
int StartPreDialModem(void);
int StartPreDial_Special(void);
void *DoPreDial(void *);
void *DoPreDial_BORLU_TMS(void *);
void *DoPreDial_Special(void *);
void *DoDCNetwork(void *);
void FillModemParams(ModemParams *p);

// Reversals and advices.
int SaveReversalTranData(void);
int SaveVerifyTranData(void);
// Removes the reversal records of the request just answered (its STAN and
// terminal identifier); every other record stays.
void DeleteReversalRecord(void);
void DeleteReversalsOf(const char *stan, const char *tid);
// The reversal of the answered transaction in g_TranObj: a flow that journals
// an approval of OnlineCommProcNaan deletes it once the journal has it.
void DeleteReversalOfAnswer(void);
// Removes the records of journal id with that STAN and terminal identifier: the count removed.
int DeleteJournalRecordsOf(int id, const char *stan, const char *tid);
void SetReversalTran(void);
void SetVerifyTran(void);
int IsReversalAlreadyDone(void);
int CheckLastTicketInJournal(void);
int IsBug220(void);
// 1 for the records that are deleted unsent.
int IsNeverSentRecord(const TranObj *t);

// Worker threads.
int SendPendingTrans(void);
int StartThreadPreprintFunc(void);
int StartThreadPreprintMethod(void);
int StartThreadPrintTran(void);
int StartThreadDCNetwork(void);
void WaitPreDial(void);
void WaitPrintTransaction(void);
int ShowPrintingMsg(void);
void *ThreadSendPendingTrans(void *);
void *ThreadPreprintFunc(void *);
void *ThreadPreprintMethod(void *);
void *ThreadPrintTran(void *);
// Waits until no receipt head is being printed from the record.
void WaitPreprintDone(void);
// 1 while the advice sender works.
int AdviceSenderBusy(void);
