#include "led.h"

#include <pthread.h>
#include <string.h>

#include "simlog.h"

namespace {
struct Led {
  char name[32];
  int brightness;
};
// The terminal has a fixed, small set of LEDs; a few spare slots for names
// the platform does not know keep the log honest instead of dropping them.
Led g_leds[48];
int g_count;
pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;

Led *find(const char *name, bool create) {
  for (int i = 0; i < g_count; i++)
    if (strcmp(g_leds[i].name, name) == 0) return &g_leds[i];
  if (!create || g_count == (int)(sizeof g_leds / sizeof g_leds[0])) return nullptr;
  Led *l = &g_leds[g_count++];
  strcpy(l->name, name);
  l->brightness = 0;
  return l;
}
}  // namespace

int led_set_brightness(const char *name, int brightness) {
  if (!name || !name[0] || strlen(name) >= sizeof g_leds[0].name) return -1;
  if (brightness < 0) brightness = 0;
  if (brightness > 255) brightness = 255;
  pthread_mutex_lock(&g_lock);
  Led *l = find(name, true);
  bool changed = l && l->brightness != brightness;
  if (l) l->brightness = brightness;
  // A never-seen LED starts dark, so switching it off is no change either.
  if (changed) simLog("led %s %d", name, brightness);
  pthread_mutex_unlock(&g_lock);
  return l ? 0 : -1;
}

int led_get_brightness(const char *name) {
  if (!name) return 0;
  pthread_mutex_lock(&g_lock);
  Led *l = find(name, false);
  int b = l ? l->brightness : 0;
  pthread_mutex_unlock(&g_lock);
  return b;
}
