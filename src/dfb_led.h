// Status-bar icons (platform LEDs by name) and the four indicator LEDs.
#pragma once
#include <sys/time.h>

#include "lcd.h"

#ifdef __cplusplus
extern "C" {
#endif

// One indicator LED and the rectangle where a surface painter would show it.
typedef struct LedIndicator {
  const char *name;  // platform LED name
  int mode;          // 0 off, 1 on, 2 blink
  int state;         // current blink state
  LcdColor on;
  LcdColor off;
  int x, y, w, h;
} LedIndicator;

VARN_API extern LedIndicator led[4];
VARN_API extern int fn_choice;
VARN_API extern struct timeval td, tn, ts;

VARN_API void lcdSetIcon(int icon, int state);
VARN_API int led_set_mode(int n, int mode);
VARN_API int led_get_mode(int n);
VARN_API int led_init(void);
VARN_API int led_exit(void);
VARN_API int led_set_nfc_fd(int fd);
VARN_API void *led_handle(void *arg);

#ifdef __cplusplus
}
#endif
