// What the rest of the program calls in transaction processing: the
// dispatcher, the flows it runs, the card polls and the idle wait.
#pragma once
#include <stddef.h>

// Runs the transaction in g_TranObj; then resets the record and checks the journal size.
// The flow's result, 3 for a type without a flow, or 22.
int DoTransaction(void);
// The card purchase (types 1 to 4); a non-zero preDial starts the pre-dial first.
// 22 when it ran to its end, else the code of the step that stopped it.
int SaleTrans(int preDial);
// The contactless purchase (type 1 with CardEntryMethod 2): amount first, then
// the contactless card (or a swipe), PIN and the purchase's online steps.
int Sale_EMV(int preDial);
// The purchase's steps after the request header: exchange, result screen,
// receipts and the bookkeeping of an approved purchase (22, or 24 when the
// advice could not be kept); pinpad non-zero sends the result to the PIN pad;
// resultScreen false shows no response screen.
int PurchaseOnlineSteps(int pinpad, bool resultScreen = true);
// The bread basket sale after a card swipe (preDial non-zero starts the
// pre-dial once the basket is done): 22 at its end, 0xFE when a basket screen
// timed out, 0 when the total was declined, or the result of the step that stopped it.
int NaanTrans(int preDial);
// The kind chosen from the bread list into the line after the basket (its number
// as text in out, 12 bytes): 0, or 22 with "0" when none was chosen.
int SelectNaanItem(char *out);
// The basket screen; mode 1 goes on shopping (1) or to the payment (0), mode 2
// confirms the amount (1) or not (0); -2 after 10 s without input.
int ShowSabadNaan(int mode, const char *amount, int count);
// The bread-list inquiry of the merchant menu, and the list with its prices (printed too).
void DoNaanInquiry(void);
int NaanItemListMenu(void);
// The liquefied-gas purchase of the fuel sale; the distributor and cylinder
// menus over the lists of the gas inquiry's answer (1 chosen, 0 not).
int GasSilandrTrans(void);
int SelectGasMovaze(void);
int SelectGasSilandr(void);
// The other flows; 22 when they ran to their end. fromMenu is 1 from a menu item
// or a key, 0 from a card swipe or the dispatcher.
int OnlineSaleTrans(int fromMenu);
// Empty IDs make the flow ask for them; IDs given (bill ID of 5 characters or
// more) are paid as they are; barcode 1 reads them from the scanner first.
int BillPayTrans(const char *billId, const char *payId, int barcode);
int BillPayTransPCPOS(void);
// run 1: the whole purchase of a cash-register request; 0: only the step after the reply.
int SalePCPOS(int run);
// Cash-register purchases with sale data and the medicine purchase.
int SalePCPOSSaleData(int run);
int SalePCPOSMedicine(int preDial);
int VelmorQRSale(void);
// The warehouse purchase of the medium switch (preDial non-zero starts the
// pre-dial); the fuel-card sale. 22 at their end, 25 the amount cancelled, 253
// the sale ID refused, or the code of the step that stopped them.
int AnbarSaleTrans(int preDial);
int FuelCardSaleTrans(void);
int ManageQRTrans(void);
int VelmorCampaignMenu(void);

// One poll of the card reader at an idle screen: 22 nothing swiped, 0 card read,
// 12 bad read or a card of no configured range, 1 a range choice cancelled.
int PollMagCardIdle(void);
// One poll for the fuel-card prompt: 22, 12, or the range lookup's result.
int PollMagSwipe(void);
// What the idle wait gives for a touch.
#ifndef KEY_TOUCH
#define KEY_TOUCH 0xF204
#endif

// The home screen's wait: a key code, KEY_TOUCH, a card-poll result (0, 1, 12),
// or 22 after 20 seconds without an event.
int WaitIdleEvent(void);

#include "SaleTypes.h"

// The device-ready test: 1 when the terminal may transact, else 22 after a message.
int bIsDeviceIsReady(void);
// Network log-on to an acquirer the user chooses; 22 when none was chosen, else 0.
int AcqLogonTrans(void);

// Card reading. Results: 0 card read and routed, 1 a range choice cancelled,
// 12 bad read or a card of no configured range, 22 nothing happened.
int GetPanFromTracks(char *pan, char *track2, char *track1);
int ReadMagStripe(char *track2, char *track1, char *pan);
int ReadMagStripeToTran(void);
int PollMagCard(void);
// The first argument is ignored; the second is the time-out in seconds.
int WaitForCardSwipe(int ignored, int seconds);
int WaitForCardSwipeTrans(int ignored, int seconds);
// Contactless read with the stripe as fallback, 15 seconds; the arguments are ignored.
int WaitForCardSwipeEMV(int ignored1, int ignored2);
extern int _NFC_Handle;

// Card routing: the first configured range that holds the PAN (0 none); the
// acquirer and issuer of the card (0 routed, 1 a list cancelled, 12 not served);
// an acquirer chosen without a card (-1 cancelled).
int GetCardBinRangeNo(const char *pan);
int GetAcqIssuerByPan(const char *pan);
int SelectAcquirer(void);

// Amount entry: 0 accepted, 25 cancelled, 27 zero amount, 72 too large, or the
// confirmation's answer.
int GetAmount(unsigned char interactive, unsigned char tipAllowed);
int GetAmount_Nikookari(unsigned char interactive, unsigned char tipAllowed);
int SelectTashim(void);
int SelectMerchant(void);
int SaleIDFixMenu(char *out);

// The customer's PIN and the enciphered PIN block: 0 stored, 22 not.
int GetPin(void);
// 0, 12 PAN length outside 13..19, 2013 no PIN entered.
int GetOnlinePin(void);
int PromptPin(const char *title, char *out);
int MakePanBlock(const char *pan, char *out);
void CalcPinBlock(char *pin, const char *pan);
int HexCharToVal(char c);
int HexCharToNibble(char c);
unsigned char HexPairToByte(const char *two);
void HexStrToBytes(const char *text, int chars, unsigned char *out);
char PinNibbleToHex(int v);
void ShowPinpadError(int code);
// The keypad's beep on (1) or off (0), -1 leaving it; the tone and light are fixed.
void WriteKeyboard(int beepOn);
// The key tone of PIN entry, and the configured keyboard beep back.
void SetKeyBeepTone(void);
void ApplyKeyboardBeep(void);
// Clears memory that held a secret; the compiler keeps it.
void WipeSecret(void *p, size_t n);
