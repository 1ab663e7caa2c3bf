// Transaction receipt frame: head, title, body choice, footer, serial line and
// the logo of the next receipt; the helpers the receipt bodies share.
#include "PrintReceipt.h"

#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "AmountText.h"
#include "CfgAccess.h"
#include "DeviceStatus.h"
#include "HostCounters.h"
#include "IsoCodec.h"
#include "Journal.h"
#include "PrintPending.h"
#include "RespTexts.h"
#include "Startup.h"
#include "ZAVPOS.h"
#include "pos_system.h"

// Builds the receipt of the current transaction from the global record and the configuration, and
// holds the text and title helpers shared by the other receipt bodies. PrePrintTrans can put the
// head on paper while the host is awaited and leaves g_PrePrintFlag set. PrintTransaction then
// skips the head, decides whether the transaction was answered, prints the success or failure
// body, adds the tail and clears the flag. Many helpers return pointers into a ring of per-thread
// buffers, so their results are for immediate use and must not be stored.
int Customer_Copy = 0;
unsigned char g_PrePrintFlag = 0;
char gszMediaAnbar[50];
// 1 means the header logo is already on the paper, left there at the end of the previous print; at
// 0 the next full head draws it first.
int g_hasHeader = 1;

namespace {

// One title: w holds alternative wordings and fmt alternative formats, both falling back to entry
// 0. A copy text, when set, replaces the copy label worked out by the caller. The bill row uses w
// differently, as BillTitle shows.
struct TitleRow {
  const char *w[13];
  const char *fmt[4];
  const char *copy;
};
struct FuelKindRow {
  int code;
  const char *name;
  int kilogram;
};
// A nonzero garden asks GetGravePlaceName to append the garden's configured name to the text.
struct GraveCell {
  const char *text;
  int garden;
};
// The two cells are the wordings for nDonationOrder zero and nonzero.
struct GraveRow {
  int index;
  GraveCell order[2];
};
#include "PrintTables.inc"

// Per thread: the receipt-head thread formats while the flow's thread keeps
// the last ticket.
thread_local char g_ring[16][512];
thread_local int g_ringNext = 0;
// A returned buffer stays valid until the same thread has taken 16 more. Nested helpers use
// several: AmountText(FieldText(4)) takes three. A text that must outlive a few print calls needs
// its own copy.
char *RingBuf() {
  char *b = g_ring[g_ringNext];
  g_ringNext = (g_ringNext + 1) % 16;
  return b;
}

const char *kCustomer = "رسید مشتری";
const char *kMerchant = "رسید پذیرنده";

// Types outside the list get an empty label; for the others, any Customer_Copy but 1 means the
// customer's copy.
const char *CopyLabel(int type) {
  if (!IsType(type, {1, 5, 7, 8, 23, 27, 29, 31, 32, 33, 37})) return "";
  return Customer_Copy == 1 ? kMerchant : kCustomer;
}

// Field 0 tells whether the record holds a reply: one still carrying a request such as "0200" is
// not answered.
bool AnsweredMti() {
  const char *mti = FieldText(0);
  for (const char *m : {"0210", "0220", "0230", "0110", "0310"})
    if (strcmp(mti, m) == 0) return true;
  return false;
}

}  // namespace

// Whether the reversal journal holds this very transaction's reversal.
bool OwnReversalOnFile() {
  static TranObj rec;  // one job at a time; too large for a worker's stack
  if (Journal_Count(4) <= 0) return false;
  // Walks backwards from the last journal entry. A failed read ends the search, and the reversal
  // is then reported as not on file.
  for (int i = Journal_Last(4); i >= 0; i = Journal_Prev(4)) {
    if (Journal_Read(4, &rec) < 0) break;
    const char *s = TranSlot(&rec, IsoRecordOffset(11));
    const char *t = TranSlot(&rec, IsoRecordOffset(41));
    const char *a = TranSlot(&rec, IsoRecordOffset(4));
    // Trace number, terminal and amount must all agree. The trace number has only six digits and
    // comes round again, so alone it could match an older sale.
    if (strncmp(s, TranSlot(&TranRec(), IsoRecordOffset(11)), 6) == 0 &&
        strncmp(t, TranSlot(&TranRec(), IsoRecordOffset(41)), 8) == 0 &&
        strncmp(a, TranSlot(&TranRec(), IsoRecordOffset(4)), 12) == 0)
      return true;
  }
  return false;
}

namespace {

// Title of PrintTransaction; true for the compact head (no title line).
bool PrintTitle(int type) {
  const TranObj &t = TranRec();
  const char *L = CopyLabel(type);
  const TitleRow *row = nullptr;
  const char *w = nullptr;
  char charity[40];
  if (type == 31) row = &kTitlesPrint[0];
  else if (type == 23 || type == 29) row = &kTitlesPrint[1];
  else if (type == 5 || type == 33) {
    if ((t.bFuelCard || t.bGasCard) && t.nFuelOp == 2) row = &kTitlesPrint[2];
    else if (t.bVelmorSale) row = &kTitlesPrint[3];
    else row = &kTitlesPrint[4];
  } else if (IsType(type, {1, 32, 37})) {
    // The first match wins, so combinations stand before single flags: a sale with ID on a
    // bRefahiCard card gets row 5's neighbour, row 6, and never reaches row 10.
    if (t.bSaleWithID && t.bSpecialBinCard) row = &kTitlesPrint[5];
    else if (t.bSaleWithID && t.bRefahiCard) row = &kTitlesPrint[6];
    else if (t.bSaleWithID && t.bAnbar) row = &kTitlesPrint[7];
    else if (t.bSaleWithID) row = &kTitlesPrint[8];
    else if (t.bRefund) row = &kTitlesPrint[9];
    else if (t.bRefahiCard) row = &kTitlesPrint[10];
    else if (t.bSpecialBinCard) row = &kTitlesPrint[11];
    else if (t.bVelmorSale) row = &kTitlesPrint[12];
    else if (t.bFuelCard && t.nFuelOp == 1) row = &kTitlesPrint[13];
    else if (t.bEasyPurchase) row = &kTitlesPrint[14];
    else if (t.bIsAsanKharidDarou) {
      row = &kTitlesPrint[15];
      w = IsSaleType_Alg68_69() ? row->w[0] : row->w[1];
    } else if (t.bCharity) {
      row = &kTitlesPrint[16];
      // The charity text is a line of its own and has to go out before the title line printed at
      // the end.
      PrintCharityText();
      w = CharityName(charity, sizeof charity);
    } else if (t.bGasCard || t.bFuelCard) row = &kTitlesPrint[17];
    else if (t.bNaan) row = &kTitlesPrint[18];
    else if (t.bAnbar) row = &kTitlesPrint[19];
    else {
      // A sale without special flags gets no title. The small font stays on, and the true result
      // makes PrintTransaction put date, time and terminal on one line.
      PrnFont(PF_YEKAN23);
      return true;
    }
  } else if (type == 7) {
    PrintTitleFormat(kTitlesPrint[21].fmt[0], BillTitle(), L);
    return false;
  } else if (type == 8) row = &kTitlesPrint[22];
  else if (type == 27) {
    PrintCharityText();
    // Type 27 borrows the format of the charity sale's row, so a change to that row alters both
    // titles.
    PrintTitleFormat(kTitlesPrint[16].fmt[0], CharityName(charity, sizeof charity), L);
    return false;
  } else {
    PrintText("", ALIGN_CENTER);
    SetInverse(0);
    PrintLineFeed();
    return false;
  }
  // A wording chosen above beats the row's first one, while the row's own copy text beats the
  // label.
  PrintTitleFormat(row->fmt[0], w ? w : row->w[0], row->copy ? row->copy : L);
  return false;
}

// Title of the pre-printed head; true for the compact case (no head).
bool PrePrintTitle(int type) {
  // Unlike PrintTitle, this also prints the receipt header, but only once a title is found, so
  // that the compact sale leaves its head to PrintTransaction. The label is the customer's
  // whatever Customer_Copy says.
  const TranObj &t = TranRec();
  const char *L = kCustomer;
  const TitleRow *row = nullptr;
  const char *w = nullptr, *fmt = nullptr;
  char charity[40];
  bool charityLine = false;
  if (type == 31) row = &kTitlesPrePrint[0];
  else if (type == 23 || type == 29) row = &kTitlesPrePrint[1];
  else if (type == 5 || type == 33) {
    if (!t.bGasCard && !t.bFuelCard) row = t.bVelmorSale ? &kTitlesPrePrint[2] : &kTitlesPrePrint[3];
    else row = &kTitlesPrePrint[4];
  } else if (type == 37) row = &kTitlesPrePrint[5];
  else if (type == 7) {
    row = &kTitlesPrePrint[6];
    w = BillTitle();
  } else if (type == 8) row = &kTitlesPrePrint[7];
  else if (type == 27) {
    row = &kTitlesPrePrint[8];
    w = CharityName(charity, sizeof charity);
    charityLine = true;
  } else if (type != 1 && type != 32) row = &kTitlesPrePrint[9];
  else if (t.bSaleWithID) {
    row = &kTitlesPrePrint[10];
    // One index picks both wording and format. Special range comes first, then bRefahiCard, then
    // bAnbar, and 3 is the plain sale with ID; with the last two flags both set, the index is 1.
    int v = t.bSpecialBinCard ? 0 : t.bRefahiCard ? 1 : t.bAnbar ? 2 : 3;
    w = row->w[v];
    fmt = row->fmt[v];
  } else if (t.bRefund) row = &kTitlesPrePrint[11];
  else if (t.bRefahiCard) row = &kTitlesPrePrint[12];
  else if (t.bIsAsanKharidDarou) {
    row = &kTitlesPrePrint[13];
    w = IsSaleType_Alg68_69() ? row->w[0] : row->w[1];
  } else if ((t.bFuelCard || t.bGasCard) && t.nFuelOp == 1) row = &kTitlesPrePrint[14];
  else if (t.bVelmorSale) row = &kTitlesPrePrint[15];
  else if (t.bEasyPurchase) row = &kTitlesPrePrint[16];
  else if (t.bCharity) {
    row = &kTitlesPrePrint[17];
    w = CharityName(charity, sizeof charity);
    charityLine = true;
  } else if (t.bSpecialBinCard) row = &kTitlesPrePrint[18];
  else if (t.bNaan) row = &kTitlesPrePrint[19];
  else if (t.bAnbar) row = &kTitlesPrePrint[20];
  else {
    PrnFont(PF_YEKAN23);
    return true;
  }
  PrnFont(PF_YEKAN27);
  PrintReceiptHeader();
  if (charityLine) PrintCharityText();
  PrintTitleFormat(fmt ? fmt : row->fmt[0], w ? w : row->w[0], L);
  return false;
}

}  // namespace

void PrintShiftLine(int shiftNo) {
  // Shift number 0 means there is nothing to show, even with shifts switched on.
  if (GetShiftStatus() && shiftNo) {
    char n[16];
    snprintf(n, sizeof n, "%d", shiftNo);
    PrintLabelLine(n, "شماره شیفت");
  }
}

void PrintYektaLine() {
  if (!IsYektaIdSet()) return;
  char id[15];
  CfgText("ACQS._1.HOST.YEKTAID", id, sizeof id);
  PrintLabelLine(id, "کد کارتخوان");
}

namespace {

void PrintCardLine(const char *label) {
  // For entry method 2 only the stored tail of the number is printed, after four stars, and the
  // label is dropped.
  if (TranRec().CardEntryMethod == 2) {
    char v[16];
    snprintf(v, sizeof v, "****%.5s", TranRec().szPanTail);
    PrintText(v, ALIGN_LEFT);
    PrintLineFeed();
    return;
  }
  PrintLabelLine(MaskPan(FieldText(2)), label);
}

void PrintAnbarExtras() {
  PrnFont(PF_COURBD25);
  char sn[16] = {0};
  sys_get_sn(sn, LEN_SERIALNO < 15 ? LEN_SERIALNO : 15);
  char v[16];
  // The battery line is printed only on devices whose serial number starts with 9.
  if (sn[0] == '9') {
    SysBatteryInfo b;
    memset(&b, 0, sizeof b);
    sys_battery_info(&b);
    snprintf(v, sizeof v, "%d", b.percent);
    PrintLabelLine(v, b.charging == 1 ? "درصد باتری(درحال شارژ)" : "درصد باتری");
  }
  char media[10];
  CfgText("TRANSACTION.MEDIA", media, sizeof media);
  // Stays 0 when the medium is neither GPRS nor WIFI, so the signal line is still printed, showing
  // 0.
  int level = 0;
  if (strcmp(media, "GPRS") == 0) wnet_signal(&level);
  else if (strcmp(media, "WIFI") == 0) wifi_get_signal(&level);
  snprintf(v, sizeof v, "%d", level);
  PrintLabelLine(v, "سیگنال دستگاه");
  SetInverse(1);
  PrintText("", ALIGN_CENTER);
  PrintLineFeed();
  SetInverse(0);
  PrintCentred(gszMediaAnbar);
  // PrintBarcode128 only prints encoded text in the current font, so without this font the bars
  // would come out as characters.
  PrnFont(PF_CODE128);
  PrintBarcode128(sn);
  PrnFont(PF_TITR30);
  PrintLineFeed();
  PrintLineFeed();
  PrintLineFeed();
}

}  // namespace

// ---------------------------------------------------------------- helpers

bool IsType(int type, std::initializer_list<int> types) {
  for (int t : types)
    if (t == type) return true;
  return false;
}

// Success is exactly "00". An answered but declined transaction fails this test, so answered and
// approved are separate questions in the callers.
bool RespOk() { return TranRec().RespCode[0] == '0' && TranRec().RespCode[1] == '0'; }

// Returns a field of the current record as text, never null: an unknown field gives an empty
// string. The copy ends at the first zero byte, so binary content holding zeros is cut there.
const char *FieldText(int fieldNo) {
  char *out = RingBuf();
  out[0] = 0;
  const IsoFieldDef *d = IsoFieldFind(g_IsoFieldDefinition, fieldNo);
  if (!d) return out;
  const unsigned char *slot = IsoSlot(TranRec().IsoImage, fieldNo);
  int n;
  if (d->DataType == ISO_BINARY && d->LenType != ISO_FIXED) {
    // Variable binary fields start with a two-byte length, high byte first: 0x01 0x2C means 300
    // bytes. The length is held to the field's maximum, and below to the 511 that fit the buffer
    // with its terminator.
    n = slot[0] << 8 | slot[1];
    if (n > d->MaxLen) n = d->MaxLen;
    slot += 2;
  } else {
    n = (int)strnlen((const char *)slot, d->MaxLen);
  }
  if (n > 511) n = 511;
  memcpy(out, slot, n);
  out[n] = 0;
  out[strnlen(out, n)] = 0;
  return out;
}

// The original trace number, when the record has one, takes precedence over field 11. The result
// may point into the record itself, so it must not be edited.
const char *ReceiptStan() { return TranRec().szOrgStan[0] ? TranRec().szOrgStan : FieldText(11); }

const char *GroupedDigits(const char *digits) {
  // StripLeadingZeros works in place, so it gets a copy and the caller's text stays whole. The
  // copy holds at most 31 characters.
  char tmp[32];
  snprintf(tmp, sizeof tmp, "%s", digits ? digits : "");
  StripLeadingZeros(tmp);
  char *out = RingBuf();
  snprintf(out, 512, "%s", FormatAmountComma(tmp));
  return out;
}

const char *AmountText(const char *digits) {
  char *out = RingBuf();
  snprintf(out, 512, "%s ریال", GroupedDigits(digits));
  return out;
}

int64_t FieldAmount() { return TextToInt64(FieldText(4)); }

const char *MaskPan(const char *pan) {
  char *out = RingBuf();
  size_t n = strlen(pan);
  // Keeps characters 1 to 6 and 13 to 16: "1234567890123456" becomes "123456******3456". A number
  // of 12 characters or fewer has nothing after the stars.
  snprintf(out, 512, "%.6s******%.4s", pan, n > 12 ? pan + 12 : "");
  return out;
}

int SpecialBinForPrint() {
  // The special-range test of SetSpecialTranByBin, without what it sets: the
  // receipt only asks which terminal identifier to show, and leaves the record alone.
  char bin[10];
  CfgText("SALE_ALGORITHM.DATA1", bin, sizeof bin);
  // Eight characters are compared, terminator included, so a configured value shorter than eight
  // digits does not match a full card number.
  return strncmp(FieldText(2), bin, 8) == 0;
}

// Chooses the terminal number for the head. Type 8 uses the top-up host's own number if
// configured; multi-merchant, special-range and fixed-bin cards use field 41 of the record; the
// rest, including type 8 without its own number, use the acquirer's entry.
void HeadTerminalId(int type, char *out, int size, bool anbarKeys) {
  if (type == 8) {
    // A terminal set up without the top-up host's own ID still prints its number.
    char tid[10];
    CfgText("VOUCHER.HOST.TID", tid, sizeof tid);
    if (tid[0]) {
      snprintf(out, size, "%s", tid);
      return;
    }
  } else if (TranRec().bMultiMerchant || SpecialBinForPrint() || IsFixedBinCard()) {
    snprintf(out, size, "%s", FieldText(41));
    return;
  }
  // The key follows the record's acquirer: AcqNo 2 reads ACQS._2.HOST.TID, or
  // ACQS_ANBAR._2.HOST.TID when bAnbar is set and the caller allows it.
  const char *key = anbarKeys && TranRec().bAnbar ? ConfigPath("ACQS_ANBAR._%d.HOST.TID", TranRec().AcqNo)
                                                  : ConfigPath("ACQS._%d.HOST.TID", TranRec().AcqNo);
  char tid[10];
  CfgText(key, tid, sizeof tid);
  snprintf(out, size, "%s", tid);
}

ReceiptClock ClockNow() {
  ReceiptClock c;
  char date[9] = "", time[7] = "";
  GetDateTime(date, time);
  c.date = GregorianToJalali(date);
  snprintf(c.time, sizeof c.time, "%.6s", time);
  return c;
}

// Takes the receipt's date and time from fields 13 and 12. The device clock replaces them only if
// asked to and only when both are empty; with one of them present, the record is used as it
// stands.
ReceiptClock ClockFromRecord(bool clockWhenEmpty) {
  const char *f12 = FieldText(12), *f13 = FieldText(13);
  if (clockWhenEmpty && !f12[0] && !f13[0]) return ClockNow();
  ReceiptClock c;
  char date[9] = "", time[7] = "";
  GetDateTime(date, time);
  char d[16];
  // Field 13 holds only month and day, so the year comes from the device: 20240512 with "0510"
  // gives 20240510, which is then converted to Jalali.
  snprintf(d, sizeof d, "%.4s%.4s", date, f13);
  c.date = GregorianToJalali(d);
  snprintf(c.time, sizeof c.time, "%.6s", f12);
  return c;
}

// Any byte from 0x80 up marks the text as non-ASCII and sends it through PrnVis. Plain ASCII comes
// back as the same pointer, so the result lives no longer than the argument.
const char *PrnAuto(const char *text) {
  for (const char *p = text; *p; ++p)
    if ((unsigned char)*p >= 0x80) return PrnVis(text);
  return text;
}

void PrintTitleFormat(const char *fmt, const char *w, const char *l) {
  char line[256];
  // The format is a table string and may use at most two %s, wording first and label second. A
  // null format joins the two directly.
  snprintf(line, sizeof line, fmt ? fmt : "%s%s", w ? w : "", l ? l : "");
  PrintText(PrnVis(line), ALIGN_CENTER);
  SetInverse(0);
  PrintLineFeed();
}

void PrintCharityText() {
  char text[40];
  CfgText("NIKOOKARI.TEXT", text, sizeof text);
  PrintCentred(text);
}

const char *CharityName(char *buf, int size) {
  // At most 30 bytes are used, however large the caller's buffer. The name lives in that buffer,
  // which therefore has to last until the title is printed.
  CfgText(ConfigPath("NIKOOKARI._%d.NAME", TranRec().nCharityNo), buf, size < 30 ? size : 30);
  return buf;
}

const char *BillTitle() {
  const TitleRow &r = kTitlesPrint[21];
  size_t n = strlen(TranRec().szBillID);
  // The next-to-last character of the bill ID names the service: "1234567890125" gives '2'. The
  // bill row keeps pairs, w[0] the character and w[1] its title, up to w[10] and w[11]; w[12] is
  // the title when none matches.
  char c = n >= 2 ? TranRec().szBillID[n - 2] : 0;
  for (int i = 0; i + 1 < 12; i += 2)
    if (r.w[i] && r.w[i][0] == c) return r.w[i + 1];
  return r.w[12];
}

// Prints the configured footer lines, reading each up to readSize bytes, which is held to the 500
// of the buffer.
void PrintFooter(int readSize) {
  PrnFont(PF_COURBD25);
  char text[500];
  if (readSize > (int)sizeof text) readSize = sizeof text;
  for (const char *key :
       {"RECEIPT.FOOTER.LN1", "RECEIPT.FOOTER.LN2", "RECEIPT.FOOTER.LN3", "RECEIPT.FOOTER.LN4", "RECEIPT.FOOTER.LN6"}) {
    CfgText(key, text, readSize);
    // Lines of three bytes or fewer count as empty and take no paper.
    if (strlen(text) > 3) {
      PrintText(PrnAuto(text), ALIGN_CENTER);
      PrintLineFeed();
    }
  }
}

void PrintSerialLine() {
  // Set before the check, so the caller goes on in this font whether or not a serial line is
  // printed.
  PrnFont(PF_COURBD20);
  if (!IsPrintSerial()) return;
  char sn[16] = {0};
  sys_get_sn(sn, LEN_SERIALNO < 15 ? LEN_SERIALNO : 15);
  char line[64];
  if (TranRec().bFromPcPos && !IsExternalCalculator()) snprintf(line, sizeof line, "SN/V %s/%s/%s/P", sn, "002", "A");
  else snprintf(line, sizeof line, "SN/V %s-%s%s", sn, "A", "002");
  PrintText(line, ALIGN_CENTER);
  PrintLineFeed();
}

void PrintOneLineReference(bool tight) {
  char stan[16];
  // A copy is needed because the zeros are stripped in place and ReceiptStan may point into the
  // record. Trace "000123" with reference "456" prints as "123/456".
  snprintf(stan, sizeof stan, "%s", ReceiptStan());
  StripLeadingZeros(stan);
  char v[48], l[64];
  snprintf(v, sizeof v, "%s/%s", stan, FieldText(37));
  snprintf(l, sizeof l, "%s/%s", "مرجع", "پیگیری");
  PrintLabelLine(v, l);
  if (tight) PrintLineFeedTight();
}

void PrintReferenceLines(bool tightAfterOne) {
  if (GetTwoLines() == 0) {
    PrintOneLineReference(tightAfterOne);
  } else {
    PrintLabelLine(FieldText(37), "مرجع");
    PrintLabelLine(ReceiptStan(), "شماره پیگیری");
  }
}

void PrintContactlessBlock() {
  const TranObj &t = TranRec();
  PrintCentred("ارتباط غیرتماسی با ورود رمز");
  PrintLabelLine("موبایل", "نوع ابزار");
  struct {
    const char *label, *value;
  } rows[] = {{"برنامه کاربردی", t.szEmvAppLabel}, {"شناسه برنامه", t.szEmvAID}, {"کریپتوگرام", t.szEmvCryptogram}};
  for (auto &r : rows) {
    PrnFont(PF_TITR32);
    // Label and value go to opposite sides of the same line, each in its own font; the feed comes
    // only after both.
    PrintText(PrnVis(r.label), ALIGN_RIGHT);
    PrnFont(PF_COURBD23);
    char v[72];
    snprintf(v, sizeof v, "%.*s", 64, r.value);
    PrintText(v, ALIGN_LEFT);
    PrnFont(PF_TITR32);
    PrintLineFeed();
  }
}

void PrintTaxBlock() {
  PrnFont(PF_COURBD23);
  if (!IsTaxOrg()) return;
  // The picture does not move the pen, so the token below is printed on the right, beside it.
  PrintTaxImage();
  PrintLineFeed();
  // Runs ahead of reading TAXTOKEN, so the token printed is the one the configuration holds after
  // this call.
  MakeReceiptCode();
  char token[32];
  CfgText("TRANSACTION.TAXTOKEN", token, sizeof token);
  PrintText(token, ALIGN_RIGHT);
  PrintLineFeed();
  PrintLineFeedTight();
}

void PrintResponseText() {
  PrnFont(PF_YEKAN27);
  char text[RESP_TEXT_SIZE] = {0};
  const TranObj &t = TranRec();
  // The record's two code bytes are copied so that the lookup gets a terminated string. Fuel and
  // gas cards, then bVelmorSale or bQRPay, have their own wordings.
  char code[3] = {t.RespCode[0], t.RespCode[1], 0};
  if (t.bGasCard || t.bFuelCard) ConvRespCodeSpecialPrint(code, text, sizeof text);
  else if (t.bVelmorSale || t.bQRPay) ConvRespCode3(code, text, sizeof text);
  else ConvRespCode2(code, text, sizeof text);
  PrintCentred(text);
}

// ---------------------------------------------------------------- frame

void ResetReceiptState() {
  Customer_Copy = 0;
  Current_YValue = 0;
  g_PrePrintFlag = 0;
}

// Later prints are merchant copies until ResetReceiptState, or the start of a job in PrintDup.cpp,
// sets the customer's copy again.
void SetMerchantCopy() { Customer_Copy = 1; }

void PrintReceiptHeader() {
  PrnFont(PF_YEKAN27);
  char l1[50], l2[50];
  CfgText(TranRec().bAnbar ? "RECEIPT.HEADER.LN1_ANBAR" : "RECEIPT.HEADER.LN1", l1, sizeof l1);
  CfgText(TranRec().bAnbar ? "RECEIPT.HEADER.LN2_ANBAR" : "RECEIPT.HEADER.LN2", l2, sizeof l2);
  // The limits count bytes, and a Persian letter takes two in UTF-8. Lines of 20 and 20 bytes make
  // 40 and share one line in the smaller font; 30 and 20 make 50 and are printed on two lines.
  size_t n = strlen(l1) + strlen(l2);
  if (n > 45) {
    PrintCentred(l1);
    PrintCentred(l2);
    return;
  }
  char line[128];
  snprintf(line, sizeof line, "%s - %s", l1, l2);
  if (n > 34) PrnFont(PF_YEKAN23);
  PrintCentred(line);
  PrnFont(PF_YEKAN27);
}

int PrintTransaction(int result) {
  const TranObj &t = TranRec();
  int type = t.TransType;
  // An approved transaction below the print limit produces no receipt, and the nonzero result goes
  // to the caller. Declined or unanswered ones are printed whatever the limit, as are those on
  // fuel and gas cards.
  if (!t.bFuelCard && !t.bGasCard && RespOk() && IsType(type, {1, 2, 37})) {
    int under = IsUnderPrintLimit();
    if (under) return under;
  }
  PrintJobLock job;
  OpenPrinter(1);
  CheckPrinterPaper(1);
  OpenPrinter(0);
  // With true, a record without date and time, such as an unanswered one, prints the device clock
  // instead.
  ReceiptClock clk = ClockFromRecord(true);
  ReadPrinterParam();
  SetPrintColor(0xFFFFFFFF);
  bool compact = false;
  if (g_PrePrintFlag == 0) {
    if (g_hasHeader == 0) PrintLogo("RECEIPT.HEADER.LOGO", 1);
    PrnFont(PF_YEKAN27);
    PrintReceiptHeader();
    compact = PrintTitle(type);
    char tid[16];
    HeadTerminalId(type, tid, sizeof tid, true);
    if (compact) {
      char v[64];
      snprintf(v, sizeof v, "%04d/%02d/%02d-%.2s:%.2s:%.2s/%s", clk.date.year, clk.date.month, clk.date.day, clk.time,
               clk.time + (strlen(clk.time) >= 2 ? 2 : strlen(clk.time)),
               clk.time + (strlen(clk.time) >= 4 ? 4 : strlen(clk.time)), tid);
      PrintLabelLine(v, "پایانه/زمان");
    } else {
      PrintLabelLine(tid, "شماره پایانه");
    }
    PrintYektaLine();
    PrintShiftLine(GetShiftNo());
    // The customer's copy names the card's issuer, while the merchant's has a general label. Type
    // 12 has no card line.
    if (type != 12) PrintCardLine(Customer_Copy == 0 ? t.szIssuerName : "شماره کارت");
  }
  // A pre-printed head is never the compact one (that one is left to this
  // print whole), so the body carries the date and time itself.
  bool answered;
  if (t.bRespRecv) {
    // Answered does not mean approved: a refusal such as code 51 in a "0210" still goes to
    // PrintSuccessTrans. Code 91 is treated as no answer.
    answered = AnsweredMti() && !(t.RespCode[0] == '9' && t.RespCode[1] == '1');
    if (answered) SaveLastTicket();
  } else if (t.bFuelCard || t.bGasCard) {
    // An unanswered fuel or gas card goes to the failure receipt whatever the result code or
    // journal says, unless the exception below applies.
    answered = false;
  } else {
    answered = result == 20 || result == 9 || result == 4 || !OwnReversalOnFile();
  }
  // Overrides the outcome above: processing code 370000 in a message whose type starts with "01"
  // counts as answered even without a response.
  if (strcmp(FieldText(3), "370000") == 0 && strncmp(FieldText(0), "01", 2) == 0) answered = true;
  // Type 12 is printed whether answered or not, and carries the content of field 61 as a QR code.
  if (type == 12) {
    PrintSuccessTrans(12, 1, 0);
    if (t.bInvoice) {
      char inv[16];
      snprintf(inv, sizeof inv, "%.15s", t.szInvoiceNo);
      PrintText(inv, ALIGN_LEFT);
      PrintText(PrnVis("شماره فاکتور"), ALIGN_RIGHT);
      PrintLineFeed();
      PrintLineFeed();
      PrintLineFeed();
    }
    PrintQRCode(FieldText(61));
    PrintLineFeed();
    PrintLineFeed();
  } else if (answered) {
    PrintSuccessTrans(type, 1, compact);
  } else {
    PrintFailTrans(type);
    // The failure receipt has already printed its tail, closed the printer and cleared the
    // pre-print flag, so nothing of the frame below may follow.
    return ifd;
  }
  PrintFooter(500);
  if (t.bAnbar) PrintAnbarExtras();
  PrintSerialLine();
  if (!compact) PrintLineFeedTight();
  if (!(m_bIs9000seri && compact)) PrintLineFeed();
  // Drawn at the end for the next receipt, without moving the pen; g_hasHeader below records it,
  // so the next head does not repeat it.
  PrintLogo("RECEIPT.HEADER.LOGO", 0);
  PrintCanvas(Current_YValue + 68);
  g_PrePrintFlag = 0;
  g_hasHeader = 1;
  return ClosePrinter();
}

int PrePrintTrans(int type) {
  // Leaves without touching g_PrePrintFlag, so if PrintTransaction does print later, it still
  // knows whether a head is out.
  if (IsType(type, {1, 2, 37}) && IsUnderPrintLimit()) return 0;
  if (!HasPrinter()) return 0;
  PrintJobLock job;
  OpenPrinter(1);
  usleep(50 * 1000);
  ClockFromRecord(true);
  ReadPrinterParam();
  SetPrintColor(0xFFFFFFFF);
  bool compact = PrePrintTitle(type);
  if (!compact) {
    char tid[16];
    HeadTerminalId(type, tid, sizeof tid, true);
    PrintLabelLine(tid, "شماره پایانه");
  }
  PrintShiftLine(GetShiftNo());
  if (!compact) PrintCardLine(TranRec().szIssuerName);
  // The canvas goes out exactly to the pen, without the extra rows of a finished receipt, because
  // the body continues directly below on the same paper.
  PrintCanvas(Current_YValue);
  g_hasHeader = 1;
  g_PrePrintFlag = 1;
  ClosePrinter();
  // A compact sale has had no head yet, so the flag is taken back and PrintTransaction prints the
  // complete one.
  if (compact) g_PrePrintFlag = 0;
  return 0;
}

const char *GetFuelKindName(int code) {
  for (const FuelKindRow &r : kFuelKinds)
    if (r.code == code) return r.name;
  return "";
}

bool FuelKindIsKilogram(int code) {
  for (const FuelKindRow &r : kFuelKinds)
    if (r.code == code) return r.kilogram != 0;
  return false;
}

const char *GetGravePlaceName(int index) {
  int order = TranRec().nDonationOrder ? 1 : 0;
  for (const GraveRow &r : kGraves) {
    // The row is looked up by its index value, not its position, so the table may be in any order;
    // an unknown index gives an empty name.
    if (r.index != index) continue;
    const GraveCell &c = r.order[order];
    if (!c.garden) return c.text;
    char garden[64];
    // Place 3 takes the first garden's name, and every other place marked as a garden takes the
    // second's.
    CfgText(index == 3 ? "SALE_TYPE.GARDEN1" : "SALE_TYPE.GARDEN2", garden, sizeof garden);
    char *out = RingBuf();
    snprintf(out, 512, "%s %s", c.text, garden);
    return out;
  }
  return "";
}

// Title of the fuel-card receipt.
void FuelCardTitle(int type, const char *L) {
  // Follows PrintTitle, but a sale without special flags gets a title too, row 14, so there is no
  // compact form here. The flags are also tested in a different order, so the two chains cannot
  // simply be swapped.
  const TranObj &t = TranRec();
  const TitleRow *row = nullptr;
  const char *w = nullptr, *fmt = nullptr;
  char charity[40];
  bool gasFuel = t.bGasCard || t.bFuelCard;
  if (type == 5 || type == 33)
    row = !gasFuel ? (t.bVelmorSale ? &kTitlesFuelCard[0] : &kTitlesFuelCard[1]) : &kTitlesFuelCard[2];
  else if (IsType(type, {1, 32, 37})) {
    if (t.bSaleWithID) {
      row = &kTitlesFuelCard[3];
      // The same order of precedence as in PrePrintTitle: with no flag set, entry 3 is the plain
      // sale with ID.
      int v = t.bSpecialBinCard ? 0 : t.bRefahiCard ? 1 : t.bAnbar ? 2 : 3;
      w = row->w[v];
      fmt = row->fmt[v];
    } else if (t.bRefund) row = &kTitlesFuelCard[4];
    else if (t.bRefahiCard) row = &kTitlesFuelCard[5];
    else if (t.bSpecialBinCard) row = &kTitlesFuelCard[6];
    else if (t.bVelmorSale) row = &kTitlesFuelCard[7];
    else if (t.bEasyPurchase) row = &kTitlesFuelCard[8];
    else if (t.bIsAsanKharidDarou) {
      row = &kTitlesFuelCard[9];
      w = IsSaleType_Alg68_69() ? row->w[0] : row->w[1];
    } else if (t.bCharity) {
      row = &kTitlesFuelCard[10];
      PrintCharityText();
      w = CharityName(charity, sizeof charity);
    } else if (gasFuel) row = &kTitlesFuelCard[11];
    else if (t.bNaan) row = &kTitlesFuelCard[12];
    else if (t.bAnbar) row = &kTitlesFuelCard[13];
    else row = &kTitlesFuelCard[14];
  } else if (type == 7) row = &kTitlesFuelCard[15];
  else if (type == 8) row = &kTitlesFuelCard[16];
  else if (type == 27) {
    row = &kTitlesFuelCard[17];
    PrintCharityText();
    w = CharityName(charity, sizeof charity);
  } else {
    // A type without a title still takes up one empty line, so the layout below keeps its
    // distance.
    PrintText("", ALIGN_CENTER);
    SetInverse(0);
    PrintLineFeed();
    return;
  }
  PrintTitleFormat(fmt ? fmt : row->fmt[0], w ? w : row->w[0], row->copy ? row->copy : L);
}

// Title of the duplicate receipt; false when the type has none.
bool DuplicateTitle(int type, const char *L) {
  // Selects from the duplicate's own table. Charity has no row here: a charity sale falls through
  // to the later flags or the plain row, and type 27 returns false with nothing printed.
  const TranObj &t = TranRec();
  const TitleRow *row = nullptr;
  const char *w = nullptr, *fmt = nullptr;
  bool gasFuel = t.bGasCard || t.bFuelCard;
  if (type == 5 || type == 33)
    row = !gasFuel ? (t.bVelmorSale ? &kTitlesDuplicate[0] : &kTitlesDuplicate[1]) : &kTitlesDuplicate[2];
  else if (IsType(type, {1, 32, 37})) {
    if (t.bSaleWithID) {
      row = &kTitlesDuplicate[3];
      int v = t.bSpecialBinCard ? 0 : t.bRefahiCard ? 1 : t.bAnbar ? 2 : 3;
      w = row->w[v];
      fmt = row->fmt[v];
    } else if (t.bRefund) row = &kTitlesDuplicate[4];
    else if (t.bRefahiCard) row = &kTitlesDuplicate[5];
    else if (t.bSpecialBinCard) row = &kTitlesDuplicate[6];
    else if (t.bVelmorSale) row = &kTitlesDuplicate[7];
    else if (t.bEasyPurchase) row = &kTitlesDuplicate[8];
    else if (t.bIsAsanKharidDarou) {
      row = &kTitlesDuplicate[9];
      w = IsSaleType_Alg68_69() ? row->w[0] : row->w[1];
    } else if (gasFuel) row = &kTitlesDuplicate[10];
    else if (t.bNaan) row = &kTitlesDuplicate[11];
    else if (t.bAnbar) row = &kTitlesDuplicate[12];
    else row = &kTitlesDuplicate[13];
  } else if (type == 7) {
    row = &kTitlesDuplicate[14];
    w = BillTitle();
  } else if (type == 8) row = &kTitlesDuplicate[15];
  else return false;
  // The label from PrintDuplicateTrans is used only when the row has no copy text of its own.
  PrintTitleFormat(fmt ? fmt : row->fmt[0], w ? w : row->w[0], row->copy ? row->copy : L);
  return true;
}
