// Journal files. Every change is on storage before it is reported, and a kill
// at any instant leaves a file as it was before or after the change: appends
// are synced and a torn tail is cut at the next open; a delete from the middle
// and a compaction build a new file and rename it over the old one.
#include "Journal.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "LineScreens.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "SafeFile.h"

const char *const REC_FILE_NAME[JOURNAL_COUNT] = {
    "TRANSACTION.DB",     "OFFLINE_VOUCHERS.DB", "CONF_ADVICE.DB", "LASTTKT.DB", "REVERSAL.DB", "",
    "TRANSACTION_TMP.DB", "SET_ASIDE.DB",
};

namespace {

const long kRec = TRAN_RECORD_SIZE;
const int kMsgBoxError = 3;
const int kMsgBoxWaiting = 9;

JournalSlot g_slot[JOURNAL_COUNT];
pthread_mutex_t g_lock[JOURNAL_COUNT] = {
    PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER,
    PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER, PTHREAD_MUTEX_INITIALIZER,
};

bool ValidId(int id) { return id >= 0 && id < JOURNAL_COUNT; }

// Reads go through a block of whole records read at once: a report's walk
// costs one read per block instead of a seek and a read per record. Every
// change to a file ends in a reopen, which empties its block.
const int kBlockRecords = 16;
struct ReadBlock {
  unsigned char *data;
  long first;
  int n;
};
ReadBlock g_block[JOURNAL_COUNT];

struct Locked {
  explicit Locked(int id) : id_(id) { pthread_mutex_lock(&g_lock[id_]); }
  ~Locked() { pthread_mutex_unlock(&g_lock[id_]); }
  int id_;
};

// Name of the file a middle delete builds before it replaces the journal.
void RebuildName(int id, char *out, size_t size) { snprintf(out, size, "%s.new", REC_FILE_NAME[id]); }

void CloseSlot(JournalSlot &s) {
  g_block[&s - g_slot].n = 0;
  if (s.stream) fclose(s.stream);
  s.stream = NULL;
  s.size = 0;
  s.count = 0;
}

bool ReadAt(FILE *f, long index, void *buf) {
  if (fseek(f, index * kRec, SEEK_SET) != 0) return false;
  return fread(buf, 1, kRec, f) == static_cast<size_t>(kRec);
}

// Fills id's block with the records around index, ahead of it on a forward
// walk and behind it on a backward one; false when index is not among them.
bool FillBlock(int id, long index) {
  JournalSlot &s = g_slot[id];
  ReadBlock &b = g_block[id];
  b.n = 0;
  if (!b.data) b.data = static_cast<unsigned char *>(malloc(static_cast<size_t>(kBlockRecords * kRec)));
  if (!b.data) return false;
  long first = index;
  if (index < b.first) first = index - kBlockRecords + 1 < 0 ? 0 : index - kBlockRecords + 1;
  long n = s.count - first < kBlockRecords ? s.count - first : kBlockRecords;
  size_t want = static_cast<size_t>(n * kRec), got = 0;
  while (got < want) {
    ssize_t r = pread(fileno(s.stream), b.data + got, want - got, static_cast<off_t>(first * kRec + (long)got));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  b.first = first;
  b.n = static_cast<int>(got / kRec);
  return index - first < b.n;
}

bool Durable(FILE *f) { return fflush(f) == 0 && fdatasync(fileno(f)) == 0; }

int OpenUnlocked(int id) {
  char stale[600];
  RebuildName(id, stale, sizeof stale);
  unlink(stale);  // left by a delete that was cut short; the journal itself is whole
  Journal_Reopen(id, "ab+");
  int r = Journal_Reopen(id, "rb+");
  g_slot[id].cursor = 0;
  return r;
}

}  // namespace

int Journal_Reopen(int id, const char *mode) {
  if (!ValidId(id)) return -1;
  JournalSlot &s = g_slot[id];
  CloseSlot(s);
  if (!REC_FILE_NAME[id][0]) return -1;
  FILE *f = fopen(REC_FILE_NAME[id], mode);
  if (!f) return -1;
  // Whole records go straight to the file; nothing waits in a buffer that a
  // later close could write after a failure was reported.
  setvbuf(f, NULL, _IONBF, 0);
  if (fseek(f, 0, SEEK_END) != 0) {
    fclose(f);
    return -1;
  }
  long size = ftell(f);
  if (size < 0) {
    fclose(f);
    return -1;
  }
  long torn = size % kRec;
  if (torn != 0 && ftruncate(fileno(f), size - torn) == 0) {
    fdatasync(fileno(f));
    size -= torn;
  }
  s.stream = f;
  s.size = size;
  s.count = static_cast<int>(size / kRec);
  return 0;
}

int Journal_Init(void) {
  for (int id = 0; id < JOURNAL_COUNT; ++id) {
    CloseSlot(g_slot[id]);
    g_slot[id].cursor = 0;
  }
  for (int id = 0; id < JOURNAL_COUNT; ++id)
    if (id != JOURNAL_SCRATCH) Journal_Open(id);
  printf("DB size: %d %d %d %d %d %d  %d %d\n", g_slot[0].count, g_slot[1].count, g_slot[2].count, g_slot[3].count,
         g_slot[4].count, g_slot[5].count, g_slot[6].count, g_slot[7].count);
  return 0;
}

int Journal_Open(int id) {
  if (!ValidId(id)) return -1;
  Locked l(id);
  return OpenUnlocked(id);
}

int Journal_Count(int id) {
  if (!ValidId(id)) return 0;
  Locked l(id);
  return g_slot[id].count;
}

int Journal_First(int id) {
  if (!ValidId(id)) return -1;
  Locked l(id);
  JournalSlot &s = g_slot[id];
  if (s.count <= 0) return -1;
  s.cursor = 0;
  return 0;
}

int Journal_Last(int id) {
  if (!ValidId(id)) return -1;
  Locked l(id);
  JournalSlot &s = g_slot[id];
  if (s.count <= 0) return -1;
  s.cursor = s.count - 1;
  return s.cursor;
}

int Journal_Next(int id) {
  if (!ValidId(id)) return -1;
  Locked l(id);
  JournalSlot &s = g_slot[id];
  if (s.count <= 0 || s.cursor == s.count - 1) return -1;
  s.cursor++;
  return s.cursor;
}

int Journal_Prev(int id) {
  if (!ValidId(id)) return -1;
  Locked l(id);
  JournalSlot &s = g_slot[id];
  if (s.count <= 0 || s.cursor <= 0) return -1;
  s.cursor--;
  return s.cursor;
}

int Journal_Read(int id, void *buffer) {
  if (!ValidId(id) || !buffer) return -1;
  Locked l(id);
  JournalSlot &s = g_slot[id];
  if (!s.stream || s.count <= 0 || s.cursor < 0 || s.cursor >= s.count) return -1;
  ReadBlock &b = g_block[id];
  if ((s.cursor < b.first || s.cursor - b.first >= b.n) && !FillBlock(id, s.cursor)) return -1;
  memcpy(buffer, b.data + (s.cursor - b.first) * kRec, kRec);
  return s.cursor;
}

static int AppendBytes(int id, const void *data, size_t len) {
  JournalSlot &s = g_slot[id];
  if (Journal_Reopen(id, "ab+") != 0) return -1;
  long before = s.size;
  bool ok = fwrite(data, 1, len, s.stream) == len && Durable(s.stream);
  if (ok) {
    Journal_Reopen(id, "ab+");
    return s.count;
  }
  // Take back whatever part of it reached the file: a failed append changes nothing.
  if (ftruncate(fileno(s.stream), before) == 0) fdatasync(fileno(s.stream));
  Journal_Reopen(id, "rb+");
  return -1;
}

static void MaskCardNumber(char *pan, size_t size) {
  const size_t n = strnlen(pan, size);
  for (size_t i = 6; i + 4 < n; ++i) pan[i] = '*';
}

void Journal_ScrubForFile(int id, void *record) {
  if (!record || (id != JOURNAL_TRAN && id != JOURNAL_LASTTKT && id != JOURNAL_REVERSAL && id != JOURNAL_ADVICE &&
                  id != JOURNAL_SETASIDE))
    return;
  TranObj &copy = *static_cast<TranObj *>(record);
  // The 0400 and the 0220 send the PIN block from its field slot; its hex
  // text is needed by no resend.
  memset(copy.szPinBlockHex, 0, sizeof copy.szPinBlockHex);
  if (id == JOURNAL_REVERSAL || id == JOURNAL_ADVICE) return;
  // Kept and set-aside records are never sent again: they need neither track 2
  // nor the PIN block.
  memset(TranSlot(&copy, TRAN_SLOT_F35), 0, 64);
  memset(TranSlot(&copy, TRAN_SLOT_F52), 0, 10);
  if (id == JOURNAL_SETASIDE) return;
  // Nor do the readers of kept ones need more of a card number than its first
  // 6 and last 4 digits.
  MaskCardNumber(TranSlot(&copy, TRAN_SLOT_F2), 21);
  MaskCardNumber(copy.szFuelCardPan, sizeof copy.szFuelCardPan);
  MaskCardNumber(copy.szFuelCardPanOrg, sizeof copy.szFuelCardPanOrg);
}

int Journal_Insert(int id, const void *record) {
  if (!ValidId(id) || !record) return -1;
  Locked l(id);
  if (id != JOURNAL_TRAN && id != JOURNAL_LASTTKT && id != JOURNAL_REVERSAL && id != JOURNAL_ADVICE &&
      id != JOURNAL_SETASIDE)
    return AppendBytes(id, record, kRec);
  TranObj copy;
  memcpy(&copy, record, sizeof copy);
  Journal_ScrubForFile(id, &copy);
  return AppendBytes(id, &copy, kRec);
}

int Journal_Insert2(int id, const char *text) {
  if (!ValidId(id) || !text) return -1;
  Locked l(id);
  return AppendBytes(id, text, strlen(text));
}

// Writes the records not marked in drop[] into a new file and renames it over
// the journal: at every instant the journal is the old file or the new one.
static bool RebuildWithout(int id, const bool *drop) {
  JournalSlot &s = g_slot[id];
  char tmp[600];
  RebuildName(id, tmp, sizeof tmp);
  FILE *out = fopen(tmp, "wb");
  if (!out) return false;
  setvbuf(out, NULL, _IONBF, 0);
  unsigned char buf[TRAN_RECORD_SIZE];
  bool ok = true;
  for (int i = 0; ok && i < s.count; ++i) {
    if (drop[i]) continue;
    ok = ReadAt(s.stream, i, buf) && fwrite(buf, 1, kRec, out) == static_cast<size_t>(kRec);
  }
  ok = ok && Durable(out);
  if (fclose(out) != 0) ok = false;
  if (!ok || rename(tmp, REC_FILE_NAME[id]) != 0) {
    unlink(tmp);
    return false;
  }
  SyncParentDir(REC_FILE_NAME[id]);
  return true;
}

int Journal_DeleteMany(int id, const int *indexes, int n) {
  if (!ValidId(id) || n < 0 || (n > 0 && !indexes)) return -1;
  Locked l(id);
  JournalSlot &s = g_slot[id];
  if (!s.stream) return -1;
  if (n == 0) return 0;
  bool *drop = static_cast<bool *>(calloc(static_cast<size_t>(s.count) + 1, sizeof(bool)));
  if (!drop) return -1;
  int marked = 0, belowCursor = 0;
  for (int k = 0; k < n; ++k) {
    int i = indexes[k];
    if (i < 0 || i >= s.count || drop[i]) continue;
    drop[i] = true;
    marked++;
    if (i < s.cursor) belowCursor++;
  }
  bool ok = marked == 0 || RebuildWithout(id, drop);
  free(drop);
  if (!ok) {
    Journal_Reopen(id, "rb+");
    return -1;
  }
  s.cursor -= belowCursor;
  Journal_Reopen(id, "rb+");
  return marked;
}

int Journal_Delete(int id, int index) {
  if (!ValidId(id)) return 0;
  Locked l(id);
  JournalSlot &s = g_slot[id];
  if (!s.stream || index < 0 || index >= s.count) return 0;
  if (index == s.count - 1) {
    // Cutting the tail is one step; a cursor on the removed record now stands
    // one past the end, so the next read there finds nothing.
    int fd = fileno(s.stream);
    if (ftruncate(fd, s.size - kRec) != 0) return 0;
    fdatasync(fd);
    Journal_Reopen(id, "rb+");
    return 1;
  }
  bool *drop = static_cast<bool *>(calloc(static_cast<size_t>(s.count), sizeof(bool)));
  if (!drop) return 0;
  drop[index] = true;
  bool ok = RebuildWithout(id, drop);
  free(drop);
  if (!ok) {
    Journal_Reopen(id, "rb+");
    return 0;
  }
  // A cursor on the removed record now names the one that followed it.
  if (s.cursor > index) s.cursor--;
  Journal_Reopen(id, "rb+");
  return 1;
}

int Journal_Clear(int id) {
  if (!ValidId(id)) return -1;
  Locked l(id);
  JournalSlot &s = g_slot[id];
  if (s.stream) {
    if (ftruncate(fileno(s.stream), 0) == 0) fdatasync(fileno(s.stream));
  } else if (REC_FILE_NAME[id][0]) {
    if (truncate(REC_FILE_NAME[id], 0) != 0) {
      // Nothing to clear: the file does not exist yet.
    }
  }
  return OpenUnlocked(id);
}

int Journal_Compact(int id) {
  if (!ValidId(id) || id == JOURNAL_SCRATCH || !REC_FILE_NAME[id][0]) return 0;
  Locked src(id);
  Locked scr(JOURNAL_SCRATCH);
  JournalSlot &s = g_slot[id];
  JournalSlot &t = g_slot[JOURNAL_SCRATCH];

  // A fresh scratch file every time, whatever an earlier attempt left in it.
  CloseSlot(t);
  t.stream = fopen(REC_FILE_NAME[JOURNAL_SCRATCH], "wb+");
  if (!t.stream) return 0;
  setvbuf(t.stream, NULL, _IONBF, 0);
  if (Journal_Reopen(id, "rb+") != 0) return 0;

  unsigned char buf[TRAN_RECORD_SIZE];
  const int keep = s.count - JOURNAL_COMPACT_DROP;
  bool shown = false;
  for (int k = 0; k < keep; ++k) {
    int percent = (k + 1) * 100 / keep;
    if (percent % 5 != 0) {
      shown = false;
    } else if (!shown) {
      char line[32];
      snprintf(line, sizeof line, "%d درصد", percent);
      DispMsgBox(kMsgBoxWaiting, NULL, line, "بازسازی اطلاعات", 0);
      shown = true;
    }
    if (!ReadAt(s.stream, JOURNAL_COMPACT_DROP + k, buf)) return 0;
    if (fwrite(buf, 1, kRec, t.stream) != static_cast<size_t>(kRec)) return 0;
  }
  if (!Durable(t.stream)) return 0;
  t.count = keep > 0 ? keep : 0;

  // The slots stay closed: the caller restarts the terminal next.
  CloseSlot(t);
  CloseSlot(s);
  printf(" de8 ");
  fflush(stdout);
  // One rename: the journal is the old file or the new one at every instant.
  if (rename(REC_FILE_NAME[JOURNAL_SCRATCH], REC_FILE_NAME[id]) != 0) {
    Journal_Reopen(id, "rb+");
    return 0;
  }
  SyncParentDir(REC_FILE_NAME[id]);
  return 1;
}

void ClearTranAndLastTkt(void) {
  Journal_Clear(JOURNAL_TRAN);
  Journal_Clear(JOURNAL_LASTTKT);
}

void ClearTranAndLastTkt2(void) { ClearTranAndLastTkt(); }

int GetTranCount(void) { return Journal_Count(JOURNAL_TRAN); }

static void ClearWithNotice(int id, int show, const char *title) {
  int had = Journal_Count(id);
  Journal_Clear(id);
  if (had == 0 && show) DispMsgBox(kMsgBoxError, title, "شماره رکورد پیدا نشد", NULL, 1000);
}

void ClearReversalFile(int show) { ClearWithNotice(JOURNAL_REVERSAL, show, "حذف برگشت"); }

void ClearAdviceFile(int show) { ClearWithNotice(JOURNAL_ADVICE, show, "حذف تسویه"); }

int GetNextStan(void) { return GetNextStanInto(&g_TranObj); }

int GetNextStanInto(TranObj *rec) {
  if (Journal_Last(JOURNAL_TRAN) < 0) return 1;
  if (Journal_Read(JOURNAL_TRAN, rec) < 0) return 1;
  char text[9];
  memcpy(text, TranSlot(rec, TRAN_SLOT_F11), 8);
  text[8] = 0;
  long stan = strtol(text, NULL, 10) + 1;
  // Six digits on the wire: after 999999 the count starts again at 1.
  if (stan < 1 || stan > 999999) stan = 1;
  return static_cast<int>(stan);
}

int CountShiftTrans(void) {
  if (Journal_First(JOURNAL_TRAN) < 0) return 0;
  int n = 0;
  do {
    if (Journal_Read(JOURNAL_TRAN, &g_TranObj) < 0) break;
    if (g_TranObj.nShiftNo != 0) n++;
  } while (Journal_Next(JOURNAL_TRAN) >= 0);
  return n;
}

int FillJournalForTest(void) {
  if (Journal_Count(JOURNAL_TRAN) <= 0) return 0;
  printf("insert file size 1: %d \n", Journal_Count(JOURNAL_TRAN));
  static TranObj rec;
  for (int i = 0; i < 2999; ++i) {
    Journal_First(JOURNAL_TRAN);
    if (Journal_Read(JOURNAL_TRAN, &rec) < 0) break;
    if (Journal_Insert(JOURNAL_TRAN, &rec) < 0) return 255;
  }
  printf("insert file size 2: %d \n", Journal_Count(JOURNAL_TRAN));
  return 0;
}
