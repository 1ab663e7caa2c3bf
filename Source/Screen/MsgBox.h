// Message boxes: a picture by kind, a title, centred lines, a beep and a wait for a key.
#pragma once
#include <string>

enum {
  MSGBOX_INFO = 1,
  MSGBOX_WARNING = 2,
  MSGBOX_ERROR = 3,
  MSGBOX_TRY_CONNECTION = 4,
  MSGBOX_SWIPE_CARD = 5,
  MSGBOX_SEND_RECEIVE = 6,
  MSGBOX_ERROR_PRINTER = 7,
  MSGBOX_CHANGE_SHIFT = 8,
  MSGBOX_WAITING = 9,
  MSGBOX_TEXT = 10,
  MSGBOX_SUCCESS = 11,
  MSGBOX_CARDSWIPE_EMV = 12,
};

// The key read during the wait, 0 when none came or no wait was asked.
int DispMsgBox(int kind, const char *title, const char *line1, const char *line2, int timeoutMs);
// Held for the whole time without reading keys.
void DispMsgBoxTimed(int kind, const char *title, const char *line1, const char *line2, int timeoutMs);
int DispMsgBoxLatin(int kind, const char *title, const char *line1, const char *line2, int timeoutMs);
int DispMsgBoxLines(int ignored, const char *line1, const char *line2, const char *line3, const char *line4,
                    int beepKind, int timeoutMs, int pictureKind);
// The same box under the name the receipt code uses for printer errors.
int DispPrinterError(int ignored, const char *line1, const char *line2, const char *line3, const char *line4,
                     int beepKind, int timeoutMs, int pictureKind);
void DispReportMsg(const char *text);
// 1 a new card was read, -1 go on with the current card, 0 cancelled or timed out.
int DispFuelCard(const char *title, int ignored, int compact);

// The picture of a message-box kind, NULL for none.
const char *MsgBoxPicture(int kind);
// The kind's picture drawn over the whole window (320 x 216): NAME_full.png, a
// picture of that size, where there is one, else the kind's picture.
std::string MsgBoxFullPicture(int kind);
// The beep of a message-box kind.
void MsgBoxBeep(int kind);
