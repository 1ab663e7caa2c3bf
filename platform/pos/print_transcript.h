// Reading back the transcript the simulated printer writes beside each job
// (<root>/printed/NNNN.txt): one line per text or picture drawn, tab-separated
// pen row, kind, font, inverse flag and text. For the tools and tests that look
// at print jobs; the program itself never reads it.
#pragma once
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace printed {

struct Line {
  int row = 0;
  std::string kind, font;  // kind: L C R B (text) or P (picture); font "file:size"
  int inverse = 0;
  std::string text;  // before visual ordering
};

// The lines of one transcript file; none when it cannot be read.
inline std::vector<Line> ReadTranscript(const std::string &path) {
  std::vector<Line> lines;
  std::ifstream in(path);
  for (std::string text; std::getline(in, text);) {
    Line l;
    std::istringstream s(text);
    std::string row, inv;
    std::getline(s, row, '\t');
    std::getline(s, l.kind, '\t');
    std::getline(s, l.font, '\t');
    std::getline(s, inv, '\t');
    std::getline(s, l.text);
    l.row = atoi(row.c_str());
    l.inverse = atoi(inv.c_str());
    lines.push_back(l);
  }
  return lines;
}

}  // namespace printed
