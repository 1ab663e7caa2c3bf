// What the rest of the program calls in the menus, settings and cash-register
// links subsystem.
#pragma once

#include "HomeScreen.h"  // DispIdleScreen, DispSplash

// Mutexes and receive buffer of the cash-register TCP link.
void TcpLinkInit();
// The cash-register request loop while the terminal serves a PC cash register.
void PCPOSModeLoop();
void DispPCPOSIdle();
void DispCalcIdle();
// The active merchant of a multi-merchant terminal chosen from the enabled
// entries: 0, or 22 when the choice was left.
int SetDefaultMerchant(void);
// SHIFT.NO one up and the shift's start stamped: the new number.
int NextShift(void);
// Asks, then starts the next shift.
void ChangeShiftMenu(void);
// The customer menu's sale entry: 1 a special-range purchase set, 62 a naan
// authorisation set, else the customer menu's result; contactless makes the
// purchase button mark a contactless card.
int SaleEntry(int contactless);
// 0 a kind was chosen (the record is set), 22 the menu was left.
int CustomerMenuTouch(int contactless);

// Main menu: the low byte of the last key read (0 none), 0 for cancel and "7",
// 254 after 10 seconds without input.
int MainMenu(int contactless);
int MainMenuNoSale();
// The support menu behind the admin password: 22.
int InitialSettingsMenu();
// 0 after its items 1, 2, 4, 5 and 6; 22 after item 3 or when left.
int ConfigMenu();

// Merchant menu behind the user password: 22, or 0 after the bread-list inquiry.
int MerchantMenu();
// Reports and reprints: 22.
int ReportMenu();
void MerchantShiftMenu();
void ShiftStatusMenu();
void DispShiftInfo();
void ReceiptSettingsMenu2();
void AccountManageMenu();
// Menus that nothing opens. The reports' records on screen: 22.
int DisplayMenu();
// SHIFT.AUTOCHANGE on at an hour of 0 to 23, or off.
void AutoShiftChangeMenu(void);
// One page per configured acquirer, up to ACQS.COUNT; cancel or 30 quiet
// seconds leave, any other key turns the page.
void AcquirerInfoMenu(void);
// Behind the admin password: the older remote download and the communication
// settings; 22.
int SupervisorMenu(void);
// 1 when the own terminal's shift transactions were deleted.
int DeleteTransByTid();
// Deletes every stored transaction after the per-terminal reports: 1, or 0 when
// asked (ask non-zero) and declined, or when a report could not print.
int DeleteTransMenu(int ask);

// Communication settings.
int CommMediaEntry();
int CommSettingsMenu();
int TMSCenterMenu();
int TMSCenterMenu2();
void SelectCommMedia(int askPassword);
void SetDialSpeed();
void SetGprsApn();
void SetTerminalIdTMS();
void SetAcqHostIPs();
void SetTMSHostIP();
void SetTMSMedia();
void SetAcqDialNumbers();
void SetTMSBORLUDialPrefix();
void SetTMSDialNumber();
// One warehouse sale over a medium chosen for it.
void SwitchCommMedia();

// Option dialogs: one key each.
void SetSSLMode();
void SetPCPOSMD5();
void SetSecondPrint();
void SetSecondPrintBill();
void SetSecondPrintFast();
void SetQRInvoiceNumber();
void SetPCPOSPinPad2();
void SetPCPOSType();
void SetPCPOSVer();
void SetFastSale();
void SetBarcodeMode();
void SetQRCodeMode();
void SetKeyboardBeep();
void SetPinpadMode();
void SetExternalDevice();
void SetTwoLines();
void SetAutoSwitch();
void SetFirstPrint();
// Nothing opens these: the older second-receipt dialog, which does not read
// its key first, and the automatic reference number.
void SetSecondPrintOld();
void SetAutoRRN();
// Their submenus; ReceiptSettingsMenu gives 1 after its item, 0 when left.
void SecondPrintMenu();
void BarcodeMenu();
void QRSettingsMenu();
int ReceiptSettingsMenu();
// Entry editors.
void SetPCPOSPort();
void SetQRMobiles();
void ChangeUserPassword();
void ResetUserPassword();
// An hour, minute, day, month and year, each checked and asked again while it
// is out of range; nothing is set with them. 0 when all five were given, else
// the result of the entry that was left.
int EnterDateTime();
// SetKeyBeepTone and ApplyKeyboardBeep are declared with the PIN step that calls them.

// Market and sale-ID list editors.
void MarketMenu(int kind);
int SetMarketAmount(int market);
int MarketIdMenu_1(int market);
void SaleIdListMenu(int algorithm);
int SetSaleIdItem(int entry, int algorithm);

// WiFi settings: 0 after a connection attempt or without the module, -1 abandoned.
int WifiSettingsMenu();

// Small choice menus (the bill kind and the campaign choice are with their flows).
int CustomerMenu2();
// Menus that nothing opens. The top-up kind: false only for the second item.
bool SelectTopUpKind();
// 1 around the clock, 2 a time window, 0 left.
int SelectTopUpPeriod();
// Iranian goods purchase or its credit balance: 0 with the record set, 22 left.
int IranianGoodsMenu();
// Card number and track 2 cleared from the record's field image.
void ClearCardFields();
