// Card swipes through the simulated reader: records written into its FIFO by
// the platform's feeder and by the swipe tool, read back by the library.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "magcard.h"
#include "magstripe.h"
#include "simtest.h"

namespace {

// One terminal root serves the whole program; runSwipe passes it to the tool, so both sides open
// the same device files.
const std::string g_root = simtest::makeRoot("mag");

const char kTrack2[] = "6037991234567890=25121010000012345678";
const char kTrack1[] = "B6037991234567890^TEST/CARD^25121010000000000000";
const char kTrack3[] = "016037991234567890=000000000000000000000000";

class Reader : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears devices an earlier test made, such as magcard5, so that only magcard0 answers.
    for (int i = 0; i < 16; i++) unlink((g_root + "/dev/magcard" + std::to_string(i)).c_str());
    ASSERT_EQ(simMagCreate("/dev/magcard0"), 0);
  }
  void TearDown() override {
    // Tests may end with references still held. Closing without one does nothing, so four calls
    // cover whatever is left.
    for (int i = 0; i < 4; i++) magClose();
  }
};

// Track buffers of exactly the size the reader asks for, so that the
// sanitizers see any write past them.
struct Buffers {
  std::unique_ptr<char[]> t[3];
  Buffers() {
    for (auto &b : t) {
      b.reset(new char[MAG_TRACK_BUFFER]);
      // The fill shows whether a buffer was written, and leaves no terminator in it until magRead
      // puts one there.
      memset(b.get(), '#', MAG_TRACK_BUFFER);
    }
  }
};

TEST_F(Reader, ClosedReaderGivesNothing) {
  magClose();  // without a reference: nothing happens
  char buf[MAG_TRACK_BUFFER] = "untouched";
  EXPECT_EQ(magSwiped(), 0);
  EXPECT_EQ(magRead(nullptr, buf, nullptr), 0);
  EXPECT_STREQ(buf, "untouched");
  magReset();
  // no reader holds the device: a swipe is refused
  SimMagTrack t[3] = {{nullptr, 0}, {kTrack2, 0}, {nullptr, 0}};
  EXPECT_EQ(simMagFeed("/dev/magcard0", t), -1);
  EXPECT_EQ(errno, ENXIO);
}

TEST_F(Reader, TracksAndMasks) {
  const std::string longTrack(300, '7');
  // Exactly the longest track allowed: this one is still read, while the 300 characters above
  // count as a failure with empty text.
  const std::string fullTrack(MAGSTRIPE_TRACK_MAX, '5');
  // want picks the buffers passed to magRead. In the mask, tracks 1 to 3 set 0x01, 0x02 and 0x04
  // when read, and 0x10, 0x20 and 0x40 when failed; an empty track counts as read. So track 1
  // failed, track 2 read and track 3 empty give 0x10 | 0x02 | 0x04 = 0x16. A track not asked for
  // sets no bit, even if it failed.
  struct Case {
    const char *name;
    SimMagTrack tracks[3];
    bool want[3];
    int mask;
    const char *text[3];
  } const cases[] = {
      {"track 2 only asked",
       {{kTrack1, 0}, {kTrack2, 0}, {kTrack3, 0}},
       {false, true, false},
       0x02,
       {nullptr, kTrack2, nullptr}},
      {"all three", {{kTrack1, 0}, {kTrack2, 0}, {kTrack3, 0}}, {true, true, true}, 0x07, {kTrack1, kTrack2, kTrack3}},
      {"track 2 failed",
       {{kTrack1, 0}, {nullptr, 1}, {nullptr, 0}},
       {false, true, false},
       0x20,
       {nullptr, "", nullptr}},
      {"track 1 failed, track 3 empty",
       {{nullptr, 1}, {kTrack2, 0}, {nullptr, 0}},
       {true, true, true},
       0x16,
       {"", kTrack2, ""}},
      {"over-long track 2",
       {{nullptr, 0}, {longTrack.c_str(), 0}, {nullptr, 0}},
       {true, true, true},
       0x25,
       {"", "", ""}},
      {"longest track",
       {{nullptr, 0}, {fullTrack.c_str(), 0}, {nullptr, 1}},
       {false, true, true},
       0x42,
       {nullptr, fullTrack.c_str(), ""}},
      {"failed but not asked",
       {{nullptr, 1}, {kTrack2, 0}, {nullptr, 1}},
       {false, true, false},
       0x02,
       {nullptr, kTrack2, nullptr}},
  };
  ASSERT_EQ(magOpen(), 0);
  for (const Case &c : cases) {
    ASSERT_EQ(simMagFeed("/dev/magcard0", c.tracks), 0) << c.name;
    EXPECT_EQ(magSwiped(), 1) << c.name;
    Buffers b;
    int mask = magRead(c.want[0] ? b.t[0].get() : nullptr, c.want[1] ? b.t[1].get() : nullptr,
                       c.want[2] ? b.t[2].get() : nullptr);
    EXPECT_EQ(mask, c.mask) << c.name;
    for (int i = 0; i < 3; i++) {
      if (!c.want[i]) {
        EXPECT_EQ(b.t[i][0], '#') << c.name << " track " << i + 1;
        continue;
      }
      EXPECT_STREQ(b.t[i].get(), c.text[i]) << c.name << " track " << i + 1;
    }
    EXPECT_EQ(magSwiped(), 0) << c.name;  // one record, one read
  }
}

TEST_F(Reader, FaultyRecordsAreNoCards) {
  ASSERT_EQ(magOpen(), 0);
  char buf[MAG_TRACK_BUFFER];
  // a length word far past the block
  unsigned char rec[MAGSTRIPE_RECORD_SIZE];
  SimMagTrack t[3] = {{nullptr, 0}, {kTrack2, 0}, {nullptr, 0}};
  simMagBuild(rec, t);
  // Only the second block, that of track 2, is spoilt: its length bytes become 0xFF. The library
  // must report a failed track, 0x20, and not copy by that length.
  memset(rec + MAGSTRIPE_BLOCK_SIZE + 8, 0xFF, 4);
  ASSERT_EQ(simMagFeedRecord("/dev/magcard0", rec), 0);
  EXPECT_EQ(magRead(nullptr, buf, nullptr), 0x20);
  EXPECT_STREQ(buf, "");
  // a short record
  int fd = open((g_root + "/dev/magcard0").c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(fd, 0);
  // Part of a record counts as waiting but gives no card. The read takes it away, so the next
  // record starts where the library expects it.
  ASSERT_EQ(write(fd, rec, 100), 100);
  close(fd);
  EXPECT_EQ(magSwiped(), 1);
  EXPECT_EQ(magRead(nullptr, buf, nullptr), 0);
  // the next whole record reads as usual
  ASSERT_EQ(simMagFeed("/dev/magcard0", t), 0);
  EXPECT_EQ(magRead(nullptr, buf, nullptr), 0x02);
  EXPECT_STREQ(buf, kTrack2);
  // nothing waiting: 0 within the read's short wait
  EXPECT_EQ(magRead(buf, buf, buf), 0);
}

TEST_F(Reader, AllBuffersNullConsumesTheRecordAndResetDrains) {
  ASSERT_EQ(magOpen(), 0);
  SimMagTrack t[3] = {{nullptr, 0}, {kTrack2, 0}, {nullptr, 0}};
  ASSERT_EQ(simMagFeed("/dev/magcard0", t), 0);
  // With no buffer to fill the mask is 0, yet the record is gone afterwards, so it cannot be taken
  // for a later swipe.
  EXPECT_EQ(magRead(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(magSwiped(), 0);
  for (int i = 0; i < 5; i++) ASSERT_EQ(simMagFeed("/dev/magcard0", t), 0);
  EXPECT_EQ(magSwiped(), 1);
  magReset();
  EXPECT_EQ(magSwiped(), 0);
  char buf[MAG_TRACK_BUFFER];
  EXPECT_EQ(magRead(nullptr, buf, nullptr), 0);
}

TEST_F(Reader, ReferencesAndTheFirstDeviceThatAnswers) {
  // only the sixth device exists
  unlink((g_root + "/dev/magcard0").c_str());
  ASSERT_EQ(magOpen(), 0);  // nothing answers: stays closed
  EXPECT_EQ(magSwiped(), 0);
  ASSERT_EQ(simMagCreate("/dev/magcard5"), 0);
  // The attempt above took no reference although it returned 0: the two opens from here are
  // matched by two closes, after which nobody holds the device.
  ASSERT_EQ(magOpen(), 0);
  ASSERT_EQ(magOpen(), 0);
  SimMagTrack t[3] = {{nullptr, 0}, {kTrack2, 0}, {nullptr, 0}};
  ASSERT_EQ(simMagFeed("/dev/magcard5", t), 0);
  magClose();  // one reference left
  char buf[MAG_TRACK_BUFFER];
  EXPECT_EQ(magRead(nullptr, buf, nullptr), 0x02);
  EXPECT_STREQ(buf, kTrack2);
  magClose();  // the last one closes the device
  EXPECT_EQ(simMagFeed("/dev/magcard5", t), -1);
  EXPECT_EQ(errno, ENXIO);
  EXPECT_EQ(magSwiped(), 0);
  magClose();
}

int runSwipe(const std::string &args, std::string *err) {
  // args goes to the shell as it is, so callers quote the tracks themselves. 2>&1 puts the tool's
  // error messages into the text the tests search.
  std::string cmd = "env TERMINAL_ROOT='" + g_root + "' '" SWIPE_PATH "' " + args + " 2>&1";
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  err->clear();
  while (fgets(buf, sizeof buf, p)) *err += buf;
  // pclose gives a wait status, not the exit code; a status without a normal exit comes back as
  // -1.
  int st = pclose(p);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST_F(Reader, SwipeTool) {
  std::string out;
  EXPECT_EQ(runSwipe(std::string("'") + kTrack2 + "'", &out), 1);  // no terminal holds the reader
  EXPECT_NE(out.find("not running"), std::string::npos) << out;
  EXPECT_EQ(runSwipe("", &out), 2);

  ASSERT_EQ(magOpen(), 0);
  Buffers b;
  // The tool takes track 2 first, then 1 and 3, unlike magRead's order of 1, 2, 3.
  ASSERT_EQ(runSwipe(std::string("'") + kTrack2 + "' '" + kTrack1 + "' '" + kTrack3 + "'", &out), 0) << out;
  EXPECT_EQ(magRead(b.t[0].get(), b.t[1].get(), b.t[2].get()), 0x07);
  EXPECT_STREQ(b.t[0].get(), kTrack1);
  EXPECT_STREQ(b.t[1].get(), kTrack2);
  EXPECT_STREQ(b.t[2].get(), kTrack3);

  // ! stands for a failed track and '' for an empty one: track 2 failed gives 0x20, track 1 empty
  // 0x01, track 3 failed 0x40.
  ASSERT_EQ(runSwipe("'!' '' '!'", &out), 0) << out;
  EXPECT_EQ(magRead(b.t[0].get(), b.t[1].get(), b.t[2].get()), 0x41 | 0x20);
  EXPECT_STREQ(b.t[1].get(), "");

  // The tool exits with 0 for an over-long track; the failure shows only in the mask read back.
  ASSERT_EQ(runSwipe(std::string(250, '9'), &out), 0) << out;
  EXPECT_EQ(magRead(nullptr, b.t[1].get(), nullptr), 0x20);
  magClose();

  unlink((g_root + "/dev/magcard0").c_str());
  EXPECT_EQ(runSwipe("--create", &out), 0) << out;
  ASSERT_EQ(magOpen(), 0);
  ASSERT_EQ(runSwipe(std::string("--device /dev/magcard0 '") + kTrack2 + "'", &out), 0) << out;
  EXPECT_EQ(magRead(nullptr, b.t[1].get(), nullptr), 0x02);
}

// Several threads poll one reader: every swipe is read exactly once.
TEST_F(Reader, PolledFromSeveralThreads) {
  ASSERT_EQ(magOpen(), 0);
  constexpr int kSwipes = 200;
  std::atomic<int> reads{0}, done{0};
  std::atomic<bool> fed{false};
  std::thread pollers[4];
  for (auto &th : pollers)
    th = std::thread([&] {
      char buf[MAG_TRACK_BUFFER];
      while (!fed || magSwiped()) {
        // Several threads can see the same record waiting, but one gets it; the others do not read
        // 0x02 and go round again.
        if (magSwiped() && magRead(nullptr, buf, nullptr) == 0x02) {
          EXPECT_STREQ(buf, kTrack2);
          reads++;
        }
      }
      done++;
    });
  SimMagTrack t[3] = {{nullptr, 0}, {kTrack2, 0}, {nullptr, 0}};
  for (int i = 0; i < kSwipes; i++) {
    while (simMagFeed("/dev/magcard0", t) != 0) usleep(100);
    if (i % 20 == 0) usleep(1000);
  }
  // The pollers stop once fed and nothing waits: let them take the last swipes first.
  for (int i = 0; i < 30000 && reads.load() < kSwipes; i++) usleep(1000);
  // Set only after the wait, which allows up to 30000 naps of 1 ms; a poller that finds fed true
  // and nothing waiting leaves for good.
  fed = true;
  for (auto &th : pollers) th.join();
  // Fewer would mean a lost swipe, more a swipe read twice.
  EXPECT_EQ(reads.load(), kSwipes);
}

}  // namespace
