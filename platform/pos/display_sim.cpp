#include "pos_display.h"

#include <errno.h>
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "simroot.h"

const char POS_DFBARGS[] =
    "system=dummy,mode=320x240,pixelformat=ARGB,no-cursor,quiet,no-banner,no-sighandler,"
    "no-deinit-check,disable-module=input_hub,disable-module=joystick,disable-module=keyboard,"
    "disable-module=linux_input,disable-module=lirc,disable-module=mutouch,"
    "disable-module=penmount,disable-module=ps2mouse,disable-module=serialmouse,"
    "disable-module=sonypi,disable-module=wm97xx_ts,disable-module=zytronic";

// The headless arguments, with DirectFB's modules read from the folder that
// ZAV_DFB_MODULES names when set: under qemu-user a 32-bit readdir refuses the
// 64-bit directory offsets of the host's own module folder, not those of tmpfs.
static void simSetHeadless(void) {
  const char *modules = getenv("ZAV_DFB_MODULES");
  if (!modules || !modules[0]) {
    setenv("DFBARGS", POS_DFBARGS, 1);
    return;
  }
  size_t n = sizeof POS_DFBARGS + strlen(",module-dir=") + strlen(modules);
  char *args = (char *)malloc(n);
  if (!args) return;
  snprintf(args, n, "%s,module-dir=%s", POS_DFBARGS, modules);
  setenv("DFBARGS", args, 1);
  free(args);
}

// Runs before the program's main, so before DirectFBInit reads DFBARGS. A
// simulated terminal is always headless; elsewhere a PC without a frame
// buffer gets the headless system too unless the user chose otherwise.
__attribute__((constructor)) static void simSelectDisplaySystem(void) {
  const char *root = getenv(SIM_ROOT_ENV);
  if (root && root[0]) {
    simSetHeadless();
    return;
  }
  if (!getenv("DFBARGS") && access("/dev/fb0", F_OK) != 0) simSetHeadless();
}

int charset_convert(const char *from, const char *to, const char *in, size_t inlen, char *out, size_t outsize) {
  if (!from || !to || !in || !out || outsize == 0) return -EINVAL;
  iconv_t cd = iconv_open(to, from);
  if (cd == (iconv_t)-1) return -EINVAL;
  char *src = const_cast<char *>(in);
  char *dst = out;
  size_t left = inlen, room = outsize - 1;
  size_t r = iconv(cd, &src, &left, &dst, &room);
  int err = errno;
  if (r != (size_t)-1) r = iconv(cd, NULL, NULL, &dst, &room);
  iconv_close(cd);
  if (r == (size_t)-1) {
    out[0] = 0;
    return -(err ? err : EILSEQ);
  }
  *dst = 0;
  return (int)(dst - out);
}
