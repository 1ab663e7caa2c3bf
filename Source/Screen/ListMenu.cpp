/*
 * Shows a scrolling list of up to four rows and returns the item picked by key or touch. The
 * public functions differ only in the variant and font size they hand to RunMenu, which owns a
 * Menu with the whole state. DrawPage fills in the row texts and touch rectangles, and the input
 * loop tests touches against these, so a page has to be drawn before input is read. A digit or
 * touch choice goes through one more DrawPage, so the user sees the row highlighted before the
 * menu returns.
 */
#include "ListMenu.h"

#include "ScreenLib.h"
#include "Touch.h"
#include "VisualText.h"
#include "ZAVUIDisplay.h"

#include <stdio.h>
#include <string.h>

namespace {

// The variant decides the fonts: MENU_SMALL reduces title and items, MENU_FONT uses the caller's
// size, and MENU_PLAIN picks a size per row. The last two ignore the item font kind.
enum Variant { MENU_NORMAL, MENU_SMALL, MENU_FONT, MENU_PLAIN };

struct Rect {
  int x, y, w, h;
};

struct Menu {
  Variant variant;
  int itemFontSize;
  IDirectFBFont *titleFont;
  IDirectFBFont *itemFont;
  int W, H;
  const char *const *items;
  int count;
  // cur and top are 1-based positions in the list, row is the 1-based row on the page, and V is
  // the number of visible rows. cur == top + row - 1 must hold after every move, since a digit or
  // touch choice is returned from top and row but Enter returns cur.
  int cur, top, row, V;
  char text[4][255];
  Rect touch[4];
};

// The length is that of the converted text in bytes: up to 20 use size 26, longer ones size 18 so
// that they fit better.
IDirectFBFont *RowFont(Menu &m, const char *converted) {
  if (m.variant == MENU_PLAIN) return UIDispGetFont(FONT_FARSI, strlen(converted) <= 20 ? 26 : 18);
  return m.itemFont;
}

// Repaints one row from the text and rectangle left by the last DrawPage. The offsets undo those
// used there: the rectangle lies 19 below the text position, and the coloured box starts 5 above
// it, hence 24. Change both functions together.
void DrawRow(Menu &m, int k, bool selected) {
  const Rect &r = m.touch[k - 1];
  int y = r.y - 19;
  UIDispSetFont(RowFont(m, m.text[k - 1]));
  UIDispRectColor(r.x, r.y - 24, r.w, r.h, selected ? 11 : 2, selected ? 11 : 2);
  UIDispText(0, y, m.W - 15, 29, 2, m.text[k - 1], selected ? 2 : 1, selected ? 11 : 2);
}

void DrawPage(Menu &m) {
  UIScreenGuard g;
  lcdSetIcon(8, m.cur > 1);
  lcdSetIcon(9, m.cur < m.count);
  UIDispRect(0, 35, m.W, m.H - 35);
  UIDispSetFont(m.itemFont);
  memset(m.touch, 0, sizeof m.touch);
  memset(m.text, 0, sizeof m.text);
  for (int k = 1; k <= m.V; k++) {
    int y = 58 + 37 * (k - 1);
    // Both top and k count from 1, so 2 is taken off: with top 5 the first row reads index 4, the
    // fifth item.
    const char *item = m.items[m.top + k - 2];
    snprintf(m.text[k - 1], sizeof m.text[k - 1], "%s", item ? ConvTextForDisp(item) : "");
    IDirectFBFont *font = RowFont(m, m.text[k - 1]);
    UIDispSetFont(font);
    int tw = UIFontFitWidth(font, m.text[k - 1], m.W, nullptr);
    // Covers the text's width plus 10 rather than the whole row, so a touch beside a short text is
    // no hit.
    m.touch[k - 1] = {m.W - 20 - tw, y + 19, tw + 10, 33};
    if (k == m.row) {
      UIDispRectColor(m.W - 20 - tw, y - 5, tw + 10, 33, 11, 11);
      UIDispText(0, y, m.W - 15, 29, 2, m.text[k - 1], 2, 11);
    } else {
      UIDispText(0, y, m.W - 15, 29, 2, m.text[k - 1], 1, 2);
    }
  }
  UIDispFlip();
}

// Returns the 1-based item, or -1 on cancel or after 20 s. An empty list leaves before TouchOpen;
// every later path passes the TouchClose at the end.
int RunMenu(Variant variant, const char *title, const char *const *items, unsigned int count, int initial,
            int titleKind, int itemKind, int itemFontSize) {
  Menu m{};
  m.variant = variant;
  m.items = items;
  bool small = variant == MENU_SMALL;
  if (titleKind == 2) m.titleFont = UIDispGetFont(FONT_LATIN, small ? 25 : 30);
  else m.titleFont = UIDispGetFont(FONT_FARSI, small ? 25 : 26);
  if (variant == MENU_FONT || variant == MENU_PLAIN)
    m.itemFont = UIDispGetFont(FONT_FARSI, variant == MENU_FONT ? itemFontSize : 26);
  else m.itemFont = UIDispGetFont(itemKind == 2 ? FONT_LATIN : FONT_FARSI, small ? 20 : 26);
  UIDispGetSize(&m.W, &m.H);

  int cur = initial < 1 ? 1 : initial;
  if (count == 0 || !items) {
    lcdSetIcon(9, 0);
    lcdSetIcon(8, 0);
    return cur;
  }
  // A remembered choice from a longer list would page past the end: start at the top.
  if (count > 0x7FFFFFFFu) count = 0x7FFFFFFFu;
  m.count = (int)count;
  if (cur > m.count) cur = 1;
  m.cur = cur;
  m.V = m.count < 4 ? m.count : 4;
  {
    UIScreenGuard g;
    UIDispCls();
    UIDispSetFont(m.titleFont);
    UIDispPicture(0, 0, 320, 35, IMG_HEADER);
    if (title) UIDispText(0, 2, m.W, 35, 1, ConvTextForDisp(title), 2, 0);
  }
  // A start beyond the first page puts the item on the bottom row: 7 gives top 4 and shows items 4
  // to 7.
  if (cur > 4) {
    m.top = cur - 3;
    m.row = 4;
  } else {
    m.top = 1;
    m.row = cur;
  }
  if (m.row > m.V) m.row = m.V;
  TouchOpen();

  bool chosen = false;
  int result = -1;
  for (;;) {
    DrawPage(m);
    // Reached after the page was drawn again with the chosen row marked.
    if (chosen) {
      result = m.top + m.row - 1;
      break;
    }
    // The idle time starts anew with each drawn page, and keys pressed during the drawing are
    // dropped.
    unsigned int start = sysGetTimerCount();
    UIFlushKeys();
    bool moved = false, done = false;
    while (!moved && !done && !chosen) {
      if (TouchPoll()) {
        int hit = 0;
        for (int k = 1; k <= m.V && !hit; k++) {
          const Rect &r = m.touch[k - 1];
          if (TouchInRect(r.x, r.y, r.w, r.h)) hit = k;
        }
        if (!hit) {
          // A touch outside the rows is dropped and doesn't extend the idle time, unlike an unused
          // key.
          TouchReset();
        } else {
          if (hit != m.row) {
            UIScreenGuard g;
            DrawRow(m, m.row, false);
            DrawRow(m, hit, true);
            UIDispFlip();
          }
          m.row = hit;
          m.cur = m.top + hit - 1;
          chosen = true;
        }
        continue;
      }
      int key = UIPollKey();
      if (key) {
        if (key == KEY_ENTER) {
          result = m.cur;
          done = true;
        } else if (key == KEY_CANCEL) {
          result = -1;
          done = true;
        } else if (key >= '1' && key <= '4') {
          // Digits name rows of the visible page, not list items: with items 4 to 7 showing, key 2
          // chooses item 5.
          int d = key - '0';
          if (d <= m.V) {
            m.row = d;
            m.cur = m.top + d - 1;
            chosen = true;
          }
        } else if (key == KEY_UP) {
          if (m.cur > 1) {
            m.cur--;
            // On the first row the window moves up by one item and the row stays; elsewhere only
            // the row moves. Down mirrors this on the last row.
            if (m.top > 1 && m.row == 1) m.top--;
            else if (m.row > 1) m.row--;
          }
          moved = true;
        } else if (key == KEY_DOWN) {
          if (m.cur < m.count) {
            m.cur++;
            if (m.top <= m.count - m.V && m.row == m.V) m.top++;
            else if (m.row < m.V) m.row++;
          }
          moved = true;
        } else {
          start = sysGetTimerCount();
        }
        continue;
      }
      if (sysGetTimerCount() - start >= 20000) {
        result = -1;
        done = true;
        break;
      }
      sysDelayMs(10);
    }
    if (done) break;
  }
  TouchClose();
  lcdSetIcon(9, 0);
  lcdSetIcon(8, 0);
  return result;
}

}  // namespace

// The unnamed second argument is ignored, here and in the functions below. The size 26 is passed
// only to fill the parameter, as this variant sets its own.
int ListMenu(const char *title, int, const char *const *items, unsigned int count, int initial, int titleFont,
             int itemFont) {
  return RunMenu(MENU_NORMAL, title, items, count, initial, titleFont, itemFont, 26);
}

int ListMenuSmall(const char *title, int, const char *const *items, unsigned int count, int initial, int titleFont,
                  int itemFont) {
  return RunMenu(MENU_SMALL, title, items, count, initial, titleFont, itemFont, 20);
}

int ListMenuFont(const char *title, int, const char *const *items, unsigned int count, int initial, int titleFont,
                 int itemFont, int itemFontSize) {
  return RunMenu(MENU_FONT, title, items, count, initial, titleFont, itemFont, itemFontSize);
}

// Row sizes come from RowFont, so neither itemFont nor the 26 affects the items.
int ListMenuPlain(const char *title, int, const char *const *items, unsigned int count, int initial, int titleFont,
                  int itemFont) {
  return RunMenu(MENU_PLAIN, title, items, count, initial, titleFont, itemFont, 26);
}
