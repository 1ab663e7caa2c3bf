/*
 * Fills the global table g_Hooks with the program's own functions, so that code which holds only
 * the table can reach printing, the device loops, transactions, host traffic and the pinpad
 * without including their headers. InstallProgramHooks does this in one pass, one Set call to a
 * slot. Nothing here calls the functions; they run later, when some code goes through the table.
 * The assignments do not build on one another, so their order carries no meaning.
 */
#include "Hooks.h"

#include "AmountDevice.h"
#include "HostEntries.h"
#include "IdleDispatch.h"
#include "MenuEntries.h"
#include "OnlineEngine.h"
#include "PcPos.h"
#include "Pinpad.h"
#include "PrintEntries.h"
#include "ResultScreen.h"
#include "TransEntries.h"

// Must run before the first use of these hooks, as the slots do not hold these functions until
// then.
void InstallProgramHooks(void) {
  ProgramHooks &h = g_Hooks;
  h.ClosePrinter.Set(ClosePrinter);
  h.InitPrinterCanvas.Set(InitPrinterCanvas);
  h.TcpLinkInit.Set(TcpLinkInit);
  h.PinpadDeviceLoop.Set(PinpadDeviceLoop);
  h.PCPOSModeLoop.Set(PCPOSModeLoop);
  h.PCPOSSerialLoop.Set(PCPOSSerialLoop);
  h.ExternalDeviceLoop.Set(ExternalDeviceLoop);
  h.IdleKeyDispatch.Set(IdleKeyDispatch);
  h.DoTransaction.Set(DoTransaction);
  h.DisconnectHost.Set(DisconnectHost);
  h.DisconnectHostWithMsg.Set(DisconnectHostWithMsg);
  h.SendPendingReversal.Set(SendPendingReversal);
  h.SendPendingVerify.Set(SendPendingVerify);
  h.SendPendingAndHangUp.Set(SendPendingAndHangUp);
  h.WaitPendingTrans.Set(WaitPendingTrans);
  h.CheckNeedUpdateTMS.Set(CheckNeedUpdateTMS);
  h.RunPendingOperatorDownload.Set(RunPendingOperatorDownload);
  h.DoBORLUTMS.Set(DoBORLUTMS);

  h.DisplayResp.Set(DisplayResp);
  h.PollMagSwipe.Set(PollMagSwipe);
  h.SwitchCommMedia.Set(SwitchCommMedia);

  h.SendPinpadTrackPin.Set(SendPinpadTrackPin);
  h.SendPinpadTrack.Set(SendPinpadTrack);
  h.SendPinpadPin.Set(SendPinpadPin);
  h.SendPinpadRescode.Set(SendPinpadRescode);
  h.SendPinpadBalance.Set(SendPinpadBalance);
  h.IsPinpadTimeout.Set(IsPinpadTimeout);
  h.TakeExtDevAmount.Set(TakeExtDevAmount);
  h.ResetReceiptState.Set(ResetReceiptState);
  h.PrePrintTrans.Set(PrePrintTrans);
  h.PrintTransaction.Set(PrintTransaction);
  h.PrintTerminalInfo.Set(PrintTerminalInfo);
  h.PrintMultiMerchantConfig.Set(PrintMultiMerchantConfig);
  h.PrintMultiMerchantList.Set(PrintMultiMerchantList);
  h.DeleteTransMenu.Set(DeleteTransMenu);
}
