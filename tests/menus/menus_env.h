// What the menu tests share: the platform's hardware table and serial number as
// the test sets them, restarts counted instead of made, host exchanges counted,
// the print canvas and journals ready, and small helpers over the key store.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "driver.h"

namespace mt {

// Hardware entries the platform reports absent; everything else is present.
extern std::set<std::string> absent;
extern std::string serial;
extern int restarts;
// Calls of the exchanges the menus start.
extern int parameterDownloads;
// What the PIN pad answers to a logon.
extern int pinpadLogon;
// What the maker's update check answers: 0 when its host was not reached.
extern int updateCheck;
// Calls of the older remote download.
extern int reboots;
// What the admin password answers (0 accepted), and the titles it was asked under.
extern int adminAnswer;
extern std::vector<std::string> adminTitles;

// Once per process: the print canvas, the receipt fonts and the journals.
void Prepare();
// Hardware all present, serial 5000000001, counters zero, the admin password
// accepted, journals empty, the printer ready, the model one with a printer.
void Reset();

std::string Get(const char *key);
void Put(const char *key, const std::string &value);
void PrinterState(const std::string &text);
// Lines of the device log since the mark that contain text.
int LogCount(size_t mark, const std::string &text);
// approved purchases of the terminal "12345678" in the transaction journal
void WritePurchases(int count, int shift = 0);
// Print jobs the simulated printer has written.
int JobCount();
// One record in the reversal journal.
void AddReversal();

}  // namespace mt
