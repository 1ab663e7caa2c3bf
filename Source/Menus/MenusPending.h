// Entries of other subsystems that the menus call and that are not built yet.
// Each has a weak stand-in in MenusPending.cpp; whoever lands the real one
// deletes its stand-in there.
#pragma once

// Reprints and range reports.
int ReprintLast(void);
int ReprintByRRN(void);
int ReprintByTrace(void);
void ReportColumnTrace(void);
void ReportColumnRRN(void);
int ReportCashDesk(void);
int ReportCashDeskByTime(void);
void ReportTranDateToDate(void);
void ReportTranByDate(void);

// Shifts and the active merchant of a multi-merchant terminal.
int NextShift(void);
void ChangeShiftMenu(void);
int SetDefaultMerchant(void);

// Flows: the bread-list inquiry and the warehouse sale.
void DoNaanInquiry(void);
int AnbarSaleTrans(int predial);

// The operator's multi-merchant and split-settlement exchanges.
void DOBORLUTMS_MultiMerchant(void);
int DOBORLUTMS_Tashim(void);
