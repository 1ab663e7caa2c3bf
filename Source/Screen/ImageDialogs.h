// Dialogs whose buttons are pictures, answered by key or by touch.
#pragma once

// 1 yes, 0 no, -2 after 10 s.
int DispYesNo(const char *title, const char *line1, const char *line2, const char *reserved1, const char *reserved2,
              int enterAccepts);
int DispYesNoReceipt(const char *title, const char *line1, const char *line2);
// 1 the first option, 0 the second, -77 cancel or 20 s.
int DispVoucherTopup(const char *title, const char *line1, const char *line2);
int DispBillInput(const char *title, const char *line1, const char *line2);
// 0 the first option, 1 the second, -77 cancel or 20 s.
int SelectVoucherType(const char *title, const char *line1, const char *line2, const char *reserved1,
                      const char *reserved2, int kind);
// 1 go on, 0 no (also after 30 s).
// The fuel-card sale's balance: the total, the fuel credit (NULL: none) and the
// amount left to pay (12 digits; NULL: no row).
int DispFuelBalance(const char *total, const char *insufficient, const char *credit, const char *remaining);
// 1 yes, 0 no, -2 after 20 s.
int DispGoodsConfirm(const char *title, const char *amount, const char *code, const char *count);
void DispTerminalInfo(const char *title, const char *subtitle, const char *terminalId, const char *merchantId,
                      const char *tpdu, const char *nii);
void DispTitleScreen(const char *title, const char *line1, const char *line2);

// Touch boxes of the two-button pictures, in touch-panel coordinates.
#define TOUCH_LEFT_BOX 0, 108, 150, 121
#define TOUCH_RIGHT_BOX 152, 108, 150, 121
#define TOUCH_RIGHT_BOX2 160, 108, 150, 121
