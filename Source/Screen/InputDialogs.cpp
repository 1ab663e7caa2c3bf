/*
 * Text, number, password, amount and date entry in one pattern: each function fills a DialogSpec,
 * DrawPrompts paints the title and prompts, and a cZAVStdEntry field then runs below them.
 * RunDialog returns the field's result and writes its text into the caller's buffer, which also
 * supplies the initial text. The buffer must therefore hold a terminated string before the call.
 * The password dialogs go through a wrapper that clears the buffer unless the result is 0.
 */
#include "InputDialogs.h"

#include "VisualText.h"
#include "ZAVStdEntry.h"
#include "ZAVUIDisplay.h"

#include <string.h>

namespace {

// The layout decides prompt fonts, the title colour and whether a second line is drawn; the
// behaviour of the field comes from the rest of DialogSpec.
enum Layout { LAYOUT_INPUT, LAYOUT_NUMBER_LIST, LAYOUT_ALPHA, LAYOUT_PASSWORD, LAYOUT_PASSWORD2, LAYOUT_ONE_LINE };

// What differs between the dialogs. A null format or mask means that the dialog asks for neither.
struct DialogSpec {
  Layout layout;
  int screenFontSize;  // koodakbd size of title and height H
  unsigned int flags;
  const char *format;
  const char *mask;
  int idleSeconds;
  IDirectFBFont *fieldFont;
};

// Prompts are placed by the height H of the title font: with H = 30 the lines start at 70 and 103,
// above the entry field at 140. The guard ends with this function, so the screen is not held
// during the entry.
void DrawPrompts(const DialogSpec &d, const char *title, const char *line1, const char *line2) {
  UIScreenGuard g;
  IDirectFBFont *font = UIDispGetFont(FONT_FARSI, d.screenFontSize);
  int H = UIFontHeight(font);
  UIDispSetFont(font);
  UIDispCls();
  if (title) {
    UIDispPicture(0, 0, 320, 35, IMG_HEADER);
    UIDispText(10, 2, 300, 35, 1, ConvTextForDisp(title), d.layout == LAYOUT_ALPHA ? 1 : 2, 0);
  }
  if (line1) {
    // Kept apart from H because the first password prompt may use a larger font, while its
    // position still follows the title font.
    int h = H;
    if (d.layout == LAYOUT_PASSWORD || d.layout == LAYOUT_PASSWORD2) {
      font = UIDispGetFont(FONT_FARSI, d.layout == LAYOUT_PASSWORD2 ? 30 : d.screenFontSize);
      h = UIFontHeight(font);
      UIDispSetFont(font);
    } else if (d.layout == LAYOUT_NUMBER_LIST) {
      UIDispSetFont(UIDispGetFont(FONT_FARSI, 22));
    }
    UIDispText(10, H + 40, 300, h, 1, ConvTextForDisp(line1), 1, 2);
  }
  if (line2 && d.layout != LAYOUT_ONE_LINE) {
    if (d.layout == LAYOUT_PASSWORD || d.layout == LAYOUT_PASSWORD2) {
      // The first line may have left the size 30 font current, so the normal one is chosen again.
      font = UIDispGetFont(FONT_FARSI, d.screenFontSize);
      H = UIFontHeight(font);
      UIDispSetFont(font);
    } else if (d.layout == LAYOUT_NUMBER_LIST) {
      UIDispSetFont(UIDispGetFont(FONT_FARSI, 22));
    }
    UIDispText(10, 2 * H + 43, 300, H, 1, ConvTextForDisp(line2), 1, 2);
  }
  UIDispFlip();
}

// Blocks until the field is finished. The text is copied whatever the result, so a caller must
// check the result before using buf.
int RunDialog(const DialogSpec &d, const char *title, const char *line1, const char *line2, int minLen, int maxLen,
              char *buf) {
  DrawPrompts(d, title, line1, line2);
  // An empty buffer counts as no initial text.
  const char *initial = buf && buf[0] ? buf : nullptr;
  cZAVStdEntry *field = new cZAVStdEntry(initial, d.flags, maxLen, minLen, d.format, d.mask, 1, nullptr, 2,
                                         d.idleSeconds, 10, 140, 300, 40, d.fieldFont);
  field->Run();
  int result = field->GetResult();
  // The text belongs to the field until copied, so this has to come before the delete.
  if (buf) field->GetText(buf);
  delete field;
  return result;
}

IDirectFBFont *FieldFont(int fontKind, int size) {
  return UIDispGetFont(fontKind == 2 ? FONT_LATIN : FONT_FARSI, size);
}

// A PIN or password that was not accepted does not stay behind in the caller's buffer.
int PasswordDialog(Layout layout, const char *title, const char *line1, const char *line2, int minLen, int maxLen,
                   char *buf) {
  DialogSpec d{layout, 26, 0x8001, nullptr, "*", 20, UIDispGetFont(FONT_FARSI, 26)};
  int r = RunDialog(d, title, line1, line2, minLen, maxLen, buf);
  // Clears maxLen characters and the terminator, 7 bytes for a maxLen of 6, so buf must be at
  // least that large. explicit_bzero is used because an ordinary memset may be optimised away.
  if (r != 0 && buf && maxLen >= 0) explicit_bzero(buf, (size_t)maxLen + 1);
  return r;
}

}  // namespace

// A nonzero symbols adds 8 to the flags, turning 1 into 9.
int GetInput(const char *title, const char *line1, const char *line2, int fontKind, int symbols, int minLen, int maxLen,
             char *buf) {
  DialogSpec d{LAYOUT_INPUT, 26, symbols ? 9u : 1u, nullptr, nullptr, 30, FieldFont(fontKind, 26)};
  return RunDialog(d, title, line1, line2, minLen, maxLen, buf);
}

// fontSize applies to the title and the entry field; both prompt lines stay at size 22.
int GetNumberList(const char *title, const char *line1, const char *line2, int fontKind, int symbols, int minLen,
                  int maxLen, char *buf, int fontSize) {
  DialogSpec d{LAYOUT_NUMBER_LIST, fontSize, symbols ? 9u : 1u, nullptr, nullptr, 30, FieldFont(fontKind, fontSize)};
  return RunDialog(d, title, line1, line2, minLen, maxLen, buf);
}

// The font kind is ignored and the field is always Farsi. The flags are 5, or 13 with symbols.
int GetInputAlpha(const char *title, const char *line1, const char *line2, int, int symbols, int minLen, int maxLen,
                  char *buf) {
  DialogSpec d{LAYOUT_ALPHA, 26, symbols ? 13u : 5u, nullptr, nullptr, 30, UIDispGetFont(FONT_FARSI, 26)};
  return RunDialog(d, title, line1, line2, minLen, maxLen, buf);
}

int GetPassword(const char *title, const char *line1, const char *line2, int minLen, int maxLen, char *buf) {
  return PasswordDialog(LAYOUT_PASSWORD, title, line1, line2, minLen, maxLen, buf);
}

int GetPassword2(const char *title, const char *line1, const char *line2, int minLen, int maxLen, char *buf) {
  return PasswordDialog(LAYOUT_PASSWORD2, title, line1, line2, minLen, maxLen, buf);
}

// Takes a single prompt and passes null for the second. The field font is larger than the
// prompt's, 36 against 26.
int GetAmountInput(const char *title, const char *line1, int minLen, int maxLen, char *buf) {
  DialogSpec d{LAYOUT_ONE_LINE, 26, 1, "XXX,XXX,XXX", nullptr, 20, UIDispGetFont(FONT_FARSI, 36)};
  return RunDialog(d, title, line1, nullptr, minLen, maxLen, buf);
}

int GetDateInput(const char *title, const char *line1, int minLen, int maxLen, char *buf) {
  DialogSpec d{LAYOUT_ONE_LINE, 26, 1, "XX-XX-XX", nullptr, 20, UIDispGetFont(FONT_FARSI, 26)};
  return RunDialog(d, title, line1, nullptr, minLen, maxLen, buf);
}
