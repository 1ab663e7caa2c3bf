// A started libvarn and display object on DirectFB's headless system, inside a
// simulated terminal laid out as the device is: the working directory is the
// install directory, with the home screen's pictures and fonts beside it.
#pragma once
#include <string>
#include <vector>

#include "layer_probe.h"

namespace idle {

// The terminal root and the install directory (the working directory).
const std::string &root();
const std::string &install();

// Starts the library once per process; a gtest environment calls it.
void start();

// What the person sees: the primary layer, status bar included (ARGB).
using Shot = probe::Shot;
using probe::shot;
// Pixels in the application's box (x, y, w, h) whose colour differs from argb.
int countOther(const Shot &s, int x, int y, int w, int h, unsigned argb);

// Sends a key to the foreground window and waits until the library has it.
void sendKey(int symbol);

// Uses a fresh key store in the install directory.
void freshStore();
void put(const char *key, const char *value);

}  // namespace idle
