// The one-key settings dialogs as one table.
#pragma once

enum OptionId {
  OPT_SSL,
  OPT_PCPOS_MD5,
  OPT_SECOND_PRINT,
  OPT_SECOND_PRINT_BILL,
  OPT_SECOND_PRINT_FAST,
  OPT_QR_INVOICE,
  OPT_PCPOS_PINPAD,
  OPT_PCPOS_TYPE,
  OPT_PCPOS_VER,
  OPT_FAST_SALE,
  OPT_BARCODE,
  OPT_QR_CODE,
  OPT_KEY_BEEP,
  OPT_PINPAD,
  OPT_EXTERNAL_DEVICE,
  OPT_TWO_LINES,
  OPT_AUTO_SWITCH,
  OPT_FIRST_PRINT,
  // Nothing opens these two.
  OPT_SECOND_PRINT_OLD,
  OPT_AUTO_RRN,
  OPT_COUNT
};

// How the first highlighted item follows the stored value.
enum OptionInitial {
  INIT_ONE_IS_ONE,           // "1..." opens on item 1, anything else on item 2
  INIT_N_IS_TWO,             // "N" opens on item 2, anything else on item 1
  INIT_FIRST_DIGIT,          // the item whose value is the first character, else item 2
  INIT_FIRST,                // always item 1
  INIT_REMEMBERED,           // the key is not read: the last choice
  INIT_NUMBER_PLUS_ONE,      // the stored number plus 1
  INIT_MATCH_OR_REMEMBERED,  // the item whose value has the stored number, else the last choice
  INIT_MATCH_OR_FIRST,       // the same, else item 1
};

struct OptionDialog {
  int id;
  const char *key;
  const char *title;
  int count;
  const char *items[6];
  const char *values[6];
  int readSize;  // bytes the stored value is read with
  OptionInitial initial;
  int itemFont;  // 2: the Latin font
};

const OptionDialog *FindOptionDialog(int id);
// The item the dialog opens on for a stored value (before ListMenu's own range rule).
int OptionInitialItem(const OptionDialog &d, const char *stored, int remembered);
// Runs the dialog: the item chosen, or -1 when it was left.
int RunOptionDialog(int id);
