// The charity, campaign and QR flows driven on the headless display against
// tools/host: settings, a swiped card, screens answered once they show what
// the step waits for, the host's record and the print jobs read back.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host_proc.h"
#include "steps_env.h"

namespace qf {

// One screen to answer: once the host has sent `sent` answers (0: any time),
// a screen other than the last one answered looks for keys, and it shows a QR
// code whose text begins with `qr` when that is named, the keys are typed.
// With touchX set the keys are pressed one by one, each taken before the
// next, must leave the screen as it was, and then the screen is touched at
// (touchX, touchY).
struct Step {
  size_t sent = 0;
  std::vector<int> keys;
  std::string qr;
  int touchX = -1, touchY = -1;
};

// Bytes as the host's record shows them: upper-case hexadecimal.
std::string Hex(const std::string &bytes);
// The symbols zbarimg reads in a PNG file, one a line ("QR-Code:...").
std::string Decoded(const std::string &png);
// The symbols zbarimg reads on the screen shot.
std::string DecodedScreen(const st::Shot &s);

class FlowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  // A host with the script, the terminal's settings (the common ones, then
  // extra), empty journals and a swiped card in a record of the type.
  void Start(const std::string &script, int type, const std::vector<std::pair<std::string, std::string>> &extra = {});
  void TearDown() override;
  // Runs fn; another thread answers the steps in turn. fn's result; failed
  // steps are reported as test failures.
  int Drive(const std::function<int()> &fn, const std::vector<Step> &steps);

  int Printed() const;                      // print jobs so far
  std::string PrintedText(int from) const;  // transcripts of the jobs after from
  std::string PrintedPng(int n) const;      // the picture of job n
  std::string JobText(int n) const;         // the transcript of job n
  int JournalRecords(int id) const;
  std::vector<std::string> Requests(const std::vector<std::string> &has = {}) const {
    return host_->Lines("recv", has);
  }

  std::unique_ptr<HostProc> host_;
  int printed_ = 0;
};

}  // namespace qf
