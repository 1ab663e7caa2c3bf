// Plays keys into the steps of the sale-ID layer on the headless display: entries
// take typed-ahead keys, menus and questions flush them, so their keys wait for the
// screen that asks.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "../screen/screen_env.h"

// Under ThreadSanitizer the steps that answer a question or page a menu key by key
// do not see their screen come within the deadlines; they run in the other builds.
#if defined(__SANITIZE_THREAD__)
#define SKIP_KEY_BY_KEY() GTEST_SKIP() << "key-by-key screens under ThreadSanitizer"
#else
#define SKIP_KEY_BY_KEY() (void)0
#endif

namespace drv {

struct Act {
  enum Kind { TYPE, MENU, MORE, ASK, MARK, BACK } kind;
  std::string keys;  // TYPE: digits, '\r' Enter, '\x1b' cancel
  int key = 0;       // MENU, ASK
};
// Keys at once, for an entry field.
Act Type(const std::string &keys);
// A key for the next list menu on the screen, sent once it shows (again when lost).
Act Menu(int key);
// Another key for the menu now showing.
Act More(int key);
// A key for the next screen not yet seen in this play (a question, a date entry).
Act Ask(int key);
// Remembers the screen now showing (the first one after the start that holds still).
Act Mark();
// Waits until the screen has left the remembered one and shows it again.
Act Back();

// The key store and the record as the steps read and leave them.
using Str = std::string;
void Put(const char *key, const Str &value);
Str Get(const char *key);
void Amount(const char *twelveDigits);
void Pan(const char *pan);
Str Field(int n);

// Runs step on this thread while another thread plays the acts; the step's result.
int Play(const std::vector<Act> &acts, const std::function<int()> &step);

// A blank screen, so that the first dialog shows as a change.
void Blank();
// Whether a list menu shows (its current row is boxed).
bool MenuShown(const st::Shot &s);

}  // namespace drv
