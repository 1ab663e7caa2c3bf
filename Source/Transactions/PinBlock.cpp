// The customer's PIN on the terminal's keypad and the ISO 9564 format-0 PIN
// block enciphered under the PIN-block key. Neither the PIN, the clear or the
// enciphered block nor the PAN goes to any log; every buffer that held the PIN
// is wiped before it is left.
#include "TransEntries.h"

#include <stdio.h>
#include <string.h>

#include "AmountText.h"
#include "CfgAccess.h"
#include "HostLists.h"
#include "InputDialogs.h"
#include "LineScreens.h"
#include "MsgBox.h"
#include "SoftDes.h"
#include "TranObj.h"
#include "TranSuccessScreen.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "pos_system.h"
#include "system.h"
#include "varn.h"

// Wipes a buffer in a way the compiler keeps.
void WipeSecret(void *p, size_t n) {
  volatile unsigned char *v = static_cast<volatile unsigned char *>(p);
  while (n--) *v++ = 0;
}

int HexCharToVal(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

int HexCharToNibble(char c) {
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return HexCharToVal(c);
}

unsigned char HexPairToByte(const char *two) {
  return (unsigned char)(HexCharToNibble(two[0]) << 4 | HexCharToNibble(two[1]));
}

void HexStrToBytes(const char *text, int chars, unsigned char *out) {
  for (int i = 0; i + 1 < chars; i += 2) out[i / 2] = HexPairToByte(text + i);
}

char PinNibbleToHex(int v) { return "0123456789ABCDEF"[v & 15]; }

static int IsHexText(const char *s, size_t n) {
  if (strlen(s) != n) return 0;
  for (size_t i = 0; i < n; i++)
    if (!((s[i] >= '0' && s[i] <= '9') || (s[i] >= 'A' && s[i] <= 'F') || (s[i] >= 'a' && s[i] <= 'f'))) return 0;
  return 1;
}

// Settings that hold what must not live in the code.
static int ReadHexSetting(const char *key, char out[17]) {
  out[0] = 0;
  GetCfgData(key, out, 17);
  if (IsHexText(out, 16)) return 0;
  WipeSecret(out, 17);
  // Without its key the PIN cannot go anywhere: the merchant learns why.
  printf("setting %s refused: not 16 hexadecimal digits\n", key);
  TellSettingFault(NULL, "کلید رمز پایانه نادرست است", "با پشتیبانی تماس بگیرید");
  return -1;
}

// The 12 digits left of the check digit, after "0000", from a PAN of 13 to 19
// digits; anything else is no PAN.
static int PanField(const char *pan, char out[17]) {
  size_t n = 0;
  while (pan[n] && pan[n] != '=' && n < 20) n++;
  if (n < 13 || n > 19) return 12;
  for (size_t i = 0; i < n; i++)
    if (pan[i] < '0' || pan[i] > '9') return 12;
  memcpy(out, "0000", 4);
  memcpy(out + 4, pan + n - 13, 12);
  out[16] = 0;
  return 0;
}

int MakePanBlock(const char *pan, char *out) {
  size_t n = strlen(pan);
  if (n < 13 || n > 19) return 12;
  return PanField(pan, out);
}

// The key is read here so that the block never leaves this function in the clear.
static int CalcPinBlockChecked(char *pin, const char *pan) {
  char pinField[17], panField[17], key[17];
  int r = -1;
  size_t len = strlen(pin);
  if (len >= 4 && len <= 12 && PanField(pan, panField) == 0 && ReadHexSetting("TRANSACTION.PINBLOCKKEY", key) == 0) {
    snprintf(pinField, sizeof pinField, "%2.2d%s%s", (int)len, pin, "FFFFFFFFFFFFFF");
    for (int i = 0; i < 16; i++) pin[i] = PinNibbleToHex(HexCharToNibble(pinField[i]) ^ HexCharToNibble(panField[i]));
    pin[16] = 0;
    r = DesEncryptHex(pin, key) == 0 ? 0 : -1;
  }
  WipeSecret(pinField, sizeof pinField);
  WipeSecret(key, sizeof key);
  if (r != 0) WipeSecret(pin, strlen(pin));
  return r;
}

void CalcPinBlock(char *pin, const char *pan) { CalcPinBlockChecked(pin, pan); }

// The amount digits of field 4 without leading zeros, grouped by three.
static void GroupedAmount(const char *digits, char *out, size_t size) {
  char plain[24];
  snprintf(plain, sizeof plain, "%s", digits);
  StripLeadingZeros(plain);
  snprintf(out, size, "%s", FormatAmountComma(plain));
}

int PromptPin(const char *title, char *out) {
  const TranObj &t = g_TranObj;
  const char *f4 = TranSlot(&t, TRAN_SLOT_F4);
  char line[160] = "";
  char amount[40];
  int withAmount = 1;
  if (t.TransType == TRANS_SALE || t.TransType == TRANS_SALE_SPECIAL_BIN) {
    GroupedAmount(f4, amount, sizeof amount);
    snprintf(line, sizeof line, "مبلغ %s ریال", amount);
  } else if (t.TransType == TRANS_CAMPAIGN_SALE) {
    GroupedAmount(f4, amount, sizeof amount);
    const VelmorCampaign *c = ChosenCampaign();
    snprintf(line, sizeof line, "%s %s", amount, CampaignUnitOf(c ? c->cUnit : 0, false));
  } else if (t.TransType == TRANS_TOPUP && t.nVoucherCount > 0) {
    char total[24];
    snprintf(total, sizeof total, "%lld", (long long)t.nVoucherCount * (long long)TextToInt64(f4));
    GroupedAmount(total, amount, sizeof amount);
    snprintf(line, sizeof line, "مبلغ %s ریال", amount);
  } else {
    snprintf(line, sizeof line, "%s\u200e", " رمز کارت را وارد کنید");
    withAmount = 0;
  }
  char pin[8] = "";
  int r = withAmount ? GetPassword2(title, line, "الزاما توسط مشتری", 4, 4, pin)
                     : GetPassword(title, line, "الزاما توسط مشتری", 4, 4, pin);
  if (r == 0 && strlen(pin) == 4) {
    memcpy(out, pin, 5);
    WipeSecret(pin, sizeof pin);
    return 0;
  }
  WipeSecret(pin, sizeof pin);
  return -3;
}

int GetOnlinePin(void) {
  TranObj &t = g_TranObj;
  char *f52 = TranSlot(&t, TRAN_SLOT_F52);
  if (t.bCardProg && t.nCardProgKind == 1) {
    char fixed[17];
    if (ReadHexSetting("TRANSACTION.CARDPROGPINBLOCK", fixed) != 0) return 12;
    memset(f52, 0, 10);
    HexStrToBytes(fixed, 16, reinterpret_cast<unsigned char *>(f52));
    WipeSecret(fixed, sizeof fixed);
    return 0;
  }
  const char *pan = TranSlot(&t, TRAN_SLOT_F2);
  char panBlock[17];
  if (MakePanBlock(pan, panBlock) != 0) return 12;
  WipeSecret(panBlock, sizeof panBlock);
  char pin[20] = "";
  if (PromptPin("ورود رمز", pin) != 0) {
    WipeSecret(pin, sizeof pin);
    return 2013;
  }
  int r = CalcPinBlockChecked(pin, pan);
  if (r == 0) {
    unsigned char block[8];
    HexStrToBytes(pin, 16, block);
    snprintf(t.szPinBlockHex, sizeof t.szPinBlockHex, "%s", pin);
    memset(f52, 0, 10);
    memcpy(f52, block, 8);
    WipeSecret(block, sizeof block);
  } else {
    // No key to encipher with: the PIN never goes out in any other form.
    DispMsgBox(MSGBOX_ERROR, NULL, "کلید رمز تعریف نشده است", NULL, 1000);
  }
  WipeSecret(pin, sizeof pin);
  return r == 0 ? 0 : 2013;
}

void WriteKeyboard(int beepOn) {
  SysKbdConfig k;
  memset(&k, 0, sizeof k);
  sys_kbd_get(&k);
  if (beepOn >= 0) k.beepOn = beepOn;
  k.beepFreq = 2800;
  k.beepMs = 20;
  k.lightTime = 60;
  k.flag = 1;
  sys_kbd_set(&k);
}

void SetKeyBeepTone() { WriteKeyboard(1); }

void ApplyKeyboardBeep() { WriteKeyboard(GetCfgInt("TERMINAL.BEEPKEYBOARD") != 0 ? 1 : 0); }

int GetPin(void) {
  SetKeyBeepTone();
  int r = GetOnlinePin();
  ApplyKeyboardBeep();
  return r == 0 ? 0 : 22;
}

void ShowPinpadError(int code) {
  if (code == 22) return;
  char text[80];
  switch (code) {
    case 1: snprintf(text, sizeof text, "لغو کاربر"); break;
    case 12: snprintf(text, sizeof text, "خطای کشیدن کارت"); break;
    case 2009: snprintf(text, sizeof text, "ابتدا به سیستم وارد شوید"); break;
    case 2013: snprintf(text, sizeof text, "لطفا رمز را وارد نمایید"); break;
    default: snprintf(text, sizeof text, "سایر خطاهای پین پد: %d", code); break;
  }
  DispMsgBox(MSGBOX_ERROR, NULL, text, NULL, 0);
  ErrBeep();
  WaitForKey(5);
}
