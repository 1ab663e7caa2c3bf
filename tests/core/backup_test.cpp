// Configuration backup and restore, the registration file and the card record
// for the cash register, on real files and a real pseudo-terminal.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "AmountText.h"
#include "CfgAccess.h"
#include "CfgBackup.h"
#include "TestDir.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "serial.h"
#include "simlog.h"
#include "uart.h"

namespace {

// A file that does not open gives a text of its own, so a missing file is not taken for an empty
// one.
std::string Read(const char *path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return "<missing>";
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void Write(const char *path, const std::string &bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << bytes;
}

// Makes a store with a TID of 8 digits and a MID of 15, which the backup accepts. valueBytes sets
// the size of the file through a filler key.
std::string Store(size_t valueBytes) {
  std::string v(valueBytes, 'v');
  return "<?xml version=\"1.0\"?>\n<config>\n  <key name=\"ACQS._1.HOST.TID\" value=\"12345678\" />\n"
         "  <key name=\"ACQS._1.HOST.MID\" value=\"123456789012345\" />\n"
         "  <key name=\"BIG\" value=\"" +
         v + "\" />\n</config>\n";
}

// Runs a restore in a child process, as the terminal would: a restore that
// succeeds ends the process with the restart status.
int RestoreInChild() {
  // Flushed first, or output still buffered would be copied into the child and could appear twice.
  fflush(nullptr);
  pid_t pid = fork();
  // Reached when the restore returns instead of ending the process: 0 stands for the expected -1
  // and 1 for another result. _exit skips the exit handlers inherited from the test program.
  if (pid == 0) _exit(RestoreConfigBackup() == -1 ? 0 : 1);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Backup : public ::testing::Test {
 protected:
  // dir_ is built before SetUp runs and has already changed the working directory, so relative
  // file names and TERMINAL_ROOT mean the same place.
  void SetUp() override { setenv("TERMINAL_ROOT", dir_.path().c_str(), 1); }
  void TearDown() override { unsetenv("TERMINAL_ROOT"); }
  TestDir dir_;
};

TEST_F(Backup, CopyAndRestoreLargeStoresByteForByte) {
  for (size_t body : {size_t(100), size_t(99899 - 150), size_t(250000)}) {
    SCOPED_TRACE(body);
    std::string store = Store(body);
    Write(CFG_STORE_FILE, store);
    ASSERT_EQ(BackupConfig(), 0);
    // The backup is the store followed by 100 zero bytes. The restore copies these too, so they
    // are expected again in the restored store below.
    EXPECT_EQ(Read(CFG_BACKUP_FILE), store + std::string(100, '\0'));
    struct stat st;
    ASSERT_EQ(stat(CFG_BACKUP_FILE, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the configuration holds keys";

    // Another store is put in place first, so that the old content can come from nowhere but the
    // backup.
    Write(CFG_STORE_FILE, "<?xml version=\"1.0\"?>\n<config/>\n");
    EXPECT_EQ(RestoreInChild(), SIM_RESTART_STATUS);
    EXPECT_EQ(Read(CFG_STORE_FILE), store + std::string(100, '\0'));
    // The key store reads the restored file.
    ASSERT_EQ(InitializeConfig(CFG_STORE_FILE, nullptr, nullptr), 0);
    char tid[10];
    CfgText("ACQS._1.HOST.TID", tid, sizeof tid);
    EXPECT_STREQ(tid, "12345678");
  }
  // The .new files beside both targets must be gone once the work has succeeded.
  EXPECT_EQ(access(CFG_STORE_FILE ".new", F_OK), -1);
  EXPECT_EQ(access(CFG_BACKUP_FILE ".new", F_OK), -1);
}

TEST_F(Backup, MissingOrDamagedBackupChangesNothing) {
  const std::string store = Store(10);
  struct Case {
    const char *what;
    const char *backup;  // nullptr: no backup file
  };
  // Kept in a variable because the case list holds a bare pointer into it. 60 bytes end inside the
  // first key element.
  const std::string truncated = Store(10).substr(0, 60);
  for (Case c : {Case{"missing", nullptr}, Case{"empty", ""}, Case{"zeros", "\0\0\0\0"},
                 Case{"cut short", truncated.c_str()}, Case{"not xml", "ACQS=1\n"}}) {
    SCOPED_TRACE(c.what);
    Write(CFG_STORE_FILE, store);
    unlink(CFG_BACKUP_FILE);
    // strlen would stop at the first zero byte and make the "zeros" case empty, so that case,
    // known by its first letter, has its length given as 4.
    if (c.backup) Write(CFG_BACKUP_FILE, std::string(c.backup, c.what[0] == 'z' ? 4 : strlen(c.backup)));
    EXPECT_EQ(RestoreInChild(), 0) << "reported failure and did not restart";
    EXPECT_EQ(Read(CFG_STORE_FILE), store);
  }
}

TEST_F(Backup, AnEmptyStoreDoesNotReplaceTheBackup) {
  std::string good = Store(10) + std::string(100, '\0');
  Write(CFG_BACKUP_FILE, good);
  // First there is no store at all, then one of no bytes; neither may cost the good backup.
  unlink(CFG_STORE_FILE);
  EXPECT_EQ(BackupConfig(), -1);
  Write(CFG_STORE_FILE, "");
  EXPECT_EQ(BackupConfig(), -1);
  EXPECT_EQ(Read(CFG_BACKUP_FILE), good);
}

// A store whose own identifiers are damaged is no backup: copied over a good
// one, or put back by a restore, it would bring the damage back at every start.
TEST_F(Backup, DamagedIdentifiersAreNeitherCopiedNorPutBack) {
  auto store = [](const std::string &tid, const std::string &mid) {
    return "<?xml version=\"1.0\"?>\n<config>\n  <key name=\"ACQS._1.HOST.TID\" value=\"" + tid +
           "\" />\n  <key name=\"ACQS._1.HOST.MID\" value=\"" + mid + "\" />\n</config>\n";
  };
  const std::string good = store("87654321", "543210987654321") + std::string(100, '\0');
  struct Case {
    // Each case damages one identifier and keeps the other valid, so a refusal can be traced to
    // it. The valid forms are 8 digits for the TID and 15 for the MID.
    const char *what;
    std::string tid, mid;
  } cases[] = {
      {"empty TID", "", "123456789012345"},
      {"TID of 3", "123", "123456789012345"},
      {"TID of 9", "123456789", "123456789012345"},
      {"TID not digits", "1234567a", "123456789012345"},
      {"TID of 100 KB", std::string(100 * 1024, '1'), "123456789012345"},
      {"MID of 6", "12345678", "123456"},
      {"MID of 40", "12345678", std::string(40, '1')},
      {"MID not digits", "12345678", "12345678901234x"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const std::string damaged = store(c.tid, c.mid);
    // First half: a damaged store must not be copied over a good backup. Below the roles change,
    // and a damaged backup must not replace a good store.
    Write(CFG_BACKUP_FILE, good);
    Write(CFG_STORE_FILE, damaged);
    EXPECT_EQ(BackupConfig(), -1);
    EXPECT_EQ(Read(CFG_BACKUP_FILE), good);
    Write(CFG_BACKUP_FILE, damaged + std::string(100, '\0'));
    Write(CFG_STORE_FILE, good);
    EXPECT_EQ(RestoreInChild(), 0) << "reported failure and did not restart";
    EXPECT_EQ(Read(CFG_STORE_FILE), good);
  }
}

TEST_F(Backup, RegistrationFileRoundTrip) {
  // ReadRegisterFile puts its fields into the key store, which has to be open by then.
  ASSERT_EQ(InitializeConfig(CFG_STORE_FILE, nullptr, nullptr), 0);
  // A longer old line does not survive the new one.
  Write(REGISTER_FILE, std::string(300, 'x'));
  ASSERT_EQ(WriteRegisterFile("123456789012345", "87654321", 2, 23), 0);
  std::string text = "123456789012345|87654321|2|23";
  ASSERT_EQ(text.size(), 29u);
  // The file is 29 characters and 100 zero bytes; nothing of the 300 old ones may remain behind
  // them.
  EXPECT_EQ(Read(REGISTER_FILE), text + std::string(100, '\0'));
  ASSERT_EQ(ReadRegisterFile(), 0);
  struct Want {
    const char *key, *value;
  };
  // One TID and one MID go to two hosts each. The last field is 23 in the file and is expected as
  // 22 in the key store.
  for (Want w : {Want{"ACQS._1.HOST.TID", "87654321"}, Want{"ACQS._1.HOST.MID", "123456789012345"},
                 Want{"VOUCHER.HOST.TID", "87654321"}, Want{"VOUCHER.HOST.MID", "123456789012345"},
                 Want{"MUlTIMERCHANT.COUNT", "2"}, Want{"TERMINAL.LAST_STATUS", "22"}}) {
    char v[32];
    CfgText(w.key, v, sizeof v);
    EXPECT_STREQ(v, w.value) << w.key;
  }
  // Fields too long for their keys are refused, nothing stored.
  Write(REGISTER_FILE, std::string("1234567890123456|87654321|2|23") + std::string(100, '\0'));
  // The MID has 16 digits, one more than the accepted line above. The value read earlier must
  // still be there.
  EXPECT_EQ(ReadRegisterFile(), -1);
  char v[32];
  CfgText("ACQS._1.HOST.MID", v, sizeof v);
  EXPECT_STREQ(v, "123456789012345");
  // A line too long for the file is refused and the file kept.
  std::string longMid(90, '9');
  EXPECT_EQ(WriteRegisterFile(longMid.c_str(), "87654321", 2, 23), -1);
  // No file: empty identifiers, which the configuration check takes for damage.
  unlink(REGISTER_FILE);
  // A missing file counts as success and overwrites the identifiers read before with empty ones.
  EXPECT_EQ(ReadRegisterFile(), 0);
  CfgText("ACQS._1.HOST.TID", v, sizeof v);
  EXPECT_STREQ(v, "");
}

TEST_F(Backup, CardRecordForTheCashRegister) {
  // The directory must exist before the simulated port is created in it. The test reads the master
  // side, where the cash register would be.
  mkdir((dir_.path() + "/dev").c_str(), 0755);
  int master = simSerialCreate("/dev/ttyGS0");
  ASSERT_GE(master, 0);
  setenv("TERMINAL_SERIAL", "5000000001", 1);
  ASSERT_EQ(InitializeConfig(CFG_STORE_FILE, nullptr, nullptr), 0);
  PutCfgData("ACQS._1.HOST.TID", "87654321", 8);
  PutCfgData("ACQS._1.HOST.MID", "123456789012345", 15);
  ClearTranObjs();
  // Set after ClearTranObjs, which would wipe the card number and the flag.
  strcpy(TranSlot(&g_TranObj, TRAN_SLOT_F2), "6037991234567890");
  g_TranObj.bSendCardToPc = 1;
  SendCardInfoToPC();
  // Sending takes the request flag back, so the same card is not sent again.
  EXPECT_EQ(g_TranObj.bSendCardToPc, 0);
  std::string got;
  char buf[256];
  // The record may arrive in pieces, so they are joined up to 100 bytes. Half a second of silence
  // ends the loop, and the comparison below then shows what is missing.
  while (got.size() < 100) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, 500) <= 0) break;
    ssize_t n = read(master, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, static_cast<size_t>(n));
  }
  // The ten-digit serial number is filled with zeros to 12 places and the 16-digit card number to
  // 19. The text is 60 characters long, so 40 zero bytes complete the record.
  std::string text = "005000000001|15|123456789012345|87654321|0006037991234567890";
  EXPECT_EQ(got, text + std::string(100 - text.size(), '\0'));
  EXPECT_EQ(GetPortFd(6), -1) << "the port is closed again";
  close(master);
  unsetenv("TERMINAL_SERIAL");
}

// A kill at any moment of a backup or a registration write leaves each file
// whole: its old content or its new one.
TEST_F(Backup, KilledWritesLeaveWholeFiles) {
  // The two stores differ in length, so a mixture or a cut file equals neither of them.
  const std::string stores[2] = {Store(3000), Store(7000)};
  const std::string regs[2] = {"111111111111111|11111111|1|23", "222222222222222|22222222|2|23"};
  // All files exist in full before the first round, so a kill before the child has written
  // anything still finds an old content.
  Write(CFG_STORE_FILE, stores[0]);
  ASSERT_EQ(BackupConfig(), 0);
  ASSERT_EQ(WriteRegisterFile("111111111111111", "11111111", 1, 23), 0);
  srand(static_cast<unsigned>(time(nullptr)));
  for (int round = 0; round < 40; ++round) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      // The loop has no end of its own; SIGKILL stops it wherever it happens to be.
      for (int i = 1;; ++i) {
        // Each store file is put in place whole, as the key store does.
        Write("store.tmp", stores[i % 2]);
        // A rename replaces the file in one step, so BackupConfig does not meet a half-written
        // store.
        rename("store.tmp", CFG_STORE_FILE);
        BackupConfig();
        // Odd turns write the second line of regs and even turns the first, with 2 or 1 as the
        // count.
        WriteRegisterFile(i % 2 ? "222222222222222" : "111111111111111", i % 2 ? "22222222" : "11111111", i % 2 + 1,
                          23);
      }
    }
    // Waits between 200 and 20199 microseconds, so the kill falls at a different point from round
    // to round.
    usleep(200 + rand() % 20000);
    kill(pid, SIGKILL);
    // The child must be gone before the files are read, or it could still be changing them.
    waitpid(pid, nullptr, 0);
    std::string backup = Read(CFG_BACKUP_FILE), reg = Read(REGISTER_FILE);
    const std::string zeros(100, '\0');
    EXPECT_TRUE(backup == stores[0] + zeros || backup == stores[1] + zeros) << "round " << round;
    EXPECT_TRUE(reg == regs[0] + zeros || reg == regs[1] + zeros) << "round " << round;
  }
}

TEST_F(Backup, ClockTextAndBeepPatterns) {
  char text[16];
  time_t before = time(nullptr);
  GetDateTimeHex(text);
  time_t after = time(nullptr);
  bool matches = false;
  // The second may change during the call, so every second from before to after it is accepted.
  for (time_t t = before; t <= after; ++t) {
    struct tm lt;
    localtime_r(&t, &lt);
    char want[16];
    strftime(want, sizeof want, "%Y%m%d%H%M%S", &lt);
    matches = matches || strcmp(text, want) == 0;
  }
  EXPECT_TRUE(matches) << text;

  BeepLong();
  BeepTriple();
  BeepShort();
  std::string log = Read((dir_.path() + "/terminal.log").c_str());
  std::vector<std::string> beeps;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    size_t p = line.find("beep ");
    // Cuts off whatever stands before the word, so the comparison does not depend on how a log
    // line begins.
    if (p != std::string::npos) beeps.push_back(line.substr(p));
  }
  // One entry for the long beep, three for the triple one and one for the short one, in the order
  // of the calls.
  EXPECT_EQ(beeps, (std::vector<std::string>{"beep 2700 700", "beep 2020 100", "beep 2020 100", "beep 2020 100",
                                             "beep 2700 200"}));
}

}  // namespace
