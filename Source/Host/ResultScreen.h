// The host's verdict on a transaction in one message box.
#pragma once

// After an answer (bRespRecv): titled with the transaction's name, the text
// of RespCode; the success box only for "00".
void DisplayResp(void);
// The same for the terminal serving as another device's PIN pad, whatever
// bRespRecv says.
void DisplayRespPinpad(void);
