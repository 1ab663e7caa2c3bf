/*
 * Runs the built program as a child process in a throwaway terminal directory and judges it from
 * outside: by its device log, its saved store, its exit status and whether the delivered settings
 * file is still there. A case writes its input files, starts the program with the directory named
 * in the environment, waits for the log line that ends the start-up, kills the child and then
 * reads what it left behind. The log is kept between starts of one test, so a case either waits
 * for a higher count of those lines or deletes the log first.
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
#include <sstream>
#include <string>
#include <vector>

#include "Startup.h"
#include "ZAVPOS.h"

namespace {

// mkdtemp replaces the trailing X's in place, so the buffer must be writable and end with them. ""
// means failure, which SetUp asserts on and removeTree skips.
std::string makeTempDir(const char *name) {
  std::string t = ::testing::TempDir() + name + "XXXXXX";
  if (!mkdtemp(&t[0])) return "";
  return t;
}

void removeTree(const std::string &dir) {
  if (!dir.empty()) system(("rm -rf '" + dir + "'").c_str());
}

// A file that is missing gives "" as an empty one does; waitStarted relies on that while no log
// exists yet.
std::string readText(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool copyFile(const std::string &from, const std::string &to) {
  // cp carries the execute bits over, without which the installed copy could not be started.
  std::string cmd = "cp '" + from + "' '" + to + "'";
  return system(cmd.c_str()) == 0;
}

void sleepMs(int ms) {
  struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&ts, nullptr);
}

// Starts exe in cwd with the extra environment entry (NAME=VALUE) set.
pid_t spawn(const std::string &exe, const std::string &cwd, const char *env) {
  pid_t pid = fork();
  if (pid == 0) {
    // Exit status 126 means the directory could not be entered and 127, below, that exec failed,
    // which keeps both apart from the program's own end.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    if (env) putenv(const_cast<char *>(env));
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 0);
    execl(exe.c_str(), exe.c_str(), (char *)nullptr);
    _exit(127);
  }
  return pid;
}

// Waits for the child's end for up to ms; the exit status, or -1 when it still runs.
int waitExit(pid_t pid, int ms) {
  // The first look comes before any sleep, so ms = 0 still checks once.
  for (int waited = 0; waited <= ms; waited += 20) {
    int status;
    pid_t r = waitpid(pid, &status, WNOHANG);
    // A child ended by a signal gives 128 plus its number: SIGKILL, 9, gives 137.
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    sleepMs(20);
  }
  return -1;
}

void stop(pid_t pid) {
  kill(pid, SIGKILL);
  // Reaping waits until the process has really ended; otherwise the next start could still meet it
  // as a running instance.
  waitpid(pid, nullptr, 0);
}

// The program itself, installed in a terminal directory of its own.
class Program : public ::testing::Test {
 protected:
  void SetUp() override {
    // Google Test calls TearDown even when an assertion here fails, so root may be empty there.
    root = makeTempDir("terminal");
    ASSERT_FALSE(root.empty());
    install = root + "/home/user0/ZAVPOS";
    ASSERT_EQ(system(("mkdir -p '" + install + "' '" + root + "/home/user0/appcfg'").c_str()), 0);
    exe = install + "/zavpos";
    ASSERT_TRUE(copyFile(ZAV_BINARY_DIR "/Source/zavpos", exe));
    rootEnv = "TERMINAL_ROOT=" + root;
    text = root + "/home/user0/appcfg/ZAVPOS.txt";
    store = install + "/INTERNALCFG.XML";
  }
  void TearDown() override { removeTree(root); }

  pid_t start() { return spawn(exe, install, rootEnv.c_str()); }
  // Waits until the program reports the end of its start-up in the device log.
  bool waitStarted(int count, int ms = 20000) {
    for (int waited = 0; waited < ms; waited += 50) {
      std::string log = readText(root + "/terminal.log");
      // Counts the whole log, not just what was added since the call: the second start on a kept
      // log needs count 2.
      int seen = 0;
      for (size_t p = 0; (p = log.find("zavpos: start-up done", p)) != std::string::npos; ++p) ++seen;
      if (seen >= count) return true;
      sleepMs(50);
    }
    return false;
  }

  // The store's text for a key, as the file holds it ("" when absent).
  std::string stored(const std::string &key) {
    // Looks for the exact attribute text, so name="TRANSACTION.STAN" value="124" gives 124. The
    // value is returned as written in the file, with no XML escapes undone.
    std::string xml = readText(store), tag = "name=\"" + key + "\" value=\"";
    size_t p = xml.find(tag);
    if (p == std::string::npos) return "";
    p += tag.size();
    return xml.substr(p, xml.find('"', p) - p);
  }
  std::string log() { return readText(root + "/terminal.log"); }

  std::string root, install, exe, rootEnv, text, store;
};

TEST_F(Program, MediumIconsFollowTheConfiguredMedium) {
  struct Case {
    const char *media;
    std::vector<std::string> lit;  // LEDs switched on at start
  } cases[] = {
      {"DIAL", {"led modem_offhook 255", "led modem_base 255"}},
      {"GPRS", {"led signal_station 255"}},
      {"ip", {}},  // the comparison is exact: lower case is no medium
      {"MODEM", {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.media);
    // Without this the previous case's start-up line would satisfy waitStarted(1) at once and its
    // LED lines would be counted again.
    unlink((root + "/terminal.log").c_str());
    std::ofstream(text) << "TRANSACTION.MEDIA=" << c.media << "\n";
    pid_t p = start();
    ASSERT_TRUE(waitStarted(1));
    stop(p);
    std::string l = log();
    size_t lit = 0;
    // Counting every line that ends in 255 makes an LED beyond the expected ones fail the case
    // too.
    for (size_t at = 0; (at = l.find(" 255\n", at)) != std::string::npos; ++at) ++lit;
    EXPECT_EQ(lit, c.lit.size()) << l;
    for (const std::string &want : c.lit) EXPECT_NE(l.find(want), std::string::npos) << want << "\n" << l;
  }
}

// A configured STAN of 0 asks for the number after the journal's last one, while any other value
// stands. The log is kept here, hence the rising counts 1, 2 and 3.
TEST_F(Program, ZeroStanFollowsTheLastJournalledOne) {
  std::ofstream(text) << "TRANSACTION.STAN=0\n";
  pid_t p = start();
  ASSERT_TRUE(waitStarted(1));
  stop(p);
  EXPECT_EQ(stored("TRANSACTION.STAN"), "1") << "an empty journal starts at 1";

  // One journalled transaction whose STAN is 123.
  std::string record(9900, '\0');
  // The six digits must sit where the program's journal record keeps its STAN; 000123 there makes
  // the next one 124.
  record.replace(3459, 6, "000123");
  std::ofstream(install + "/TRANSACTION.DB", std::ios::binary) << record;
  std::ofstream(text) << "TRANSACTION.STAN=0\n";
  p = start();
  ASSERT_TRUE(waitStarted(2));
  stop(p);
  EXPECT_EQ(stored("TRANSACTION.STAN"), "124");

  // The journal still ends in 123, so a result of 124 would show that the configured value was
  // overridden.
  std::ofstream(text) << "TRANSACTION.STAN=55\n";
  p = start();
  ASSERT_TRUE(waitStarted(3));
  stop(p);
  EXPECT_EQ(stored("TRANSACTION.STAN"), "55") << "a STAN in use is kept";
}

// Each negative case changes just one of the two conditions, the serial number's first digit or
// the port setting, to show that both are needed.
TEST_F(Program, SeriesThreeWithASerialPortBecomesAPinPad) {
  const struct {
    const char *conf;
    bool pinpad;
  } cases[] = {
      {"serial=3000000001\nhw.uart=1\n", true},
      {"serial=3000000001\nhw.uart=0\n", false},
      {"serial=5000000001\nhw.uart=1\n", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.conf);
    unlink((root + "/terminal.log").c_str());
    std::ofstream(root + "/terminal.conf") << c.conf;
    pid_t p = start();
    ASSERT_TRUE(waitStarted(1));
    stop(p);
    EXPECT_EQ(log().find("PIN-pad device mode") != std::string::npos, c.pinpad) << log();
  }
}

TEST_F(Program, SecondInstanceExitsAndLeavesTheFirstAlone) {
  std::ofstream(text) << "TERMINAL.NAME=first\n";
  pid_t first = start();
  ASSERT_TRUE(waitStarted(1));
  EXPECT_NE(access(text.c_str(), F_OK), 0) << "the delivered file is consumed by the start";
  std::string storeBefore = readText(store);
  EXPECT_NE(storeBefore.find("first"), std::string::npos);

  // Delivered while the first instance runs, so the file's survival shows that the second start
  // left before consuming it.
  std::ofstream(text) << "TERMINAL.NAME=second\n";
  pid_t second = start();
  EXPECT_EQ(waitExit(second, 10000), 0);
  EXPECT_EQ(waitExit(first, 0), -1) << "the first instance must keep running";
  EXPECT_EQ(access(text.c_str(), F_OK), 0) << "the second instance must not touch the configuration";
  EXPECT_EQ(readText(store), storeBefore);
  stop(first);

  // Once the first has gone a new start runs and takes the delivered file.
  pid_t third = start();
  // The count is 2, not 3, because the second instance must have exited without logging the end of
  // a start-up.
  ASSERT_TRUE(waitStarted(2));
  EXPECT_NE(access(text.c_str(), F_OK), 0);
  EXPECT_NE(readText(store).find("second"), std::string::npos);
  stop(third);
}

TEST_F(Program, DeliveredFileStaysWhenTheMergeCannotBeSaved) {
  std::ofstream(text) << "TERMINAL.NAME=kept\n";
  // Saves fail: the temporary file's place is taken by a directory.
  ASSERT_EQ(mkdir((store + ".tmp").c_str(), 0700), 0);
  // An entry inside keeps the directory from being removed by a plain remove or replaced by a
  // rename.
  ASSERT_EQ(mkdir((store + ".tmp/x").c_str(), 0700), 0);
  pid_t p = start();
  ASSERT_TRUE(waitStarted(1));
  stop(p);
  EXPECT_EQ(readText(text), "TERMINAL.NAME=kept\n");
}

TEST_F(Program, DeliveredPasswordsAreKeptOnlyAsHashes) {
  std::ofstream(text) << "TERMINAL.PASSWORDS.ADMIN=1234\nTERMINAL.NAME=shop\n";
  pid_t p = start();
  ASSERT_TRUE(waitStarted(1));
  stop(p);
  std::string admin = stored("TERMINAL.PASSWORDS.ADMIN");
  // stored gives "" for an absent key, which would pass the next check without proving anything.
  EXPECT_FALSE(admin.empty());
  EXPECT_EQ(admin.find("1234"), std::string::npos) << admin;
  // Searches the whole store, so the plain password under another key fails as well.
  EXPECT_EQ(readText(store).find("\"1234\""), std::string::npos);
  EXPECT_EQ(stored("TERMINAL.NAME"), "shop") << "other settings arrive as they are";
}

}  // namespace
