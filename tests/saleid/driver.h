// Plays keys into the steps of the sale-ID layer on the headless display. Menus
// and questions flush the keys that came before them, so every key waits until
// the step looks for one.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "../screen/screen_env.h"

namespace drv {

struct Act {
  enum Kind { TYPE, MENU, MORE, ASK, MARK, BACK, SHOOT } kind;
  std::string keys;          // TYPE: digits, '\r' Enter, '\x1b' cancel
  int key = 0;               // MENU, ASK
  st::Shot *into = nullptr;  // SHOOT
};
// Keys for an entry field, each once the entry waits for it.
Act Type(const std::string &keys);
// A key for the next list menu.
Act Menu(int key);
// Another key for the menu now showing.
Act More(int key);
// A key for the next screen that asks (a question, a date entry).
Act Ask(int key);
// Remembers the screen that waits for a key now.
Act Mark();
// Waits until the screen has left the remembered one and shows it again (the
// status bar aside).
Act Back();
// Keeps the screen that waits for a key now in *into (read it once Play returned).
Act Shoot(st::Shot *into);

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

}  // namespace drv
