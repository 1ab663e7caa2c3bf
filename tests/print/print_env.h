// A started library on DirectFB's headless system inside a simulated terminal with
// the receipt fonts and pictures, the print canvas made as start-up makes it, and
// readers of what the simulated printer wrote: the job's transcript and picture.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TranObj.h"
#include "layer_probe.h"
#include "print_transcript.h"

namespace pt {

const std::string &root();

using Line = printed::Line;
struct Job {
  int number = 0;
  std::vector<Line> lines;
  int width = 0, height = 0;
  std::vector<unsigned char> ink;  // 1 where a dot is burnt
  bool at(int x, int y) const { return ink[(size_t)y * width + x] != 0; }
  std::string png;
  // Texts of the given kind in order; all kinds when kind is empty.
  std::vector<std::string> texts(const std::string &kind = "") const;
  bool has(const std::string &text) const;
  const Line *find(const std::string &text) const;
};

// Number of jobs printed so far.
int jobCount();
Job job(int number);
// Jobs printed since the count n.
std::vector<Job> jobsSince(int n);
// The jobs since the count n as one strip of paper (rows counted from the first job's top).
Job joinedSince(int n);
// What zbarimg reads in the job's picture, one symbol a line ("QR-Code:...", "CODE-128:...").
std::vector<std::string> decode(const Job &j);

// "%04d/%02d/%02d" of the Solar Hijri date of this year's MMDD (the clock's date for an empty text).
std::string jalaliThisYear(const char *mmdd);

void setCfg(const std::string &key, const std::string &value);
void printerState(const std::string &text);

// g_TranObj as an approved magnetic-stripe purchase of 1,500,000 rials answered at 2026-12-26 10:20:30.
void approvedPurchase();
void setField(int fieldNo, const char *text);
void setBytesField(int fieldNo, const char *text);
void setResp(const char *code);

}  // namespace pt
