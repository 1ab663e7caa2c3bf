// Serial line settings, applied to the line for real, and the simulated
// terminal's pseudo-terminal lines.
#include "serial.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

#include "simlog.h"
#include "simroot.h"

namespace {

struct BaudRate {
  int baud;
  speed_t code;
};

// The B constants are codes, not the rates as numbers, so a rate has to be looked up here. speedOf
// takes exact matches only: 9600 gives B9600, while 9601 is refused with EINVAL.
const BaudRate kRates[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

bool speedOf(int baud, speed_t *code) {
  for (const BaudRate &r : kRates)
    if (r.baud == baud) {
      *code = r.code;
      return true;
    }
  return false;
}

int refuse() {
  errno = EINVAL;
  return -1;
}

}  // namespace

extern "C" {

// All changes are made in a local copy, and tcsetattr runs after the last argument has been
// checked. A refused value therefore leaves the line as it was.
int tty_property_config(int fd, int baud, int dataBits, int parity, int stopBits, int flow) {
  struct termios t;
  if (tcgetattr(fd, &t) != 0) return -1;
  speed_t speed;
  if (!speedOf(baud, &speed)) return refuse();

  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD;
  // The switches below only set bits, so each field has to be cleared first. CS5 to CS8 are values
  // of the CSIZE field, and the CS8 that cfmakeraw leaves would otherwise mix with them.
  t.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
  t.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
  switch (dataBits) {
    case 5: t.c_cflag |= CS5; break;
    case 6: t.c_cflag |= CS6; break;
    case 7: t.c_cflag |= CS7; break;
    case 8: t.c_cflag |= CS8; break;
    default: return refuse();
  }
  switch (parity) {
    case 'n':
    case 'N': break;
    case 'e':
    case 'E':
      t.c_cflag |= PARENB;
      t.c_iflag |= INPCK;
      break;
    case 'o':
    case 'O':
      t.c_cflag |= PARENB | PARODD;
      t.c_iflag |= INPCK;
      break;
    case 'm':
    case 'M':
      // With CMSPAR the parity bit is constant: PARODD makes it mark, and without PARODD it is
      // space.
      t.c_cflag |= PARENB | CMSPAR | PARODD;
      t.c_iflag |= INPCK;
      break;
    case 's':
    case 'S':
      t.c_cflag |= PARENB | CMSPAR;
      t.c_iflag |= INPCK;
      break;
    default: return refuse();
  }
  switch (stopBits) {
    case 1: break;
    case 2: t.c_cflag |= CSTOPB; break;
    default: return refuse();
  }
  switch (flow) {
    case 'n':
    case 'N': break;
    case 'h':
    case 'H': t.c_cflag |= CRTSCTS; break;
    case 's':
    case 'S': t.c_iflag |= IXON | IXOFF; break;
    default: return refuse();
  }
  // A blocking read waits for the first byte without a time limit and then returns what is there.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, speed);
  cfsetospeed(&t, speed);
  if (tcsetattr(fd, TCSANOW, &t) != 0) return -1;

  // The descriptor's link in /proc gives the device name for the log. readlink adds no terminator,
  // so one byte is kept free for it; on failure the name is logged as "?".
  char link[64], dev[256];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, dev, sizeof dev - 1);
  dev[n > 0 ? n : 0] = 0;
  simLog("serial %s %d,%d,%c,%d,%c", dev[0] ? dev : "?", baud, dataBits, parity, stopBits, flow);
  return 0;
}

int simSerialCreate(const char *devicePath) {
  char path[512], tmp[530];
  if (!devicePath || !simPath(devicePath, path, sizeof path)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  int m = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (m < 0) return -1;
  char slave[128];
  if (grantpt(m) != 0 || unlockpt(m) != 0 || ptsname_r(m, slave, sizeof slave) != 0) {
    // unlink and close may change errno, so the cause of the failure is kept across the cleanup.
    int e = errno;
    close(m);
    errno = e;
    return -1;
  }
  // The master's settings calls reach the slave's line.
  struct termios t;
  if (tcgetattr(m, &t) == 0) {
    cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD;
    cfsetispeed(&t, B9600);
    cfsetospeed(&t, B9600);
    tcsetattr(m, TCSANOW, &t);
  }
  // The link is made under a temporary name and renamed over the old one, so the device path
  // changes from the old slave to the new in one step. The process number keeps two creators
  // apart.
  snprintf(tmp, sizeof tmp, "%s.%d.new", path, (int)getpid());
  unlink(tmp);
  if (symlink(slave, tmp) != 0 || rename(tmp, path) != 0) {
    int e = errno;
    unlink(tmp);
    close(m);
    errno = e;
    return -1;
  }
  simLog("serial line %s = %s", devicePath, slave);
  return m;
}

}  // extern "C"
