/*
 * Helpers the menus share: a list that remembers its row, a warning before unsent transactions are
 * deleted, a hardware test and short forms for reading and writing settings.
 */
#include <string.h>
#include <strings.h>

#include "CfgAccess.h"
#include "ImageDialogs.h"
#include "Journal.h"
#include "ListMenu.h"
#include "Menus.h"
#include "MsgBox.h"
#include "PrintCanvas.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "pos_printer.h"
#include "pos_system.h"

int MenuChoose(int &memo, const char *title, const char *const *items, int count, int itemFont) {
  UIDispCls();
  int r = ListMenu(title, 0, items, (unsigned)(count < 0 ? 0 : count), memo, 1, itemFont);
  // Without a chosen row the memory goes back to 1, while the caller still gets the raw result.
  memo = r > 0 ? r : 1;
  return r;
}

bool ConfirmDespitePending(const char *title) {
  int pending = 0;
  for (int id : {JOURNAL_REVERSAL, JOURNAL_ADVICE}) {
    int n = Journal_Count(id);
    // A negative count is skipped so it cannot hide the other journal's entries: -1 and 1 would
    // add up to 0.
    if (n > 0) pending += n;
  }
  if (pending == 0) return true;
  return DispYesNo(title, "تراکنش ارسال نشده موجود است", "با حذف از دست می رود، ادامه می دهید؟", NULL, NULL, 1) == 1;
}

bool HaveHardware(const char *name) {
  int present = 0;
  return sys_get_hardware_config(name, NULL, &present) == 0 && present != 0;
}

void MenuCfgText(const char *key, char *buf, int size) { CfgText(key, buf, size); }

int MenuPutText(const char *key, const char *text) { return PutCfgData(key, text, (int)strlen(text)); }

void MenuCfgShown(const char *key, char *buf, int size) {
  memset(buf, 0, (size_t)size);
  GetCfgData(key, buf, size);
  // A stored "NONE" in any letter case is shown as empty; the setting itself stays.
  if (strcasecmp(buf, "NONE") == 0) buf[0] = 0;
}
