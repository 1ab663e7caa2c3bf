/*
 * Moves amounts and terminal/merchant pairs between plain text and the fields of g_TranObj, and
 * wraps digit entry. Values are checked in full before anything is stored, so a refusal leaves the
 * target as it was.
 */
#include "SaleIdCommon.h"

#include <string.h>

#include "InputDialogs.h"
#include "IsoCodec.h"
#include "TranObj.h"

bool CopyFits(char *dst, int size, const char *src) {
  size_t n = strlen(src);
  if (n + 1 > (size_t)size) return false;
  memcpy(dst, src, n + 1);
  return true;
}

bool SetAmount12(const char *digits) {
  for (const char *p = digits; *p; p++)
    if (*p < '0' || *p > '9') return false;
  while (*digits == '0') digits++;
  // Leading zeros are already skipped, so only significant digits count: "0001500" is stored as
  // "000000001500".
  size_t n = strlen(digits);
  if (n > 12) return false;
  char text[13];
  memset(text, '0', 12 - n);
  memcpy(text + 12 - n, digits, n + 1);
  IsoSetText(g_TranObj.IsoImage, 4, text);
  return true;
}

int64_t Field4Amount(void) {
  const char *a = TranSlot(&g_TranObj, TRAN_SLOT_F4);
  // Looking at 13 characters is enough to tell an overlong field from a full one.
  size_t n = strnlen(a, 13);
  if (n < 1 || n > 12) return -1;
  int64_t v = 0;
  for (size_t i = 0; i < n; i++) {
    if (a[i] < '0' || a[i] > '9') return -1;
    v = v * 10 + (a[i] - '0');
  }
  return v;
}

bool SplitPair(const char *pair, char *tid, char *mid) {
  const char *star = strchr(pair, '*');
  // Exactly one star is allowed; a second one refuses the pair.
  if (!star || strchr(star + 1, '*')) return false;
  size_t nt = (size_t)(star - pair), nm = strlen(star + 1);
  if (nt < 1 || nt > (size_t)IsoSlotMaxLen(41) || nm < 1 || nm > (size_t)IsoSlotMaxLen(42)) return false;
  memcpy(tid, pair, nt);
  tid[nt] = 0;
  memcpy(mid, star + 1, nm + 1);
  return true;
}

bool SetTidMidFromPair(const char *pair) {
  char tid[16], mid[24];
  if (!SplitPair(pair, tid, mid)) return false;
  IsoSetText(g_TranObj.IsoImage, 41, tid);
  IsoSetText(g_TranObj.IsoImage, 42, mid);
  return true;
}

bool AskDigits(const char *title, const char *prompt, int minLen, int maxLen, char *out, int size) {
  char buf[64] = "";
  if (maxLen < 1 || maxLen >= (int)sizeof buf || maxLen >= size) return false;
  // Only the low byte of the dialog's result is tested, and zero there means accepted.
  if ((GetInput(title, nullptr, prompt, 1, 0, minLen, maxLen, buf) & 0xFF) != 0) return false;
  memcpy(out, buf, strlen(buf) + 1);
  return true;
}
