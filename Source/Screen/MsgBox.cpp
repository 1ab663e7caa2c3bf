/*
 * Draws message boxes made of a picture and centred lines of text, sounds a tone for the kind of
 * message and, if asked, waits for a key. Most boxes go through DrawBox, then MsgBoxBeep, then a
 * key flush and wait; with a time of 0 they return at once and leave the box on the screen. The
 * screen guard covers the drawing alone, so beeps and waits run without it. DispFuelCard is a
 * dialog of its own that watches the card hook, touch and keys together.
 */
#include "MsgBox.h"

#include <unistd.h>

#include <string>

#include "Hooks.h"
#include "Touch.h"
#include "VisualText.h"
#include "ZAVUIDisplay.h"

namespace {

// Besides the font this decides conversion: Farsi text passes through ConvTextForDisp, Latin text
// is drawn as given.
enum TextMode { TEXT_FARSI, TEXT_LATIN };

void DrawBox(int kind, const char *title, const char *line1, const char *line2, TextMode mode) {
  UIScreenGuard g;
  IDirectFBFont *font = mode == TEXT_LATIN ? UIDispGetFont(FONT_LATIN, 18) : UIDispGetFont(FONT_FARSI, 26);
  int H = UIFontHeight(font);
  UIDispSetFont(font);
  UIDispCls();
  auto text = [mode](const char *t) { return mode == TEXT_LATIN ? t : ConvTextForDisp(t); };
  const char *picture = MsgBoxPicture(kind);
  // Without a title the picture may use its full-screen form; with one the header takes the top 35
  // rows and the normal picture goes below it.
  if (!title) {
    UIDispPicture(0, 34, 320, 182, "../images/bg.png");
    if (picture) UIDispPicture(0, 0, 320, 216, MsgBoxFullPicture(kind).c_str());
  } else {
    lcdDrawPicture(0, 0, 320, 35, IMG_HEADER);
    UIDispPicture(0, 34, 320, 182, "../images/bg.png");
    UIDispText(10, 2, 300, 35, 1, text(title), 2, 0);
    if (picture) UIDispPicture(0, 34, 320, 182, picture);
  }
  // The lines are one font height plus 3 apart: with a height of 30 they start at 140 and 173.
  if (line1) UIDispText(10, H + 110, 300, H, 1, text(line1), 2, 2);
  if (line2) UIDispText(10, 2 * H + 113, 300, H, 1, text(line2), 2, 2);
  UIDispFlip();
}

int Box(int kind, const char *title, const char *line1, const char *line2, int timeoutMs, TextMode mode) {
  DrawBox(kind, title, line1, line2, mode);
  MsgBoxBeep(kind);
  // Flushing after the beep and just before the wait keeps older key presses from closing the box
  // at once.
  UIFlushKeysOfOwnScreen();
  if (timeoutMs == 0) return 0;
  // Times below one second, negative ones included, become 500 ms: 999 waits 500, 1000 waits 1000.
  return UIWaitKeyMs(timeoutMs < 1000 ? 500 : timeoutMs);
}

}  // namespace

// Empty when the kind has no picture, and the normal picture when no readable full version exists.
std::string MsgBoxFullPicture(int kind) {
  const char *picture = MsgBoxPicture(kind);
  if (!picture) return "";
  std::string full(picture);
  // Inserts before the last four characters, so "icon_info.png" becomes "icon_info_full.png".
  // Every name in MsgBoxPicture must therefore end in a dot and three letters.
  full.insert(full.size() - 4, "_full");
  return access(full.c_str(), R_OK) == 0 ? full : picture;
}

// The paths are relative, so they depend on the working directory. Null means a box without a
// picture, which the drawing functions check for.
const char *MsgBoxPicture(int kind) {
  switch (kind) {
    case MSGBOX_INFO: return "../images/icon_info.png";
    case MSGBOX_WARNING: return "../images/icon_warning.png";
    case MSGBOX_ERROR: return "../images/icon_error.png";
    case MSGBOX_TRY_CONNECTION: return "../images/icon_try_connection.png";
    case MSGBOX_SWIPE_CARD: return "../images/icon_swipe_card.png";
    case MSGBOX_SEND_RECEIVE: return "../images/MSG_SEND_RECEIVE.png";
    case MSGBOX_ERROR_PRINTER: return "../images/MSG_ERROR_PRINTER.png";
    case MSGBOX_CHANGE_SHIFT: return "../images/MSG_CHANGE_SHIFT.png";
    case MSGBOX_WAITING: return "../images/MSG_WAITING.png";
    case MSGBOX_SUCCESS: return "../images/icon_info.png";
    case MSGBOX_CARDSWIPE_EMV: return "../images/cardswipe_emv.png";
    default: return nullptr;
  }
}

// Kinds not listed stay silent, so callers can pass any kind.
void MsgBoxBeep(int kind) {
  switch (kind) {
    case MSGBOX_INFO: beep(2580, 300); break;
    case MSGBOX_WARNING: beep(2580, 100); break;
    case MSGBOX_ERROR: beep(2700, 600); break;
    case MSGBOX_SUCCESS:
      for (unsigned hz : {4000u, 3000u, 4000u, 3000u}) beep(hz, 140);
      break;
    default: break;
  }
}

int DispMsgBox(int kind, const char *title, const char *line1, const char *line2, int timeoutMs) {
  return Box(kind, title, line1, line2, timeoutMs, TEXT_FARSI);
}

int DispMsgBoxLatin(int kind, const char *title, const char *line1, const char *line2, int timeoutMs) {
  return Box(kind, title, line1, line2, timeoutMs, TEXT_LATIN);
}

// Keys are neither read nor flushed: the box stays for its full time and can't be dismissed early.
// With 0 or less it returns right after the beep.
void DispMsgBoxTimed(int kind, const char *title, const char *line1, const char *line2, int timeoutMs) {
  DrawBox(kind, title, line1, line2, TEXT_FARSI);
  MsgBoxBeep(kind);
  if (timeoutMs <= 0) return;
  unsigned int start = sysGetTimerCount();
  while (sysGetTimerCount() - start < (unsigned int)timeoutMs) sysDelayMs(10);
}

// Unlike Box, it takes separate kinds for tone and picture, and its shortest wait is 1000 ms
// instead of 500. The first argument is ignored.
int DispMsgBoxLines(int, const char *line1, const char *line2, const char *line3, const char *line4, int beepKind,
                    int timeoutMs, int pictureKind) {
  {
    UIScreenGuard g;
    IDirectFBFont *font = UIDispGetFont(FONT_FARSI, 26);
    int H = UIFontHeight(font);
    UIDispSetFont(font);
    UIDispCls();
    // Kinds 9 to 11 are shown as text only, whatever MsgBoxPicture holds for them.
    const char *picture = (pictureKind >= 9 && pictureKind <= 11) ? nullptr : MsgBoxPicture(pictureKind);
    if (picture) UIDispPicture(0, 0, 320, 216, MsgBoxFullPicture(pictureKind).c_str());
    const char *lines[4] = {line1, line2, line3, line4};
    for (int n = 0; n < 4; n++)
      if (lines[n]) UIDispText(10, H + 110 + n * (H + 3), 300, H, 1, ConvTextForDisp(lines[n]), 2, 2);
    UIDispFlip();
  }
  // Only kinds 1 to 3 sound here; any other value gives a silent box.
  if (beepKind >= 1 && beepKind <= 3) MsgBoxBeep(beepKind);
  UIFlushKeysOfOwnScreen();
  if (timeoutMs == 0) return 0;
  return UIWaitKeyMs(timeoutMs < 1000 ? 1000 : timeoutMs);
}

int DispPrinterError(int ignored, const char *line1, const char *line2, const char *line3, const char *line4,
                     int beepKind, int timeoutMs, int pictureKind) {
  return DispMsgBoxLines(ignored, line1, line2, line3, line4, beepKind, timeoutMs, pictureKind);
}

// Neither beeps nor waits, so the message stays until something else is drawn.
void DispReportMsg(const char *text) {
  UIScreenGuard g;
  IDirectFBFont *font = UIDispGetFont(FONT_FARSI, 26);
  int H = UIFontHeight(font);
  UIDispSetFont(font);
  UIDispCls();
  UIDispPicture(0, 0, 320, 216, "../images/MSG_REPORT.png");
  if (text) UIDispText(10, H + 110, 300, H, 1, ConvTextForDisp(text), 2, 2);
  UIDispFlip();
}

// Returns 1 when the hook reports a swiped card, -1 to go on with the present card, and 0 on
// cancel or after 50 s without a key. The second argument is ignored.
int DispFuelCard(const char *title, int, int compact) {
  TouchOpen();
  {
    UIScreenGuard g;
    UIDispSetFont(UIDispGetFont(FONT_FARSI, 24));
    UIDispCls();
    if (title) {
      UIDispPicture(0, 0, 320, 35, IMG_HEADER);
      UIDispText(10, 8, 300, 28, 1, ConvTextForDisp(title), 2, 0);
    }
    IDirectFBFont *font = UIDispGetFont(FONT_FARSI, 23);
    int H = UIFontHeight(font);
    UIDispSetFont(font);
    UIDispPicture(0, 35, 320, 181, "../images/fuelcard.png");
    // Compact moves all three lines up by 27, as the later ones are placed relative to y.
    int y = compact ? H + 13 : H + 40;
    UIDispText(10, y, 300, H, 1, ConvTextForDisp("منتظر کشیدن کارت جدید"), 2, 2);
    UIDispText(10, y + H + 3, 300, H, 1, ConvTextForDisp("یا انتخاب گزینه ادامه "), 2, 2);
    UIDispText(10, y + 2 * H + 6, 300, H, 1, ConvTextForDisp("جهت پرداخت با کارت فعلی"), 2, 2);
    UIDispFlip();
  }
  unsigned int start = sysGetTimerCount();
  UIFlushKeys();
  int result = 0;
  for (;;) {
    // Asked first in every round, so a swipe wins over a touch or key waiting at the same moment.
    // The hook may be unset, and 0 is its success value. This exit skips the end of the function,
    // so it closes the touch panel itself.
    if (g_Hooks.PollMagSwipe.IsSet() && g_Hooks.PollMagSwipe() == 0) {
      TouchClose();
      return 1;
    }
    if (TouchPoll()) {
      // The left area acts like cancel and the right one like Enter.
      if (TouchInRect(0, 108, 150, 121)) {
        result = 0;
        break;
      }
      if (TouchInRect(152, 108, 150, 121)) {
        result = -1;
        break;
      }
      // A touch elsewhere is dropped without restarting the idle time; an unused key does restart
      // it.
      TouchReset();
    }
    int key = UIPollKey();
    if (key) {
      if (key == KEY_ENTER) {
        result = -1;
        break;
      }
      if (key == KEY_CANCEL || key == KEY_BACKSPACE) {
        result = 0;
        break;
      }
      start = sysGetTimerCount();
      continue;
    }
    if (sysGetTimerCount() - start > 49999) {
      result = 0;
      break;
    }
    sysDelayMs(5);
  }
  TouchClose();
  return result;
}
