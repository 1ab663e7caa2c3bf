/*
 * Lets a test see the composed screen of the simulated terminal and type on it through DirectFB.
 * Screens are copied from the primary layer's surface, and keys go as window events to the
 * foreground window, where a second event buffer shows their delivery. Counters of empty key polls
 * and of keys taken tell when the code under test waits for a key or has consumed one. initLibrary
 * comes first, attachWitness before any key is sent, and releaseProbes drops both the buffer and
 * the cached surface.
 */
#include "layer_probe.h"

#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "kb_watch.h"
#include "varn.h"

namespace probe {
namespace {
IDirectFBSurface *g_layerSurface;
IDirectFBEventBuffer *g_witness;
}  // namespace

void initLibrary(const char *programName) {
  // Static, so that the argument text and array stay valid after the return, should the library
  // keep pointers to them.
  static std::string name;
  static char *argv0[2];
  name = programName;
  argv0[0] = &name[0];
  int argc = 1;
  char **argv = argv0;
  testing::internal::CaptureStdout();
  application_init(&argc, &argv);
  testing::internal::GetCapturedStdout();
  ASSERT_NE(dfb_get_directfb(), nullptr);
}

IDirectFBSurface *layerSurface() {
  if (!g_layerSurface) {
    IDirectFBDisplayLayer *layer = dfb_get_primay_layer();
    if (!layer) return nullptr;
    layer->SetCooperativeLevel(layer, DLSCL_ADMINISTRATIVE);
    // A failure leaves the cache null, so the next call tries again.
    if (layer->GetSurface(layer, &g_layerSurface) != DFB_OK) g_layerSurface = nullptr;
  }
  return g_layerSurface;
}

// Without a surface the shot is 0 x 0; when only the lock fails it has its size but no pixels.
Shot shot() {
  Shot out;
  IDirectFBSurface *s = layerSurface();
  if (!s) return out;
  lcdLock();
  s->GetSize(s, &out.width, &out.height);
  void *data;
  int pitch;
  if (s->Lock(s, DSLF_READ, &data, &pitch) == DFB_OK) {
    // Rows are copied one by one because the surface's pitch may exceed width * 4 bytes, while px
    // is packed.
    out.px.resize((size_t)out.width * out.height);
    for (int y = 0; y < out.height; y++)
      memcpy(&out.px[(size_t)y * out.width], (char *)data + (size_t)y * pitch, (size_t)out.width * 4);
    s->Unlock(s);
  }
  lcdUnlock();
  return out;
}

void attachWitness() {
  IDirectFBWindow *w = lcdGetFgWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->CreateEventBuffer(w, &g_witness), DFB_OK);
}

void releaseProbes() {
  if (g_witness) g_witness->Release(g_witness);
  g_witness = nullptr;
  if (g_layerSurface) g_layerSurface->Release(g_layerSurface);
  g_layerSurface = nullptr;
}

namespace {
using Clock = std::chrono::steady_clock;
}  // namespace

bool awaitKeyWait(int timeoutMs) {
  // The unsigned difference stays right even if the counter wraps.
  unsigned from = kbEmptyPolls();
  return within(timeoutMs, [&] { return kbEmptyPolls() - from >= 3; });
}

bool sameScreen(const Shot &a, const Shot &b) {
  if (a.width != b.width || a.height != b.height) return false;
  // Skips the status bar's rows, which may change by themselves: 24 * 320 = 7680 pixels on the
  // full screen.
  size_t from = (size_t)Shot::kStatusBar * a.width;
  return memcmp(a.px.data() + from, b.px.data() + from, (a.px.size() - from) * sizeof(unsigned)) == 0;
}

bool awaitNewScreen(const Shot &before, Shot &now, const std::atomic<bool> &stop, int timeoutMs) {
  auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < end) {
    // The old screen may still look for keys; the new one only once drawn.
    unsigned from = kbEmptyPolls();
    if (!within((int)std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count(),
                [&] { return stop || kbEmptyPolls() - from >= 3; }) ||
        stop)
      return false;
    // Taken only after three empty polls, when the screen that is asking has been drawn. If it is
    // still the old one, the loop goes round within the same overall deadline.
    now = shot();
    if (!sameScreen(now, before)) return true;
  }
  return false;
}

// Has no deadline of its own: only a taken key or stop ends the waits, so the caller must set stop
// when the screen returns.
bool sendKeyWhenAsked(int symbol, const std::atomic<bool> &stop) {
  unsigned from = kbEmptyPolls();
  while (!stop && kbEmptyPolls() - from < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  if (stop) return false;
  // Read before sending, or a reader quick enough to take the key first would go unnoticed.
  unsigned taken = kbKeysTaken();
  sendKey(symbol, DWET_KEYDOWN, 0);
  sendKey(symbol, DWET_KEYUP, 0);
  while (!stop && kbKeysTaken() == taken) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Compares again instead of returning !stop, since the key may have been taken just before stop
  // turned true.
  return kbKeysTaken() != taken;
}

void sendKeyTaken(int symbol) {
  unsigned taken = kbKeysTaken();
  sendKey(symbol, DWET_KEYDOWN, 0);
  EXPECT_TRUE(within(60000, [&] { return kbKeysTaken() != taken; })) << "key " << symbol << " not taken";
}

void pressKey(int symbol) {
  // The expectations are not fatal: after a timeout the key is still sent and the test goes on.
  EXPECT_TRUE(awaitKeyWait()) << "no screen waits for key " << symbol;
  sendKeyTaken(symbol);
  EXPECT_TRUE(awaitKeyWait()) << "no screen waits after key " << symbol;
}

void sendKey(int symbol, DFBWindowEventType type, int settleMs) {
  IDirectFBWindow *w = lcdGetFgWindow();
  ASSERT_NE(w, nullptr);
  ASSERT_NE(g_witness, nullptr) << "attachWitness first";
  DFBWindowEvent ev;
  memset(&ev, 0, sizeof ev);
  ev.clazz = DFEC_WINDOW;
  ev.type = type;
  ev.flags = DWEF_NONE;
  ev.key_symbol = (DFBInputDeviceKeySymbol)symbol;
  ASSERT_EQ(w->SendEvent(w, &ev), DFB_OK);
  // A loaded machine can hold DirectFB's dispatcher back for seconds.
  auto end = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < end) {
    // Short waits of 10 ms let the loop check its deadline even when no event arrives.
    if (g_witness->WaitForEventWithTimeout(g_witness, 0, 10) != DFB_OK) continue;
    DFBEvent got;
    // Events that do not match, such as those left from earlier keys, are read and dropped on the
    // way.
    while (g_witness->GetEvent(g_witness, &got) == DFB_OK)
      if (got.clazz == DFEC_WINDOW && got.window.type == type && (int)got.window.key_symbol == symbol) {
        usleep((useconds_t)settleMs * 1000);
        return;
      }
  }
  ADD_FAILURE() << "key event not delivered";
}

std::vector<std::string> logSince(const std::string &root, size_t mark) {
  std::ifstream f(root + "/terminal.log");
  std::vector<std::string> lines;
  std::string l;
  while (std::getline(f, l)) lines.push_back(l);
  // mark is a count of lines already seen: 5 of 8 returns the last three, and 8 or more returns
  // none.
  if (mark >= lines.size()) return {};
  return std::vector<std::string>(lines.begin() + (long)mark, lines.end());
}

}  // namespace probe

#include <zlib.h>

namespace probe {

bool writePng(const std::string &path, int w, int h, const unsigned *argb) {
  std::string raw;
  raw.reserve((size_t)h * (1 + 4 * (size_t)w));
  for (int y = 0; y < h; y++) {
    // PNG wants a filter byte before each row, 0 for none, and then RGBA order: the word
    // 0x80112233 becomes 11 22 33 80.
    raw += '\0';
    for (int x = 0; x < w; x++) {
      unsigned p = argb[(size_t)y * w + x];
      raw += (char)(p >> 16);
      raw += (char)(p >> 8);
      raw += (char)p;
      raw += (char)(p >> 24);
    }
  }
  uLongf zl = compressBound(raw.size());
  std::string z(zl, '\0');
  if (compress((Bytef *)&z[0], &zl, (const Bytef *)raw.data(), raw.size()) != Z_OK) return false;
  // zl held the worst-case size and now holds the real one; the unused tail must not enter the
  // chunk.
  z.resize(zl);
  // PNG numbers are big-endian: 320 becomes 00 00 01 40.
  auto be = [](unsigned v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; i++) s[i] = (char)(v >> (24 - 8 * i));
    return s;
  };
  // The length counts the data alone, while the checksum covers the four-letter kind as well.
  auto chunk = [&](const char *kind, const std::string &data) {
    std::string body = std::string(kind, 4) + data;
    return be((unsigned)data.size()) + body + be((unsigned)crc32(0, (const Bytef *)body.data(), (uInt)body.size()));
  };
  // The explicit length 5 is needed because the literal holds zero bytes, at which a plain
  // conversion would stop.
  std::string ihdr = be((unsigned)w) + be((unsigned)h) + std::string("\x08\x06\x00\x00\x00", 5);
  std::ofstream f(path, std::ios::binary);
  f << std::string("\x89PNG\r\n\x1a\n", 8) << chunk("IHDR", ihdr) << chunk("IDAT", z) << chunk("IEND", "");
  return (bool)f;
}

}  // namespace probe
