// Cash-desk and shift-change reports: each walks the transaction journal,
// tallies the approved records by kind and prints one summary sheet.
#pragma once
#include "CfgAccess.h"  // m_szTerminal
#include "Jalali.h"
#include "TranObj.h"

// Title of the report being made.
extern char m_szNameOfReport[210];

// 1 when a sheet printed, else 0. Silent suppresses the nothing-found box.
int ReportSummary(int silent);
int ReportShiftChange(int silent, int currentShiftOnly, const char *heading, const char *terminal);
int ReportShiftChangeMerchant(void);
int ReportShiftChangeTimes(int silent, int currentShiftOnly);
// SHIFT.NO after the last shift, or the key of the nothing-found box.
int ReportSummaryByShift(void);
// Today's Solar Hijri date as "dd", "mm" and "yyyy".
void GetTodayJalali(char *day, char *month, char *year);
// Moves the journal cursor back over n approved purchases (n = 0: to the
// nearest one at or before it), the record in g_TranObj. n, 0 for n = 0, or -1
// when there are not enough.
int SeekLastSales(int n);
// The record's Solar Hijri date: the year of szTranDate with field 13 (MMDD).
JalaliDate ReportRecordDate(const TranObj &t);
// The clock as "%d/%d/%d" (Solar Hijri) and "hh:mm:ss", 16 bytes each.
void ReportClockTexts(char *date, char *time);
// A Solar Hijri date asked with GetDate, prefilled with today; false when left.
bool AskReportDate(const char *prompt, JalaliDate &out);
// The shift number asked in shift mode, prefilled with SHIFT.NO: true with the
// number when one was entered; false outside shift mode or when cancelled.
bool AskReportShift(const char *title, int *shiftNo);
