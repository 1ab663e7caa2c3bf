// The bill, voucher and online-sale flows driven by keys on the headless
// display against tools/host on loopback: a fixture with the host, the
// terminal's settings and a swiped card, and a driver that answers screen
// after screen and keeps what each showed.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "host_proc.h"
#include "steps_env.h"

namespace bills {

// One screen and its answer: keys typed once the screen has settled on
// something new. afterSent: this screen comes once the host has sent that
// many answers (the exchange's own boxes before it are passed over).
struct Answer {
  std::vector<int> keys;
  size_t afterSent = 0;
  const char *swipe = nullptr;  // a card swiped, without waiting for a screen
};

// Digits of a text as key codes, Enter after them when enter is set.
std::vector<int> Typed(const std::string &digits, bool enter = true);

class Flow : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  // A host answering by script, the settings of a configured terminal (one
  // card range, 603799) and a record of type with a card already swiped.
  void Start(const std::string &script, int type);
  void TearDown() override;
  // Runs fn while another thread answers the screens in turn; shots_ gets each
  // screen answered.
  int Drive(int (*fn)(), const std::vector<Answer> &answers);
  int Printed() const;
  std::string PrintedText(int from) const;
  int Journalled() const;
  std::vector<std::string> Requests() const { return host_->Lines("recv"); }

  std::unique_ptr<HostProc> host_;
  std::vector<st::Shot> shots_;
  int printed_ = 0;
};

// The screen a question draws, answered at once: what a flow's screen is
// compared against.
st::Shot Drawn(int (*fn)());

}  // namespace bills
