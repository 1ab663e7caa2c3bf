// Entries of other subsystems that the purchase calls and that are not built
// yet. Each has a weak stand-in in PurchasePending.cpp; whoever lands the real
// one deletes its stand-in there.
#pragma once

// Host messaging: the online exchange without the advice, its result for the
// receipts, the receipt print thread.
extern unsigned char m_ucRetComm;
int OnlineCommProcNoVerify(int ignored, int prePrint);
int OnlineCommProc(int adviceNow, int prePrint);
void WaitPrintTransaction(void);

// The response screen of the last exchange.
#include "ResultScreen.h"

// Receipts: the printer and the merchant copy (built by the receipts).
int OpenPrinter(int mode);
void CheckPrinterPaper(int mode);
void SetMerchantCopy(void);

// Application core: the advice journal.
int SaveVerifyTranData(void);

// External PIN pad.
int IsPinpadTimeout(void);
int SendPinpadTrack(int kind);
int SendPinpadTrackPin(int kind);
int SendPinpadPin(int kind);
int SendPinpadRescode(void);

// External amount device: the amount it reports, 0 for none.
long TakeExtDevAmount(void);

// Sale IDs, sale types and merchant-specific sale data.
int ProcessSaleID(void);
int SelectInsuranceKind(void);
int MakeAsanKharidDaroo(void);
int SelectInstallmentCount(void);
int GetInstallmentID(void);
int SelectSaleItem(void);
int GetAmountFromList(void);
int SelectTollAmount(void);
int SelectDonationAmount(void);
int GetClubMemberData(void);
int ClubMenu(void);
int SelectSecondBankMerchant(int shopNo);
int SetTidMidWelfare(int kind);
int SelectServiceKind(void);
int CheckSaleID_Alg40(void);
int GetAmount_Market(unsigned char ask, unsigned char tip, int marketMode, unsigned char withOther);
int GetAmount_Market_Alg56(unsigned char withOther);
int IsSaleType4(void);
int IsSaleAlg38Flag(void);
int IsSaleType8Alg6(void);

// The other flows the dispatcher runs, and the second customer menu.
int BalanceTrans(void);
int VoucherTrans(void);
int FuelTrans(void);
int NikookariTrans(void);
int FuelCardSaleTrans(void);
int CustomerMenu2(void);
