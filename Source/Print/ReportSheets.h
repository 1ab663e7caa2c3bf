// Summary sheets: one print job each with the counts and sums of a report.
// Each returns 1 when the sheet printed, 0 when it did not (paper out, printer
// error, cancel), so that a caller deletes nothing after a sheet that failed.
#pragma once
#include <stdint.h>

int PrintShiftReportHours(int purchaseCount, int64_t purchaseSum, int topupCount, int64_t topupSum, int billCount,
                          int64_t billSum, uint8_t dateLine, uint8_t titleFlag, const char *date, const char *time,
                          uint8_t hourRange, const char *fromHour, const char *toHour, int breadCount, int64_t breadSum,
                          int fuelCount, int64_t fuelSum, const char *heading, const char *terminal,
                          int64_t fuelQuantity);
int PrintShiftReportTimes(int purchaseCount, int64_t purchaseSum, int topupCount, int64_t topupSum, int billCount,
                          int64_t billSum, uint8_t dateLine, uint8_t titleFlag, const char *date, const char *time,
                          int shiftNo, int shiftTimes, uint8_t hourRange, const char *fromHour, const char *toHour,
                          int breadCount, int64_t breadSum, int fuelCount, int64_t fuelSum);
int PrintShiftReportTid(int purchaseCount, int64_t purchaseSum, int topupCount, int64_t topupSum, int billCount,
                        int64_t billSum, uint8_t dateLine, uint8_t ignored, const char *date, const char *time,
                        int breadCount, int64_t breadSum, int fuelCount, int64_t fuelSum);
int PrintShiftReportTip(int purchaseCount, int64_t purchaseSum, int topupCount, int64_t topupSum, int billCount,
                        int64_t billSum, uint8_t dateLine, uint8_t titleFlag, const char *date, const char *time,
                        int64_t tipSum, int breadCount, int64_t breadSum, int fuelCount, int64_t fuelSum);
int PrintShiftReportRefund(int purchaseCount, int64_t purchaseSum, int topupCount, int64_t topupSum, int billCount,
                           int64_t billSum, uint8_t dateLine, uint8_t titleFlag, const char *date, const char *time,
                           int refundCount, int64_t refundSum, int breadCount, int64_t breadSum);
int PrintShiftReportDates(int purchaseCount, int64_t purchaseSum, int topupCount, int64_t topupSum, int billCount,
                          int64_t billSum, uint8_t currentDate, uint8_t titleFlag, uint8_t ignored1, uint8_t ignored2,
                          const char *from, const char *to, const char *shiftNo, int refundCount, int64_t refundSum,
                          int breadCount, int64_t breadSum);
int PrintShiftReportDatesFuel(int purchaseCount, int64_t purchaseSum, int topupCount, int64_t topupSum, int billCount,
                              int64_t billSum, uint8_t currentDate, uint8_t titleFlag, uint8_t ignored1,
                              uint8_t ignored2, const char *from, const char *to, const char *shiftNo, int breadCount,
                              int64_t breadSum, int fuelCount, int64_t fuelSum, const char *heading,
                              const char *terminal, int64_t fuelQuantity);
// The tally as purchase count, paid sum, undiscounted sum, top-ups, bills.
int PrintShiftReportDiscount(int purchaseCount, int64_t paidSum, int64_t undiscountedSum, int topupCount,
                             int64_t topupSum, int billCount, int64_t billSum, uint8_t dateLine, uint8_t titleFlag,
                             const char *date, const char *time, int breadCount, int64_t breadSum, int fuelCount,
                             int64_t fuelSum);
