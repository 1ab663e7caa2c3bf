// The terminal-management tests: a simulated terminal with its printer (the
// print tests' environment), the operator's host on tools/host, messages built
// field by field, and a clock whose waits pass at once so that the exchanges'
// message boxes do not hold the tests up. A restart is counted, not made.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host_proc.h"

namespace tms {

// Restarts asked for since the last ResetRestarts() (fast_clock.cpp).
int Restarts();
void ResetRestarts();

// The keys of the store file as it is on disk.
std::map<std::string, std::string> StoreOnDisk(const std::string &path = "INTERNALCFG.XML");
std::string Key(const std::string &key);
void SetKey(const std::string &key, const std::string &value);

// A text of fields separated by sep.
std::string Join(const std::vector<std::string> &fields, char sep);

// A parameter message of fields 0 to 44 that names the terminal as it is
// (one merchant, its TID and MID) and every field the table reads; its
// acquirer and operator hosts are at "{port}" (see Operator::StartHost).
struct ParamMsg {
  std::vector<std::string> f;
  ParamMsg();
  ParamMsg &Set(int n, const std::string &v) {
    f[static_cast<size_t>(n)] = v;
    return *this;
  }
  std::string Text() const { return Join(f, '\\'); }
};

// g_TranObj holding text as the answer's field 61.
void SetField61(const std::string &text);

// The terminal as the operator left it: identity, links to the host at port,
// one merchant, no journal. Fresh store every time.
void FreshTerminal(int port);

// What a call printed on the console (the exchanges trace their boxes there).
template <typename F>
std::string Console(F f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}
int Boxes(const std::string &console, const std::string &text);

// A fixture with tools/host started on a script (the file texts of f61file
// options are written beside it).
class Operator : public ::testing::Test {
 protected:
  void TearDown() override;
  // files: name -> content, reachable from the script as @name; "{port}" in
  // a content is the host's port.
  void StartHost(const std::string &script, const std::map<std::string, std::string> &files = {},
                 const std::vector<std::string> &extra = {});
  std::vector<std::string> Requests(const std::string &pc) const;
  std::unique_ptr<HostProc> host_;
};

extern const char kTid[], kMid[], kVersion[];

}  // namespace tms
