// The journal on real files in a scratch directory.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "Journal.h"
#include "JournalRecs.h"
#include "TestDir.h"
#include "ZAVUIDisplay.h"

namespace {

// Drives the journal through append, walk, read, delete, clear and compaction, and checks both the
// return values and the raw bytes left on disk. Test records carry a serial number in their first
// four bytes, so a read at the cursor tells which record it stands on. Each journal id has its own
// file and cursor, and the walking calls move the cursor that reads use, so a test places it
// first. Where a test writes a journal file directly, it has to open or initialise the journal
// again before using it.
void WriteFile(const char *name, const std::string &bytes) {
  FILE *f = fopen(name, "wb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
  fclose(f);
}

// Returns 0xFFFFFFFF when nothing can be read, so that value must not be used as the serial of a
// test record. The four bytes are copied out in the machine's own byte order.
uint32_t SerialAtCursor(int id) {
  std::string buf(kRec, '\0');
  if (Journal_Read(id, &buf[0]) < 0) return 0xFFFFFFFF;
  uint32_t v;
  memcpy(&v, buf.data(), 4);
  return v;
}

class JournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The display object as start-up makes it, for the compaction's progress box;
    // without a library display its drawing goes nowhere.
    UIDispInit();
    Journal_Init();
  }
  // The cursor on record i (counted from the first).
  static void Seek(int id, int i) {
    // The results of the steps are ignored: a step past the last record fails and leaves the
    // cursor there, so a too large i ends on the last record. A negative i stays on the first.
    Journal_First(id);
    while (i-- > 0) Journal_Next(id);
  }
  void Fill(int id, const std::vector<uint32_t> &serials) {
    // A failed ASSERT here returns from Fill only; the test that called it goes on with fewer
    // records.
    for (uint32_t v : serials) ASSERT_GT(Journal_Insert(id, Rec(v).data()), 0);
  }
  TestDir dir_;
};

TEST_F(JournalTest, InitCreatesTheFilesEmpty) {
  for (const char *name : {"TRANSACTION.DB", "OFFLINE_VOUCHERS.DB", "CONF_ADVICE.DB", "LASTTKT.DB", "REVERSAL.DB"}) {
    struct stat st;
    ASSERT_EQ(stat(name, &st), 0) << name;
    EXPECT_EQ(st.st_size, 0) << name;
  }
  // The scratch file belongs to compaction alone, so initialising must not create it.
  EXPECT_NE(access("TRANSACTION_TMP.DB", F_OK), 0);
}

// On an empty journal the walks and reads answer -1, while a delete answers 0, its count of
// removed records. Callers can't test both kinds of call in the same way.
TEST_F(JournalTest, EmptyJournalHasNoRecordAnywhere) {
  char buf[TRAN_RECORD_SIZE];
  for (int id : {0, 2, 4, 5}) {
    EXPECT_EQ(Journal_Count(id), 0);
    EXPECT_EQ(Journal_First(id), -1);
    EXPECT_EQ(Journal_Last(id), -1);
    EXPECT_EQ(Journal_Next(id), -1);
    EXPECT_EQ(Journal_Prev(id), -1);
    EXPECT_EQ(Journal_Read(id, buf), -1);
    EXPECT_EQ(Journal_Delete(id, -1), 0);
    EXPECT_EQ(Journal_Delete(id, 0), 0);
  }
  // Id 5 has no file at all.
  EXPECT_EQ(Journal_Insert(5, Rec(1).data()), -1);
}

TEST_F(JournalTest, AppendsAreWholeRecordImagesAtFixedPlaces) {
  // An append returns the number of records the file then holds, which is the new record's index
  // plus one.
  EXPECT_EQ(Journal_Insert(0, Rec(10).data()), 1);
  EXPECT_EQ(Journal_Insert(0, Rec(11).data()), 2);
  EXPECT_EQ(Journal_Insert(0, Rec(12).data()), 3);
  EXPECT_EQ(FileBytes("TRANSACTION.DB"), Concat({10, 11, 12}));
  EXPECT_EQ(Journal_Count(0), 3);
  EXPECT_EQ(Journal_Count(2), 0);
}

// Kept transactions hold neither track 2 nor the PIN block, and of a card
// number only its first 6 and last 4 digits; reversals and advices keep what
// their resend sends, and no record keeps the PIN block's hex text.
TEST_F(JournalTest, CardDataAtRest) {
  struct Row {
    const char *name, *pan, *masked;
  } rows[] = {
      {"16 digits", "6037991234567890", "603799******7890"},
      {"19 digits", "6037991234567890123", "603799*********0123"},
      {"13 digits", "5022291234567", "502229***4567"},
      {"10 digits, nothing between", "6037991234", "6037991234"},
  };
  for (const Row &r : rows) {
    SCOPED_TRACE(r.name);
    // Clearing first makes this row's record the only one, so the insert must return 1 and
    // Journal_First must find it at index 0.
    for (int id : {0, 2, 3, 4}) ASSERT_EQ(Journal_Clear(id), 0);
    static TranObj rec;
    memset(&rec, 0, sizeof rec);
    strcpy(TranSlot(&rec, TRAN_SLOT_F2), r.pan);
    strcpy(TranSlot(&rec, TRAN_SLOT_F35), "6037991234567890=29121010000000000");
    // The PIN block is eight raw bytes and not text, hence memcpy with a length where the other
    // fields use strcpy.
    memcpy(TranSlot(&rec, TRAN_SLOT_F52), "\x11\x22\x33\x44\x55\x66\x77\x88", 8);
    strcpy(rec.szPinBlockHex, "1122334455667788");
    // The fuel-card sale's two card numbers.
    strcpy(rec.szFuelCardPan, r.pan);
    strcpy(rec.szFuelCardPanOrg, r.pan);
    for (int id : {0, 2, 3, 4}) ASSERT_EQ(Journal_Insert(id, &rec), 1);
    for (int id : {0, 2, 3, 4}) {
      SCOPED_TRACE(id);
      static TranObj back, expected;
      ASSERT_EQ(Journal_First(id), 0);
      ASSERT_EQ(Journal_Read(id, &back), 0);
      // The expected image starts as the caller's record and gets only the permitted changes, so
      // the memcmp below also catches a change to any unrelated field. Removed fields must be zero
      // over their whole length, not merely start with a zero byte.
      expected = rec;
      memset(expected.szPinBlockHex, 0, sizeof expected.szPinBlockHex);
      if (id == JOURNAL_TRAN || id == JOURNAL_LASTTKT) {
        memset(TranSlot(&expected, TRAN_SLOT_F35), 0, 64);
        memset(TranSlot(&expected, TRAN_SLOT_F52), 0, 10);
        strcpy(TranSlot(&expected, TRAN_SLOT_F2), r.masked);
        strcpy(expected.szFuelCardPan, r.masked);
        strcpy(expected.szFuelCardPanOrg, r.masked);
      }
      // Every other byte as it was.
      EXPECT_EQ(memcmp(&back, &expected, sizeof back), 0);
      // Journals 2 and 4 keep the full number, 0 and 3 the masked one. For 16 digits, 6 + 4 stay
      // and 6 become stars; for 13 digits only 3 do.
      EXPECT_STREQ(TranSlot(&back, TRAN_SLOT_F2), id == 2 || id == 4 ? r.pan : r.masked);
      EXPECT_EQ(back.szPinBlockHex[0], 0);
    }
    // The caller's record is left as it was.
    EXPECT_STREQ(rec.szPinBlockHex, "1122334455667788");
    EXPECT_STREQ(TranSlot(&rec, TRAN_SLOT_F2), r.pan);
  }
}

TEST_F(JournalTest, WalksMoveTheCursorWithinTheRecords) {
  Fill(2, {1, 2, 3});
  EXPECT_EQ(Journal_First(2), 0);
  EXPECT_EQ(SerialAtCursor(2), 1u);
  // A step that fails at either end leaves the cursor where it was, so the following Journal_Next
  // arrives at index 1. Successful steps return the new index.
  EXPECT_EQ(Journal_Prev(2), -1);
  EXPECT_EQ(Journal_Next(2), 1);
  EXPECT_EQ(SerialAtCursor(2), 2u);
  EXPECT_EQ(Journal_Next(2), 2);
  EXPECT_EQ(Journal_Next(2), -1);
  EXPECT_EQ(SerialAtCursor(2), 3u);
  EXPECT_EQ(Journal_Last(2), 2);
  EXPECT_EQ(Journal_Prev(2), 1);
  EXPECT_EQ(Journal_Prev(2), 0);
  EXPECT_EQ(Journal_Prev(2), -1);
  EXPECT_EQ(SerialAtCursor(2), 1u);
}

// Reads come in blocks of records: long walks both ways, jumps, and a read
// after each kind of change must all see the file as it now is.
TEST_F(JournalTest, ReadsSeeEveryRecordAndEveryChange) {
  std::vector<uint32_t> serials;
  // Seventy records with serials 100 to 169, so before any change the record at index i has serial
  // 100 + i.
  for (uint32_t v = 100; v < 170; ++v) serials.push_back(v);
  Fill(4, serials);
  ASSERT_EQ(Journal_First(4), 0);
  for (size_t i = 0;; ++i) {
    ASSERT_EQ(SerialAtCursor(4), serials[i]) << "forward " << i;
    if (Journal_Next(4) < 0) break;
  }
  ASSERT_EQ(Journal_Last(4), 69);
  // The index is unsigned, so the loop relies on Journal_Prev failing at index 0 to leave before i
  // is decremented below zero.
  for (size_t i = 69;; --i) {
    ASSERT_EQ(SerialAtCursor(4), serials[i]) << "backward " << i;
    if (Journal_Prev(4) < 0) break;
  }
  // The changes run in this order on the same journal, each on what the previous one left.
  // Deleting index 6 removes serial 106 and moves 107 there. The tail delete then removes the
  // appended 900, making 169 last again. Taking out indexes 0 to 2 leaves 103, 104, 105, 107, so
  // index 3 holds 107.
  struct Change {
    const char *what;
    std::function<void()> change;
    int at;           // where the read goes after the change (-1: the last record)
    uint32_t serial;  // what it finds there; 0xFFFFFFFF for nothing
  } changes[] = {
      {"append", [] { Journal_Insert(4, Rec(900).data()); }, -1, 900},
      {"middle delete", [] { Journal_Delete(4, 6); }, 6, 107},
      {"tail delete", [] { Journal_Delete(4, Journal_Count(4) - 1); }, -1, 169},
      {"delete many",
       [] {
         int i[] = {0, 1, 2};
         Journal_DeleteMany(4, i, 3);
       },
       3, 107},
      {"clear", [] { Journal_Clear(4); }, 0, 0xFFFFFFFF},
  };
  for (const Change &c : changes) {
    SCOPED_TRACE(c.what);
    // Reads before the change, the last one where the read after it goes.
    for (int i : {Journal_Count(4) - 1, 0, c.at < 0 ? Journal_Count(4) - 1 : c.at}) {
      Seek(4, i);
      SerialAtCursor(4);
    }
    // The read just before this left the target's block in memory; a block that the change failed
    // to discard would show its old serial in the check below.
    c.change();
    Seek(4, c.at < 0 ? Journal_Count(4) - 1 : c.at);
    EXPECT_EQ(SerialAtCursor(4), c.serial);
  }
}

TEST_F(JournalTest, TornTailIsCutAtTheNextOpen) {
  // The 100 extra bytes are less than a record, as if an append had been interrupted. Opening must
  // cut them off, or the next append would start at a place that is not a record boundary.
  WriteFile("REVERSAL.DB", Concat({1, 2, 3}) + std::string(100, 'x'));
  EXPECT_EQ(Journal_Open(4), 0);
  EXPECT_EQ(Journal_Count(4), 3);
  EXPECT_EQ(FileBytes("REVERSAL.DB"), Concat({1, 2, 3}));
  EXPECT_EQ(Journal_Last(4), 2);
  EXPECT_EQ(SerialAtCursor(4), 3u);
}

// A delete keeps the cursor on its record where it can. With the cursor at index 3 (serial 4),
// deleting index 1 moves it to index 2, still serial 4. If the cursor's own record goes, the
// following one takes its place; if that was the last, a read finds nothing. A bad index returns 0
// and changes neither file nor cursor.
TEST_F(JournalTest, DeleteCases) {
  struct Case {
    const char *what;
    std::vector<uint32_t> before;
    int cursor;  // -1: leave at First
    int index;
    int result;
    std::vector<uint32_t> after;
    int cursorAfter;
    uint32_t readAfter;  // serial at the cursor afterwards, 0xFFFFFFFF none
  };
  const Case cases[] = {
      {"only record", {7}, 0, 0, 1, {}, 0, 0xFFFFFFFF},
      {"only record, wrong index", {7}, 0, 1, 0, {7}, 0, 7},
      {"last of 5, cursor on it", {1, 2, 3, 4, 5}, 4, 4, 1, {1, 2, 3, 4}, 4, 0xFFFFFFFF},
      {"record 1 of 5, cursor on 3", {1, 2, 3, 4, 5}, 3, 1, 1, {1, 3, 4, 5}, 2, 4},
      {"record 2 of 5, cursor on it", {1, 2, 3, 4, 5}, 2, 2, 1, {1, 2, 4, 5}, 2, 4},
      {"record 3 of 5, cursor before", {1, 2, 3, 4, 5}, 1, 3, 1, {1, 2, 3, 5}, 1, 2},
      {"first of 5", {1, 2, 3, 4, 5}, 0, 0, 1, {2, 3, 4, 5}, 0, 2},
      {"index past the end", {1, 2}, 0, 2, 0, {1, 2}, 0, 1},
      {"negative index", {1, 2}, 1, -1, 0, {1, 2}, 1, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Journal_Clear(4);
    Fill(4, c.before);
    Journal_First(4);
    for (int i = 0; i < c.cursor; ++i) Journal_Next(4);
    EXPECT_EQ(Journal_Delete(4, c.index), c.result);
    EXPECT_EQ(FileBytes("REVERSAL.DB"), Concat(c.after));
    EXPECT_EQ(Journal_Count(4), static_cast<int>(c.after.size()));
    EXPECT_EQ(SerialAtCursor(4), c.readAfter);
    // The file a delete builds never stays behind.
    EXPECT_NE(access("REVERSAL.DB.new", F_OK), 0);
    (void)c.cursorAfter;
  }
}

TEST_F(JournalTest, DeleteManyRebuildsOnce) {
  Fill(2, {1, 2, 3, 4, 5, 6});
  Journal_First(2);
  for (int i = 0; i < 4; ++i) Journal_Next(2);  // on record 5
  // Order and repeats do not matter, and indexes outside the file are skipped: of these six only
  // 0, 2 and 3 count. Serials 1, 3 and 4 go, and the cursor moves from index 4 to 1, still on
  // serial 5.
  const int doomed[] = {0, 3, 3, 9, -1, 2};
  EXPECT_EQ(Journal_DeleteMany(2, doomed, 6), 3);
  EXPECT_EQ(FileBytes("CONF_ADVICE.DB"), Concat({2, 5, 6}));
  EXPECT_EQ(SerialAtCursor(2), 5u) << "the cursor keeps its record";
  EXPECT_EQ(Journal_DeleteMany(2, doomed, 0), 0);
  EXPECT_EQ(Journal_Count(2), 3);
  const int all[] = {0, 1, 2};
  EXPECT_EQ(Journal_DeleteMany(2, all, 3), 3);
  EXPECT_EQ(FileBytes("CONF_ADVICE.DB"), "");
  EXPECT_EQ(Journal_DeleteMany(5, all, 1), -1);
}

// A write that the file system refuses part way (here the file-size limit).
class SizeLimit {
 public:
  // Without SIG_IGN, a write beyond the limit would end the process by SIGXFSZ; ignored, the write
  // fails with an error the journal can report. The limit holds for every file the process writes,
  // so keep the object's scope small.
  explicit SizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit r = old_;
    // Only the soft limit is lowered; the hard limit stays, which lets the destructor raise it
    // again without privileges.
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~SizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    signal(SIGXFSZ, SIG_DFL);
  }

 private:
  struct rlimit old_;
};

TEST_F(JournalTest, FailedAppendIsReportedAndLeavesTheFileAsItWas) {
  Fill(0, {1, 2});
  {
    // The third record has room for only its first 5000 bytes, so its write stops part way. The
    // partial record must be removed again, or the retry below would not return 3.
    SizeLimit limit(2 * kRec + 5000);
    EXPECT_EQ(Journal_Insert(0, Rec(3).data()), -1);
  }
  EXPECT_EQ(FileBytes("TRANSACTION.DB"), Concat({1, 2}));
  EXPECT_EQ(Journal_Count(0), 2);
  EXPECT_EQ(Journal_Insert(0, Rec(3).data()), 3);
}

TEST_F(JournalTest, FailedMiddleDeleteChangesNothing) {
  Fill(2, {1, 2, 3, 4, 5});
  Journal_First(2);
  Journal_Next(2);
  Journal_Next(2);
  {
    // The file a delete builds cannot grow past two records.
    SizeLimit limit(2 * kRec + 100);
    // Four records would remain, more than the limit allows. A single delete reports the failure
    // as 0, the same as for a bad index, while Journal_DeleteMany below reports -1.
    EXPECT_EQ(Journal_Delete(2, 1), 0);
  }
  EXPECT_EQ(FileBytes("CONF_ADVICE.DB"), Concat({1, 2, 3, 4, 5}));
  EXPECT_EQ(Journal_Count(2), 5);
  EXPECT_EQ(SerialAtCursor(2), 3u);
  EXPECT_NE(access("CONF_ADVICE.DB.new", F_OK), 0);
  {
    SizeLimit limit(2 * kRec + 100);
    const int some[] = {0, 4};
    EXPECT_EQ(Journal_DeleteMany(2, some, 2), -1);
  }
  EXPECT_EQ(FileBytes("CONF_ADVICE.DB"), Concat({1, 2, 3, 4, 5}));
  EXPECT_EQ(SerialAtCursor(2), 3u);
}

TEST_F(JournalTest, ClearEmptiesTheFileAndRewindsTheCursor) {
  Fill(3, {1, 2, 3});
  Journal_Last(3);
  EXPECT_EQ(Journal_Clear(3), 0);
  EXPECT_EQ(FileBytes("LASTTKT.DB"), "");
  EXPECT_EQ(Journal_Count(3), 0);
  EXPECT_EQ(Journal_Insert(3, Rec(9).data()), 1);
  // No Journal_First is needed: the cursor stood on index 2 before the clear, and only a rewound
  // one finds the new record at index 0.
  EXPECT_EQ(SerialAtCursor(3), 9u);
}

// The upper end is not included, and equal ends give an empty list, which the compaction cases
// with nothing kept depend on.
std::vector<uint32_t> Range(uint32_t from, uint32_t to) {
  std::vector<uint32_t> v;
  for (uint32_t i = from; i < to; ++i) v.push_back(i);
  return v;
}

// Compaction drops the oldest 1000 records: of 3500, serials 1001 to 3500 stay, and of 1001 only
// the last. With 1000 or fewer the file ends up empty, and the call still returns 1.
TEST_F(JournalTest, CompactionKeepsTheNewestRecords) {
  struct Case {
    uint32_t count;
    uint32_t kept;
  };
  for (Case c : {Case{3500, 2500}, Case{1001, 1}, Case{1000, 0}, Case{3, 0}}) {
    SCOPED_TRACE(c.count);
    WriteFile("TRANSACTION.DB", Concat(Range(1, c.count + 1)));
    // Whatever an earlier compaction left in the scratch file is not kept.
    WriteFile("TRANSACTION_TMP.DB", Concat({90000, 90001}));
    // The files were replaced behind the journal's back, so it has to be initialised again before
    // its count is right.
    Journal_Init();
    ASSERT_EQ(Journal_Count(0), static_cast<int>(c.count));
    EXPECT_EQ(Journal_Compact(0), 1);
    EXPECT_EQ(FileBytes("TRANSACTION.DB"), Concat(Range(c.count - c.kept + 1, c.count + 1)));
    EXPECT_NE(access("TRANSACTION_TMP.DB", F_OK), 0);
    Journal_Init();
    EXPECT_EQ(Journal_Count(0), static_cast<int>(c.kept));
  }
}

void PutStan(TranObj *t, const char *stan) {
  // The whole slot is cleared first, so a shorter number leaves no digits of the earlier one
  // behind it.
  memset(TranSlot(t, TRAN_SLOT_F11), 0, 8);
  strcpy(TranSlot(t, TRAN_SLOT_F11), stan);
}

TEST_F(JournalTest, NextStanFollowsTheLastJournalledOne) {
  EXPECT_EQ(GetNextStan(), 1);
  struct Case {
    const char *last;
    int next;
  };
  for (Case c : {Case{"000123", 124}, Case{"999998", 999999}, Case{"999999", 1}, Case{"", 1}, Case{"000000", 1}}) {
    SCOPED_TRACE(c.last);
    static TranObj rec;
    memset(&rec, 0, sizeof rec);
    // This earlier record would give 2, so the expected values show that only the last record
    // counts. After 999999 the number restarts at 1, so 0 is never handed out.
    PutStan(&rec, "000001");
    ASSERT_GT(Journal_Insert(0, &rec), 0);
    PutStan(&rec, c.last);
    ASSERT_GT(Journal_Insert(0, &rec), 0);
    EXPECT_EQ(GetNextStan(), c.next);
    // The last record is now the working record.
    EXPECT_EQ(memcmp(&g_TranObj, &rec, sizeof rec), 0);
  }
}

TEST_F(JournalTest, ShiftRecordsAreCounted) {
  EXPECT_EQ(CountShiftTrans(), 0);
  static TranObj rec;
  int shifts[] = {0, 3, 0, 4, 4};
  for (int s : shifts) {
    memset(&rec, 0, sizeof rec);
    rec.nShiftNo = s;
    ASSERT_GT(Journal_Insert(0, &rec), 0);
  }
  EXPECT_EQ(CountShiftTrans(), 3);
  // Counting overwrites the working record: it ends up with the shift of the last record, so a
  // caller must not expect its own data to survive there.
  EXPECT_EQ(g_TranObj.nShiftNo, 4);
}

}  // namespace
