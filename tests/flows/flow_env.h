// The flows (bill, voucher, online sale, balance, bread, fuel and gas, fuel
// card, warehouse) driven by keys and swipes on the headless display against
// tools/host on loopback: a fixture with the host, the terminal's settings and
// a record with a swiped card, and a driver that answers screen after screen
// once each waits for keys, keeping what each showed.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host_proc.h"
#include "steps_env.h"

namespace flows {

// One screen and its answer: the keys, each typed once the screen asks for
// the next. afterSent: the screen comes once the host has sent that many
// answers. swipe: a card swiped instead, without waiting for a screen.
struct Step {
  std::vector<int> keys;
  size_t afterSent = 0;
  const char *swipe = nullptr;
};
using Steps = std::vector<Step>;
Steps operator+(Steps a, const Steps &b);

// Digits of a text as key codes, Enter after them when enter is set.
std::vector<int> Typed(const std::string &digits, bool enter = true);
// The next screen answered by keys (after the host's n-th answer).
Steps Keys(std::vector<int> keys, size_t afterSent = 0);
// Row k of a list menu: rows 1-4 by their digit, later ones by moving down and Enter.
Steps Pick(int k);
Steps Swipe(const char *track2);

// Print jobs written so far, and the text lines of those after the first from.
int Printed();
std::string PrintedText(int from);

class Flow : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  // A host answering by script, the settings of a configured terminal (one
  // card range, 603799), empty journals and a record of type with a card swiped.
  void Start(const std::string &script, int type);
  void TearDown() override;
  // Runs fn here while another thread answers its screens in turn; shots_
  // gets each screen answered.
  int Drive(const std::function<int()> &fn, const Steps &steps);
  int Printed() const { return flows::Printed(); }
  std::string PrintedText(int from) const { return flows::PrintedText(from); }
  static int JournalCount(int id);
  int Journalled() const;
  std::vector<std::string> Requests() const { return host_->Lines("recv"); }

  std::unique_ptr<HostProc> host_;
  std::vector<st::Shot> shots_;
  int printed_ = 0;
};

// The screen a question draws, answered at once: what a flow's screen is
// compared against.
st::Shot Drawn(int (*fn)());

}  // namespace flows
