/*
 * Moves data between a parsed cash-register request and the transaction record g_TranObj. The
 * setters fill the record before a transaction runs; afterwards PcPosRecordReply gathers its
 * result into the fields the reply builders take. Both directions share that one global record, so
 * the reply must be gathered before the record is reset.
 */
#include <stdio.h>
#include <string.h>

#include "DeviceStatus.h"
#include "IsoCodec.h"
#include "Jalali.h"
#include "PcPos.h"
#include "Startup.h"
#include "TranObj.h"
#include "ZAVPOS.h"
#include "pos_system.h"

namespace {

// Clearing the whole slot first leaves no tail of a longer earlier value; text that does not fit
// is cut at size - 1 characters.
void copyText(char *dst, size_t size, const char *src) {
  memset(dst, 0, size);
  snprintf(dst, size, "%s", src);
}

}  // namespace

void PcPosTerminalSerial(char out[13]) {
  char sn[16] = "";
  sys_get_sn(sn, LEN_SERIALNO < 15 ? LEN_SERIALNO : 15);
  size_t n = strnlen(sn, 12);
  // Right-aligns the serial in twelve zeros, the width of request field 1: "12345678" becomes
  // "000012345678", and an empty serial gives twelve zeros.
  memset(out, '0', 12);
  memcpy(out + 12 - n, sn, n);
  out[12] = 0;
}

void PcPosSetPurchase(const char *amount) {
  TranObj &t = g_TranObj;
  copyText(TranSlot(&t, TRAN_SLOT_F4), 14, amount);
  t.bFromPcPos = 1;
  t.TransType = TRANS_SALE;
  TransTypeMenu = 1;
}

// Sets neither the amount nor the transaction type, so the serial loop calls PcPosSetPurchase
// first.
void PcPosSetSplit(const PcPosRequest *r) {
  TranObj &t = g_TranObj;
  copyText(t.szSplitAcc1, sizeof t.szSplitAcc1, r->accountB);
  copyText(t.szSplitAcc2, sizeof t.szSplitAcc2, r->accountA);
  copyText(t.szMerchantAmt, sizeof t.szMerchantAmt, r->amounts);
  copyText(t.szSplitCount, sizeof t.szSplitCount, r->amountCount);
  copyText(t.szSplitCode, sizeof t.szSplitCode, r->splitCode);
  t.bSplitSale = 1;
  t.bFromPcPos = 1;
}

void PcPosSetBill(const PcPosRequest *r) {
  TranObj &t = g_TranObj;
  copyText(t.szBillID, sizeof t.szBillID, r->billId);
  copyText(t.szPayID, sizeof t.szPayID, r->payId);
  t.TransType = TRANS_BILL_PAY;
  TransTypeMenu = 7;
  t.bFromPcPos = 1;
}

int PcPosNoAnswer(void) {
  // The serial loop stores "-1" before the transaction, so finding it here means no response code
  // replaced it.
  const char *rc = g_TranObj.RespCode;
  // Empty: the answer that came did not belong to the request and was dropped.
  return rc[0] == 0 || (rc[0] == '-' && rc[1] == '1');
}

void PcPosRecordReply(const PcPosRequest &r, PcPosReplyTexts *x, PcPosReplyFields *f) {
  TranObj &t = g_TranObj;
  PcPosRespCode(x->resp);
  PcPosJalaliToday(x->date);
  PcPosRecordPan(x->pan);
  snprintf(x->f11, sizeof x->f11, "%s", TranSlot(&t, TRAN_SLOT_F11));
  snprintf(x->f41, sizeof x->f41, "%s", TranSlot(&t, TRAN_SLOT_F41));
  snprintf(x->f42, sizeof x->f42, "%s", TranSlot(&t, IsoRecordOffset(42)));
  snprintf(x->time, sizeof x->time, "%s", TranSlot(&t, IsoRecordOffset(12)));
  *f = PcPosReplyFields{};
  f->stan = x->f11;
  // Points straight into the record, unlike the copies in x, so build the reply before the record
  // changes; r and x must outlive f too.
  f->rrn = TranSlot(&t, TRAN_SLOT_F37);
  f->resp = x->resp;
  f->serial = r.serial;
  f->date = x->date;
  f->time = x->time;
  f->amount = r.amount;
  f->mid = r.mid;
  f->tid = r.tid;
  f->pan = x->pan;
  f->saleId = "";
  f->f41 = x->f41;
  f->f42 = x->f42;
  f->f11 = x->f11;
}

void PcPosRespCode(char out[3]) {
  out[0] = g_TranObj.RespCode[0];
  out[1] = out[0] ? g_TranObj.RespCode[1] : 0;
  out[2] = 0;
}

void PcPosRecordPan(char out[17]) {
  char pan[22] = "";
  snprintf(pan, sizeof pan, "%s", TranSlot(&g_TranObj, TRAN_SLOT_F2));
  PcPosPanField(pan, GetCfgInt("TERMINAL.PCPOSMASKPAN") == 1, out);
}

void PcPosJalaliToday(char out[9]) {
  char date[9] = "";
  GetDateTime(date, NULL);
  JalaliDate j = GregorianToJalali(date);
  // The remainders hold the widths to 4, 2 and 2 digits, so the text fits 9 bytes: 1403, 7, 5
  // gives "14030705".
  unsigned y = (unsigned)j.year % 10000u, m = (unsigned)j.month % 100u, d = (unsigned)j.day % 100u;
  snprintf(out, 9, "%04u%02u%02u", y, m, d);
}
