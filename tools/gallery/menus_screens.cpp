// The menus' own screens: the main menu, the medium chooser, the current-shift
// screen and the lists of the settings, each with the settings that draw it.
#include "MenuEntries.h"
#include "OptionDialogs.h"
#include "ZAVPOS.h"
#include "gallery.h"

namespace {

// The length counts bytes, not letters: a Farsi letter takes two bytes in UTF-8.
void put(const char *key, const char *value) { PutCfgData(key, value, (int)__builtin_strlen(value)); }

}  // namespace

// Settings are put inside the lambdas, so they are written when a screen is drawn and not when it
// is registered. They are not put back afterwards: a screen that depends on a key should put it
// itself.
GALLERY_SCREENS(menus) {
  add("menu-main", [] { MainMenu(0); });
  add("menu-media-chooser", [] {
    put("TRANSACTION.MEDIA", "IP");
    SelectCommMedia(0);
  });
  add("menu-shift-info", [] {
    put("SHIFT.NO", "3");
    put("SHIFT.DATETIME", "14051006093000");
    DispShiftInfo();
  });
  add("menu-merchant-shift", [] { MerchantShiftMenu(); });
  add("menu-reports", [] { ReportMenu(); });
  add("menu-communication", [] { CommSettingsMenu(); });
  add("menu-option-barcode", [] { RunOptionDialog(OPT_BARCODE); });
  add("menu-option-check-value", [] { RunOptionDialog(OPT_PCPOS_MD5); });
  add("menu-option-cash-register-link", [] { RunOptionDialog(OPT_PCPOS_TYPE); });
  add("menu-option-external-device", [] { RunOptionDialog(OPT_EXTERNAL_DEVICE); });
  add("menu-sim-card", [] { SetGprsApn(); });
  add("menu-modem-speed", [] { SetDialSpeed(); });
  add("menu-auto-shift", [] { AutoShiftChangeMenu(); });
  add("menu-display", [] { DisplayMenu(); });
  // The count and the keys of entry _1 belong together; raising the count calls for keys under the
  // next index as well.
  add("menu-acquirer-info", [] {
    put("ACQS.COUNT", "1");
    put("ACQS._1.NAME", "بانک ملی ایران");
    put("ACQS._1.HOST.TID", "12345678");
    put("ACQS._1.HOST.MID", "123456789012345");
    put("ACQS._1.HOST.TPDU", "6000120000");
    put("ACQS._1.HOST.NII", "NONE");
    AcquirerInfoMenu();
  });
}
