// Message counters, the transaction-type sets of the online bookkeeping, the
// journal save of an approved transaction and the clock taken from the host.
#pragma once

// STAN values run 000001..999999 on the wire; 0 in the key means not yet set.
constexpr int STAN_MAX = 999999;

// Types whose request takes a STAN from the counter and consumes it.
int IsStanTranType(int type);
// Types that leave a reversal record before the answer is awaited.
int IsReversalTranType(int type);
// Types confirmed by an advice.
int IsVerifyTranType(int type);
// Types journalled when approved.
int IsSaveTranType(int type);
// Types that count invoices.
int IsRefInvoiceTranType(int type);
// Types for which response code 91 keeps the reversal record.
int IsRespCode91(int type);

// The counter as it stands, a value of 0 first replaced by the journal's
// last STAN plus 1 (the working record is kept).
int CurrentStan(void);
// The STAN after / before s, wrapping 999999 <-> 1.
int NextStan(int s);
int PrevStan(int s);
void IncStan(void);
void DecStan(void);
void IncRefInvoice(void);

// 0 saved or not a journalled case, 255 when the append failed.
int SaveTranData(void);
// Whether SaveTranData journals the working record (an approval of a kept type).
int SaveTranDataKeeps(void);
// Keeps the current transaction as the last ticket when it was approved.
int SaveLastTicket(void);
void SetTranDateTimeFromHost(void);
void SetTerminalClockFromHost(void);

// 12-character reference: random, Jalali day, STAN and seconds digits.
const char *MakeRefNumber(void);
int RandomInRange(int low, int high);
int OnlineNoOp(void);
