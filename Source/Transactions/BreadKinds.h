// The bread kinds of the list the host sent, as the settings keep them.
#pragma once
#include <string>

// The number of kinds, at most the rows of the host list.
int NaanKindCount();
// A setting of kind n by its pattern ("NAAN._%d.ID", ...).
std::string NaanKindKey(const char *pattern, int n);
// The kind's name in display order.
std::string NaanKindName(int n);
