// The gallery of the program's screens: every screen drawn once with the texts its
// callers give it, caught the moment it waits for a key (or when it returns), with a
// record of what it drew: its texts, pictures and framed boxes.
//
// A subsystem adds its screens with a file of its own in this folder:
//
//   GALLERY_SCREENS(menus) {
//     add("menu-main", [] { MainMenu(); });
//   }
//
// Each screen is ended by the cancel key as soon as it asks for a key.
#pragma once
#include <directfb.h>

#include <functional>
#include <string>
#include <vector>

#include "print_transcript.h"

namespace gallery {

// One line of text as the library drew it: its pen position (left edge, top row, in
// window coordinates), the font and the colour.
struct Text {
  std::string text;
  int x = 0, y = 0;
  IDirectFBFont *font = nullptr;
  std::string fontFile;
  int fontSize = 0;
  unsigned argb = 0;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

struct Picture {
  std::string path;
  Rect at;
};

struct Screen {
  std::string name;
  std::vector<Text> texts;
  std::vector<Picture> pictures;
  std::vector<Rect> frames;  // framed or filled boxes
};

class Adder {
 public:
  void operator()(const std::string &name, std::function<void()> draw);
  std::vector<std::pair<std::string, std::function<void()>>> entries;
};

struct Registrar {
  Registrar(const char *group, void (*fill)(Adder &));
};

#define GALLERY_SCREENS(group)                                                  \
  static void gallery_##group(gallery::Adder &add);                             \
  static gallery::Registrar gallery_registrar_##group(#group, gallery_##group); \
  static void gallery_##group(gallery::Adder &add)

// Every screen, in group order, then in the order its group adds them.
std::vector<std::pair<std::string, std::function<void()>>> screens();

// The print jobs, added the same way by files of their own (*_prints.cpp):
//
//   GALLERY_PRINTS(receipts) {
//     add("receipt-purchase", [] { PrintTransaction(0); });
//   }
struct PrintRegistrar {
  PrintRegistrar(const char *group, void (*fill)(Adder &));
};

#define GALLERY_PRINTS(group)                                                                     \
  static void gallery_prints_##group(gallery::Adder &add);                                        \
  static gallery::PrintRegistrar gallery_print_registrar_##group(#group, gallery_prints_##group); \
  static void gallery_prints_##group(gallery::Adder &add)

std::vector<std::pair<std::string, std::function<void()>>> prints();

// One print job as the simulated printer wrote it: its picture (1 where a dot
// is burnt) and its transcript, one line per text or picture drawn.
using PrintLine = printed::Line;
struct PrintJob {
  std::string png;
  int width = 0, height = 0;
  std::vector<unsigned char> ink;
  std::vector<PrintLine> lines;
  bool at(int x, int y) const { return ink[(size_t)y * width + x] != 0; }
};

// Runs fn and returns the jobs it printed, in order (TERMINAL_ROOT/printed).
std::vector<PrintJob> printJobs(const std::function<void()> &fn);
// The jobs one below the other, as the strip of paper comes out, as a PNG file.
bool writeStrip(const std::vector<PrintJob> &jobs, const std::string &file);

// Draws one screen and calls caught with what it drew, while it is on the screen.
void draw(const std::string &name, const std::function<void()> &fn, const std::function<void(const Screen &)> &caught);

}  // namespace gallery
