/*
 * Provides polled timeouts and restartable worker threads. A timer only stores its start tick and
 * period, so nothing fires by itself; callers start it and later ask whether it has expired.
 * Thread starts and joins go through a record whose mutex guards its handle and flags.
 */
#include "Timers.h"

#include <stdio.h>

#include "pos_system.h"
#include "system.h"

TimeoutTimer m_timeoutZAVTMS;
TimeoutTimer m_timeoutReversVerify;
TimeoutTimer m_timeoutCheckFileSystem;
TimeoutTimer m_timeoutads;
TimeoutTimer m_timeoutFarsiAll;
TimeoutTimer m_timeoutFarsiInput;
TimeoutTimer m_timeoutPinpad;
TimeoutTimer m_timeoutCheckRecordCount;
TimeoutTimer m_timeoutZAVConfig;
TimeoutTimer m_timeoutZAVTrayAgainConfig;

void StartTimeout(TimeoutTimer *timer, uint32_t periodMs) {
  timer->start = sysGetTimerCount();
  timer->period = periodMs;
}

int IsTimeoutExpired(const TimeoutTimer *timer) {
  // With period 100 and start 0xFFFFFFF0, tick 0x60 gives a difference of 112, so the timer has
  // expired despite the wrap.
  return static_cast<uint32_t>(sysGetTimerCount() - timer->start) > timer->period;
}

// A cleared timer, like one never started, reads as expired whenever the tick count is not 0.
void ClearTimeout(TimeoutTimer *timer) {
  timer->start = 0;
  timer->period = 0;
}

// The advice sender, the receipt printer and the predial are joined by their
// callers; the others are never joined and release themselves.
ThreadRec ThreadPendingTrx = THREAD_REC_INIT(0);
ThreadRec ThreadPreprint = THREAD_REC_INIT(1);
ThreadRec ThreadPrintTransaction = THREAD_REC_INIT(0);
ThreadRec ThreadPredial = THREAD_REC_INIT(0);
ThreadRec ThreadDCNetwork = THREAD_REC_INIT(1);
ThreadRec ThreadDisplayRespCode = THREAD_REC_INIT(1);
ThreadRec ThreadBeep = THREAD_REC_INIT(1);
ThreadRec ThreadPinPad = THREAD_REC_INIT(1);

int ThreadRecStart(ThreadRec *rec, ThreadBody body) { return ThreadRecStartWith(rec, body, NULL); }

int ThreadRecStartWith(ThreadRec *rec, ThreadBody body, void *arg) {
  pthread_mutex_lock(&rec->lock);
  // The wait happens with the lock held, so a restart blocks until the previous body returns. A
  // body must therefore not start or join its own joinable record.
  if (rec->running && !rec->detached) {
    pthread_join(rec->handle, NULL);
  }
  // Cleared before the create, so a failed start leaves no old handle for ThreadRecJoin to join a
  // second time.
  rec->running = 0;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  if (rec->detached) pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t handle;
  int r = pthread_create(&handle, &attr, body, arg);
  pthread_attr_destroy(&attr);
  if (r == 0) {
    rec->handle = handle;
    rec->running = 1;
  }
  pthread_mutex_unlock(&rec->lock);
  return r == 0 ? 0 : -1;
}

void ThreadRecJoin(ThreadRec *rec) {
  pthread_mutex_lock(&rec->lock);
  if (rec->running && !rec->detached) {
    pthread_join(rec->handle, NULL);
    // A second caller waiting on the lock now finds nothing to join and returns.
    rec->running = 0;
  }
  pthread_mutex_unlock(&rec->lock);
}

void *ThreadBeepTranOK(void *) {
  printf("thread ok ");
  fflush(stdout);
  beep(4000, 140);
  beep(3000, 140);
  beep(4000, 140);
  beep(3000, 140);
  return NULL;
}

void *ThreadBeepPinpad(void *) {
  beep(2580, 500);
  return NULL;
}
