// The program fills every entry of the table of upward calls: an entry left
// empty would silently do nothing (a menu that never opens, a receipt never
// printed).
#include <gtest/gtest.h>
#include <string.h>

#include "Hooks.h"

namespace {

TEST(ProgramHooks, EveryEntryIsFilled) {
  // Each entry is one function pointer and nothing else.
  static_assert(sizeof(Hook<int(int, int)>) == sizeof(void (*)()), "an entry is one pointer");
  static_assert(sizeof(ProgramHooks) % sizeof(void (*)()) == 0, "the table is entries only");
  ProgramHooks fresh;
  InstallProgramHooks();
  const size_t n = sizeof(ProgramHooks) / sizeof(void (*)());
  void (*entries[n])();
  memcpy(entries, &g_Hooks, sizeof entries);
  void (*empty[n])();
  memcpy(empty, &fresh, sizeof empty);
  for (size_t i = 0; i < n; ++i) {
    EXPECT_EQ(empty[i], nullptr) << "entry " << i;
    EXPECT_NE(entries[i], nullptr) << "entry " << i << " of the table is not filled";
  }
}

}  // namespace
