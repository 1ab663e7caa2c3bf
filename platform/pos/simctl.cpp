/*
 * Lets another process drive the running program through one-line requests on a local socket:
 * press keys, tap the touch panel, wait until keys are being read, and fetch the screen as a PNG.
 * simControlStart binds the socket, prepares the touch line and starts one listener thread, which
 * hands each connection in turn to serve. Keys travel as window events, taps as bytes written into
 * a pseudo-terminal, and pictures come from a copy of the display layer with a status bar drawn
 * in. Requests that need the display fail until the program itself has brought DirectFB up.
 */
#include "simctl.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <png.h>
#include <pthread.h>
#include <pty.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <directfb.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kb_watch.h"
#include "pos_system.h"
#include "simlog.h"
#include "simroot.h"

// DirectFB keeps the process's one instance here; DirectFBCreate hands it out
// again once the library has made it.
extern "C" IDirectFB *idirectfb_singleton;
// The platform's LEDs, which light the status-bar icons.
extern "C" int led_get_brightness(const char *name) __attribute__((weak));

namespace {

const int kWidth = 320, kHeight = 240, kBarHeight = 24;

// Held for the whole of simControlStart, so that two callers cannot both bind the socket and start
// a listener.
pthread_mutex_t g_startLock = PTHREAD_MUTEX_INITIALIZER;
bool g_started = false;
// Stays -1 when the panel could not be set up, and tap then reports failure. It is written before
// the listener thread starts, so that thread reads it without a lock.
int g_touchMaster = -1;
// Kept open so that the pair stays connected while no reader has the device open.
int g_touchSlave = -1;

// Makes every leading part of the path in turn: "/a/b" tries "/", "/a" and "/a/b". Errors are
// ignored, since directories that exist already fail here as well; the caller notices a missing
// one when it uses the path.
void mkdirs(const std::string &path) {
  for (size_t p = 1; p != std::string::npos; p = path.find('/', p + 1)) mkdir(path.substr(0, p).c_str(), 0755);
  mkdir(path.c_str(), 0755);
}

std::string dirName(const std::string &path) {
  size_t s = path.rfind('/');
  return s == std::string::npos ? "." : path.substr(0, s);
}

// The touch panel: a pseudo-terminal in raw mode behind the device's path.
void setUpTouchPanel() {
  char dev[512], conf[512];
  if (!simPath(SIM_TOUCH_DEVICE, dev, sizeof dev) || !simPath(SIM_TSLIB_CONF, conf, sizeof conf)) return;
  char name[128];
  if (openpty(&g_touchMaster, &g_touchSlave, name, nullptr, nullptr) != 0) return;
  fcntl(g_touchMaster, F_SETFD, FD_CLOEXEC);
  // If nobody reads the panel, the line fills up. A tap then fails instead of blocking the
  // listener thread.
  fcntl(g_touchMaster, F_SETFL, O_NONBLOCK);
  fcntl(g_touchSlave, F_SETFD, FD_CLOEXEC);
  struct termios t;
  if (tcgetattr(g_touchSlave, &t) == 0) {
    // Without raw mode the line would wait for a line end and translate some of the packet bytes.
    cfmakeraw(&t);
    tcsetattr(g_touchSlave, TCSANOW, &t);
  }
  mkdirs(dirName(dev));
  std::string tmp = std::string(dev) + ".new";
  unlink(tmp.c_str());
  // The rename replaces the link left by an earlier run, which points to a slave that no longer
  // belongs to this panel.
  if (symlink(name, tmp.c_str()) == 0) rename(tmp.c_str(), dev);
  if (access(conf, F_OK) != 0) {
    mkdirs(dirName(conf));
    FILE *f = fopen(conf, "w");
    if (f) {
      fputs("module_raw touchkit\n", f);
      fclose(f);
    }
  }
  // The last argument 0 keeps a value that is already in the environment.
  setenv("TSLIB_CONFFILE", conf, 0);
}

// A press held for three samples, then the release, as the panel reports a tap.
bool tap(int x, int y) {
  if (g_touchMaster < 0) return false;
  std::string all;
  for (int press : {1, 1, 1, 0}) {
    // Each coordinate is split into two groups of seven bits, so only the first byte of a packet
    // has its top bit set. A press at x=300, y=100 is 81 02 2C 00 64, since 300 is 2*128+44; its
    // release starts with 80.
    unsigned char p[5] = {(unsigned char)(0x80 | press), (unsigned char)((x >> 7) & 0x7F), (unsigned char)(x & 0x7F),
                          (unsigned char)((y >> 7) & 0x7F), (unsigned char)(y & 0x7F)};
    all.append((char *)p, sizeof p);
  }
  return write(g_touchMaster, all.data(), all.size()) == (ssize_t)all.size();
}

// The instance is looked for first, because DirectFBCreate would otherwise create it from the
// listener thread before the program does. The caller has to release the interface it gets.
IDirectFB *display() {
  if (!__atomic_load_n(&idirectfb_singleton, __ATOMIC_ACQUIRE)) return nullptr;
  IDirectFB *dfb = nullptr;
  if (DirectFBCreate(&dfb) != DFB_OK) return nullptr;
  return dfb;
}

// The window the library reads its keys from.
IDirectFBWindow *keyWindow() {
  using Getter = IDirectFBWindow *(*)();
  // Looked up at run time, so this code also links and runs where the function does not exist;
  // there is then no key window.
  Getter get = (Getter)dlsym(RTLD_DEFAULT, "lcdGetFgWindow");
  return get ? get() : nullptr;
}

// Returns null on success, otherwise a constant text for the error reply, which the caller must
// not free.
const char *sendKey(int code) {
  IDirectFB *dfb = display();
  if (!dfb) return "the display is not up yet";
  IDirectFBWindow *w = keyWindow();
  const char *err = nullptr;
  if (!w) {
    err = "no window takes keys";
  } else {
    DFBWindowID id = 0;
    w->GetID(w, &id);
    // A key is a press followed by a release. The release is sent even when the press was refused,
    // and either refusal is reported.
    for (DFBWindowEventType type : {DWET_KEYDOWN, DWET_KEYUP}) {
      DFBWindowEvent ev;
      memset(&ev, 0, sizeof ev);
      ev.clazz = DFEC_WINDOW;
      ev.type = type;
      ev.window_id = id;
      ev.key_code = -1;
      ev.key_id = DIKI_UNKNOWN;
      // The code is carried by the symbol alone; the other two key fields are set to unknown.
      ev.key_symbol = (DFBInputDeviceKeySymbol)code;
      gettimeofday(&ev.timestamp, nullptr);
      if (w->SendEvent(w, &ev) != DFB_OK) err = "the window refused the key";
    }
  }
  dfb->Release(dfb);
  return err;
}

// Status-bar icons: which LEDs light which mark, left to right.
struct Mark {
  const char *led;
  int x, y, w, h;
};
const Mark kMarks[] = {
    {"signal_station", 4, 6, 3, 12}, {"signal_1", 9, 14, 3, 4},      {"signal_2", 13, 11, 3, 7},
    {"signal_3", 17, 8, 3, 10},      {"signal_4", 21, 5, 3, 13},     {"modem_base", 30, 13, 12, 5},
    {"modem_offhook", 30, 6, 12, 3}, {"modem_onhook", 30, 9, 12, 3}, {"printer", 48, 7, 12, 10},
    {"card", 66, 8, 14, 9},          {"lock", 86, 9, 9, 8},          {"arrow_up", 100, 5, 9, 5},
    {"arrow_down", 100, 13, 9, 5},   {"power_supply", 252, 8, 6, 8}, {"battery_shell", 262, 7, 22, 10},
    {"battery_1", 264, 9, 4, 6},     {"battery_2", 269, 9, 4, 6},    {"battery_3", 274, 9, 4, 6},
    {"battery_4", 279, 9, 4, 6},
};

// Without the font file the result is null, and the status bar is drawn without its clock. The
// caller releases the font.
IDirectFBFont *barFont(IDirectFB *dfb) {
  DFBFontDescription fd;
  memset(&fd, 0, sizeof fd);
  fd.flags = DFDESC_HEIGHT;
  fd.height = 14;
  IDirectFBFont *font = nullptr;
  if (dfb->CreateFont(dfb, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", &fd, &font) != DFB_OK) return nullptr;
  return font;
}

void drawStatusBar(IDirectFB *dfb, IDirectFBSurface *s) {
  s->SetColor(s, 40, 40, 48, 255);
  s->FillRectangle(s, 0, 0, kWidth, kBarHeight);
  for (const Mark &m : kMarks) {
    // The LED function is a weak symbol and its address is null when nothing defines it. The test
    // has to come before the call; the bar then shows no marks.
    if (!led_get_brightness || led_get_brightness(m.led) == 0) continue;
    s->SetColor(s, 230, 230, 230, 255);
    const bool up = strcmp(m.led, "arrow_up") == 0, down = strcmp(m.led, "arrow_down") == 0;
    if (up || down) {
      // The list goes on above or below: a triangle pointing that way, row by row.
      for (int i = 0; i < m.h; i++) {
        // The half width grows from 0 at the tip to half the mark at its base. For the 9 by 5
        // arrows it equals i, so the rows are 1, 3, 5, 7 and 9 pixels wide.
        const int half = i * (m.w / 2) / (m.h - 1);
        s->FillRectangle(s, m.x + m.w / 2 - half, up ? m.y + i : m.y + m.h - 1 - i, 2 * half + 1, 1);
      }
    } else {
      s->FillRectangle(s, m.x, m.y, m.w, m.h);
    }
  }
  if (IDirectFBFont *font = barFont(dfb)) {
    // The terminal's own clock is shown, including the offset set by sys_set_time, and not the
    // PC's time.
    time_t now = sys_time(nullptr);
    struct tm tm;
    localtime_r(&now, &tm);
    char text[8];
    strftime(text, sizeof text, "%H:%M", &tm);
    s->SetFont(s, font);
    s->SetColor(s, 230, 230, 230, 255);
    s->DrawString(s, text, -1, kWidth / 2, 4, (DFBSurfaceTextFlags)(DSTF_TOP | DSTF_CENTER));
    s->SetFont(s, nullptr);
    font->Release(font);
  }
}

// The composed screen in 32-bit ARGB rows, the status bar drawn in.
bool grab(std::vector<uint32_t> &pixels) {
  IDirectFB *dfb = display();
  if (!dfb) return false;
  bool ok = false;
  IDirectFBDisplayLayer *layer = nullptr;
  // The pointers start as null because the chain of calls below stops at its first failure; the
  // cleanup then releases just what was obtained.
  IDirectFBSurface *screen = nullptr, *copy = nullptr;
  DFBSurfaceDescription sd;
  memset(&sd, 0, sizeof sd);
  sd.flags = (DFBSurfaceDescriptionFlags)(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
  sd.width = kWidth;
  sd.height = kHeight;
  sd.pixelformat = DSPF_ARGB;
  if (dfb->GetDisplayLayer(dfb, DLID_PRIMARY, &layer) == DFB_OK &&
      layer->SetCooperativeLevel(layer, DLSCL_ADMINISTRATIVE) == DFB_OK &&
      layer->GetSurface(layer, &screen) == DFB_OK && dfb->CreateSurface(dfb, &sd, &copy) == DFB_OK) {
    copy->Clear(copy, 0, 0, 0, 255);
    // The bar is drawn on this copy, so taking a picture never changes what the program has on its
    // display.
    copy->Blit(copy, screen, nullptr, 0, 0);
    drawStatusBar(dfb, copy);
    void *data;
    int pitch;
    if (copy->Lock(copy, DSLF_READ, &data, &pitch) == DFB_OK) {
      pixels.resize(kWidth * kHeight);
      // Copied row by row because a surface row may be longer than the 1280 bytes of 320 pixels.
      for (int y = 0; y < kHeight; ++y) memcpy(&pixels[y * kWidth], (char *)data + y * pitch, kWidth * 4);
      copy->Unlock(copy);
      ok = true;
    }
  }
  if (copy) copy->Release(copy);
  if (screen) screen->Release(screen);
  if (layer) layer->Release(layer);
  dfb->Release(dfb);
  return ok;
}

void pngWrite(png_structp png, png_bytep data, png_size_t n) {
  auto *out = (std::vector<unsigned char> *)png_get_io_ptr(png);
  out->insert(out->end(), data, data + n);
}
// Nothing is buffered on the way to the vector, so there is nothing to flush.
void pngFlush(png_structp) {}

bool encodePng(const std::vector<uint32_t> &pixels, std::vector<unsigned char> &out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  // Declared before setjmp so that the error return below still destroys it.
  std::vector<unsigned char> row(kWidth * 3);
  // libpng reports an error by jumping back to this point, which then takes the failure branch.
  // The same branch handles a missing info structure.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, &out, pngWrite, pngFlush);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      uint32_t p = pixels[y * kWidth + x];
      // The alpha byte is dropped and the order becomes red, green, blue: the bar's background
      // FF282830 is written as 28 28 30.
      row[x * 3] = (p >> 16) & 0xFF;
      row[x * 3 + 1] = (p >> 8) & 0xFF;
      row[x * 3 + 2] = p & 0xFF;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool writeAll(int fd, const void *p, size_t n) {
  const char *c = (const char *)p;
  while (n > 0) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has
    // hung up into an error return; SIGPIPE would by default end the whole program.
    ssize_t w = send(fd, c, n, MSG_NOSIGNAL);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    c += w;
    n -= (size_t)w;
  }
  return true;
}

void reply(int fd, const std::string &line) { writeAll(fd, line.data(), line.size()); }

// The screen below the status bar when "mark" was asked.
std::vector<uint32_t> g_marked;

// Cuts off the first 24 rows, 7680 pixels, so that a clock minute or an icon changing in the bar
// does not count as a new screen.
bool appArea(std::vector<uint32_t> &out) {
  if (!grab(out)) return false;
  out.erase(out.begin(), out.begin() + std::min(out.size(), (size_t)kWidth * kBarHeight));
  return true;
}

// Handles one request per connection. Reading stops at a line end, at the end of input or after
// 255 bytes, and whatever follows the first line is ignored.
void serve(int fd) {
  char buf[256];
  size_t n = 0;
  while (n < sizeof buf - 1) {
    ssize_t r = read(fd, buf + n, sizeof buf - 1 - n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    n += (size_t)r;
    if (memchr(buf, '\n', n)) break;
  }
  buf[n] = 0;
  if (char *nl = strchr(buf, '\n')) *nl = 0;

  int a, b;
  // Catches text after the last number: "key 5 x" fills two fields instead of one and is not taken
  // as a key request.
  char extra;
  if (strcmp(buf, "ping") == 0) {
    IDirectFB *dfb = display();
    reply(fd, dfb ? "ok display\n" : "ok starting\n");
    if (dfb) dfb->Release(dfb);
  } else if (sscanf(buf, "key %i %c", &a, &extra) == 1) {
    const char *err = sendKey(a);
    reply(fd, err ? std::string("error ") + err + "\n" : "ok\n");
  } else if (strcmp(buf, "mark") == 0) {
    reply(fd, appArea(g_marked) ? "ok\n" : "error the display is not up yet\n");
  } else if (sscanf(buf, "waitkeys %d %c", &a, &extra) == 1 || sscanf(buf, "waitkeys %d new%c", &a, &extra) == 1) {
    // Three empty looks since the request: whoever reads keys has drawn its
    // screen, flushed what came before and waits for the next key. With "new",
    // on a screen other than the marked one.
    const bool fresh = strstr(buf, " new") != nullptr;
    std::vector<uint32_t> now;
    int waited = 0;
    for (bool done = false; !done && waited < a;) {
      // The difference of unsigned counts stays right even when the counter wraps round.
      const unsigned from = kbEmptyPolls();
      for (; waited < a && kbEmptyPolls() - from < 3; waited++) usleep(1000);
      // When the screen still equals the marked one, the loop sleeps 10 ms and counts three new
      // empty polls. Only the sleeps are added to waited, so the time spent on taking pictures
      // comes on top of the limit.
      done = waited < a && (!fresh || (appArea(now) && now != g_marked));
      if (!done) waited += 10, usleep(10 * 1000);
    }
    reply(fd, waited < a ? "ok\n" : "ok busy\n");
  } else if (sscanf(buf, "touch %d %d %c", &a, &b, &extra) == 2) {
    if (a < 0 || b < 0 || a >= kWidth || b >= kHeight) reply(fd, "error the point lies outside the 320 x 240 screen\n");
    else reply(fd, tap(a, b) ? "ok\n" : "error the touch panel is not there\n");
  } else if (strcmp(buf, "screen") == 0) {
    unsigned char *png;
    size_t len;
    if (simScreenPng(&png, &len) != 0) {
      reply(fd, "error the display is not up yet\n");
    } else {
      // The length goes first on a line of its own, so the client knows how many PNG bytes follow.
      reply(fd, "ok " + std::to_string(len) + "\n");
      writeAll(fd, png, len);
      free(png);
    }
  } else {
    reply(fd, "error unknown request\n");
  }
}

// One thread serves the clients one after another, which is why g_marked needs no lock. A long
// waitkeys holds up the requests behind it.
void *listener(void *arg) {
  int sock = (int)(intptr_t)arg;
  for (;;) {
    int c = accept4(sock, nullptr, nullptr, SOCK_CLOEXEC);
    if (c < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      // A lasting failure, such as no free descriptors, would otherwise make this loop spin at
      // full speed.
      usleep(100 * 1000);
      continue;
    }
    serve(c);
    close(c);
  }
  return nullptr;
}

// Runs while the program is being loaded, before main, so the program needs no call of its own. A
// failed start is not reported.
__attribute__((constructor)) void startWhenAsked() {
  const char *on = getenv(SIM_CONTROL_ENV);
  if (on && strcmp(on, "1") == 0 && simRoot()[0]) simControlStart();
}

}  // namespace

// Returns 0 and a buffer that the caller has to free, or -1 while there is no display to read.
extern "C" int simScreenPng(unsigned char **png, size_t *len) {
  if (!png || !len) return -1;
  std::vector<uint32_t> pixels, again;
  if (!grab(pixels)) return -1;
  // Wait for the program to finish the screen it is drawing: two equal frames in a row.
  for (int i = 0; i < 20; ++i) {
    usleep(50 * 1000);
    if (!grab(again)) return -1;
    if (again == pixels) break;
    // The newer frame becomes the one to compare with. If the screen never settles, the last frame
    // taken is used after 20 rounds, at least one second.
    pixels.swap(again);
  }
  std::vector<unsigned char> out;
  if (!encodePng(pixels, out)) return -1;
  *png = (unsigned char *)malloc(out.size());
  if (!*png) return -1;
  memcpy(*png, out.data(), out.size());
  *len = out.size();
  return 0;
}

extern "C" int simControlStart(void) {
  pthread_mutex_lock(&g_startLock);
  // A repeated call finds the control running and returns 0 without doing anything.
  int result = g_started ? 0 : -1;
  if (!g_started && simRoot()[0]) {
    // Bound through the root's descriptor: a socket path is limited to 108 bytes,
    // a terminal's root is not.
    int dir = open(simRoot(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    struct sockaddr_un addr;
    memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    snprintf(addr.sun_path, sizeof addr.sun_path, "/proc/self/fd/%d/%s", dir, SIM_CONTROL_SOCKET);
    if (dir >= 0 && sock >= 0) {
      // A socket file left by an earlier run would make bind fail.
      unlink(addr.sun_path);
      int bound = bind(sock, (struct sockaddr *)&addr, sizeof addr);
      // The permissions are narrowed before listen, and until then no client can connect.
      if (bound == 0) chmod(addr.sun_path, 0600);
      pthread_t th;
      bool listening = bound == 0 && listen(sock, 8) == 0;
      // Has to come before the thread starts, as the first request may already be a tap.
      if (listening) setUpTouchPanel();
      if (listening && pthread_create(&th, nullptr, listener, (void *)(intptr_t)sock) == 0) {
        pthread_detach(th);
        g_started = true;
        result = 0;
      }
    }
    if (dir >= 0) close(dir);
    // After a successful start the socket belongs to the listener thread; in the other cases it is
    // closed here.
    if (!g_started && sock >= 0) close(sock);
  }
  pthread_mutex_unlock(&g_startLock);
  return result;
}
