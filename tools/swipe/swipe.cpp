// Swipes a card through the simulated terminal's magnetic-stripe reader.
//   swipe [--create] [--device /dev/magcardN] TRACK2 [TRACK1 [TRACK3]]
// The terminal's root comes from TERMINAL_ROOT. A track is its characters,
// "!" for a track the reader failed to read, "" for one without data.
// --create only makes the reader device when no track is given.
#include <errno.h>
#include <stdio.h>
#include <string.h>

#include "magstripe.h"
#include "simroot.h"

static int usage() {
  fprintf(stderr,
          "usage: swipe [--create] [--device /dev/magcardN] TRACK2 [TRACK1 [TRACK3]]\n"
          "  a track \"!\" failed to read; \"\" has no data; the terminal root is $%s\n",
          SIM_ROOT_ENV);
  return 2;
}

int main(int argc, char **argv) {
  const char *device = "/dev/magcard0";
  bool create = false;
  int i = 1;
  for (; i < argc && strncmp(argv[i], "--", 2) == 0; i++) {
    if (!strcmp(argv[i], "--create")) {
      create = true;
    } else if (!strcmp(argv[i], "--device") && i + 1 < argc) {
      device = argv[++i];
    } else if (!strcmp(argv[i], "--")) {
      i++;
      break;
    } else {
      return usage();
    }
  }
  int tracks = argc - i;
  if (tracks > 3 || (tracks == 0 && !create)) return usage();
  if (!simRoot()[0]) {
    fprintf(stderr, "swipe: %s is not set: no simulated terminal to swipe on\n", SIM_ROOT_ENV);
    return 1;
  }
  if (create && simMagCreate(device) != 0) {
    fprintf(stderr, "swipe: cannot make the reader %s: %s\n", device, strerror(errno));
    return 1;
  }
  if (tracks == 0) return 0;

  // Arguments come as track 2, 1, 3; the record holds 1, 2, 3.
  SimMagTrack t[3] = {{nullptr, 0}, {nullptr, 0}, {nullptr, 0}};
  const int slot[3] = {1, 0, 2};
  for (int k = 0; k < tracks; k++) {
    const char *a = argv[i + k];
    if (!strcmp(a, "!")) t[slot[k]].failed = 1;
    else t[slot[k]].text = a;
  }
  if (simMagFeed(device, t) != 0) {
    if (errno == ENXIO || errno == ENOENT)
      fprintf(stderr, "swipe: the terminal is not running (no reader open at %s)\n", device);
    else fprintf(stderr, "swipe: %s: %s\n", device, strerror(errno));
    return 1;
  }
  return 0;
}
