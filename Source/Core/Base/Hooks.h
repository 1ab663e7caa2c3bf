// Calls that go up a layer. The core's idle loop, dispatcher and start-up run
// flows, menus, links and print jobs that sit in libraries above it; they reach
// them only through this table, which the program fills at start-up
// (InstallProgramHooks). An entry not filled does nothing and returns zero, so a
// lower library builds, links and runs without the ones above it.
#pragma once

template <class F> class Hook;

template <class R, class... A> class Hook<R(A...)> {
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
  // Entered from the core (idle loop, idle dispatcher, start-up, transaction record).
  Hook<int()> ClosePrinter;

  // Entered from the screen toolkit.

  // Entered from host messaging, printing and the transaction flows.
};

extern ProgramHooks g_Hooks;

// Fills g_Hooks with the program's entries; defined by the top layer.
void InstallProgramHooks(void);
