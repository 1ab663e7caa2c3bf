/*
 * Finds one tagged item in a variable-length answer field by trying each byte position, and copies
 * its data out as text.
 */
#include "AnswerItems.h"

#include <string.h>

int FindAnswerItem(const unsigned char *slot, int slotMax, const char *tag, char *out, int outSize) {
  if (out && outSize > 0) out[0] = 0;
  if (!slot || !tag || strlen(tag) != 4 || !out || outSize <= 0 || slotMax <= 0) return -1;
  int len = (slot[0] << 8) | slot[1];
  if (len > slotMax) len = slotMax;
  const unsigned char *data = slot + 2;
  // The tag needs its length word in front of it inside the field.
  for (int i = 2; i + 4 <= len; ++i) {
    if (memcmp(data + i, tag, 4) != 0) continue;
    const int itemLen = (data[i - 2] << 8) | data[i - 1];
    // With len 20, the tag at i = 2, an item length of 30 and outSize 10, n starts at 14, stays 14
    // and ends at 9.
    int n = len - (i + 4);
    if (itemLen < n) n = itemLen;
    if (n > outSize - 1) n = outSize - 1;
    memcpy(out, data + i + 4, n);
    out[n] = 0;
    return n;
  }
  return -1;
}
