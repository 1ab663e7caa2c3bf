/*
 * Prepares Farsi text for display by two separate routes. Logical UTF-8 enters at ConvTextForDisp,
 * which takes a slot of a shared ring under a mutex, cuts the text to what one conversion accepts
 * and has ConvLog2Vis reorder and shape it through FriBidi, then drop the codes without a glyph.
 * Host code-page bytes enter at ConvFarsiToUtf8, which reverses them, looks up the neighbours of
 * each byte in two tables and picks the presentation form itself, without FriBidi. The ring, its
 * index and the mutex are the only state kept between calls.
 */
#include "VisualText.h"

#include <fribidi.h>
#include <pthread.h>
#include <string.h>

namespace {

// Guards the choice of a slot, not its filling: ConvTextForDisp converts after unlocking, so
// threads do not wait for each other's FriBidi work.
pthread_mutex_t g_dispTextMutex = PTHREAD_MUTEX_INITIALIZER;
int g_dispTextIndex;
char g_dispTextRing[DISP_TEXT_SLOTS][DISP_TEXT_SLOT_SIZE];

// Bytes of the UTF-8 sequence led by b, as FriBidi's decoder counts them.
int Utf8LeadLen(unsigned char b) {
  // A stray continuation byte (0x80 to 0xBF) counts as a character of its own, so FittingPrefix
  // still moves forward on malformed text.
  if (b < 0xC0) return 1;
  if (b < 0xE0) return 2;
  if (b < 0xF0) return 3;
  return 4;
}

// Longest prefix of text (length len) that one conversion takes: at most 128 bytes
// and 127 characters, never ending inside a character.
unsigned int FittingPrefix(const char *text, unsigned int len) {
  // Whichever limit is met first ends the scan: 200 ASCII letters stop at 127 characters, 100
  // two-byte letters stop at pos 128 after 64 characters.
  unsigned int pos = 0;
  int chars = 0;
  while (pos < len && chars < BIDI_MAX_CHARS) {
    unsigned int n = (unsigned int)Utf8LeadLen((unsigned char)text[pos]);
    // Tested with the full length the lead byte announces, before any shortening: a four-byte lead
    // at pos 126 is left out even if the text ends at 128.
    if (pos + n > BIDI_MAX_BYTES) break;
    if (pos + n > len) n = len - pos;  // a cut-off sequence at the very end
    pos += n;
    chars++;
  }
  return pos;
}

}  // namespace

void InitDispTextMutex(void) { pthread_mutex_init(&g_dispTextMutex, nullptr); }

void InitTextRec(BidiTextRec *rec) {
  if (rec) memset(rec, 0, sizeof *rec);
}

int StripBOMChars(uint32_t *codes, int count) {
  if (!codes || count <= 0) return 0;
  int w = 0;
  for (int r = 0; r < count; r++)
    if (codes[r] != 0xFEFF) codes[w++] = codes[r];
  // The freed tail is zeroed so the array stays terminated after a removal: {0xFEFF, 0x41, 0x42}
  // becomes {0x41, 0x42, 0} with w = 2.
  for (int i = w; i < count; i++) codes[i] = 0;
  return w;
}

namespace {

// Marks and joiners that steer the reordering and the shaping but have no glyph:
// once both are done they must not reach the screen.
bool IsFormatChar(uint32_t c) {
  return c == 0x00AD || c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF;
}

}  // namespace

int StripFormatChars(uint32_t *codes, int count) {
  if (!codes || count <= 0) return 0;
  // The copy holds at most 128 codes. With a larger count the codes beyond them are lost, since
  // the last loop zeroes everything from w up to count.
  FriBidiChar marks[BIDI_MAX_BYTES + 1] = {};
  int n = count > BIDI_MAX_BYTES ? BIDI_MAX_BYTES : count;
  for (int i = 0; i < n; i++) marks[i] = codes[i];
  n = fribidi_remove_bidi_marks(marks, n, nullptr, nullptr, nullptr);
  int w = 0;
  for (int r = 0; r < n; r++)
    if (!IsFormatChar(marks[r])) codes[w++] = marks[r];
  for (int i = w; i < count; i++) codes[i] = 0;
  return w;
}

// Deletes the code at index by pulling the rest down, terminator included: {A, B, C, 0} with index
// 1 becomes {A, C, 0, 0}. The array must be zero-terminated and index must lie before the
// terminator, because the first copy happens before any test.
void ShiftUcs4Left(uint32_t *codes, int index) {
  if (!codes || index < 0) return;
  int i = index;
  do {
    codes[i] = codes[i + 1];
    i++;
  } while (codes[i - 1] != 0);
}

// Returns the characters left after stripping, not the bytes written, or -1. A refusal by the
// first checks leaves out untouched; a failure after the memset leaves it all zeros, because the
// result is copied in only at the very end.
int ConvLog2Vis(const BidiTextRec *rec, char *out, unsigned int outSize) {
  if (!rec || !rec->pszText || rec->nLength == 0 || !out || outSize <= rec->nLength || rec->nLength > BIDI_MAX_BYTES)
    return -1;
  FriBidiCharSet cs =
      (rec->nCharsetMode == 1 || rec->nCharsetMode == 2) ? FRIBIDI_CHAR_SET_CP1256 : FRIBIDI_CHAR_SET_UTF8;
  // FriBidi's UTF-8 decoder may read a few bytes past a cut-off sequence: give it zeros there.
  char input[BIDI_MAX_BYTES + 4] = {};
  memcpy(input, rec->pszText, rec->nLength);
  // Room for 128 single-byte characters although at most 127 pass.
  FriBidiChar logical[BIDI_MAX_BYTES + 1] = {};
  FriBidiChar visual[BIDI_MAX_BYTES + 1] = {};
  FriBidiStrIndex count = fribidi_charset_to_unicode(cs, input, (FriBidiStrIndex)rec->nLength, logical);
  // 128 ASCII bytes pass the byte limit but decode to 128 characters and are refused here;
  // FittingPrefix keeps ConvTextForDisp clear of this case.
  if (count < 0 || count > BIDI_MAX_CHARS) return -1;
  FriBidiParType direction = rec->nDirection == 1 ? FRIBIDI_PAR_LTR : FRIBIDI_PAR_RTL;
  memset(out, 0, outSize);
  // Each line on its own: the lines keep their order, only their characters are reordered.
  for (FriBidiStrIndex start = 0; start <= count;) {
    // For "ab\ncd" (count 5) the passes cover 0 to 1 and 3 to 4; then start becomes 6 and the loop
    // ends. An empty line is skipped but keeps its line feed.
    FriBidiStrIndex end = start;
    while (end < count && logical[end] != '\n') end++;
    if (end > start) {
      // FriBidi writes the direction it resolved back through this variable, so each line starts
      // from a fresh copy of the requested one.
      FriBidiParType base = direction;
      FriBidiLevel level =
          fribidi_log2vis(logical + start, end - start, &base, visual + start, nullptr, nullptr, nullptr);
      // FriBidi returns the highest embedding level plus one, so 0 can only mean failure.
      if ((level & 0xFF) == 0) return -1;
    }
    if (end < count) visual[end] = '\n';
    start = end + 1;
  }
  uint32_t codes[BIDI_MAX_BYTES + 1] = {};
  for (int i = 0; i < count; i++) codes[i] = visual[i];
  // Shaping turns lam and alef into one ligature and fills the spare place with U+FEFF. It can be
  // removed only now, after the shaping that creates it.
  count = StripBOMChars(codes, count);
  count = StripFormatChars(codes, count);
  // Runs through count itself to carry the terminating zero along behind the shortened text.
  for (int i = 0; i <= count; i++) visual[i] = codes[i];
  // Shaped Arabic grows from 2 to 3 bytes in UTF-8: convert into ample room, then check the fit.
  char encoded[4 * (BIDI_MAX_BYTES + 1) + 1] = {};
  FriBidiStrIndex bytes = fribidi_unicode_to_charset(cs, visual, count, encoded);
  // Equality is refused too: at least one zero of the memset must remain behind the text as its
  // terminator.
  if (bytes < 0 || (unsigned int)bytes >= outSize) return -1;
  memcpy(out, encoded, (size_t)bytes);
  return count;
}

char *ConvTextForDisp(const char *text) {
  if (!text) return nullptr;
  pthread_mutex_lock(&g_dispTextMutex);
  // The index may rest at 49 between calls; it wraps here, before use, so slots 0 to 48 are handed
  // out in turn.
  if (g_dispTextIndex >= DISP_TEXT_SLOTS) g_dispTextIndex = 0;
  char *slot = g_dispTextRing[g_dispTextIndex++];
  pthread_mutex_unlock(&g_dispTextMutex);

  char work[DISP_TEXT_SLOT_SIZE] = {};
  memset(slot, 0, DISP_TEXT_SLOT_SIZE);
  size_t len = strnlen(text, 4096);
  BidiTextRec rec;
  // The zeroed fields select UTF-8 and a right-to-left paragraph in ConvLog2Vis.
  InitTextRec(&rec);
  rec.pszText = text;
  rec.nLength = FittingPrefix(text, (unsigned int)len);
  // The result needs no check: on an empty or refused text work is still all zeros, and the caller
  // gets an empty string rather than null.
  ConvLog2Vis(&rec, work, sizeof work);
  memcpy(slot, work, DISP_TEXT_SLOT_SIZE);
  return slot;
}

// ---- host code page ----

const unsigned char _BeforeChasban[28] = {0x93, 0x95, 0x97, 0x99, 0x9B, 0x9D, 0x9F, 0xA1, 0xA8, 0xAA,
                                          0xAC, 0xAE, 0xAF, 0xE0, 0xE3, 0xE4, 0xE7, 0xE8, 0xEA, 0xEC,
                                          0xEE, 0xF0, 0xF3, 0xF5, 0xF7, 0xFA, 0xFB, 0xFE};

// Only membership counts here, so neither the order of the bytes nor a repeated one changes the
// lookup.
const unsigned char _AfterChasban[61] = {0x93, 0x95, 0x97, 0x99, 0x9B, 0x9D, 0x9F, 0xA1, 0xA8, 0xAA, 0xAC, 0xAE, 0xAF,
                                         0xE0, 0xE3, 0xE4, 0xE7, 0xE8, 0xEA, 0xEC, 0xEE, 0xF0, 0xF3, 0xF5, 0xF7, 0xFA,
                                         0xFB, 0xFE, 0x91, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xF2, 0xF8, 0x92, 0x94, 0x95,
                                         0x96, 0x98, 0x9A, 0x9C, 0x9E, 0xA0, 0xA9, 0xAB, 0xAD, 0xAF, 0xE0, 0xE2, 0xE6,
                                         0xE9, 0xEB, 0xED, 0xEF, 0xF1, 0xF4, 0xF6, 0xF9, 0xFC};

// Asked about the byte read just before the current one; a hit makes ShapeGlyph choose a form
// joined to it.
int IsBeforeChasban(unsigned char code) { return memchr(_BeforeChasban, code, sizeof _BeforeChasban) != nullptr; }

// Asked about the byte read next. At the end of the text that is the terminator, which counts as
// no neighbour.
int IsAfterChasban(unsigned char code) {
  return code != 0 && memchr(_AfterChasban, code, sizeof _AfterChasban) != nullptr;
}

namespace {

// How the contextual forms lie from the base on: FIXED has one, TWO has isolated and final, FOUR
// has isolated, final, initial and medial in that order. YEH needs its own kind because its four
// forms are not consecutive.
enum GlyphKind { GLYPH_NONE, GLYPH_FIXED, GLYPH_TWO, GLYPH_FOUR, GLYPH_YEH };

struct Glyph {
  GlyphKind kind;
  uint32_t base;  // the fixed code point, or the isolated form
};

// Bytes that share a case differ in the host code only: 0x92 and 0x93 both start at 0xFE8F, and
// the neighbours alone decide the form. Both digit ranges meet as well, 0x35 and 0x85 each giving
// 0x06F5.
Glyph GlyphOf(unsigned char c) {
  if (c >= 0x30 && c <= 0x39) return {GLYPH_FIXED, 0x06F0u + (c - 0x30u)};
  if (c >= 0x80 && c <= 0x89) return {GLYPH_FIXED, 0x06F0u + (c - 0x80u)};
  switch (c) {
    case 0x2C: return {GLYPH_FIXED, 0x060C};
    case 0x3B: return {GLYPH_FIXED, 0x061B};
    case 0x3F: return {GLYPH_FIXED, 0x061F};
    case 0x8D: return {GLYPH_FIXED, 0xFE81};
    case 0x8F: return {GLYPH_FIXED, 0x0621};
    case 0x8E:
    case 0xC6:
    case 0xC7: return {GLYPH_FOUR, 0xFE89};
    case 0x90:
    case 0x91: return {GLYPH_TWO, 0xFE8D};
    case 0x92:
    case 0x93: return {GLYPH_FOUR, 0xFE8F};
    case 0x94:
    case 0x95: return {GLYPH_FOUR, 0xFB56};
    case 0x96:
    case 0x97: return {GLYPH_FOUR, 0xFE95};
    case 0x98:
    case 0x99: return {GLYPH_FOUR, 0xFE99};
    case 0x9A:
    case 0x9B: return {GLYPH_FOUR, 0xFE9D};
    case 0x9C:
    case 0x9D: return {GLYPH_FOUR, 0xFB7A};
    case 0x9E:
    case 0x9F: return {GLYPH_FOUR, 0xFEA1};
    case 0xA0:
    case 0xA1: return {GLYPH_FOUR, 0xFEA5};
    case 0xA2: return {GLYPH_TWO, 0xFEA9};
    case 0xA3: return {GLYPH_TWO, 0xFEAB};
    case 0xA4: return {GLYPH_TWO, 0xFEAD};
    case 0xA5: return {GLYPH_TWO, 0xFEAF};
    case 0xA6: return {GLYPH_TWO, 0xFB8A};
    case 0xA7:
    case 0xA8: return {GLYPH_FOUR, 0xFEB1};
    case 0xA9:
    case 0xAA: return {GLYPH_FOUR, 0xFEB5};
    case 0xAB:
    case 0xAC: return {GLYPH_FOUR, 0xFEB9};
    case 0xAD:
    case 0xAE: return {GLYPH_FOUR, 0xFEBD};
    case 0xAF: return {GLYPH_FOUR, 0xFEC1};
    case 0xE0: return {GLYPH_FOUR, 0xFEC5};
    case 0xE1:
    case 0xE2:
    case 0xE3:
    case 0xE4: return {GLYPH_FOUR, 0xFEC9};
    case 0xE5:
    case 0xE6:
    case 0xE7:
    case 0xE8: return {GLYPH_FOUR, 0xFECD};
    case 0xE9:
    case 0xEA: return {GLYPH_FOUR, 0xFED1};
    case 0xEB:
    case 0xEC: return {GLYPH_FOUR, 0xFED5};
    case 0xED:
    case 0xEE: return {GLYPH_FOUR, 0xFB8E};
    case 0xEF:
    case 0xF0: return {GLYPH_FOUR, 0xFB92};
    case 0xF1:
    case 0xF3: return {GLYPH_FOUR, 0xFEDD};
    case 0xF2: return {GLYPH_TWO, 0xFEFB};
    case 0xF4:
    case 0xF5: return {GLYPH_FOUR, 0xFEE1};
    case 0xF6:
    case 0xF7: return {GLYPH_FOUR, 0xFEE5};
    case 0xF8: return {GLYPH_TWO, 0xFEED};
    case 0xF9:
    case 0xFA:
    case 0xFB: return {GLYPH_FOUR, 0xFEE9};
    case 0xFC:
    case 0xFD:
    case 0xFE: return {GLYPH_YEH, 0xFEEF};
    default: return {GLYPH_NONE, 0};
  }
}

// The glyph bytes of c in its context; returns their count (1 to 3).
int ShapeGlyph(unsigned char c, bool before, bool after, unsigned char *dst) {
  Glyph g = GlyphOf(c);
  uint32_t cp = g.base;
  switch (g.kind) {
    // A byte without an entry passes through unchanged, as a single byte.
    case GLYPH_NONE: dst[0] = c; return 1;
    case GLYPH_FIXED: break;
    case GLYPH_TWO:
      if (before) cp += 1;
      break;
    // 0x93 with both neighbours joining gives 0xFE8F + 3 = 0xFE92, written below as EF BA 92.
    case GLYPH_FOUR: cp += before ? (after ? 3 : 1) : (after ? 2 : 0); break;
    case GLYPH_YEH: cp = before ? (after ? 0xFEF4 : 0xFEF0) : (after ? 0xFEF3 : 0xFEEF); break;
  }
  // Of the code points in GlyphOf only those in the 0x06xx range come here: 0x06F5 becomes DB B5.
  if (cp < 0x800) {
    dst[0] = (unsigned char)(0xC0 | (cp >> 6));
    dst[1] = (unsigned char)(0x80 | (cp & 0x3F));
    return 2;
  }
  dst[0] = (unsigned char)(0xE0 | (cp >> 12));
  dst[1] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
  dst[2] = (unsigned char)(0x80 | (cp & 0x3F));
  return 3;
}

}  // namespace

// Builds the result in area first, which is what permits src and dst to be one buffer. dst needs
// room for the text and its terminator.
void ReverseStrBuf(const char *src, char *dst) {
  if (!src || !dst) return;
  size_t n = strnlen(src, 255);
  char area[256];
  for (size_t i = 0; i < n; i++) area[n - 1 - i] = src[i];
  area[n] = 0;
  memcpy(dst, area, n + 1);
}

char *ReverseUtf8Str(const char *src, char *dst) {
  if (!src || !dst) return dst;
  size_t n = strnlen(src, 1023);
  char area[1024];
  size_t p = 0;
  while (p < n) {
    unsigned char b = (unsigned char)src[p];
    size_t len = 1;
    if (b >= 0xC0) len = b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // A sequence that the text cuts short, or continuation bytes that are missing, stay
    // together as far as they go; they are never split from their lead byte.
    size_t q = 1;
    while (q < len && p + q < n && ((unsigned char)src[p + q] & 0xC0) == 0x80) q++;
    // Fills area from its end: for 61 D8 A8 the letter 61 goes to offset 2 and the pair D8 A8 to
    // offset 0, its bytes still in order.
    memcpy(area + (n - p - q), src + p, q);
    p += q;
  }
  area[n] = 0;
  memcpy(dst, area, n + 1);
  return dst;
}

// Display bytes 91 93 are reversed to 93 91. 0x93 has a joining follower and takes 0xFE91; 0x91
// has a joining predecessor and takes 0xFE8E. So out receives six bytes and the return value is 2.
int ConvFarsiToUtf8(char *in, char *out) {
  if (!in) {
    if (out) out[0] = 0;
    return 0;
  }
  size_t n = strlen(in);
  // In place: the display order becomes reading order.
  for (size_t i = 0; i < n / 2; i++) {
    char t = in[i];
    in[i] = in[n - 1 - i];
    in[n - 1 - i] = t;
  }
  if (!out) return (int)(n % 256);
  const unsigned char *s = (const unsigned char *)in;
  char result[FARSI_MAX_OUT + 1] = {};
  size_t len = 0;
  for (size_t i = 0; i < n; i++) {
    bool before = i > 0 && IsBeforeChasban(s[i - 1]);
    // For the last byte this reads the terminator at s[n], so the index stays inside the string.
    bool after = IsAfterChasban(s[i + 1]);
    unsigned char g[3];
    int gl = ShapeGlyph(s[i], before, after, g);
    // A name too long for the output keeps its reading start, whole glyphs only.
    if (len + (size_t)gl > FARSI_MAX_OUT) break;
    memcpy(result + len, g, (size_t)gl);
    len += (size_t)gl;
  }
  memcpy(out, result, len + 1);
  return (int)(n % 256);
}
