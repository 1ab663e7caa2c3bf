// The charities the terminal offers, from the NIKOOKARI key family.
#pragma once

struct CharityRow {
  int no;         // the key number n of NIKOOKARI._n
  char name[30];  // empty when the stored name does not fit
};
constexpr int kCharityRows = 20;

// The active charities in key order, at most NIKOOKARI.COUNT of them and at
// most capacity; the scan ends at the first number the store has no entry for.
int CharityList(CharityRow *rows, int capacity);
