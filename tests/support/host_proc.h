// The acquirer test host (tools/host) as a child process of a test: started on
// a free loopback port with a script, its record read back line by line.
#pragma once
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "text_files.h"

class HostProc {
 public:
  // script: the rules, one per line; extra: further options (--tls DIR, --dial).
  explicit HostProc(const std::string &script = "", const std::vector<std::string> &extra = {}) {
    char tmpl[] = "/tmp/zavhostprocXXXXXX";
    if (!mkdtemp(tmpl)) abort();
    dir_ = tmpl;
    std::ofstream(dir_ + "/script") << script;
    std::vector<std::string> args = {"python3",     ZAV_SOURCE_DIR "/tools/host",
                                     "--port-file", dir_ + "/port",
                                     "--script",    dir_ + "/script",
                                     "--record",    dir_ + "/record"};
    args.insert(args.end(), extra.begin(), extra.end());
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives the test
      std::vector<char *> argv;
      for (auto &a : args) argv.push_back(const_cast<char *>(a.c_str()));
      argv.push_back(nullptr);
      freopen("/dev/null", "w", stdout);
      execvp(argv[0], argv.data());
      _exit(127);
    }
    for (int i = 0; i < 3000 && port_ == 0; ++i) {
      std::ifstream f(dir_ + "/port");
      if (!(f >> port_)) port_ = 0;
      if (!port_) textfiles::SleepMs(10);
    }
  }
  ~HostProc() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (system(cmd.c_str()) != 0) return;
  }
  int port() const { return port_; }
  std::string dir() const { return dir_; }
  std::vector<std::string> Record() const {
    std::vector<std::string> lines;
    std::ifstream f(dir_ + "/record");
    for (std::string l; std::getline(f, l);) lines.push_back(l);
    return lines;
  }
  // Record lines that begin with what ("recv", "sent", ...) and hold every word of has.
  std::vector<std::string> Lines(const std::string &what, const std::vector<std::string> &has = {}) const {
    std::vector<std::string> out;
    for (auto &l : Record()) {
      if (l.compare(0, what.size(), what) != 0) continue;
      bool all = true;
      for (auto &h : has) all = all && l.find(h) != std::string::npos;
      if (all) out.push_back(l);
    }
    return out;
  }
  // Waits (generously) until the record holds n lines as above.
  bool WaitLines(size_t n, const std::string &what, const std::vector<std::string> &has = {},
                 int deadlineMs = 30000) const {
    for (int t = 0; t < deadlineMs; t += 10) {
      if (Lines(what, has).size() >= n) return true;
      textfiles::SleepMs(10);
    }
    return false;
  }
  // Makes a test CA and a host certificate for 127.0.0.1 in dir (dir/CA.pem).
  static bool MakeCerts(const std::string &dir, const std::string &cn = "zavpos test CA") {
    std::string cmd = "python3 " ZAV_SOURCE_DIR "/tools/host make-certs '" + dir + "' --cn '" + cn + "'";
    return system(cmd.c_str()) == 0;
  }

 private:
  std::string dir_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// The value of fNN in a record line, "" when absent.
inline std::string RecordField(const std::string &line, int field) {
  std::string key = " f" + std::to_string(field) + "=";
  size_t p = line.find(key);
  if (p == std::string::npos) return "";
  p += key.size();
  size_t e = line.find(' ', p);
  return line.substr(p, e == std::string::npos ? std::string::npos : e - p);
}
inline std::string RecordMti(const std::string &line) {
  size_t p = line.find("mti=");
  return p == std::string::npos ? "" : line.substr(p + 4, 4);
}
