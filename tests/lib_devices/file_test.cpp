// File calls on real files in a directory of their own.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "file.h"
#include "simtest.h"

namespace {

// lstat looks at the entry itself, so a symbolic link gives its own mode; a missing entry gives
// -1, which no expected mode equals.
int modeOf(const std::string &path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return -1;
  return st.st_mode & 07777;
}

bool isDir(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without the variable, absolute paths reach the file system unchanged; only the device path
    // test sets it.
    unsetenv(SIM_ROOT_ENV);
    std::string tmpl = std::string(ZAV_BINARY_DIR) + "/testfiles-XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    dir_ = buf.data();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldCwd_ = cwd;
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    // A fixed mask makes the expected modes independent of the caller's: 0777 becomes 0755.
    oldMask_ = umask(022);
  }
  void TearDown() override {
    umask(oldMask_);
    ASSERT_EQ(chdir(oldCwd_.c_str()), 0);
    std::string cmd = "rm -rf '" + dir_ + "'";
    ASSERT_EQ(system(cmd.c_str()), 0);
  }
  std::string dir_, oldCwd_;
  mode_t oldMask_ = 0;
};

TEST_F(Files, CreatedFilesGetFixedModesAndSecretsStayPrivate) {
  ASSERT_EQ(mkdir("cfg", 0755), 0);
  // The mode passed with O_CREAT does not decide the result: 0600, 0777 and 0 all give 0644. The
  // exceptions are the two store file names, which get 0600 in a subdirectory too. The last path
  // component must match as a whole, so INTERNALCFG.XML.old is an ordinary file.
  struct {
    const char *name;
    int flags, mode, expect;
  } const cases[] = {
      {"plain", O_CREAT | O_RDWR, 0600, 0644},
      {"wide", O_CREAT | O_WRONLY | O_TRUNC, 0777, 0644},
      {"none", O_CREAT | O_WRONLY, 0, 0644},
      {"INTERNALCFG.XML", O_CREAT | O_RDWR | O_TRUNC, 0644, 0600},
      {"INTERNALCFG_B.XML", O_CREAT | O_WRONLY, 0666, 0600},
      {"cfg/INTERNALCFG.XML", O_CREAT | O_WRONLY, 0666, 0600},
      {"INTERNALCFG.XML.old", O_CREAT | O_WRONLY, 0600, 0644},
      {"BORLUMIDTID", O_CREAT | O_WRONLY, 0600, 0644},
  };
  for (auto c : cases) {
    int fd = fileOpen(c.name, c.flags, c.mode);
    ASSERT_GE(fd, 0) << c.name;
    EXPECT_EQ(fileClose(fd), 0);
    EXPECT_EQ(modeOf(c.name), c.expect) << c.name;
  }
  // the Ext form behaves the same
  int fd = fileOpenExt("ext", O_CREAT | O_RDWR, 0600);
  ASSERT_GE(fd, 0);
  close(fd);
  EXPECT_EQ(modeOf("ext"), 0644);
  // without O_CREAT the mode is passed through and nothing is made
  EXPECT_EQ(fileOpen("missing", O_RDONLY, 0), -1);
  EXPECT_EQ(errno, ENOENT);
  fd = fileOpen("plain", O_RDONLY, 0);
  EXPECT_GE(fd, 0);
  close(fd);
  // the process's mask still applies
  umask(077);
  fd = fileOpen("masked", O_CREAT | O_WRONLY, 0644);
  close(fd);
  EXPECT_EQ(modeOf("masked"), 0600);
}

TEST_F(Files, ReadWriteSeekTruncateSizeAndNames) {
  int fd = fileOpen("data", O_CREAT | O_RDWR, 0);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fileWrite(fd, "x", 0), 0);
  EXPECT_EQ(fileSize("data"), 0);
  std::string rec(9900, 'r');
  EXPECT_EQ(fileWrite(fd, rec.data(), (int)rec.size()), 9900);
  EXPECT_EQ(fileSeek(fd, 9000, SEEK_SET), 9000);
  char buf[2000];
  // The file has 9900 bytes, so only 900 remain from offset 9000 and the read returns fewer than
  // the 2000 asked for.
  EXPECT_EQ(fileRead(fd, buf, sizeof buf), 900);
  EXPECT_EQ(fileSeek(fd, -100, SEEK_END), 9800);
  EXPECT_EQ(fileTruncate(fd, 4950), 0);
  EXPECT_EQ(fileSize("data"), 4950);
  EXPECT_EQ(fileSizeExt("data"), 4950);
  EXPECT_EQ(fileClose(fd), 0);

  // These calls answer 0 for present and -1 for absent, so the result must not be used as a truth
  // value.
  EXPECT_EQ(fileExist("data"), 0);
  EXPECT_EQ(fileExistExt("data"), 0);
  EXPECT_EQ(fileExist("nothing"), -1);
  EXPECT_EQ(fileSize("nothing"), -1);
  EXPECT_EQ(fileRename("data", "moved"), 0);
  EXPECT_EQ(fileExist("data"), -1);
  EXPECT_EQ(fileRenameExt("moved", 1, 2, "again"), 0);
  EXPECT_EQ(fileSize("again"), 4950);
  // the size of a symbolic link is its own
  ASSERT_EQ(symlink("again", "link"), 0);
  // 5 is the length of the link's target text, "again", not the 4950 bytes behind it.
  EXPECT_EQ(fileSize("link"), 5);
  EXPECT_EQ(fileRemove("link"), 0);
  EXPECT_EQ(fileExist("again"), 0);
  EXPECT_EQ(fileRemoveExt("again"), 0);
  EXPECT_EQ(fileExist("again"), -1);
  EXPECT_EQ(fileRemove("again"), -1);
}

// A write that the other side takes only in part: the bytes written so far,
// then -1 when nothing more goes.
TEST_F(Files, WriteReportsPartialAndFailedWrites) {
  int p[2];
  ASSERT_EQ(pipe2(p, O_NONBLOCK), 0);
  // Twice the pipe's capacity is offered while nobody reads: exactly cap bytes fit, and once the
  // pipe is full the next write has no progress to report and gives -1.
  int cap = fcntl(p[1], F_GETPIPE_SZ);
  std::string big(cap * 2, 'w');
  EXPECT_EQ(fileWrite(p[1], big.data(), (int)big.size()), cap);
  EXPECT_EQ(fileWrite(p[1], big.data(), 10), -1);
  EXPECT_EQ(errno, EAGAIN);
  close(p[0]);
  close(p[1]);
  EXPECT_EQ(fileWrite(p[1], "x", 1), -1);
}

// Does nothing, but must be there: SIGALRM's default action ends the process, and an ignored
// signal would not interrupt a call.
void onAlarm(int) {}

// Signals that interrupt reads and writes: every byte still arrives, in order.
TEST_F(Files, InterruptedReadsAndWritesAreRepeated) {
  struct sigaction sa = {}, old;
  sa.sa_handler = onAlarm;  // no SA_RESTART: calls fail with EINTR or return short
  sigemptyset(&sa.sa_mask);
  ASSERT_EQ(sigaction(SIGALRM, &sa, &old), 0);
  struct itimerval every = {{0, 500}, {0, 500}}, off = {};
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  std::string data;
  // 4 MiB of a pattern whose i * 31 part repeats every 256 bytes. Adding i >> 12 shifts it by one
  // for each 4096 bytes, so a lost or doubled page changes the data.
  for (int i = 0; i < (4 << 20); i++) data.push_back((char)(i * 31 + (i >> 12)));
  std::string got;
  std::thread reader([&] {
    // blocks SIGALRM so the writer's thread takes the signals
    sigset_t s;
    sigemptyset(&s);
    sigaddset(&s, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &s, nullptr);
    char buf[3000];
    int r;
    while ((r = fileRead(p[0], buf, sizeof buf)) > 0) {
      got.append(buf, (size_t)r);
      // Short naps let the pipe fill up, so the writer blocks and the timer can catch it in the
      // middle of a write.
      if (got.size() % 64 == 0) usleep(10);
    }
  });
  ASSERT_EQ(setitimer(ITIMER_REAL, &every, nullptr), 0);
  int w = fileWrite(p[1], data.data(), (int)data.size());
  // The timer is stopped before the old handler is put back, since a late SIGALRM with the default
  // action would end the process.
  setitimer(ITIMER_REAL, &off, nullptr);
  // Closing the write end makes the reader's fileRead return 0 and ends its loop; joining first
  // would wait forever.
  close(p[1]);
  reader.join();
  close(p[0]);
  sigaction(SIGALRM, &old, nullptr);
  EXPECT_EQ(w, (int)data.size());
  EXPECT_TRUE(got == data) << got.size();
}

TEST_F(Files, MakeDirCreatesEveryMissingComponent) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(fileMakeDir("a/b/c"), 0);
  EXPECT_TRUE(isDir("a") && isDir("a/b") && isDir("a/b/c"));
  EXPECT_EQ(modeOf("a/b/c"), 0755);  // 0777 before the mask
  EXPECT_EQ(fileMakeDir("x/y/z/"), 0);
  EXPECT_TRUE(isDir("x/y/z"));
  EXPECT_EQ(fileMakeDir("a/b/c"), 0);  // all there already
  EXPECT_EQ(fileMakeDir((dir_ + "/abs/one").c_str()), 0);
  EXPECT_TRUE(isDir("abs/one"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // a component that is a file
  close(open("file", O_CREAT | O_WRONLY, 0644));
  testing::internal::CaptureStderr();
  EXPECT_EQ(fileMakeDir("file/sub"), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("mkdir error: "), std::string::npos);
  // a path longer than the call takes is refused, not cut into another directory
  std::string longPath = "L/" + std::string(600, 'p');
  testing::internal::CaptureStderr();
  // The 602 characters are refused before anything is made: not even the short first component L
  // appears.
  EXPECT_EQ(fileMakeDir(longPath.c_str()), -1);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(fileExist("L"), -1);
}

TEST_F(Files, RemoveDirRemovesTheWholeTreeAndNoMore) {
  EXPECT_EQ(fileRemoveDir("absent"), -1);
  // keep lies outside t and is reached from it only by the link t/a/tokeep; the dangling link
  // checks that a missing target does not stop the removal.
  ASSERT_EQ(system("mkdir -p t/a/b t/c keep && touch t/f t/a/g t/a/b/h t/c/i keep/precious && "
                   "ln -s ../../keep t/a/tokeep && ln -s missing t/dangling"),
            0);
  EXPECT_EQ(fileRemoveDir("t/"), 0);
  EXPECT_EQ(fileExist("t"), -1);
  EXPECT_EQ(fileExist("keep/precious"), 0);  // links are removed, not followed
  // a file is not a directory
  close(open("plain", O_CREAT | O_WRONLY, 0644));
  EXPECT_EQ(fileRemoveDir("plain"), -1);
  EXPECT_EQ(fileExist("plain"), 0);
}

TEST_F(Files, GetInfoListsTheWorkingDirectory) {
  ASSERT_EQ(mkdir("subdir", 0755), 0);
  close(open("short", O_CREAT | O_WRONLY, 0644));
  close(open("a_name_longer_than_sixteen", O_CREAT | O_WRONLY, 0644));
  // With null the call only counts: the three entries made here plus . and .. are 5. The second
  // call needs room for that many records.
  EXPECT_EQ(fileGetInfo(nullptr), 5);
  FileInfo recs[5];
  memset(recs, 0xEE, sizeof recs);
  ASSERT_EQ(fileGetInfo(recs), 5);
  std::map<std::string, int> types;
  for (const FileInfo &r : recs) {
    EXPECT_GT(r.length, 0u);
    EXPECT_EQ(r.reserved[0], 0xEE);  // not written
    types[r.name] = r.type;
  }
  EXPECT_EQ(types.size(), 5u);
  EXPECT_EQ(types["."], DT_DIR);
  EXPECT_EQ(types[".."], DT_DIR);
  EXPECT_EQ(types["subdir"], DT_DIR);
  EXPECT_EQ(types["short"], DT_REG);
  // Names are cut to 16 characters, here from 26, and still end in a terminator.
  EXPECT_EQ(types["a_name_longer_th"], DT_REG);
}

TEST_F(Files, DevicePathsLieBelowTheTerminalRoot) {
  ASSERT_EQ(mkdir("root", 0755), 0);
  setenv(SIM_ROOT_ENV, (dir_ + "/root").c_str(), 1);
  EXPECT_EQ(fileMakeDir("/home/user0/ZAVPOS"), 0);
  int fd = fileOpen("/home/user0/ZAVPOS/INTERNALCFG_B.XML", O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fileWrite(fd, "<cfg/>", 6), 6);
  close(fd);
  // Checked through the relative path, because lstat knows nothing of the terminal root; the
  // private mode applies to the mapped path too.
  EXPECT_EQ(modeOf("root/home/user0/ZAVPOS/INTERNALCFG_B.XML"), 0600);
  EXPECT_EQ(fileSize("/home/user0/ZAVPOS/INTERNALCFG_B.XML"), 6);
  EXPECT_EQ(fileRename("/home/user0/ZAVPOS/INTERNALCFG_B.XML", "/home/user0/b.xml"), 0);
  EXPECT_EQ(fileExist("root/home/user0/b.xml"), 0);  // relative paths are left as they are

  // free space of the file system that holds /home, as df sees it
  uint64_t free = fileFreeSpace();
  // df is outside the library and needs the real path. -B1 makes it count bytes, and tail drops
  // the heading.
  std::string cmd = "df -B1 --output=avail '" + dir_ + "/root/home' | tail -1";
  FILE *p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  unsigned long long df = 0;
  ASSERT_EQ(fscanf(p, "%llu", &df), 1);
  pclose(p);
  EXPECT_GT(free, 0u);
  // Other programs may use the disk between the two measurements, hence the tolerance of 256 MiB;
  // the signed cast keeps a small difference small in either direction.
  EXPECT_LT(llabs((long long)(free - df)), 256LL << 20);
  EXPECT_EQ(fileRemoveDir("/home"), 0);
  EXPECT_EQ(fileFreeSpace(), 0u);  // no /home
  unsetenv(SIM_ROOT_ENV);
}

}  // namespace
