// Reversals and advices on file until the host has them, and the journal
// checks that keep an approved transaction from being reversed.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "HostCounters.h"
#include "HostDeps.h"
#include "HostEntries.h"
#include "IsoCodec.h"
#include "MsgBox.h"
#include "OnlineEngine.h"
#include "ReqMakers.h"
#include "ZAVUIDisplay.h"
#include "pos_system.h"

int m_FourceTo230;

namespace {

const char *Slot(const TranObj &t, int field) { return reinterpret_cast<const char *>(IsoSlot(t.IsoImage, field)); }

bool Same(const TranObj &a, const TranObj &b, int field, size_t n) {
  return strncmp(Slot(a, field), Slot(b, field), n) == 0;
}

// The transaction of a journal record: STAN, amount and processing code.
bool SameTransaction(const TranObj &a, const TranObj &b) {
  return Same(a, b, 11, 6) && Same(a, b, 4, 12) && Same(a, b, 3, 6);
}

// The same, also on this terminal and on the same day.
bool SameTransactionHere(const TranObj &a, const TranObj &b) {
  return SameTransaction(a, b) && Same(a, b, 41, 8) && strncmp(a.szTranDate, b.szTranDate, sizeof a.szTranDate) == 0;
}

void Key(const TranObj &t, char stan[7], char tid[9]) {
  snprintf(stan, 7, "%.6s", Slot(t, 11));
  snprintf(tid, 9, "%.8s", Slot(t, 41));
}

// Walks journal id (newest first when backwards) until pred holds for a record.
template <typename Pred>
bool AnyRecord(int id, bool backwards, TranObj *scratch, Pred pred) {
  if ((backwards ? Journal_Last(id) : Journal_First(id)) < 0) return false;
  do {
    if (Journal_Read(id, scratch) < 0) return false;
    if (pred(*scratch)) return true;
  } while ((backwards ? Journal_Prev(id) : Journal_Next(id)) >= 0);
  return false;
}

void Restore() {
  g_TranObj = g_BkupTranObj;
  memset(&g_BkupTranObj, 0, sizeof g_BkupTranObj);
}

// Parks the working record and loads the first record of the journal.
bool LoadFirst(int id) {
  g_BkupTranObj = g_TranObj;
  if (Journal_First(id) != 0 || Journal_Read(id, &g_TranObj) < 0) {
    Restore();
    return false;
  }
  return true;
}

// The first record of journal id, the one just sent as the request of
// stan and tid, cannot be packed and never will: it goes to the file of
// records set aside (whole but for track 2 and the PIN block), so that it stops no sale behind it. A record already
// there (a kill between the two steps) is not added twice.
void SetAside(int id, const char *what, const TranObj &sent) {
  char stan[7], tid[9];
  Key(sent, stan, tid);
  TranObj *rec = static_cast<TranObj *>(malloc(sizeof(TranObj)));
  TranObj *kept = static_cast<TranObj *>(malloc(sizeof(TranObj)));
  bool ok = rec && kept && Journal_First(id) == 0 && Journal_Read(id, rec) >= 0 &&
            strncmp(Slot(*rec, 11), stan, 6) == 0 && strncmp(Slot(*rec, 41), tid, 8) == 0;
  // Compared as the file keeps it: without what is never sent again.
  if (ok) Journal_ScrubForFile(JOURNAL_SETASIDE, rec);
  if (ok && !AnyRecord(JOURNAL_SETASIDE, false, kept, [&](const TranObj &t) { return memcmp(&t, rec, sizeof t) == 0; }))
    ok = Journal_Insert(JOURNAL_SETASIDE, rec) >= 0;
  if (ok) ok = Journal_Delete(id, 0) >= 0;
  free(rec);
  free(kept);
  printf("%s %s cannot be packed%s\n", what, stan, ok ? ": set aside" : "");
  if (ok)
    sys_log("zavpos: %s STAN %s terminal %s cannot be packed: set aside in %s", what, stan, tid,
            REC_FILE_NAME[JOURNAL_SETASIDE]);
}

// Whether journal id holds a record of this STAN on this terminal.
bool HasRecordOf(int id, const char *stan, const char *tid, TranObj *scratch) {
  return AnyRecord(id, false, scratch, [&](const TranObj &t) {
    return strncmp(Slot(t, 11), stan, 6) == 0 && strncmp(Slot(t, 41), tid, 8) == 0;
  });
}

}  // namespace

int IsNeverSentRecord(const TranObj *t) {
  const char *pc = Slot(*t, 3);
  return (strncmp(pc, "930000", 7) == 0 && t->nVoucherKind == 2) || strncmp(pc, "320000", 7) == 0 ||
         (strncmp(pc, "370000", 7) == 0 && strncmp(Slot(*t, 0), "01", 2) == 0);
}

int SaveReversalTranData(void) {
  printf("SaveReversalTranData \n");
  return Journal_Insert(JOURNAL_REVERSAL, &g_TranObj) < 0 ? 255 : 0;
}

int SaveVerifyTranData(void) {
  printf("SaveVerifyTranData \n");
  return Journal_Insert(JOURNAL_ADVICE, &g_TranObj) < 0 ? 255 : 0;
}

void DeleteReversalRecord(void) {
  char stan[7], tid[9];
  Key(g_BkupTranObj_Khadamat_Bug, stan, tid);
  DeleteReversalsOf(stan, tid);
}

void SetReversalTran(void) {
  g_TranObj.nOrgTransType = g_TranObj.TransType;
  g_TranObj.TransType = TRANS_REVERSAL;
  MakeReqReversal();
}

void SetVerifyTran(void) {
  g_TranObj.TransType = g_TranObj.TransType == TRANS_TOPUP ? TRANS_TOPUP : TRANS_SALE;
  MakeReqVerify();
}

int IsReversalAlreadyDone(void) {
  if (Journal_Count(JOURNAL_TRAN) <= 0) return 0;
  if (Journal_First(JOURNAL_REVERSAL) != 0 || Journal_Read(JOURNAL_REVERSAL, &g_BkupTranObj_400_Bug_1) < 0) return 0;
  const TranObj &rev = g_BkupTranObj_400_Bug_1;
  auto same = [&](const TranObj &t) { return SameTransactionHere(t, rev); };
  if (AnyRecord(JOURNAL_TRAN, true, &g_BkupTranObj_400_Bug_2, same)) {
    printf("BUG FOUND1 !!!!\n");
    return 1;
  }
  if (AnyRecord(JOURNAL_LASTTKT, false, &g_BkupTranObj_400_Bug_2, same)) {
    printf("BUG FOUND2 !!!!\n");
    return 1;
  }
  return 0;
}

int CheckLastTicketInJournal(void) {
  if (Journal_Count(JOURNAL_TRAN) <= 0) return 1;
  if (Journal_Last(JOURNAL_LASTTKT) < 0 || Journal_Read(JOURNAL_LASTTKT, &g_BkupTranObj_400_Bug_1) < 0) return 0;
  const TranObj &last = g_BkupTranObj_400_Bug_1;
  return AnyRecord(JOURNAL_TRAN, true, &g_BkupTranObj_400_Bug_2,
                   [&](const TranObj &t) {
                     printf(
                         "stan_tran0:%.6s , stan_400:%.6s , amount_tran:%.12s , amount_400:%.12s , resp_tran:%.2s  \n",
                         Slot(t, 11), Slot(last, 11), Slot(t, 4), Slot(last, 4), Slot(t, 39));
                     return SameTransaction(t, last);
                   })
             ? 1
             : 0;
}

// Whether the transaction just saved is missing from the transaction journal.
// It is looked up itself: a last-ticket file that does not hold it (a terminal
// that keeps no last tickets) would make the engine journal it twice.
// Only a record the journal keeps can be missing from it: a declined answer
// is no memory fault.
int IsBug220(void) {
  if (g_TranObj.TransType == TRANS_TOPUP || !SaveTranDataKeeps()) return 0;
  return AnyRecord(JOURNAL_TRAN, true, &g_BkupTranObj_400_Bug_2,
                   [](const TranObj &t) { return SameTransactionHere(t, g_TranObj); })
             ? 0
             : 1;
}

int SendPendingReversal(unsigned char predial) {
  printf("SendPendingReversal \n");
  if (Journal_Count(JOURNAL_REVERSAL) <= 0) return 1;
  if (IsReversalAlreadyDone()) {
    // Only the record found journalled goes; later reversals stay on file.
    char stan[7], tid[9];
    Key(g_BkupTranObj_400_Bug_1, stan, tid);
    // Its advice on file too (a stop between the two appends): the advice
    // is the outcome of a journalled approval, no discrepancy.
    const bool advised = HasRecordOf(JOURNAL_ADVICE, stan, tid, &g_BkupTranObj_400_Bug_2);
    DeleteReversalsOf(stan, tid);
    if (advised) {
      printf("reversal %s dropped: journalled and advised\n", stan);
      return 1;
    }
    UIDispCls();
    DispMsgBoxTimed(MSGBOX_ERROR, nullptr, "*** مغایرت مالی ***", nullptr, 20000);
    return 1;
  }
  if (!LoadFirst(JOURNAL_REVERSAL)) return 1;
  if (IsNeverSentRecord(&g_TranObj)) {
    // Dropped unsent; the running transaction goes on.
    Journal_Delete(JOURNAL_REVERSAL, 0);
    Restore();
    return 1;
  }
  if (predial) StartPreDial();
  char date[16] = "";
  GetDateTime(date, nullptr);
  if (strlen(date) >= 8 && strncmp(date + 6, Slot(g_TranObj, 13) + 2, 2) != 0)
    PutCfgData("TRANSACTION.SCHEDULE_REVERSE", "0", 1);
  printf("MIRIM BARAYE PACK karde REVERSEEEEE\n");
  SetReversalTran();
  const int r = SendRecvPacket(0, 1);
  int result = 0;
  // Delivered only when the answer is the reversal answer for this very record.
  const TranObj &sent = g_BkupTranObj_Khadamat_Bug;
  if (r == E_MAKE_PACKET) {
    SetAside(JOURNAL_REVERSAL, "reversal", sent);
    result = 1;
  } else if (r == 0 && IsAnswerOf(&g_TranObj, &sent)) {
    PutCfgData("TRANSACTION.SCHEDULE_REVERSE", "1", 1);
    char stan[7], tid[9];
    Key(sent, stan, tid);
    // A reversed transaction is never advised: its advice, left by a stop
    // before the journal had it, goes first.
    DeleteJournalRecordsOf(JOURNAL_ADVICE, stan, tid);
    DeleteReversalsOf(stan, tid);
    printf("410 PAK SHODDDDDDDDDDDDDDDDDD \n");
    result = 1;
  }
  Restore();
  return result;
}

namespace {

// An advice whose transaction still has its reversal on file waits for the
// reversal sender to settle which of the two the host gets.
bool ReversalPending(const TranObj &advice) {
  if (Journal_Count(JOURNAL_REVERSAL) <= 0) return false;
  char stan[7], tid[9];
  Key(advice, stan, tid);
  TranObj *scratch = static_cast<TranObj *>(malloc(sizeof(TranObj)));
  const bool pending = !scratch || HasRecordOf(JOURNAL_REVERSAL, stan, tid, scratch);
  free(scratch);
  if (pending) printf("advice %s waits for its reversal\n", stan);
  return pending;
}

// Loads the first advice as its 0220 request into out. 1 ready; 0 nothing to
// send (none on file, dropped unsent, or waiting for its reversal).
int PrepareAdvice(TranObj *out) {
  if (Journal_Count(JOURNAL_ADVICE) <= 0 || !LoadFirst(JOURNAL_ADVICE)) return 0;
  if (IsNeverSentRecord(&g_TranObj)) {
    Journal_Delete(JOURNAL_ADVICE, 0);
    Restore();
    return 0;
  }
  if (ReversalPending(g_TranObj)) {
    Restore();
    return 0;
  }
  SetVerifyTran();
  *out = g_TranObj;
  Restore();
  return 1;
}

// An advice is delivered by its 0230 that is not 91: its record goes. One
// that cannot be packed is set aside and holds up nothing.
bool AdviceDelivered(int r, const TranObj &answer, const TranObj &sent) {
  if (r == E_MAKE_PACKET) {
    SetAside(JOURNAL_ADVICE, "advice", sent);
    return true;
  }
  if (r != 0 || !IsAnswerOf(&answer, &sent) || strncmp(Slot(answer, 39), "91", 2) == 0) return false;
  char stan[7], tid[9];
  Key(sent, stan, tid);
  DeleteJournalRecordsOf(JOURNAL_ADVICE, stan, tid);
  printf("220 Removeeeeeeeeeeee \n");
  __atomic_store_n(&m_FourceTo230, 1, __ATOMIC_RELAXED);
  return true;
}

// The advice sender's own record, request copy and frames.
TranObj g_adviceRec, g_adviceCopy;
unsigned char g_adviceSend[FRAME_BUFF_SIZE], g_adviceRecv[FRAME_BUFF_SIZE], g_adviceTpdu[6];
uint16_t g_adviceSendLen, g_adviceRecvLen;

int SendAdviceRecord(HostExchange &x) { return AdviceDelivered(SendRecvPacketOn(x, false, true), *x.rec, *x.reqCopy); }

}  // namespace

int SendPendingVerify(unsigned char predial) {
  printf("SendPendingVerify \n");
  if (Journal_Count(JOURNAL_ADVICE) <= 0) return 1;
  if (!LoadFirst(JOURNAL_ADVICE)) return 1;
  if (IsNeverSentRecord(&g_TranObj)) {
    Journal_Delete(JOURNAL_ADVICE, 0);
    Restore();
    return 1;
  }
  if (ReversalPending(g_TranObj)) {
    Restore();
    return 0;
  }
  if (predial) StartPreDial();
  SetVerifyTran();
  const int r = SendRecvPacket(0, 1);
  const int result = AdviceDelivered(r, g_TranObj, g_BkupTranObj_Khadamat_Bug) ? 1 : 0;
  Restore();
  return result;
}

int AdviceSenderBusy(void) { return __atomic_load_n(&bIsThreadIsAlive, __ATOMIC_ACQUIRE); }

void *ThreadSendPendingTrans(void *) {
  HostExchange x = {&g_adviceRec, &g_adviceCopy, g_adviceSend, &g_adviceSendLen, g_adviceRecv, &g_adviceRecvLen,
                    g_adviceTpdu, true,          false};
  SendAdviceRecord(x);
  __atomic_store_n(&bIsThreadIsAlive, 0, __ATOMIC_RELEASE);
  return nullptr;
}

int SendPendingTrans(void) {
  printf("*************************SendPendingTrans*************************\n");
  // The advice request is made here, on the flow's thread; the sender then
  // works on its own copy while the flow goes on with g_TranObj.
  if (!PrepareAdvice(&g_adviceRec)) return 0;
  __atomic_store_n(&bIsThreadIsAlive, 1, __ATOMIC_RELEASE);
  if (ThreadRecStart(&ThreadPendingTrx, ThreadSendPendingTrans) != 0)
    __atomic_store_n(&bIsThreadIsAlive, 0, __ATOMIC_RELEASE);
  return 0;
}

void WaitPendingTrans(void) {
  DispMsgBox(MSGBOX_WAITING, "لطفا منتظر بمانید", "لطفا منتظر بمانید", nullptr, 0);
  // A sender that was started is waited for, running yet or not.
  ThreadRecJoin(&ThreadPendingTrx);
}
