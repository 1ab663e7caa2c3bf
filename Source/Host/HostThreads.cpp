// Worker threads of host messaging: predial (HostConnect.cpp), the advice
// sender (PendingSend.cpp), the receipt pre-print and print, the link release.
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "HostDeps.h"
#include "HostEntries.h"
#include "MsgBox.h"
#include "OnlineEngine.h"
#include "PrintEntries.h"

int bIsRelease;
int bIsThreadIsAlive;

namespace {

// Receipt heads still printing from the record: the engine writes the answer
// into the record only when none is.
pthread_mutex_t g_preprintLock = PTHREAD_MUTEX_INITIALIZER;
pthread_cond_t g_preprintDone = PTHREAD_COND_INITIALIZER;
int g_preprintBusy;

void PreprintEnded() {
  pthread_mutex_lock(&g_preprintLock);
  g_preprintBusy--;
  pthread_cond_broadcast(&g_preprintDone);
  pthread_mutex_unlock(&g_preprintLock);
}

}  // namespace

void *ThreadPreprintFunc(void *) {
  usleep(1000);
  PrePrintTrans(g_TranObj.TransType);
  PreprintEnded();
  return nullptr;
}

void *ThreadPreprintMethod(void *) { return nullptr; }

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
  g_preprintBusy++;
  pthread_mutex_unlock(&g_preprintLock);
  if (ThreadRecStart(&ThreadPreprint, ThreadPreprintFunc) != 0) PreprintEnded();
  return 0;
}

int StartThreadPreprintMethod(void) { return ThreadRecStart(&ThreadPreprint, ThreadPreprintMethod); }

// The flow hands its record over in g_BkupTranObj_Temp and leaves g_TranObj
// alone until WaitPrintTransaction: the receipt is printed from the record as
// it was handed over.
void *ThreadPrintTran(void *) {
  PrintTransaction(m_ucRetComm);
  return nullptr;
}

int StartThreadPrintTran(void) {
  memset(&g_BkupTranObj_Temp, 0, sizeof g_BkupTranObj_Temp);
  g_BkupTranObj_Temp = g_TranObj;
  printf("AsyncP_g_TranObj.transType:%d****\n", g_TranObj.TransType);
  return ThreadRecStart(&ThreadPrintTransaction, ThreadPrintTran);
}

void WaitPrintTransaction(void) {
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
