// The transaction journal: flat files of whole 9,900-byte record images, one
// per id, each with its own lock and a cursor shared by all callers.
#pragma once
#include <pthread.h>
#include <stdio.h>

#include "TranObj.h"

enum JournalId {
  JOURNAL_TRAN = 0,      // journalled transactions
  JOURNAL_OFFLINE = 1,   // offline vouchers; nothing writes it
  JOURNAL_ADVICE = 2,    // advices waiting to be sent
  JOURNAL_LASTTKT = 3,   // last tickets
  JOURNAL_REVERSAL = 4,  // reversals waiting to be sent
  JOURNAL_NONE = 5,      // no file
  JOURNAL_SCRATCH = 6,   // scratch file of the compaction
  JOURNAL_SETASIDE = 7,  // reversals and advices that can never be packed, kept for support
  JOURNAL_COUNT = 8,
};

// Records dropped from the front of the transaction journal by a compaction.
#define JOURNAL_COMPACT_DROP 1000

extern const char *const REC_FILE_NAME[JOURNAL_COUNT];

struct JournalSlot {
  FILE *stream;
  long size;
  int cursor;
  int count;
};

int Journal_Init(void);
int Journal_Count(int id);
int Journal_First(int id);
int Journal_Last(int id);
int Journal_Next(int id);
int Journal_Prev(int id);
int Journal_Read(int id, void *buffer);
int Journal_Insert(int id, const void *record);
// Clears in a record image what journal id never keeps (track 2, the PIN
// block, the middle of a card number), as Journal_Insert stores it.
void Journal_ScrubForFile(int id, void *record);
int Journal_Insert2(int id, const char *text);
int Journal_Delete(int id, int index);
// Removes the records at the given indexes (as they stand before the call) in
// one rebuild of the file: the count removed, or -1 with the file unchanged.
int Journal_DeleteMany(int id, const int *indexes, int n);
// The caller holds the id's lock or runs alone.
int Journal_Reopen(int id, const char *mode);
int Journal_Open(int id);
int Journal_Clear(int id);
int Journal_Compact(int id);

void ClearTranAndLastTkt(void);
void ClearTranAndLastTkt2(void);
int GetTranCount(void);
void ClearReversalFile(int show);
void ClearAdviceFile(int show);
// The STAN after the last journalled one (overwrites g_TranObj); 1 after 999999.
int GetNextStan(void);
// The same, reading the last record into rec.
int GetNextStanInto(TranObj *rec);
void GetStan(void);
int CountShiftTrans(void);
int CountShiftNoTrans(int shift);
void DeleteShiftTrans(void);
int FillJournalForTest(void);
