// What the rest of the program calls in transaction processing: the
// dispatcher, the flows it runs, the card polls and the idle wait.
#pragma once

// Runs the transaction in g_TranObj; then resets the record and checks the journal size.
// The flow's result, 3 for a type without a flow, or 22.
int DoTransaction(void);
// The flows; 22 when they ran to their end. fromMenu is 1 from a menu item or a
// key, 0 from a card swipe or the dispatcher.
int SaleTrans(int fromMenu);
int NaanTrans(int fromMenu);
int OnlineSaleTrans(int fromMenu);
// Empty IDs make the flow ask for them; inquiry 1 runs the bill inquiry.
int BillPayTrans(const char *billId, const char *payId, int inquiry);
int BillPayTransPCPOS(void);
// run 1: the whole purchase of a cash-register request; 0: only the step after the reply.
int SalePCPOS(int run);
int VelmorQRSale(void);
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

// The merchant's sale type in force for this transaction (1 or 0).
int IsSaleType2(void);
int IsSaleType3(void);
int IsSaleType5(void);
int IsSaleType6(void);
int IsSaleType7(void);
int IsSaleType8Alg40(void);
// Also switches predial off for good when it answers 1.
int IsSaleType8Alg5(void);
// The installment sale type, whatever the record says.
int IsSaleTypeStatus1(void);

// Chip data of the last contactless read, for fields 55 and 56.
extern unsigned char _Field55[512];
extern int _Field55_Len;
extern char EMV_9F60[64];
