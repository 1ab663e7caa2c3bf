// The report that comes before a deletion, and whether the deletion may follow.
#include "Menus.h"
#include "MsgBox.h"
#include "PrintCanvas.h"
#include "ReportPrint.h"

bool ReportAllowsDeletion(const std::function<int()> &report, const char *title) {
  ReportJobsBegin();
  int printed = report();
  // Without a printer no report can print: the deletion goes on after its questions.
  if (printed == 1 || ReportJobsPrinted() || !HasPrinter()) return true;
  DispMsgBox(MSGBOX_ERROR, title, "گزارش چاپ نشد", "حذف انجام نشد", 2000);
  return false;
}
