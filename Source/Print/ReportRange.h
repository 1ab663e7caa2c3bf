// The printed reports of the reports menu over a range of days, one day and a
// time window, or the whole journal: each asks its selection, walks the
// transaction journal and prints as it goes. Each returns 1 when everything it
// printed went out, 0 when it was left, found nothing or did not print.
#pragma once

int ReportCashDesk(void);
int ReportCashDeskByTime(void);
int ReportTranByDate(void);
int ReportTranDateToDate(void);
int ReportColumnTrace(void);
int ReportColumnRRN(void);
int ReportLinear(void);
