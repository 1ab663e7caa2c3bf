// Calls that go up a layer. The core's idle loop, dispatcher and start-up run
// flows, menus, links and print jobs that sit in libraries above it; they reach
// them only through this table, which the program fills at start-up
// (InstallProgramHooks). An entry not filled does nothing and returns zero, so a
// lower library builds, links and runs without the ones above it.
#pragma once

template <class F>
class Hook;

template <class R, class... A>
class Hook<R(A...)> {
 public:
  using Fn = R (*)(A...);
  constexpr Hook() = default;
  void Set(Fn fn) { fn_ = fn; }
  bool IsSet() const { return fn_ != nullptr; }
  R operator()(A... args) const {
    if (fn_ != nullptr) return fn_(args...);
    return R();
  }

 private:
  Fn fn_ = nullptr;
};

struct ProgramHooks {
  // Entered from the core: the transaction record closes the printer, start-up
  // makes the print canvas and starts the links, the idle loop runs the device
  // modes, host exchanges, the idle dispatcher and the transaction dispatcher.
  Hook<int()> ClosePrinter;
  Hook<void()> InitPrinterCanvas;
  Hook<void()> TcpLinkInit;
  Hook<int()> PinpadDeviceLoop;
  Hook<void()> PCPOSModeLoop;
  Hook<int()> PCPOSSerialLoop;
  Hook<int()> ExternalDeviceLoop;
  Hook<int()> IdleKeyDispatch;
  Hook<int()> DoTransaction;
  Hook<void(int)> DisconnectHost;
  Hook<void(int)> DisconnectHostWithMsg;
  Hook<int(unsigned char)> SendPendingReversal;
  Hook<int(unsigned char)> SendPendingVerify;
  Hook<void()> SendPendingAndHangUp;
  Hook<void()> WaitPendingTrans;
  Hook<int(int, int)> CheckNeedUpdateTMS;
  Hook<void()> RunPendingOperatorDownload;
  Hook<void(int, int)> DoBORLUTMS;

  // Entered from the screen toolkit: the response screen on its thread, the
  // card poll of the fuel-card box, the test password's media switch.
  Hook<void()> DisplayResp;
  Hook<int()> PollMagSwipe;
  Hook<void()> SwitchCommMedia;

  // Entered from host messaging, printing and the transaction flows.
  // The flows drive the external PIN pad and take the amount device's amount.
  Hook<int(int)> SendPinpadTrackPin;
  Hook<int(int)> SendPinpadTrack;
  Hook<int(int)> SendPinpadPin;
  Hook<int()> SendPinpadRescode;
  Hook<int()> SendPinpadBalance;
  Hook<int()> IsPinpadTimeout;
  Hook<int()> TakeExtDevAmount;
  // The online engine starts the receipt head and the receipt while it works.
  Hook<void()> ResetReceiptState;
  Hook<int(int)> PrePrintTrans;
  Hook<int(int)> PrintTransaction;
  // The terminal-management exchange prints what it learnt and, before a
  // merchant change, has the totals printed and the journal deleted (0 kept).
  Hook<void()> PrintTerminalInfo;
  Hook<void(const char *, const char *)> PrintMultiMerchantConfig;
  Hook<void()> PrintMultiMerchantList;
  Hook<int(int)> DeleteTransMenu;
};

extern ProgramHooks g_Hooks;

// Fills g_Hooks with the program's entries; defined by the top layer.
void InstallProgramHooks(void);
