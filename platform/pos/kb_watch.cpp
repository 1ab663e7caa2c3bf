/*
 * Two atomic counters, raised by the key reader and read from any thread without locking.
 */
#include "kb_watch.h"

#include <atomic>

namespace {
std::atomic<unsigned> g_keysTaken, g_emptyPolls;
}  // namespace

void kbNoteKeyTaken(void) { g_keysTaken++; }
void kbNoteNoKey(void) { g_emptyPolls++; }
unsigned kbKeysTaken(void) { return g_keysTaken; }
unsigned kbEmptyPolls(void) { return g_emptyPolls; }
