// Polled timeout timers on the library's millisecond clock, thread records of
// the worker threads, and the two beep bodies.
#pragma once
#include <pthread.h>
#include <stdint.h>

struct TimeoutTimer {
  uint32_t start;   // tick at which the timer was started
  uint32_t period;  // milliseconds
};

void StartTimeout(TimeoutTimer *timer, uint32_t periodMs);
// 1 when (now - start) > period in unsigned 32-bit milliseconds, which stays
// right across a wrap of the tick counter.
int IsTimeoutExpired(const TimeoutTimer *timer);
void ClearTimeout(TimeoutTimer *timer);

extern TimeoutTimer m_timeoutZAVTMS;
extern TimeoutTimer m_timeoutReversVerify;
extern TimeoutTimer m_timeoutCheckFileSystem;
extern TimeoutTimer m_timeoutads;
extern TimeoutTimer m_timeoutFarsiAll;
extern TimeoutTimer m_timeoutFarsiInput;
extern TimeoutTimer m_timeoutPinpad;
extern TimeoutTimer m_timeoutCheckRecordCount;
extern TimeoutTimer m_timeoutZAVConfig;
extern TimeoutTimer m_timeoutZAVTrayAgainConfig;

typedef void *(*ThreadBody)(void *);

struct ThreadRec {
  pthread_t handle;
  pthread_mutex_t lock;  // serialises start against join of this record
  uint8_t running;       // 1 while a started thread has not been joined
  uint8_t detached;      // nobody joins it: it releases itself when it ends
};

#define THREAD_REC_INIT(detached) \
  { pthread_t(), PTHREAD_MUTEX_INITIALIZER, 0, detached }

// Starts body (no argument) on the record. A joinable record whose last
// thread was not joined yet is joined first, so no handle is ever lost; a
// detached record only keeps the newest handle. 0 started, -1 not.
int ThreadRecStart(ThreadRec *rec, ThreadBody body);
// The same with arg handed to body; on -1 the caller still owns arg.
int ThreadRecStartWith(ThreadRec *rec, ThreadBody body, void *arg);
// Joins the record's thread when one runs; returns at once otherwise, and for
// detached records.
void ThreadRecJoin(ThreadRec *rec);

extern ThreadRec ThreadPendingTrx;
extern ThreadRec ThreadPreprint;
extern ThreadRec ThreadPrintTransaction;
extern ThreadRec ThreadPredial;
extern ThreadRec ThreadDCNetwork;
extern ThreadRec ThreadDisplayRespCode;
extern ThreadRec ThreadBeep;
extern ThreadRec ThreadPinPad;

// Four tones 4000, 3000, 4000, 3000 Hz of 140 ms each.
void *ThreadBeepTranOK(void *ignored);
// 2580 Hz for 500 ms.
void *ThreadBeepPinpad(void *ignored);
