// Worker threads of host messaging: predial (HostConnect.cpp), the advice
// sender (PendingSend.cpp), the receipt pre-print and print, the link release.
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <memory>
#include <new>

#include "Hooks.h"
#include "HostDeps.h"
#include "HostEntries.h"
#include "MsgBox.h"
#include "OnlineEngine.h"

namespace {

// Receipt heads still printing: a receipt drawn meanwhile would come out
// above its own head.
pthread_mutex_t g_preprintLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_preprintDone = PTHREAD_COND_INITIALIZER;
// Pre-prints started and not yet ended. It is read and changed only under g_preprintLock.
int g_preprintBusy;

// Balances one increment of g_preprintBusy, from the thread when it ends or from the starter when
// no thread came up. A missed call would leave WaitPreprintDone blocked for good.
void PreprintEnded() {
  pthread_mutex_lock(&g_preprintLock);
  g_preprintBusy--;
  pthread_cond_broadcast(&g_preprintDone);
  pthread_mutex_unlock(&g_preprintLock);
}

// A print thread's own record and result, copied on the flow's thread when the
// print starts: the flow may reuse g_TranObj at once.
struct ReceiptJob {
  TranObj rec;
  int result;
};

ReceiptJob *TakeReceiptJob() {
  ReceiptJob *job = new (std::nothrow) ReceiptJob;
  if (job) {
    job->rec = g_TranObj;
    job->result = m_ucRetComm;
  }
  return job;
}

// Ownership of the job passes to the thread once it has started, and the thread's unique_ptr frees
// it. When the start fails nobody else holds the job, so it is deleted here.
int StartReceiptJob(ThreadRec *rec, ThreadBody body) {
  ReceiptJob *job = TakeReceiptJob();
  if (!job) return -1;
  if (ThreadRecStartWith(rec, body, job) == 0) return 0;
  delete job;
  return -1;
}

}  // namespace

void *ThreadPreprintFunc(void *arg) {
  std::unique_ptr<ReceiptJob> job(static_cast<ReceiptJob *>(arg));
  if (job) {
    usleep(1000);
    // Declared after job and inside the block, so the scope ends before the record it points at is
    // freed.
    TranRecScope own(&job->rec);
    g_Hooks.PrePrintTrans(job->rec.TransType);
  }
  PreprintEnded();
  return nullptr;
}

void *ThreadPreprintMethod(void *) { return nullptr; }

// The count is tested again after each wake-up, because a broadcast for one finished head says
// nothing of the others.
void WaitPreprintDone(void) {
  pthread_mutex_lock(&g_preprintLock);
  while (g_preprintBusy > 0) pthread_cond_wait(&g_preprintDone, &g_preprintLock);
  pthread_mutex_unlock(&g_preprintLock);
}

int StartThreadPreprintFunc(void) {
  char first[4] = "";
  GetCfgData("TERMINAL.FIRSTPRINT", first, sizeof first);
  if (first[0] != '1') return 0;
  pthread_mutex_lock(&g_preprintLock);
  // Raised before the thread starts. Raised afterwards, a quick thread could lower the count
  // first, and a waiter could see 0 while a head is about to print.
  g_preprintBusy++;
  pthread_mutex_unlock(&g_preprintLock);
  if (StartReceiptJob(&ThreadPreprint, ThreadPreprintFunc) != 0) PreprintEnded();
  return 0;
}

int StartThreadPreprintMethod(void) { return ThreadRecStart(&ThreadPreprint, ThreadPreprintMethod); }

void *ThreadPrintTran(void *arg) {
  std::unique_ptr<ReceiptJob> job(static_cast<ReceiptJob *>(arg));
  if (!job) return nullptr;
  TranRecScope own(&job->rec);
  g_Hooks.PrintTransaction(job->result);
  return nullptr;
}

int StartThreadPrintTran(void) {
  memset(&g_BkupTranObj_Temp, 0, sizeof g_BkupTranObj_Temp);
  g_BkupTranObj_Temp = g_TranObj;
  printf("AsyncP_g_TranObj.transType:%d****\n", g_TranObj.TransType);
  return StartReceiptJob(&ThreadPrintTransaction, ThreadPrintTran);
}

void WaitPrintTransaction(void) {
  // The lock covers only the read of the flag. It is released before the join, so it is not held
  // for the length of a print.
  pthread_mutex_lock(&ThreadPrintTransaction.lock);
  const bool running = ThreadPrintTransaction.running;
  pthread_mutex_unlock(&ThreadPrintTransaction.lock);
  if (!running) return;
  DispMsgBox(MSGBOX_WAITING, nullptr, "در حال چاپ", nullptr, 0);
  ThreadRecJoin(&ThreadPrintTransaction);
}

int StartThreadDCNetwork(void) { return ThreadRecStart(&ThreadDCNetwork, DoDCNetwork); }

int ShowPrintingMsg(void) {
  DispMsgBox(MSGBOX_WAITING, nullptr, "در حال چاپ", nullptr, 0);
  return 0;
}
