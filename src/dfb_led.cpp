/*
 * Switches status icons by LED name at once, and shows four indicator lights from a periodic loop.
 * led_set_mode only stores a mode in the shared led table; led_handle looks at the table about
 * every 200 ms, so a new mode shows on a later pass. fn_choice selects the painter on each pass:
 * one sets platform LEDs by name, the other draws rectangles on a surface. Both keep their blink
 * state in the same table.
 */
#include "dfb_led.h"

#include <string.h>
#include <unistd.h>

#include "led.h"

// Colour words from (alpha, red, green, blue).
#define ARGB(a, r, g, b) ((LcdColor)((unsigned)(a) | (unsigned)(r) << 8 | (unsigned)(g) << 16 | (unsigned)(b) << 24))

LedIndicator led[4] = {
    {"led_blue", 0, 0, ARGB(255, 0, 0, 255), -1, 8, 20, 16, 10},
    {"led_yellow", 0, 0, ARGB(255, 255, 255, 0), -1, 8, 70, 16, 10},
    {"led_green", 0, 0, ARGB(255, 0, 255, 0), -1, 8, 120, 16, 10},
    {"led_red", 0, 0, ARGB(255, 255, 0, 0), -1, 8, 170, 16, 10},
};
int fn_choice;
struct timeval td, tn, ts;

namespace {
// Lights the first state names and darkens the rest: state 3 of 5 gives three lit, and zero or
// less gives none.
void setGroup(const char *const *names, int count, int state) {
  for (int k = 0; k < count; k++) led_set_brightness(names[k], state > k ? 255 : 0);
}

long elapsedMs(const struct timeval &from, const struct timeval &to) {
  return (to.tv_sec - from.tv_sec) * 1000L + (to.tv_usec - from.tv_usec) / 1000L;
}

void platformPainter() {
  gettimeofday(&tn, NULL);
  const long ms = elapsedMs(ts, tn);
  bool toggled = false;
  for (int i = 0; i < 4; i++) {
    LedIndicator &l = led[i];
    if (l.mode == 1) {
      led_set_brightness(l.name, 255);
    } else if (l.mode == 2) {
      // The blue light flashes briefly every five seconds; the others blink.
      bool toggle = i == 0 ? (l.state ? ms > 9 : ms > 4999) : ms > 349;
      if (toggle) {
        l.state = !l.state;
        led_set_brightness(l.name, l.state ? 255 : 0);
        toggled = true;
      }
    } else {
      led_set_brightness(l.name, 0);
    }
  }
  // ts moves only after a toggle, so waiting time adds up over passes; 349 ms is passed on the
  // second 200 ms pass. Moving it after the loop lets all four lights compare against the same ms.
  if (toggled) ts = tn;
}

void surfacePainter() {
  IDirectFBSurface *s = lcdGetLedSurface();
  if (!s) return;
  s->Clear(s, 48, 48, 48, 255);
  for (int i = 0; i < 4; i++) {
    LedIndicator &l = led[i];
    // Blinking lights flip on every pass here, without looking at ts.
    l.state = l.mode == 2 ? !l.state : l.mode != 0;
    LcdColor c = l.state ? l.on : l.off;
    unsigned char b[4];
    // On a little-endian machine this undoes the ARGB packing: alpha is b[0], then red, green and
    // blue.
    memcpy(b, &c, 4);
    s->SetColor(s, b[1], b[2], b[3], b[0]);
    s->FillRectangle(s, l.x, l.y, l.w, l.h);
  }
  s->Flip(s, NULL, DSFLIP_NONE);
}
}  // namespace

void lcdSetIcon(int icon, int state) {
  static const char *const modem[] = {"modem_offhook", "modem_onhook", "modem_base"};
  static const char *const signal[] = {"signal_station", "signal_1", "signal_2", "signal_3", "signal_4"};
  static const char *const battery[] = {"battery_shell", "battery_1", "battery_2", "battery_3", "battery_4"};
  int on = state ? 255 : 0;
  switch (icon) {
    case 1:
      if (state == 0) {
        for (const char *n : modem) led_set_brightness(n, 0);
      } else if (state == 1 || state == 2) {
        // States 1 and 2 exclude each other but share the base icon; a state outside 0 to 2 leaves
        // all three as they were.
        led_set_brightness(modem[0], state == 1 ? 255 : 0);
        led_set_brightness(modem[1], state == 2 ? 255 : 0);
        led_set_brightness(modem[2], 255);
      }
      break;
    case 2: setGroup(signal, 5, state); break;
    case 3: led_set_brightness("printer", on); break;
    case 4: led_set_brightness("card", on); break;
    case 5: led_set_brightness("lock", on); break;
    case 6: setGroup(battery, 5, state); break;
    case 7: led_set_brightness("power_supply", on); break;
    case 8: led_set_brightness("arrow_up", on); break;
    case 9: led_set_brightness("arrow_down", on); break;
    default: break;
  }
}

int led_set_mode(int n, int mode) {
  if (n < 0 || n > 3) return -1;
  led[n].mode = mode;
  return 0;
}

int led_get_mode(int n) {
  if (n < 0 || n > 3) return -1;
  return led[n].mode;
}

int led_init(void) { return -1; }
int led_exit(void) { return -1; }
int led_set_nfc_fd(int) { return 0; }

// Has the shape of a thread entry and never returns. ts must be set before the first pass, because
// platformPainter measures from it.
void *led_handle(void *) {
  gettimeofday(&ts, NULL);
  td = ts;
  for (;;) {
    if (fn_choice == 1) {
      // the painter that paints nothing
    } else if (fn_choice == 2) {
      platformPainter();
    } else {
      surfacePainter();
    }
    usleep(200 * 1000);
  }
  return NULL;
}
