// The editable text box: multi-tap letters, input modes, masking, digit grouping.
#pragma once
#include "ScreenLib.h"

// Each mode is one bit, so the flags can allow several. Their numeric order is the order in which
// NextInputMode offers them.
enum EntryMode {
  ENTRY_MODE_DIGITS = 1,
  ENTRY_MODE_UPPER = 2,
  ENTRY_MODE_LOWER = 4,
  ENTRY_MODE_SYMBOLS = 8,
  ENTRY_MODE_BINARY = 16,
  ENTRY_MODE_HEX = 32,
  ENTRY_MODE_CUSTOM = 64,
};
// Lies outside the seven mode bits: it has to be combined with at least one mode, or LoadKeyMap
// leaves the key map empty.
enum { ENTRY_FLAG_PASSWORD = 0x8000 };

// The ENTRY_KEY values are results of HandleKey. Run returns ENTRY_RESULT_TIMEOUT itself, and its
// result for a cancel has the same value as ENTRY_KEY_CANCEL.
enum {
  ENTRY_KEY_CHANGED = -1000,
  ENTRY_KEY_IGNORED = -1001,
  ENTRY_KEY_ACCEPT = -2000,
  ENTRY_KEY_CANCEL = -3,
  ENTRY_RESULT_TIMEOUT = -2,
};

// Row r: element 0 is the key text (first byte = key code), 1..9 the taps, NULL ends.
typedef const char *EntryKeyMap[10][10];

// Owns its text, display, format and mask buffers through plain pointers, so hand an instance on
// by pointer or reference, not by copy.
class cZAVStdEntry {
 public:
  // Leaves the buffers null; Init has to follow before the box is drawn or run.
  cZAVStdEntry();
  cZAVStdEntry(const char *initial, unsigned int flags, int maxLen, int minLen, const char *format, const char *mask,
               int align, const EntryKeyMap *keyMap, int border, int idleSeconds, int x, int y, int w, int h,
               IDirectFBFont *font);
  virtual ~cZAVStdEntry();
  virtual int Run();
  virtual int LoadKeyMap();
  virtual void NextInputMode();
  virtual int CheckInputMode(unsigned int flags);
  virtual void Init(const char *initial, unsigned int flags, int maxLen, int minLen, const char *format,
                    const char *mask, int align, const EntryKeyMap *keyMap, int border, int idleSeconds, int x, int y,
                    int w, int h, IDirectFBFont *font);
  virtual void SetFont(IDirectFBFont *font);
  virtual int HandleKey(unsigned short key);
  virtual void DrawFrame();
  virtual void DrawText(int commit);
  virtual void ErrorBeep();

  int GetResult() const { return m_result; }
  void GetText(char *buf) const;
  void SetText(const char *text);
  // The pointer is valid until the next Init or the destructor, and later edits show through it.
  const char *Text() const { return m_text ? m_text : ""; }
  const char *DisplayText() const { return m_display ? m_display : ""; }
  int InputMode() const { return m_mode; }
  // The tag of the current mode, NULL for a mode without one.
  const char *ModeTag() const;
  // The display text: the text or its mask, grouped by the format.
  void BuildDisplayText();

  static void InsertGroupSep(char *text, char sep, int n);

 private:
  void SetFormat(const char *format);
  void SetMaskChar(const char *mask);
  void ResetTap();
  int GetTapChar(unsigned short key, char *ch);
  void AppendChar(char c);
  void ReplaceLastChar(char c);
  void DrawModeIndicator();
  void DrawRings(int doubleHeight);
  void Release();

  char *m_text = nullptr;
  char *m_mask = nullptr;
  unsigned int m_flags = 1;
  int m_minLen = 0;
  int m_maxLen = 0;
  int m_idleSeconds = 0;
  char *m_format = nullptr;
  int m_align = 0;
  int m_mode = 1;
  unsigned short m_lastKey = 0;
  // 0 while no tap is open, otherwise the column (1 to 9) of the character last taken from the
  // key's row.
  int m_tap = 0;
  int m_length = 0;
  // Blocks further digits; backspace lifts it again.
  unsigned char m_full = 0;
  char *m_display = nullptr;
  unsigned char m_firstDraw = 1;
  unsigned char m_changed = 0;
  // Working copy of the map for m_mode, replaced as a whole by LoadKeyMap.
  EntryKeyMap m_keyMap = {};
  EntryKeyMap m_callerMap = {};
  int m_result = 0;
  char m_fontFile[50] = {};
  int m_fontSize = 0;
  int m_border = 0;
  int m_x = 0, m_y = 0, m_w = 0, m_h = 0;
  IDirectFBFont *m_font = nullptr;
};
