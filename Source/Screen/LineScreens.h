// Texts and small input widgets on the library's numbered text lines.
#pragma once

#include "LinkRecords.h"  // gstPosCapability

// lcdDisplay of a logical-order text, converted to visual order first.
int DispLcdText(int x, int line, int mode, const char *text);
// Key of the two-line message: Enter, '1', '2' or cancel (27, also after seconds).
unsigned char DispTwoLineMsg(const char *title, int useFirst, const char *textA, const char *textB, const char *valueA,
                             const char *valueB, int seconds);
unsigned char DispChoice2(const char *question, const char *choice1, const char *choice2);

struct LineMenuItem {
  unsigned char shown;
  char text[23];
  void (*action)(void);
};

// The multi-tap characters of the letter key, one string per digit key 0..9.
extern const char *const LineKeyLetters[10];

int HasNonAscii(const char *text, int length);
void DispLineCentred(unsigned char lineAndFlags, const char *text);
void DispCenterLines(int line, const char *text1, const char *text2);
int FormatLineAmount(const char *prefix, const char *digits, int decimals, char *out, int flags);
void DispLine(const char *text, unsigned char flags);
void DispCenterLine(int clear, const char *text);
[[noreturn]] void DispFatalError(const char *file, int line);
int WaitForKey(int seconds);
int LineMenuSelect(const char *title, LineMenuItem *items, int flags, int seconds);
int WaitEnterOrCancel(int seconds);
int IsKeyHit(void);
void ErrBeep(void);
int LineGetString(int flags, int minLen, int maxLen, char *buf, unsigned char seconds, unsigned char allowEmpty);
int LineAmountInput(const char *prefix, int decimals, int minLen, int maxLen, char *out, unsigned char seconds,
                    unsigned char flags);
void TripleBeep(void);
int GetNumberLine6(char *buf);
