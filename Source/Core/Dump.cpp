/*
 * Prints messages as hex and writes raw copies of records to log files. For a dump, the message is
 * walked field by field against the ISO field table, which yields one flag per nibble, and the
 * printing loop puts '*' where a flag is set. The record writers share one routine that reports a
 * failure on the display and returns 13. System parameters pass through a local copy whose secrets
 * are cleared before writing.
 */
#include "Dump.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "AmountText.h"
#include "IsoFields.h"
#include "LineScreens.h"
#include "ListMenu.h"
#include "MsgBox.h"
#include "Startup.h"
#include "lcd.h"

namespace {

// 511 bytes make 1022 digits, which with the terminator fit the 1024-byte buffer of DumpHexData.
const int kMaxShown = 511;

// How each field's bytes are shown.
enum Shown { CLEAR, PAN, HIDDEN };

// A field not named here is shown in clear, so a new confidential field needs its own case.
Shown HowShown(int field) {
  switch (field) {
    case 2: return PAN;
    case 35:  // track 2
    case 52:  // PIN block
    case 55:  // chip data
      return HIDDEN;
    default: return CLEAR;
  }
}

// Marks, nibble by nibble, what must not be shown of an ISO 8583 message that
// fills data[0..len) exactly. False when the bytes are not such a message.
bool MaskMessage(const unsigned char *data, int len, bool *hide) {
  int pos = 0;
  const unsigned char *bitmap = NULL;
  for (const IsoFieldDef &d : g_IsoFieldDefinition) {
    if (d.DataType == ISO_END) break;
    int f = d.FieldNo;
    // Fields 0, 1 and 3 are taken as present without asking the bitmap; others need their bit.
    // Field 35 is tested in byte 4 with mask 0x20.
    if (f > 1 && f != 3) {
      if (!bitmap || !(bitmap[(f - 1) / 8] & (0x80 >> ((f - 1) % 8)))) continue;
    }
    int n = d.MaxLen, prefix = 0;
    if (d.LenType == ISO_LLVAR) {
      if (pos >= len) return false;
      // The length is packed decimal: a byte 0x37 means 37, not 55.
      n = (data[pos] >> 4) * 10 + (data[pos] & 0x0F);
      prefix = 1;
    } else if (d.LenType == ISO_LLLVAR) {
      if (pos + 1 >= len) return false;
      n = (data[pos] & 0x0F) * 100 + (data[pos + 1] >> 4) * 10 + (data[pos + 1] & 0x0F);
      prefix = 2;
    }
    if (n > d.MaxLen) return false;
    bool packed = d.DataType == ISO_BCD || d.DataType == ISO_TRACK;
    // An odd number of digits fills its last byte with a pad nibble: 37 digits take 19 bytes.
    int bytes = packed ? (n + 1) / 2 : n;
    int start = pos + prefix;
    if (start + bytes > len) return false;
    if (f == 1) {
      bitmap = data + start;
      if (bitmap[0] & 0x80) return false;  // no secondary bitmap in this protocol
    }
    Shown how = HowShown(f);
    for (int k = 0; k < 2 * bytes; ++k) {
      bool hidden = how == HIDDEN;
      if (how == PAN) {
        // Digits of a variable field are left-justified: nibble k is digit k.
        hidden = k >= 6 && k < n - 4;
        if (k >= n) hidden = true;
      }
      if (hidden) hide[2 * start + k] = true;
    }
    pos = start + bytes;
  }
  // Leftover bytes mean the layout was not this message, even though every field fitted.
  return pos == len;
}

}  // namespace

void DumpHexText(const unsigned char *data, int length, char *out, size_t outSize) {
  static const char kHex[] = "0123456789ABCDEF";
  if (!data || length < 0) length = 0;
  bool hide[2 * 1030] = {};
  // A frame may carry a 2-byte length word and the 5-byte TPDU before the message.
  if (length <= 1024) {
    for (int off : {0, 5, 7}) {
      if (off >= length) break;
      // A failed attempt may already have set flags, so each offset gets a fresh array and only a
      // complete match is copied.
      bool trial[2 * 1030] = {};
      if (MaskMessage(data + off, length - off, trial + 2 * off)) {
        memcpy(hide, trial, sizeof hide);
        break;
      }
    }
  }
  int shown = length < kMaxShown ? length : kMaxShown;
  size_t o = 0;
  // Two digits are written only if a terminator still fits behind them, so a small buffer cuts the
  // dump at a whole byte.
  for (int i = 0; i < shown && o + 2 < outSize; ++i) {
    out[o] = hide[2 * i] ? '*' : kHex[data[i] >> 4];
    out[o + 1] = hide[2 * i + 1] ? '*' : kHex[data[i] & 0x0F];
    o += 2;
  }
  if (outSize > 0) out[o < outSize ? o : outSize - 1] = 0;
}

void DumpHexData(const unsigned char *data, int length) {
  char text[1024];
  DumpHexText(data, length, text, sizeof text);
  printf("Data:%s\n", text);
  fflush(stdout);
}

const char *FileErrorText(int err) {
  switch (err) {
    case 1: return "FILE EXISTED";
    case 2: return "FILE NO EXIST";
    case 3: return "MEM OVERFLOW";
    case 4: return "TOO MANY FILES";
    case 5: return "INVALID HANDLE";
    case 6: return "INVALID MODE";
    case 8: return "NOT OPENED";
    case 10: return "END OVERFLOW";
    case 11: return "TOP OVERFLOW";
    case 12: return "NO_PERMISSION";
    default: return "OTHER";
  }
}

int ShowFileError(void) {
  // errno is read first, since the display calls below may change it.
  const char *text = FileErrorText(errno);
  lcdClrLine(2, 7);
  DispLcdText(0, 2, LCD_MODE_CENTER | LCD_MODE_BIG, "خطای فایل");
  lcdDisplay(0, 6, LCD_MODE_CENTER | LCD_MODE_BIG, "%s", text);
  lcdFlip();
  BeepLong();
  return kbGetKeyMs(3000);
}

int SaveRecordLog(const char *file, const void *record, size_t size) {
  int fd = open(file, O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    ShowFileError();
    return 13;
  }
  // Not truncated: a longer old file keeps its tail.
  bool ok = lseek(fd, 0, SEEK_SET) == 0;
  const unsigned char *p = static_cast<const unsigned char *>(record);
  size_t left = ok ? size : 0;
  while (ok && left > 0) {
    ssize_t n = write(fd, p, left);
    // A signal interrupted the call before anything was written, so the same bytes are tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure; repeating it could loop forever.
    if (n <= 0) {
      ok = false;
      break;
    }
    // write may accept only part of the data, so the pointer and the remaining count advance by
    // what it took.
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (!ok) {
    // The error is shown before close, which could overwrite errno.
    ShowFileError();
    close(fd);
    return 13;
  }
  close(fd);
  return 0;
}

// The SIM PIN and the PPP passwords never reach the file.
int SaveSysParamLog(void) {
  // Clearing happens in a copy because the live parameters still need their passwords and PIN.
  PosParam copy = stPosParam;
  for (CommCfg *c : {&copy.stCommCfg, &copy.stTmsCommCfg}) {
    memset(c->szPwd, 0, sizeof c->szPwd);
    memset(c->szSimPin, 0, sizeof c->szSimPin);
  }
  int rc = SaveRecordLog("SysParam.log", &copy, sizeof copy);
  // Writing through volatile keeps the compiler from dropping this wipe of a variable that is not
  // read again.
  volatile unsigned char *v = reinterpret_cast<unsigned char *>(&copy);
  for (size_t i = 0; i < sizeof copy; i++) v[i] = 0;
  return rc;
}

// Stores the memory image of the structure, so the file layout follows its declaration.
int SaveTransCtrlLog(void) { return SaveRecordLog("ctrl.log", &stTransCtrl, sizeof stTransCtrl); }
