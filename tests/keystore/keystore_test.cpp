/*
 * Checks the key store through its public calls, on real files in a temporary directory. The store
 * belongs to the process, not to an object, so a test loads its own file with InitializeConfig
 * before it relies on the contents. PutCfgData and SetCfgInt change a value and save the file;
 * another InitializeConfig on the same path then replaces what is in memory with what reached the
 * disk. Delivered text comes in through that same call, which hands its pairs to a merge callback.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ZAVPOS.h"

namespace {

class KeyStore : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string t = ::testing::TempDir() + "keystoreXXXXXX";
    ASSERT_NE(mkdtemp(&t[0]), nullptr);
    dir = t;
    store = dir + "/INTERNALCFG.XML";
    text = dir + "/ZAVPOS.txt";
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  // Binary mode keeps the byte order mark and CRLF as given, and the temporary stream closes with
  // the statement, so the text is on disk before a load starts.
  void writeText(const std::string &body) { std::ofstream(text, std::ios::binary) << body; }
  // Turns a negative result into "<missing>", so an absent key and a stored empty value compare
  // differently. A value too long for size gives "<missing>" as well: the default 700 takes at
  // most 699 bytes and the terminator.
  std::string get(const char *key, int size = 700) {
    std::vector<char> buf(size, 'x');
    int r = GetCfgData(key, buf.data(), size);
    return r < 0 ? "<missing>" : std::string(buf.data());
  }
  std::string dir, store, text;
};

// Merge callback for InitializeConfig. It returns 1 whatever PutCfgData says, so a load that fails
// in these tests was not failed by the callback.
int storeOne(void *, const char *key, const char *value) {
  PutCfgData(key, value, (int)strlen(value));
  return 1;
}

TEST_F(KeyStore, ValuesRoundTripThroughTheFile) {
  ASSERT_EQ(InitializeConfig(store.c_str(), nullptr, nullptr), 0);
  // Values that an XML attribute could lose: text outside ASCII, outer and doubled blanks, markup
  // characters, and tab, CR and LF, which an XML parser turns into blanks unless they are written
  // as character references.
  const std::pair<const char *, const char *> cases[] = {
      {"TERMINAL.NAME", "فروشگاه نمونه"},
      {"ACQS._1.HOST.TID", "12345678"},
      {"TERMINAL.EMPTY", ""},
      {"TERMINAL.BLANKS", "  two  blanks  "},
      {"TERMINAL.LINES", "a\tb\r\nc\n"},
      {"TERMINAL.MARKUP", "<a href=\"x\">&amp;'</a>"},
      {"MUlTIMERCHANT._2.NAME", "x*y$z|w"},
  };
  for (auto &c : cases) ASSERT_EQ(PutCfgData(c.first, c.second, (int)strlen(c.second)), 0) << c.first;
  ASSERT_EQ(PutCfgData("TERMINAL.FLAG", "YES", 1), 0);  // a one-character flag from a longer text
  ASSERT_EQ(SetCfgInt("TRANSACTION.STAN", 123), 0);

  // Pass 0 reads what the puts left in memory; the load at the end of the loop body makes pass 1
  // read what came from the file.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass ? "after reload" : "in memory");
    for (auto &c : cases) EXPECT_EQ(get(c.first), c.second) << c.first;
    EXPECT_EQ(get("TERMINAL.FLAG"), "Y");
    EXPECT_EQ(GetCfgChar("TERMINAL.FLAG"), 'Y');
    EXPECT_EQ(GetCfgInt("TRANSACTION.STAN"), 123);
    // A restart: the store comes back from its file alone.
    ASSERT_EQ(InitializeConfig(store.c_str(), nullptr, nullptr), 0);
  }
  PutCfgData("TERMINAL.NAME", "new", 3);
  ASSERT_EQ(InitializeConfig(store.c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(get("TERMINAL.NAME"), "new");
}

TEST_F(KeyStore, MissingKeysAndNumbers) {
  ASSERT_EQ(InitializeConfig(store.c_str(), nullptr, nullptr), 0);
  char buf[8] = "garbage";
  EXPECT_EQ(GetCfgData("NEVER.WRITTEN", buf, sizeof buf), -1);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(GetCfgInt("NEVER.WRITTEN"), 0);
  EXPECT_EQ(GetCfgChar("NEVER.WRITTEN"), 0);

  // A value that does not fit is refused, not cut into another meaning.
  PutCfgData("TERMINAL.LONG", "123456789", 9);
  strcpy(buf, "garbage");
  EXPECT_EQ(GetCfgData("TERMINAL.LONG", buf, 9), -1);
  EXPECT_STREQ(buf, "");
  char big[10];
  EXPECT_EQ(GetCfgData("TERMINAL.LONG", big, sizeof big), 9);
  EXPECT_STREQ(big, "123456789");

  // Parsing skips a leading blank and stops at the first character that is no digit, so "3x" gives
  // 3 and "x3" gives 0. Values out of range stop at the int limits instead of wrapping. The lowest
  // limit is written as a subtraction because 2147483648 does not fit an int.
  const std::pair<const char *, int> numbers[] = {
      {"", 0},
      {"3x", 3},
      {" 3", 3},
      {"x3", 0},
      {"-42", -42},
      {"007", 7},
      {"2147483647", 2147483647},
      {"99999999999999999999", 2147483647},
      {"-99999999999", -2147483647 - 1},
  };
  for (auto &n : numbers) {
    PutCfgData("TERMINAL.NUMBER", n.first, (int)strlen(n.first));
    EXPECT_EQ(GetCfgInt("TERMINAL.NUMBER"), n.second) << '"' << n.first << '"';
  }
  EXPECT_EQ(PutCfgData("", "x", 1), -1);
  EXPECT_EQ(PutCfgData("K", nullptr, 1), -1);
  EXPECT_EQ(PutCfgData("K", "x", -1), -1);
}

TEST_F(KeyStore, ConfigPathBuildsIndexedKeys) {
  EXPECT_STREQ(ConfigPath("ACQS._%d.HOST.TID", 1), "ACQS._1.HOST.TID");
  EXPECT_STREQ(ConfigPath("ACQS._%d.HOST.ETH._%d.IP", 2, 10), "ACQS._2.HOST.ETH._10.IP");
  EXPECT_STREQ(ConfigPath("TASHIM._%d.SUB%d", 3, 4), "TASHIM._3.SUB4");
  EXPECT_STREQ(ConfigPath("A._%d.B._%d.C._%d", 1, 22, 333), "A._1.B._22.C._333");
  // The expanded path would pass 300 characters. The result is then an empty string, not a
  // shortened path that might match another key.
  std::string tooLong(300, 'A');
  tooLong += "._%d";
  EXPECT_STREQ(ConfigPath(tooLong.c_str(), 1), "");

  // Each thread keeps its own result until it calls again.
  const char *mine = ConfigPath("MUlTIMERCHANT._%d.TID", 5);
  std::thread other([] { EXPECT_STREQ(ConfigPath("VELMOR._%d.CARDBIN", 7), "VELMOR._7.CARDBIN"); });
  other.join();
  EXPECT_STREQ(mine, "MUlTIMERCHANT._5.TID");
}

TEST_F(KeyStore, StoreFileIsCreatedOwnerOnly) {
  ASSERT_EQ(InitializeConfig(store.c_str(), nullptr, nullptr), 0);
  struct stat st;
  ASSERT_EQ(stat(store.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Widening the mode by hand before a save shows that saving sets 0600 again, whatever the file
  // had.
  chmod(store.c_str(), 0644);
  SetCfgInt("K", 1);
  ASSERT_EQ(stat(store.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_NE(access((store + ".tmp").c_str(), F_OK), 0);
}

TEST_F(KeyStore, DeliveredTextIsMergedAndSaved) {
  ASSERT_EQ(InitializeConfig(store.c_str(), nullptr, nullptr), 0);
  PutCfgData("TERMINAL.KEEP", "kept", 4);
  PutCfgData("TERMINAL.NAME", "old", 3);
  writeText(
      "\xEF\xBB\xBF# delivered settings\r\n"
      "TERMINAL.NAME=فروشگاه\r\n"
      "\n"
      "   # an indented comment\n"
      "ACQS._1.HOST.IP=10.0.0.1:8080=x\n"
      "  TERMINAL.PAD  = spaced \n"
      "TERMINAL.EMPTY=\n"
      "no separator here\n"
      "=no key\n"
      "TERMINAL.LAST=end");
  // The load reads the store file first and merges the text over it: TERMINAL.NAME changes from
  // "old", while TERMINAL.KEEP, which the text does not mention, stays.
  ASSERT_EQ(InitializeConfig(store.c_str(), text.c_str(), storeOne), 0);
  // Nothing may be lost once the program deletes the text file: read back from disk.
  ASSERT_EQ(InitializeConfig(store.c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(get("TERMINAL.NAME"), "فروشگاه");
  EXPECT_EQ(get("TERMINAL.KEEP"), "kept");
  EXPECT_EQ(get("ACQS._1.HOST.IP"), "10.0.0.1:8080=x");
  EXPECT_EQ(get("TERMINAL.PAD"), " spaced ");
  EXPECT_EQ(get("TERMINAL.EMPTY"), "");
  EXPECT_EQ(get("TERMINAL.LAST"), "end");
  EXPECT_EQ(get("no separator here"), "<missing>");
  EXPECT_EQ(get("# delivered settings"), "<missing>");

  // No text file is the normal case; an unreadable one is a failure (the program
  // then keeps it for the next start).
  EXPECT_EQ(InitializeConfig(store.c_str(), (dir + "/absent.txt").c_str(), storeOne), 0);
  // A directory cannot be read as a text file, so it serves as the unreadable one; the store
  // itself is loaded all the same.
  EXPECT_EQ(InitializeConfig(store.c_str(), dir.c_str(), storeOne), -1);
  EXPECT_EQ(get("TERMINAL.KEEP"), "kept");
}

TEST_F(KeyStore, MergeThatCannotBeSavedFails) {
  ASSERT_EQ(InitializeConfig(store.c_str(), nullptr, nullptr), 0);
  // A directory where the temporary file must go makes every save fail, even as root.
  std::string tmp = store + ".tmp";
  ASSERT_EQ(mkdir(tmp.c_str(), 0700), 0);
  ASSERT_EQ(mkdir((tmp + "/x").c_str(), 0700), 0);
  writeText("TERMINAL.NAME=x\n");
  EXPECT_EQ(InitializeConfig(store.c_str(), text.c_str(), storeOne), -1);
  EXPECT_EQ(SetCfgInt("K", 2), -1);
  EXPECT_EQ(GetCfgInt("K"), 2);  // kept in memory for the next save
  ASSERT_EQ(system(("rm -r '" + tmp + "'").c_str()), 0);
  // A save writes the whole store, so this one also brings K and TERMINAL.NAME to disk, whose own
  // saves failed.
  EXPECT_EQ(SetCfgInt("K2", 3), 0);
  ASSERT_EQ(InitializeConfig(store.c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(get("TERMINAL.NAME"), "x");
  EXPECT_EQ(GetCfgInt("K"), 2);
}

TEST_F(KeyStore, DamagedStoreIsReportedAndKeptAside) {
  const std::string damaged = "<config><key name=\"A\" value=\"1\"/>";  // cut short
  std::ofstream(store) << damaged;
  writeText("TERMINAL.NAME=fresh\n");
  // The -1 reports the damage, but the load goes on: the text is still merged, and key A is not
  // rescued from the fragment although its element is whole.
  EXPECT_EQ(InitializeConfig(store.c_str(), text.c_str(), storeOne), -1);
  EXPECT_EQ(get("A"), "<missing>");
  EXPECT_EQ(get("TERMINAL.NAME"), "fresh");
  std::ifstream f(store + ".damaged");
  std::string kept((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  EXPECT_EQ(kept, damaged);
  // The new store holds what came since.
  ASSERT_EQ(InitializeConfig(store.c_str(), nullptr, nullptr), 0);
  EXPECT_EQ(get("TERMINAL.NAME"), "fresh");
}

TEST_F(KeyStore, ConcurrentWritersAndReaders) {
  ASSERT_EQ(InitializeConfig(store.c_str(), nullptr, nullptr), 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([t] {
      for (int i = 1; i <= 25; ++i) {
        SetCfgInt(ConfigPath("T._%d.V._%d", t, i), i);
        EXPECT_EQ(GetCfgInt(ConfigPath("T._%d.V._%d", t, i)), i);
        char buf[8];
        // Reads a key that thread 0 writes, so the result is not checked: it may not exist yet.
        GetCfgData("T._0.V._1", buf, sizeof buf);
      }
    });
  for (auto &th : threads) th.join();
  // After the reload all 100 values, 25 from each of 4 threads, must be there; a save that wrote
  // an older state over a newer one would lose some.
  ASSERT_EQ(InitializeConfig(store.c_str(), nullptr, nullptr), 0);
  for (int t = 0; t < 4; ++t)
    for (int i = 1; i <= 25; ++i) EXPECT_EQ(GetCfgInt(ConfigPath("T._%d.V._%d", t, i)), i) << t << " " << i;
}

// A kill at any moment of a save leaves the old or the new store, never a torn one.
TEST_F(KeyStore, KillDuringSaveLeavesOldOrNewStore) {
  const std::string a(20000, 'a'), b(20000, 'b');
  ASSERT_EQ(InitializeConfig(store.c_str(), nullptr, nullptr), 0);
  ASSERT_EQ(PutCfgData("BULK", a.c_str(), (int)a.size()), 0);
  for (int round = 0; round < 12; ++round) {
    // The child sends one byte once its first BULK and COUNT are saved, so the kill lands in a
    // running stream of saves and COUNT must be at least 1 in the file.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(ready[0]);
      for (int i = 1;; ++i) {
        const std::string &v = i % 2 ? b : a;
        PutCfgData("BULK", v.c_str(), (int)v.size());
        SetCfgInt("COUNT", i);
        if (i == 1) {
          char c = 1;
          if (write(ready[1], &c, 1) != 1) _exit(1);
          close(ready[1]);
        }
      }
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read
    // return 0 instead of blocking.
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1) << "the saving child did not get going";
    close(ready[0]);
    // Somewhere inside the stream of saves, a different moment each round.
    struct timespec pause = {0, round * 700000L};
    nanosleep(&pause, nullptr);
    kill(pid, SIGKILL);
    int status;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(InitializeConfig(store.c_str(), nullptr, nullptr), 0) << "round " << round;
    // The default size of 700 would turn the 20000 bytes into "<missing>".
    std::string v = get("BULK", 30000);
    EXPECT_TRUE(v == a || v == b) << "round " << round << ": " << v.size() << " bytes";
    EXPECT_GT(GetCfgInt("COUNT"), 0) << "round " << round;
  }
}

}  // namespace
