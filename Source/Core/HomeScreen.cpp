/*
 * Draws the start-up splash and the home screen on a 320-pixel-wide display. DispSplash has to
 * come first because it initialises the display. DispIdleScreen reads its settings anew on each
 * call, so a changed medium, name or merchant appears at the next redraw. Farsi texts are
 * converted by DrawFarsi before they are drawn, while the date goes to the display as it is.
 * g_AdSlot and m_timeoutads carry the picture's position from one redraw to the next.
 */
#include "HomeScreen.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "DeviceStatus.h"
#include "Jalali.h"
#include "Startup.h"
#include "Timers.h"
#include "VisualText.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"

// Even slots hold the first picture, so it returns between the others; slot 20 is followed by slot
// 0, which shows it twice running.
const char *const g_AdPictures[AD_SLOT_COUNT] = {
    "../images/ads1.png", "../images/ads2.png", "../images/ads1.png",  "../images/ads3.png", "../images/ads1.png",
    "../images/ads4.png", "../images/ads1.png", "../images/ads5.png",  "../images/ads1.png", "../images/ads6.png",
    "../images/ads1.png", "../images/ads7.png", "../images/ads1.png",  "../images/ads8.png", "../images/ads1.png",
    "../images/ads9.png", "../images/ads1.png", "../images/ads10.png", "../images/ads1.png", "../images/ads11.png",
    "../images/ads1.png",
};
int g_AdSlot;

// Palette indices of the display object.
enum { kBlack = 1, kWhite = 2, kRed = 5, kBlue = 12 };
// Text alignment in a box.
enum { kAlignLeft = 0, kAlignCentre = 1, kAlignRight = 2 };

const char *MediaLabel(const char *media) {
  if (!media) return NULL;
  if (!strcmp(media, "IP")) return "ارتباط از طریق شبکه";
  if (!strcmp(media, "DIAL")) return "ارتباط از طریق تلفن";
  if (!strcmp(media, "GPRS")) return "ارتباط از طریق سیم کارت";
  if (!strcmp(media, "WIFI")) return "ارتباط از طریق وای فای";
  return NULL;
}

// A text for which ConvTextForDisp gives NULL is left out without any error.
static void DrawFarsi(int x, int y, int w, int h, int align, const char *text, int fg, int bg) {
  const char *visual = ConvTextForDisp(text);
  if (visual) UIDispText(x, y, w, h, align, visual, fg, bg);
}

void DispIdleScreen(void) {
  UIDispSetFont(UIDispGetFont("../fonts/titr.ttf", 32));
  UIDispCls();
  // The slot moves by one at the first redraw after the time is up, however long that took.
  if (IsTimeoutExpired(&m_timeoutads)) {
    g_AdSlot = g_AdSlot >= AD_SLOT_COUNT - 1 ? 0 : g_AdSlot + 1;
    StartTimeout(&m_timeoutads, 2000);
  }
  UIDispPicture(0, 0, 320, 216, g_AdPictures[g_AdSlot]);

  UIDispSetFont(UIDispGetFont("../fonts/koodakbd.ttf", 18));
  char media[10] = "";
  GetCfgData("TRANSACTION.MEDIA", media, sizeof media);
  const char *label = MediaLabel(media);
  if (label) DrawFarsi(0, 196, 320, 18, kAlignLeft, label, kBlack, kWhite);

  UIDispSetBgColor(kWhite);
  UIDispSetFgColor(kBlack);
  char date[9] = "";
  GetDateTime(date, NULL);
  JalaliDate j = GregorianToJalali(date);

  char name[100] = "";
  char alg[3] = "";
  GetCfgData("SALE_ALGORITHM.NO", alg, sizeof alg);
  if (atoi(alg) == 21) snprintf(name, sizeof name, "%s", "بیمه zov");
  else GetCfgData("TERMINAL.NAME", name, sizeof name);

  char dateText[16];
  snprintf(dateText, sizeof dateText, "%d/%02d/%02d", j.year, j.month, j.day);
  UIDispText(0, 196, 320, 18, kAlignRight, dateText, kBlack, 0);

  int multi = GetCfgInt("MUlTIMERCHANT.STATUS");
  // The merchant line needs STATUS non-zero and ALL zero. It then takes the top 18 rows, and the
  // terminal name moves down to row 15.
  if (multi == 0 || GetCfgInt("MUlTIMERCHANT.ALL") != 0) {
    DrawFarsi(0, 0, 320, 18, kAlignRight, name, kBlack, 0);
  } else {
    DrawFarsi(0, 15, 320, 13, kAlignRight, name, kBlack, 0);
    int n = GetCfgInt("MUlTIMERCHANT.ENABLE_INDEX");
    char mname[40] = "", mtid[9] = "";
    GetCfgData(ConfigPath("MUlTIMERCHANT._%d.NAME", n), mname, sizeof mname);
    GetCfgData(ConfigPath("MUlTIMERCHANT._%d.TID", n), mtid, sizeof mtid);
    char line[64];
    // At most 39 + 8 characters and two brackets, so 64 bytes hold the line whole.
    snprintf(line, sizeof line, "%s(%s)", mname, mtid);
    DrawFarsi(0, 0, 320, 18, kAlignRight, line, kRed, kBlue);
  }
  UIDispFlip();
}

void DispSplash(void) {
  UIDispInit();
  // The object measures its texts against the screen's size.
  UIDispGetSize(NULL, NULL);
  UIDispSetFont(UIDispGetFont("../fonts/koodakbd.ttf", 26));
  UIDispSetBgColor(kWhite);
  UIDispSetFgColor(kBlack);
  UIDispCls();
  DrawSplashPicture(80, 5, "../images/logo.png");
  DrawFarsi(0, 112, 320, 32, kAlignCentre, "در حال بازسازی", kBlack, 0);
  DrawFarsi(0, 144, 320, 32, kAlignCentre, "لطفا منتظر بمانید", kBlack, 0);
  UIDispFlip();
}
