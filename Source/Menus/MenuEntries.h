// What the rest of the program calls in the menus, settings and cash-register
// links subsystem.
#pragma once

// Powers the WiFi module; called once at start.
void WifiPowerOn();
// The start-up screen; creates the display object, so it is the program's first drawing.
void DispSplash();
// Mutexes and receive buffer of the cash-register TCP link.
void TcpLinkInit();
// One pass of the external PIN-pad device mode on serial port 1.
void PinpadDeviceLoop();
// The home screen.
void DispIdleScreen();
// The cash-register request loop while the terminal serves a PC cash register.
void PCPOSModeLoop();
void DispPCPOSIdle();
void DispCalcIdle();
// 1 when the text is the MID (TID) of the terminal's first merchant or of merchants 2 to 8.
int FindMerchantMID(const char *mid);
int FindMerchantTID(const char *tid);
// The customer menu's sale entry: 1 a special-range purchase set, 62 a naan
// authorisation set, else the customer menu's result; contactless makes the
// purchase button mark a contactless card.
int SaleEntry(int contactless);
// 0 a kind was chosen (the record is set), 22 the menu was left.
int CustomerMenuTouch(int contactless);
// The kind of an inquiry bill: sets nBillInquiryKind (1..4), unchanged when the menu is left.
void SelectBillType();
// 0 when left with cancel, 254 after 10 seconds without input.
int MainMenu(int withSale);
int MainMenuNoSale();
int ReportMenu();
int InitialSettingsMenu();
void CommSettingsMenu();
int CommMediaEntry();
// 1, or 0 when asked and the operator declines.
int DeleteTransMenu(int ask);
void SwitchCommMedia();
