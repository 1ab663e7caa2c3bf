// A child process appends, deletes and compacts while the parent kills it at
// random moments; after each kill every journal must be whole, equal to its
// state before or after the operation that was running.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "Journal.h"
#include "JournalRecs.h"
#include "TestDir.h"
#include "ZAVUIDisplay.h"

namespace {

enum OpKind { OP_INSERT, OP_DELETE, OP_COMPACT, OP_CLEAR, OP_DELETE_MANY };

// What the child tells the parent: an operation it starts (done 0) and the same
// operation once it has returned (done 1).
struct Msg {
  // Sent as raw bytes, which works because parent and child are the same program. index applies to
  // a single delete, many to a multiple one, and serial to an insert.
  int32_t kind, id, index;
  int32_t many[4];  // indexes of a multiple delete, -1 unused
  uint32_t serial;
  int32_t done, result;
};

const int kIds[] = {JOURNAL_TRAN, JOURNAL_ADVICE, JOURNAL_LASTTKT, JOURNAL_REVERSAL};

void Send(int fd, const Msg &m) {
  // A message is 40 bytes, and pipe writes this small are atomic, so a kill cannot leave half of
  // one. Exit code 3 shows up in the parent as a child that was not killed.
  if (write(fd, &m, sizeof m) != static_cast<ssize_t>(sizeof m)) _exit(3);
}

// Loops until the parent kills it. A run depends on the seed, but the moment of the kill does not,
// so a seed alone does not repeat a failure exactly.
[[noreturn]] void Child(int fd, uint32_t seed, uint32_t firstSerial) {
  std::mt19937 rng(seed);
  UIDispInit();  // the compaction's progress box draws through it
  Journal_Init();
  uint32_t serial = firstSerial;
  for (;;) {
    Msg m = {};
    int r = static_cast<int>(rng() % 100);
    m.id = kIds[rng() % 4];
    int count = Journal_Count(m.id);
    // An empty journal always gets an insert, which keeps the rng() % count below from dividing by
    // zero.
    if (r < 55 || count == 0) {
      m.kind = OP_INSERT;
      m.serial = serial++;
    } else if (r < 84) {
      m.kind = OP_DELETE_MANY;
      // The same index may be drawn twice, and about half the entries stay unused.
      for (int &i : m.many) i = rng() % 2 ? static_cast<int>(rng() % count) : -1;
    } else if (r < 92) {
      m.kind = OP_DELETE;
      // Mostly from the middle, where the file has to be rebuilt.
      m.index = (rng() % 4 == 0) ? count - 1 : static_cast<int>(rng() % count);
    } else if (r < 97) {
      m.kind = OP_COMPACT;
      m.id = JOURNAL_TRAN;
    } else {
      m.kind = OP_CLEAR;
    }
    // Announced before it runs, so the parent knows what a kill interrupted. A kill after the call
    // returns but before the second Send also counts as interrupted, which is why the finished
    // state is accepted.
    Send(fd, m);
    switch (m.kind) {
      case OP_INSERT: m.result = Journal_Insert(m.id, Rec(m.serial).data()); break;
      case OP_DELETE: m.result = Journal_Delete(m.id, m.index); break;
      case OP_COMPACT: m.result = Journal_Compact(m.id); break;
      case OP_CLEAR: m.result = Journal_Clear(m.id); break;
      case OP_DELETE_MANY: m.result = Journal_DeleteMany(m.id, m.many, 4); break;
    }
    m.done = 1;
    Send(fd, m);
    // The terminal restarts after a compaction.
    if (m.kind == OP_COMPACT) Journal_Init();
  }
}

std::vector<uint32_t> Apply(std::vector<uint32_t> v, const Msg &m) {
  switch (m.kind) {
    case OP_INSERT: v.push_back(m.serial); break;
    case OP_DELETE:
      if (m.index >= 0 && m.index < static_cast<int>(v.size())) v.erase(v.begin() + m.index);
      break;
    // A journal shorter than the drop count ends up empty.
    case OP_COMPACT: v.erase(v.begin(), v.begin() + std::min<size_t>(v.size(), JOURNAL_COMPACT_DROP)); break;
    case OP_CLEAR: v.clear(); break;
    case OP_DELETE_MANY: {
      // The indexes refer to positions before the delete, so entries are marked first and copied
      // afterwards. Order and repeats do not matter: 1, 3, 1 on five records keeps 0, 2 and 4.
      std::vector<bool> drop(v.size());
      for (int i : m.many)
        if (i >= 0 && i < static_cast<int>(v.size())) drop[i] = true;
      std::vector<uint32_t> kept;
      for (size_t i = 0; i < v.size(); ++i)
        if (!drop[i]) kept.push_back(v[i]);
      v = kept;
      break;
    }
  }
  return v;
}

TEST(JournalKill, EveryJournalIsWholeAfterAKillAtAnyMoment) {
  TestDir dir;
  std::vector<uint32_t> model[JOURNAL_COUNT];
  // Enough records in the transaction journal that compaction keeps some.
  uint32_t serial = 1;
  for (int i = 0; i < 1150; ++i) model[JOURNAL_TRAN].push_back(serial++);
  {
    std::string bytes = Concat(model[JOURNAL_TRAN]);
    // Must be the file REC_FILE_NAME gives for JOURNAL_TRAN, since the rounds compare that file
    // with the model.
    FILE *f = fopen("TRANSACTION.DB", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    fclose(f);
  }

  std::mt19937 rng(static_cast<uint32_t>(time(nullptr)));
  const uint32_t baseSeed = rng();
  SCOPED_TRACE("seed " + std::to_string(baseSeed));
  int kills = 0, completed = 0, tornAppends = 0, compactions = 0;
  for (int round = 0; round < 80; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // Empties the output buffers before the fork, so the child holds no copy of pending text that
    // could be printed twice.
    fflush(nullptr);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      // Each round starts its serials 100000 further on, so records of different rounds stay
      // distinct.
      Child(fds[1], baseSeed + round, serial + 100000u * (round + 1));
    }
    // The read loop ends only when no write end is open, so the parent has to close its own.
    close(fds[1]);
    usleep(1000 + rng() % 40000);
    kill(pid, SIGKILL);
    int status = 0;
    // The child must be gone before its files are compared. Messages it had already sent stay in
    // the pipe and are read afterwards.
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself with " << status;
    kills++;

    // Replay what the child finished; at most one operation was under way.
    Msg m, pending = {};
    bool inFlight = false;
    size_t got;
    while ((got = read(fds[0], &m, sizeof m)) == sizeof m) {
      if (m.done) {
        ASSERT_TRUE(inFlight);
        // An operation that reports failure or no change leaves the model alone; a clear is
        // applied whatever it returns.
        bool changes = (m.kind == OP_INSERT && m.result > 0) || (m.kind == OP_DELETE && m.result == 1) ||
                       (m.kind == OP_COMPACT && m.result == 1) || m.kind == OP_CLEAR ||
                       (m.kind == OP_DELETE_MANY && m.result > 0);
        if (changes) model[m.id] = Apply(model[m.id], m);
        if (m.kind == OP_COMPACT) compactions++;
        completed++;
        inFlight = false;
      } else {
        pending = m;
        inFlight = true;
      }
    }
    close(fds[0]);

    for (int id : kIds) {
      SCOPED_TRACE("round " + std::to_string(round) + " journal " + std::to_string(id));
      std::string before = Concat(model[id]);
      // Only the journal of the interrupted operation may be in its later state; the others must
      // equal the model.
      std::vector<uint32_t> afterModel = inFlight && pending.id == id ? Apply(model[id], pending) : model[id];
      std::string after = Concat(afterModel);
      std::string raw = FileBytes(REC_FILE_NAME[id], "");
      // An insert may be cut off partway: the file is longer than before, shorter than after, and
      // its bytes are a true beginning of the finished file.
      bool torn = inFlight && pending.id == id && pending.kind == OP_INSERT && raw.size() > before.size() &&
                  raw.size() < after.size() && raw.compare(0, raw.size(), after, 0, raw.size()) == 0;
      if (torn) tornAppends++;
      ASSERT_TRUE(raw == before || raw == after || torn)
          << "file of " << raw.size() << " bytes, before " << before.size() << ", after " << after.size();
      // The operation had reached the disk, so the model takes it over. A torn append is not taken
      // over.
      if (raw == after && after != before) model[id] = afterModel;
    }
    // What the terminal finds at its next start.
    Journal_Init();
    for (int id : kIds) {
      SCOPED_TRACE("after start, journal " + std::to_string(id));
      std::string raw = FileBytes(REC_FILE_NAME[id], "");
      ASSERT_EQ(raw.size() % kRec, 0u);
      ASSERT_EQ(raw, Concat(model[id]));
      ASSERT_EQ(Journal_Count(id), static_cast<int>(model[id].size()));
    }
  }
  printf("kills %d, operations finished %d, torn appends %d, compactions %d\n", kills, completed, tornAppends,
         compactions);
  // More than one finished operation per round on average, so the test cannot pass with children
  // killed before doing any work.
  EXPECT_GT(completed, 80);
}

}  // namespace
