// Reading a print job's transcript as a person reads the paper.
#pragma once
#include <string>

// The value printed at the left of the row that holds the label, or a
// "<no ...>" text that names what is missing.
template <typename Job>
std::string ValueBeside(const Job &j, const std::string &label) {
  const auto *l = j.find(label);
  if (!l) return "<no " + label + ">";
  for (const auto &v : j.lines)
    if (v.row == l->row && v.kind == "L") return v.text;
  return "<no value>";
}
