// Questions answered by typing: amount, number, text, password, date.
#pragma once

// Results: 0 accepted, -2 idle time-out, -3 cancelled. The buffer holds max + 1 bytes;
// it gives the initial text and receives the typed one.
int GetInput(const char *title, const char *line1, const char *line2, int fontKind, int symbols, int minLen, int maxLen,
             char *buf);
int GetNumberList(const char *title, const char *line1, const char *line2, int fontKind, int symbols, int minLen,
                  int maxLen, char *buf, int fontSize);
int GetInputAlpha(const char *title, const char *line1, const char *line2, int ignored, int symbols, int minLen,
                  int maxLen, char *buf);
// On a time-out or a cancel the password buffer comes back wiped.
int GetPassword(const char *title, const char *line1, const char *line2, int minLen, int maxLen, char *buf);
int GetPassword2(const char *title, const char *line1, const char *line2, int minLen, int maxLen, char *buf);
int GetAmountInput(const char *title, const char *line1, int minLen, int maxLen, char *buf);
int GetDateInput(const char *title, const char *line1, int minLen, int maxLen, char *buf);
