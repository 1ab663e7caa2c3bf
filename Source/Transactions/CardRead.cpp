// The magnetic stripe into the record, the polls of the reader and the waits
// that take a card at the idle screen and in the flows. Every card read ends
// in the range lookup that names its acquirer and issuer.
#include "TransEntries.h"

#include <stdio.h>
#include <string.h>

#include "AmountText.h"
#include "CfgAccess.h"
#include "CfgBackup.h"
#include "DeviceStatus.h"
#include "EmvRead.h"
#include "HostEntries.h"
#include "MsgBox.h"
#include "PurchasePending.h"
#include "Touch.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "ZAVUIDisplay.h"
#include "magcard.h"
#include "nfc_reader.h"
#include "pos_system.h"
#include "system.h"
#include "varn.h"

// Stays -1 while no reader is open; OpenContactless fills it, CloseContactless resets it, and
// ReadContactlessEmv sends its commands through it.
int _NFC_Handle = -1;

int GetPanFromTracks(char *pan, char *track2, char *track1) { return GetPanFromTrack(pan, track2, track1); }

// Only track 2 is decoded: track1 is merely emptied and may be NULL. The order here is track2,
// track1, pan, while GetPanFromTracks takes pan first.
int ReadMagStripe(char *track2, char *track1, char *pan) {
  if (track1) track1[0] = 0;
  return ReadTrack2(track2, pan);
}

int ReadMagStripeToTran(void) {
  g_TranObj.CardEntryMethod = 1;
  return ReadMagStripe(TranSlot(&g_TranObj, TRAN_SLOT_F35), NULL, TranSlot(&g_TranObj, TRAN_SLOT_F2));
}

// Wakes the backlight as a key would.
static void WakeBacklight(void) {
  int t = sys_backlight_get_time();
  // The old time is saved first and put back after, so waking the light leaves the set timeout
  // unchanged.
  sys_backlight_set_time(-1);
  sys_backlight_set_time(t);
}

// The waits treat 12 as final, so a misread ends them instead of asking for another swipe.
static int BadRead(void) {
  DispMsgBox(MSGBOX_ERROR, NULL, "کارت خوانده نشد", NULL, 1000);
  return 12;
}

int PollMagSwipe(void) {
  if (magSwiped() != 1) {
    sysDelayMs(20);
    return 22;
  }
  if (ReadMagStripeToTran() == 12) return BadRead();
  return GetAcqIssuerByPan(TranSlot(&g_TranObj, TRAN_SLOT_F2)) & 0xFF;
}

// Differs from PollMagSwipe in waking the backlight and reading through ReadMagCard. A poll
// without a swipe costs 20 ms and gives 22, which keeps SwipeWait looping.
int PollMagCard(void) {
  if (magSwiped() != 1) {
    sysDelayMs(20);
    return 22;
  }
  WakeBacklight();
  if (ReadMagCard() == 12) return BadRead();
  // Only the low byte is passed on: a lookup result of -1 becomes 255, which SwipeWait does not
  // count as an end.
  return GetAcqIssuerByPan(TranSlot(&g_TranObj, TRAN_SLOT_F2)) & 0xFF;
}

// The idle read of a swiped card, its lookups and what follows them.
static int ReadIdleCard(int ploven) {
  WakeBacklight();
  if (ReadMagCard() == 12) return BadRead();
  int r = GetAcqIssuerByPan(TranSlot(&g_TranObj, TRAN_SLOT_F2));
  // A card the lookup does not accept leaves here, before the configuration check and the predial.
  if (r != 0) return r;
  if (!g_TranObj.bAnbar && GetCfgInt("TERMINAL.NEEDTMS") == 0) {
    DispMsgBox(MSGBOX_ERROR, NULL, "دستگاه پیکربندی نشده است", NULL, 1000);
    if (IsTMSUpdatePending()) {
      DoBORLUTMS(1, 1);
      ResetTran();
      DisconnectHostWithMsg(0);
      if (GetCfgInt("TERMINAL.NEEDTMS") == 0) {
        DispMsgBox(MSGBOX_ERROR, NULL, "پیکربندی ناموفق", NULL, 1000);
        return 0;
      }
    }
  }
  // With ploven 0 an accepted card may start the predial; otherwise it goes to the PC, and only
  // when bSendCardToPc is set.
  if (ploven == 0) {
    if (GetCfgChar("TRANSACTION.PREDIAL") == 'Y') {
      StartPreDial();
      sysDelayMs(50);
    }
  } else if (g_TranObj.bSendCardToPc) {
    SendCardInfoToPC();
  }
  return 0;
}

// The swipe-card box and its loop over one of the polls; a key restarts the count.
static int SwipeWait(int seconds, int (*poll)(void)) {
  DispMsgBox(MSGBOX_SWIPE_CARD, GetTransTypeName(g_TranObj.TransType), "لطفا کارت را بکشید", NULL, 0);
  // A negative time counts as 0, so the loop is skipped and 22 returned; 30 gives a limit of
  // 30000.
  const uint32_t limit = (uint32_t)(seconds > 0 ? seconds : 0) * 1000u;
  uint32_t start = sysGetTimerCount();
  while (sysGetTimerCount() - start < limit) {
    if (kbhit()) {
      int key = kbGetKey();
      if (key == 27) return 22;
      start = sysGetTimerCount();
    }
    int r = poll();
    // Ends on a misread (12) or on lookup results 0 and 1; anything else, such as 22 for no swipe,
    // polls on until the limit.
    if (r == 12 || r == 0 || r == 1) return r;
  }
  return 22;
}

int PollMagCardIdle(void) {
  int ploven = GetCfgInt("TRANSACTION.PCPOSPLOVEN");
  if (magSwiped() != 1) {
    sysDelayMs(20);
    return 22;
  }
  return ReadIdleCard(ploven);
}

// A card already swiped, for instance at the idle screen, is accepted at once without the box. The
// first argument is unused.
int WaitForCardSwipeTrans(int, int seconds) {
  if (g_TranObj.CardEntryMethod == 1) return 0;
  return SwipeWait(seconds, PollMagCardIdle);
}

// Unlike WaitForCardSwipeTrans it asks for a card even when one was swiped before, and its poll
// does no configuration check or predial.
int WaitForCardSwipe(int, int seconds) { return SwipeWait(seconds, PollMagCard); }

static void ContactlessBox(void) {
  DispMsgBox(MSGBOX_CARDSWIPE_EMV, GetTransTypeName(g_TranObj.TransType), NULL, NULL, 0);
}

static void OpenContactless(void) {
  _NFC_Handle = mif_open("/dev/nfc");
  emv_contactless_active_picc(_NFC_Handle);
  // Timer 0 bounds the wait in WaitForCardSwipeEMV; reopening the reader after a failed read
  // starts it afresh.
  sysTimerSet(0, 15000);
}

static void CloseContactless(void) {
  if (_NFC_Handle >= 0) mif_close(_NFC_Handle);
  _NFC_Handle = -1;
}

// Alternates between the stripe and the contactless card until one of them gives a result.
// CardEntryMethod then tells the caller which it was: 1 set here for the stripe, 2 set by
// ReadContactlessEmv. Both arguments are unused; timer 0 sets the length.
int WaitForCardSwipeEMV(int, int) {
  ContactlessBox();
  OpenContactless();
  for (;;) {
    if (sysTimerCheck(0) == 0) break;
    if (kbhit() && kbGetKey() == 27) break;
    int r = PollMagCardIdle();
    if (r == 12 || r == 0 || r == 1) {
      g_TranObj.CardEntryMethod = 1;
      CloseContactless();
      return r;
    }
    char amount[16] = "";
    // Field 4 is cut to 12 characters and loses its leading zeros, so 000000050000 becomes 50000;
    // AmountToBcd6 pads it back to 12 digits.
    snprintf(amount, sizeof amount, "%.12s", TranSlot(&g_TranObj, TRAN_SLOT_F4));
    StripLeadingZeros(amount);
    sysDelayMs(50);
    int e = ReadContactlessEmv(amount);
    // 3 is a failed read that has deactivated the card, so the reader is closed and opened again
    // before the next try. 2 means no card is ready and simply loops.
    if (e == 3) {
      DispMsgBox(MSGBOX_ERROR, "خرید بدون کارت", "خطا در خواندن کارت", NULL, 0);
      sysDelayMs(2000);
      CloseContactless();
      ContactlessBox();
      OpenContactless();
    } else if (e == 1) {
      beep(1000, 400);
      CloseContactless();
      return 0;
    }
  }
  CloseContactless();
  return 22;
}

// Gives KEY_TOUCH, the key pressed, a card result (0, 1 or 12), or 22 after a sale from the
// external device or 20 seconds without an event. Touch is checked first, then keys, the external
// amount and the stripe.
int WaitIdleEvent(void) {
  UIDispSetFont(UIDispGetFont("../fonts/koodakbd.ttf", 20));
  magReset();
  uint32_t start = sysGetTimerCount();
  kbFlush();
  for (;;) {
    if (TouchPoll()) {
      TouchClose();
      return KEY_TOUCH;
    }
    if (kbhit()) {
      int key = kbGetKey();
      TouchClose();
      return key;
    }
    long amount = g_Hooks.TakeExtDevAmount();
    if (amount != 0) {
      snprintf(TranSlot(&g_TranObj, TRAN_SLOT_F4), 14, "%ld", amount);
      g_TranObj.bFromPcPos = 1;
      g_TranObj.TransType = TRANS_SALE;
      TransTypeMenu = 1;
      SalePCPOS(1);
      // The result is dropped, so an amount handed over at this point starts no second sale.
      g_Hooks.TakeExtDevAmount();
      return 22;
    }
    if (magSwiped() == 1) {
      int r = ReadIdleCard(GetCfgInt("TRANSACTION.PCPOSPLOVEN"));
      if (r == 0 || r == 1 || r == 12) {
        magReset();
        TouchClose();
        return r;
      }
    } else {
      // The next poll comes 10 ms on, or at once when a key is pressed.
      kbWaitKeyMs(10);
    }
    if (sysGetTimerCount() - start >= 20000) {
      TouchClose();
      return 22;
    }
  }
}
