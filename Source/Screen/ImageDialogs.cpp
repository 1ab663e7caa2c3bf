/*
 * Draws full-screen dialogs with picture buttons and turns a key press, a touch or a timeout into
 * a small result code. A question dialog opens the touch panel, draws its picture inside a screen
 * guard and, once that guard is released, hands a Question to Ask, which waits and closes the
 * panel again. Opening and closing must stay paired in this way on every path. The two information
 * screens at the end only draw and return, leaving any wait to their caller.
 */
#include "ImageDialogs.h"

#include "ScreenLib.h"
#include "Touch.h"
#include "TranObj.h"
#include "VisualText.h"
#include "ZAVUIDisplay.h"

#include <stdio.h>
#include <string.h>

namespace {

struct Box {
  int x, y, w, h;
};

// One entry of a dialog's key table: pressing key ends the dialog with result.
struct KeyAnswer {
  int key;
  int result;
};

// Everything Wait needs to know about a dialog. keyCount must equal the length of the table behind
// keys, as nothing else marks its end.
struct Question {
  Box left, right;
  int leftResult, rightResult;
  const KeyAnswer *keys;
  int keyCount;
  unsigned int timeoutMs;  // elapsed above timeoutMs - 1 ends
  int timeoutResult;
  int sleepMs;
};

// Polls touch first, then the keys, then the clock, and sleeps sleepMs between rounds. The timeout
// is tested only in a round without touch or key, so an answer that arrives at the last moment
// still counts.
int Wait(const Question &q) {
  unsigned int start = sysGetTimerCount();
  // Drops keys pressed before the dialog was visible, so that they cannot answer it.
  UIFlushKeys();
  for (;;) {
    if (TouchPoll()) {
      if (TouchInRect(q.left.x, q.left.y, q.left.w, q.left.h)) return q.leftResult;
      if (TouchInRect(q.right.x, q.right.y, q.right.w, q.right.h)) return q.rightResult;
      // A touch outside both boxes is discarded and the wait goes on; unlike a key it does not
      // restart the timeout.
      TouchReset();
    } else if (int key = UIPollKey()) {
      bool listed = false;
      for (int i = 0; i < q.keyCount; i++)
        if (q.keys[i].key == key) return q.keys[i].result;
      // A key without an answer shows that someone is there, so the full time starts over.
      if (!listed) start = sysGetTimerCount();
    } else if (sysGetTimerCount() - start > q.timeoutMs - 1) {
      return q.timeoutResult;
    }
    sysDelayMs(q.sleepMs);
  }
}

// The one place where the touch panel is closed; each dialog calls TouchOpen itself before it
// draws.
int Ask(const Question &q) {
  int r = Wait(q);
  TouchClose();
  return r;
}

// The frame of the question dialogs: cleared screen, title bar, full picture.
// Returns the font height; the caller holds the screen.
int DrawQuestionFrame(const char *title, const char *picture) {
  IDirectFBFont *font = UIDispGetFont(FONT_FARSI, 25);
  int FH = UIFontHeight(font);
  UIDispSetFont(font);
  UIDispCls();
  if (title) {
    UIDispPicture(0, 0, 320, 35, IMG_HEADER);
    UIDispText(10, 8, 300, 28, 1, ConvTextForDisp(title), 2, 0);
  }
  if (picture) UIDispPicture(0, 35, 320, 181, picture);
  return FH;
}

// The layout of the question dialogs with a full picture.
void DrawQuestion(const char *title, const char *line1, const char *line2, const char *picture, int colour) {
  UIScreenGuard g;
  int FH = DrawQuestionFrame(title, picture);
  int y1 = line2 ? FH + 20 : FH + 40;
  if (line1) UIDispText(10, y1, 300, FH, 1, ConvTextForDisp(line1), colour, 0);
  if (line2) UIDispText(10, y1 + FH + 7, 300, FH, 1, ConvTextForDisp(line2), colour, 0);
  UIDispFlip();
}

// Each macro expands to the four numbers x, y, w, h. kRight2 starts at 160 instead of 152, for the
// pictures whose right button lies further over.
const Box kLeft{TOUCH_LEFT_BOX}, kRight{TOUCH_RIGHT_BOX}, kRight2{TOUCH_RIGHT_BOX2};

// Digits without leading zeros, grouped by threes.
void GroupAmount(const char *digits, char *out, size_t size) {
  const char *p = digits ? digits : "";
  while (*p == '0' && p[1]) p++;
  char plain[40];
  snprintf(plain, sizeof plain, "%s", p);
  size_t n = strlen(plain), o = 0;
  // Two places plus the terminator must be free, since one round can write a comma and a digit.
  // Output that does not fit is cut at its end.
  for (size_t i = 0; i < n && o + 2 < size; i++) {
    // A comma goes in wherever a multiple of three digits remains: with seven digits, before those
    // at index 1 and 4.
    if (i > 0 && (n - i) % 3 == 0) out[o++] = ',';
    out[o++] = plain[i];
  }
  out[o] = 0;
}

// Leaves valueFont current, even when value is null and only the label is drawn. convertLabel is
// false for labels already in Latin letters.
void LabelRow(int y, int FH, const char *label, const char *value, IDirectFBFont *labelFont, IDirectFBFont *valueFont,
              bool convertLabel) {
  UIDispSetFont(labelFont);
  UIDispText(160, y, 145, FH, 2, convertLabel ? ConvTextForDisp(label) : label, 1, 2);
  UIDispSetFont(valueFont);
  if (value) UIDispText(15, y, 145, FH, 0, value, 1, 2);
}

}  // namespace

// The left box is no and the right box yes. With enterAccepts 0 the enter key is not in the table,
// so it does not confirm but only restarts the timeout.
int DispYesNo(const char *title, const char *line1, const char *line2, const char *, const char *, int enterAccepts) {
  TouchOpen();
  DrawQuestion(title, line1, line2, "../images/yesno.png", 2);
  static const KeyAnswer withEnter[] = {{KEY_ENTER, 1}, {KEY_CANCEL, 0}, {KEY_BACKSPACE, 0}};
  static const KeyAnswer noEnter[] = {{KEY_CANCEL, 0}, {KEY_BACKSPACE, 0}};
  Question q{kLeft, kRight, 0, 1, enterAccepts ? withEnter : noEnter, enterAccepts ? 3 : 2, 10000, -2, 5};
  return Ask(q);
}

int DispYesNoReceipt(const char *title, const char *line1, const char *line2) {
  TouchOpen();
  DrawQuestion(title, line1, line2, "../images/yesnoreceipt.png", 1);
  static const KeyAnswer keys[] = {{KEY_ENTER, 1}, {KEY_CANCEL, 0}, {KEY_BACKSPACE, 0}};
  return Ask({kLeft, kRight, 0, 1, keys, 3, 10000, -2, 5});
}

// Key '1' matches the right box and '2' the left one. Cancel and the timeout share -77, so the
// caller cannot tell them apart.
int DispVoucherTopup(const char *title, const char *line1, const char *line2) {
  TouchOpen();
  DrawQuestion(title, line1, line2, "../images/vouchertopup.png", 1);
  static const KeyAnswer keys[] = {{'1', 1}, {'2', 0}, {KEY_CANCEL, -77}};
  return Ask({kLeft, kRight2, 0, 1, keys, 3, 20000, -77, 5});
}

// Enter takes the first option here, just as '1' does.
int DispBillInput(const char *title, const char *line1, const char *line2) {
  TouchOpen();
  DrawQuestion(title, line1, line2, "../images/billinput.png", 1);
  static const KeyAnswer keys[] = {{KEY_ENTER, 1}, {'1', 1}, {'2', 0}, {KEY_CANCEL, -77}};
  return Ask({kLeft, kRight2, 0, 1, keys, 4, 20000, -77, 5});
}

// The results are the reverse of the two dialogs above: the right box and '1' give 0, the left box
// and '2' give 1.
int SelectVoucherType(const char *title, const char *line1, const char *line2, const char *, const char *, int kind) {
  TouchOpen();
  // For any other kind no picture is drawn, but the touch boxes answer all the same.
  const char *picture = kind == 1 ? "../images/vouchertype.png" : kind == 3 ? "../images/vouchertype_2.png" : nullptr;
  {
    UIScreenGuard g;
    int FH = DrawQuestionFrame(title, picture);
    int y1 = line2 ? FH + 20 : FH + 40;
    // One byte longer than the field and zeroed, so the copy is terminated even when the number
    // fills the field completely.
    char mobile[sizeof g_TranObj.szTopupMobile + 1] = {};
    memcpy(mobile, g_TranObj.szTopupMobile, sizeof g_TranObj.szTopupMobile);
    if (line1) UIDispText(10, y1, 300, FH, 1, mobile, 1, 0);
    if (line2) UIDispText(10, y1 + FH + 7, 300, FH, 1, mobile, 1, 0);
    UIDispFlip();
  }
  static const KeyAnswer keys[] = {{'1', 0}, {'2', 1}, {KEY_CANCEL, -77}};
  return Ask({kLeft, kRight2, 1, 0, keys, 3, 20000, -77, 5});
}

// Each argument that is null leaves its part out. insufficient works only as a switch: its own
// text is not shown.
int DispFuelBalance(const char *total, const char *insufficient, const char *credit, const char *remaining) {
  TouchOpen();
  {
    UIScreenGuard g;
    UIDispSetFont(UIDispGetFont(FONT_FARSI, 24));
    UIDispCls();
    char grouped[48];
    if (total) {
      GroupAmount(total, grouped, sizeof grouped);
      UIDispPicture(0, 0, 320, 35, IMG_HEADER);
      UIDispText(10, 8, 300, 28, 2, ConvTextForDisp("مبلغ کل"), 2, 0);
      UIDispText(10, 8, 300, 28, 1, grouped, 2, 0);
      UIDispText(10, 8, 300, 28, 0, ConvTextForDisp("ريال"), 2, 0);
    }
    IDirectFBFont *font = UIDispGetFont(FONT_FARSI, 22);
    int FH = UIFontHeight(font);
    UIDispSetFont(font);
    // The notice moves up when a credit row follows, to make room for the rows below it.
    int y = credit ? FH + 13 : FH + 40;
    UIDispPicture(0, 35, 320, 181, "../images/fuelbalance.png");
    if (insufficient) UIDispText(10, y, 300, FH, 1, ConvTextForDisp("*اعتبار سوخت ناکافی*"), 2, 0);
    int y2 = y + FH + 3;
    char value[80];
    if (credit) {
      GroupAmount(credit, grouped, sizeof grouped);
      UIDispText(10, y2, 300, FH, 2, ConvTextForDisp("اعتبار سوخت"), 2, 0);
      snprintf(value, sizeof value, "%s %s", grouped, "ريال");
      UIDispText(10, y2, 300, FH, 0, ConvTextForDisp(value), 2, 0);
    }
    if (remaining) {
      // The amount still to pay.
      GroupAmount(remaining[0] ? remaining : "0", grouped, sizeof grouped);
      // Counted from the place of the credit row whether or not that row was drawn.
      int y3 = y2 + FH + 3;
      UIDispText(10, y3, 300, FH, 2, ConvTextForDisp("مبلغ باقیمانده"), 2, 0);
      snprintf(value, sizeof value, "%s %s", grouped, "ريال");
      UIDispText(10, y3, 300, FH, 0, ConvTextForDisp(value), 2, 0);
    }
    UIDispFlip();
  }
  static const KeyAnswer keys[] = {{KEY_ENTER, 1}, {KEY_CANCEL, 0}, {KEY_BACKSPACE, 0}};
  // Running out of time gives 0, the same answer as no.
  return Ask({kLeft, kRight, 0, 1, keys, 3, 30000, 0, 5});
}

int DispGoodsConfirm(const char *title, const char *amount, const char *code, const char *count) {
  TouchOpen();
  {
    UIScreenGuard g;
    IDirectFBFont *farsi = UIDispGetFont(FONT_FARSI, 22);
    IDirectFBFont *latin = UIDispGetFont(FONT_LATIN, 18);
    int FH = UIFontHeight(farsi);
    UIDispCls();
    if (title) {
      UIDispPicture(0, 0, 320, 35, IMG_HEADER);
      UIDispText(10, 2, 300, 35, 1, ConvTextForDisp(title), 1, 12);
    }
    UIDispText(10, FH + 30, 300, FH, 1, ConvTextForDisp("کالای دیگری دارید؟"), 1, 2);
    int y = FH + 53;
    LabelRow(y, FH, "کد کالا", code, latin, latin, true);
    // Rows one pixel apart: the amount keeps clear of the buttons below it.
    LabelRow(y + FH + 1, FH, "تعداد کالا", count, latin, latin, true);
    // The third row starts at y + 2 * (FH + 1), one pixel below the end of the second.
    LabelRow(y + 2 * (FH + 1), FH, "مبلغ کالا", amount, latin, latin, true);
    UIDispPicture(10, 158, 78, 48, "../images/button_NO_FARSI.png");
    UIDispPicture(227, 158, 78, 48, "../images/button_YES_FARSI.png");
    UIDispFlip();
  }
  static const KeyAnswer keys[] = {{KEY_ENTER, 1}, {KEY_CANCEL, 0}, {KEY_BACKSPACE, 0}};
  // The boxes are in touch-panel coordinates, so their top is 182 although the buttons are drawn
  // at 158.
  return Ask({{10, 182, 78, 48}, {227, 182, 78, 48}, 0, 1, keys, 3, 20000, -2, 10});
}

// Draws and returns without waiting for a key. A null value leaves its label standing alone.
void DispTerminalInfo(const char *title, const char *subtitle, const char *terminalId, const char *merchantId,
                      const char *tpdu, const char *nii) {
  UIScreenGuard g;
  IDirectFBFont *farsi = UIDispGetFont(FONT_FARSI, 22);
  IDirectFBFont *latin = UIDispGetFont(FONT_LATIN, 18);
  int FH = UIFontHeight(farsi);
  UIDispCls();
  UIDispSetFont(farsi);
  if (title) {
    UIDispPicture(0, 0, 320, 35, IMG_HEADER);
    UIDispText(10, 2, 300, 35, 1, ConvTextForDisp(title), 1, 12);
  }
  if (subtitle) UIDispText(10, FH + 30, 300, FH, 1, ConvTextForDisp(subtitle), 1, 2);
  int y = 2 * FH + 38;
  LabelRow(y, FH, "شماره پایانه", terminalId, farsi, farsi, true);
  LabelRow(y + (FH + 8), FH, "شماره پذیرنده", merchantId, farsi, farsi, true);
  LabelRow(y + 2 * (FH + 8), FH, "TPDU", tpdu, latin, latin, false);
  LabelRow(y + 3 * (FH + 8), FH, "NII", nii, latin, latin, false);
  UIDispFlip();
}

void DispTitleScreen(const char *title, const char *line1, const char *line2) {
  UIScreenGuard g;
  IDirectFBFont *font = UIDispGetFont(FONT_FARSI, 26);
  int FH = UIFontHeight(font);
  UIDispSetFont(font);
  UIDispCls();
  if (title) {
    UIDispPicture(0, 0, 320, 35, IMG_HEADER);
    UIDispText(10, 2, 300, 35, 1, ConvTextForDisp(title), 1, 12);
  }
  if (line1) UIDispText(10, FH + 50, 300, FH, 1, ConvTextForDisp(line1), 1, 2);
  // Placed from the bottom: the line ends at 211 whatever the font height, so with a height of 30
  // it starts at 181.
  if (line2) UIDispText(10, 211 - FH, 300, FH, 1, ConvTextForDisp(line2), 1, 2);
  UIDispFlip();
}
