// Printed reports are a row of print jobs: a header, one job per transaction
// line, a totals job and a footer. Each job prints only the rows it drew, so a
// report of any length fits the canvas.
#pragma once
#include <stdint.h>

void PrintHeaderHourToHourShift(const char *entered, const char *fromHour, const char *toHour, int shiftNo);
void PrintHeaderHourToHour(const char *entered, const char *fromHour, const char *toHour, const char *heading);
void PrintHeaderDateToDate(int range, const char *from, const char *to, const char *shiftNo, const char *heading);
// Column kind 1: trace, time and amount columns; any other: reference and amount.
void PrintHeaderDateToDateColumns(const char *from, const char *to, int columns, int shiftNo);
void PrintHeaderDateToDateAnbar(const char *from, const char *to, int columns, const char *heading,
                                const char *terminal);
// The date of the record in g_TranObj as an inverse bar.
void PrintReportDateLine(void);
void PrintReportFooter(void);

// One report job: the printer opened, its parameters read, the canvas cleared;
// closing prints the canvas down to rows and says whether the printer took it.
void OpenReportJob();
bool CloseReportJob(int rows);
// Whether every report job since ReportJobsBegin printed (paper, printer, no cancel).
void ReportJobsBegin();
bool ReportJobsPrinted();

// The record in g_TranObj as one job: a block of several lines (date: the
// record's Solar Hijri date as the caller writes it), or one column line.
void PrintReportTranDetail(int type, const char *date);
void PrintReportTranDetailBill(int type, const char *date);
void PrintReportLineTrace(void);
void PrintReportLineRRN(void);

// Totals that end the report with the footer.
void PrintTotalsSaleNaan(int purchaseCount, int64_t purchaseSum, int breadCount, int64_t breadSum);
void PrintTotalsSaleRefund(int purchaseCount, int64_t purchaseSum, int refundCount, int64_t refundSum);
void PrintTotalsSale(int purchaseCount, int64_t purchaseSum);
// Totals followed by a PrintReportFooter job.
void PrintTotalsDiscount(int purchaseCount, int64_t paidSum, int64_t undiscountedSum, int topupCount, int64_t topupSum,
                         int billCount, int64_t billSum, uint8_t dateLine, uint8_t ignored, const char *date,
                         const char *time, int breadCount, int64_t breadSum);
void PrintTotalsAll(int purchaseCount, int64_t purchaseSum, int topupCount, int64_t topupSum, int billCount,
                    int64_t billSum, uint8_t dateLine, uint8_t ignored, const char *date, const char *time,
                    int refundCount, int64_t refundSum, int breadCount, int64_t breadSum, int fuelCount,
                    int64_t fuelSum);
void PrintTotalsMany(int purchaseCount, int64_t purchaseSum, int topupCount, int64_t topupSum, int billCount,
                     int64_t billSum, uint8_t dateLine, uint8_t ignored, const char *date, const char *time,
                     int breadCount, int64_t breadSum, int fuelCount, int64_t fuelSum, int64_t fuelQuantity);
