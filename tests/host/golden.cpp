// Golden messages of every request maker and variant, written by hand from the
// message tables. "**" stands for a byte made from the clock or at random (the
// reference number, the Jalali day, the date and time of the bread texts);
// those bytes are checked by their own tests.
#include "golden.h"

#include <string.h>

#include "HostDeps.h"
#include "HostLists.h"
#include "IsoCodec.h"
#include "ReqMakers.h"

// The request fields that the flows, the header and the engine fill before a
// maker runs, as the standard record of the golden cases sets them.
#define F2 " 16 60 37 99 12 34 56 78 90 |"
// A wire string is written as hex pairs and quoted ASCII, with bars that part the fields for the
// reader and count in no length. Numeric fields go two digits to a byte, so the amount
// 000000050000 becomes the six bytes 00 00 00 05 00 00.
#define F4 " 00 00 00 05 00 00 |"
#define F11 " 00 01 23 |"
#define F12 " 10 20 30 |"
#define F13 " 12 25 |"
// An odd number of digits gets a leading zero: 021 goes out as 00 21.
#define F22 " 00 21 |"
#define F24 " 01 23 |"
#define F25 " 00 |"
// The leading 24 counts characters, not bytes: 16 card digits, the separator and 7 more digits.
// The separator packs as the half-byte D, so the 24 characters take 12 bytes.
#define F35 " 24 60 37 99 12 34 56 78 90 D2 51 21 01 |"
#define F37 " '000011112222' |"
// Twelve bytes for a reference number that the maker makes itself. F37 above is for the cases
// where the test puts a known number in the record first.
#define F37NEW " ** ** ** ** ** ** ** ** ** ** ** ** |"
#define F41 " '12345678' |"
#define F42 " '123456789012345' |"
#define F52 " 11 22 33 44 55 66 77 88 |"
// Variable fields here have a two-byte length whose digits read as decimal: 00 06 before six
// characters, 00 35 before thirty-five.
#define F62 " 00 06 '000001' |"
#define KH06 " 'KH06005000000001D002'"
// An item of field 63 is a two-byte decimal length and its text, the KH tag counted in the length:
// KH10037 is 7 characters. KH06 leaves its length out, so users of that macro write 00 20 before
// it.
#define KH10 " 00 07 'KH10037'"
// Form 1 without and with the three zero bytes, no further items.
#define F63 " 00 35 | 00 33 '99' 00 20" KH06 KH10 " |"
// The inner length counts what follows it: 3 zero bytes, 2 for '99', 2 + 20 for KH06 and 2 + 7 for
// KH10 give 36. The outer length adds the two bytes of the inner one and gives 38. A change to an
// item must be carried through both lengths.
#define F63Z " 00 38 | 00 36 00 00 00 '99' 00 20" KH06 KH10 " |"
// The bill request's block: bill ID 1234567890123, payment ID 50000123.
#define KH01 " 00 49 'KH010000000000000004IC01' '13' '1234567890123' '08' '50000123'"
// 2 for '99', 2 + 49 for KH01, 2 + 20 for KH06 and 2 + 7 for KH10 give 84, and 86 outside. Within
// KH01 the two IDs have lengths of their own in ASCII digits, '13' and '08'.
#define F63BILL " 00 86 | 00 84 '99'" KH01 " 00 20" KH06 KH10 " |"
#define DATETIME " ** ** ** ** ** ** ** ** ** ** ** ** ** **"
// Fixed columns without separators: 18 characters up to 'AT', the product ID in 13 bytes, the
// category ID in 13 and 3 for the tail, 47 in all. The IDs are filled up with zero bytes, not
// blanks.
#define F48VOUCHER \
  " 00 47 '                AT' 'P100' 00 00 00 00 00 00 00 00 00 'C20' 00 00 00 00 00 00 00 00 00 00 ' 01' |"
// In an advice KH09 and KH10 are bare tags of 4 characters, so the sum is 2 + 22 + 6 + 6 = 36.
#define F63ADVICE " 00 38 | 00 36 '99' 00 20" KH06 " 00 04 'KH09' 00 04 'KH10' |"
#define F60TMS " 00 49 'ZAV5000\\2.1\\005000000001\\12345678\\123456789012345' |"

namespace {

TranObj &T() { return g_TranObj; }
unsigned char *Img() { return g_TranObj.IsoImage; }
void Text(int f, const char *t) { IsoSetText(Img(), f, t); }
// Takes an explicit length, which data with a zero byte inside needs; the overload below measures
// with strlen and would stop at that byte.
void Bytes(int f, const void *p, int n) { IsoSetBytes(Img(), f, p, n); }
void Bytes(int f, const char *t) { IsoSetBytes(Img(), f, t, static_cast<int>(strlen(t))); }
// Sets a character field of the record. The array's own size bounds the copy and the rest is
// zeroed, so nothing of an earlier value stays behind a shorter one. A text of N or more
// characters fills the field and leaves no terminating zero.
template <size_t N>
void Put(char (&field)[N], const char *t) {
  memset(field, 0, N);
  memcpy(field, t, strnlen(t, N));
}

// Fills the record as it stands before a maker runs. The message type and the processing code are
// left to the maker. More is filled than most messages send, so the cases also show which fields a
// maker leaves out. Nothing is cleared here: flags and settings of an earlier case must be gone
// before the next one runs.
void Std(int type) {
  T().TransType = type;
  Text(2, "6037991234567890");
  Text(4, "000000050000");
  Text(11, "000123");
  Text(12, "102030");
  Text(13, "1225");
  Text(22, "021");
  static const unsigned char nii[2] = {0x01, 0x23};
  // Fields 24 and 52 are copied straight into their slots as raw bytes of fixed size, with no text
  // conversion and no length.
  memcpy(IsoSlot(Img(), 24), nii, 2);
  Text(25, "00");
  Text(35, "6037991234567890=2512101");
  Text(41, "12345678");
  Text(42, "123456789012345");
  static const unsigned char pin[8] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  memcpy(IsoSlot(Img(), 52), pin, 8);
  Bytes(62, "000001");
}

// Puts one campaign in the first place of the list and selects it. The original amount, 1000000,
// differs from the 50000 of field 4 on purpose of telling them apart: field 48 of the campaign
// purchase must show 1000000.
void Campaign() {
  VelmorCampaign &c = _VelmorCampaign[0];
  Put(c.szId, "C01");
  c.cUnit = '0';
  Put(c.szPercent, "10");
  Put(c.szMax, "200000");
  Put(c.szMin, "50000");
  T().nCampaignIdx = 0;
  Put(T().szTranAmtORG, "1000000");
}

void Basket() {
  g_SabadNaanObj.nCount = 1;
  SabadNaanRow &r = g_SabadNaanObj.rows[0];
  Put(r.szId, "7");
  Put(r.szAmount, "5000");
  // The quantity is stored as a four-byte integer at byte 88 of the row, so this offset must
  // follow any change of the row's layout. With the ID and the amount it gives '2;7;5000' on the
  // wire.
  const int32_t qty = 2;
  memcpy(reinterpret_cast<unsigned char *>(&r) + 88, &qty, 4);
}

// Runs the maker as well, unlike Basket, Gas and Fuel, because the reversal and advice cases start
// from a finished voucher request.
void Voucher() {
  Std(TRANS_TOPUP);
  T().nVoucherKind = 1;
  Put(T().szVoucherProductId, "P100");
  Put(T().szVoucherCategoryId, "C20");
  MakeReqTopUp();
}

// Unit 2 gives the 'B' text, any other unit used here the 'C' text. The values show where each one
// lands: in 'C|12|250000|4|2|7|5|' come distributor elements 2, 3 and 1, then the quantity 2, the
// kind 7 and element 0. The type is left at sale, so a case of another type must set it
// afterwards.
void Gas(int unit) {
  Std(TRANS_SALE);
  T().bGasCard = 1;
  T().nGasUnit = unit;
  T().nQuantity = unit == 2 ? 12 : 2;
  T().nTypeOil = unit == 2 ? 8 : 7;
  T().nGasDistributor[0] = 5;
  T().nGasDistributor[1] = 4;
  T().nGasDistributor[2] = 12;
  T().nGasDistributor[3] = 250000;
}

// Fills the same data for the three states, and the maker picks by state: 1 sends both mobile
// numbers, 2 sends '4|ABC', 3 sends '4|'. The state also shows as the last digit of the processing
// code, 99 90 01 to 99 90 03.
void Qr(int state) {
  Std(TRANS_QR);
  T().nQRState[0] = state;
  T().nQRState[1] = 4;
  Put(T().szQRRef, "ABC");
  Put(T().szQRMobile1, "09121111111");
  Put(T().szQRMobile2, "09122222222");
  MakeReqQR();
}

// The kind and the quantity land in the KH50 text: kind 3 and quantity 20 give 'KH50173|20|', kind
// 8 and quantity 5 give 'KH50168|5|'.
void Fuel(int type, int oil, int quantity) {
  Std(type);
  T().nTypeOil = oil;
  T().nQuantity = quantity;
}

}  // namespace

// Each entry is a name, a step that fills the record and runs the maker, and the wanted bytes. The
// seed writer uses the name as a file name, so a repeated name would overwrite a seed, and it
// takes the prefix 'answer_' as the mark of a host answer.
const std::vector<GoldenMessage> &GoldenMessages() {
  // The answers at the end of the table have no step but nullptr, so a caller must test for it
  // before running one.
  static const std::vector<GoldenMessage> all = {
      // Purchase.
      {"sale_plain", [] { Std(1), MakeReqSale(); },
       "02 00 | 30 20 05 80 20 C0 10 06 | 00 00 00 |" F4 F11 F22 F24 F25 F35 F41 F42 F52 F62 F63},
      {"sale_with_a_reference_number",
       [] {
         Std(1);
         // The setting makes the maker add field 37. In the bitmap's fifth byte, which covers
         // fields 33 to 40, field 35 is 20 and field 37 is 08, so 20 becomes 28.
         PutCfgData("TRANSACTION.AUTO_RRN", "1", 1);
         MakeReqSale();
       },
       "02 00 | 30 20 05 80 28 C0 10 06 | 00 00 00 |" F4 F11 F22 F24 F25 F35 F37NEW F41 F42 F52 F62 F63},
      {"sale_easy_purchase_without_a_reference_number",
       [] {
         Std(1);
         PutCfgData("TRANSACTION.AUTO_RRN", "1", 1);
         // The flag wins over the setting: field 37 stays out and the fifth bitmap byte is 20
         // again.
         T().bEasyPurchase = 1;
         MakeReqSale();
       },
       "02 00 | 30 20 05 80 20 C0 10 06 | 00 00 00 |" F4 F11 F22 F24 F25 F35 F41 F42 F52 F62 F63},
      {"sale_refund",
       [] {
         Std(1);
         T().bRefund = 1;
         // A refund sends the reference number already in the record, so it must be there before
         // the maker runs. The message type becomes 0300 and the processing code 32 00 00.
         Text(37, "000011112222");
         MakeReqSale();
       },
       "03 00 | 30 20 05 80 28 C0 10 06 | 32 00 00 |" F4 F11 F22 F24 F25 F35 F37 F41 F42 F52 F62 F63},
      {"sale_card_programme_purchase",
       [] {
         Std(1);
         T().bCardProg = 1;
         T().nCardProgKind = 2;
         MakeReqSale();
       },
       "02 00 | 30 20 05 80 20 C0 10 06 | 37 00 00 |" F4 F11 F22 F24 F25 F35 F41 F42 F52 F62 F63},
      {"sale_card_programme_registration",
       [] {
         Std(1);
         T().bCardProg = 1;
         // Kind 1 is sent as 0100 and carries field 60, where kind 2 above is a 0200 without it.
         // Field 60 is 10 in the last bitmap byte, so 06 becomes 16.
         T().nCardProgKind = 1;
         Bytes(60, "1234567890");
         MakeReqSale();
       },
       "01 00 | 30 20 05 80 20 C0 10 16 | 37 00 00 |" F4 F11 F22 F24 F25 F35 F41 F42 F52 " 00 10 '1234567890' |" F62
           F63},
      {"sale_fixed_amount_with_670000",
       [] {
         Std(1);
         T().bFixedAmountItem = 1;
         T().bSpecialPC670000 = 1;
         // The sale ID travels in field 60 here, and the processing code stays 00 00 00.
         Put(T().szSaleID, "98765");
         MakeReqSale();
       },
       "02 00 | 30 20 05 80 20 C0 10 16 | 00 00 00 |" F4 F11 F22 F24 F25 F35 F41 F42 F52 " 00 05 '98765' |" F62 F63},
      {"sale_split_settlement",
       [] {
         Std(1);
         Text(4, "000001000000");
         T().bTashim = 1;
         T().nTashimNo = 1;
         // The shares are worked out from this amount in parts of 10000: 500 of 1000000 is 50000,
         // which leaves 950000. The 50000 is then split 6000 to 4000, into 30000 and 20000, and
         // the three amounts add up to 1000000 again.
         Put(T().szTranAmtORG, "1000000");
         PutCfgData("TASHIM._1.SUB1", "6000", 4);
         PutCfgData("TASHIM._1.SUB2", "4000", 4);
         PutCfgData("TASHIM._1.MERCHANT_DISCOUNT", "500", 3);
         PutCfgData("TASHIM._1.SALEID", "2", 1);
         PutCfgData("TASHIM._1.ORG", "7", 1);
         MakeReqSale();
       },
       "02 00 | 30 20 05 80 20 C4 10 06 | 00 00 00 | 00 00 01 00 00 00 |" F11 F22 F24 F25 F35 F41 F42
       " 00 28 '7|id1=0|3|950000|30000|20000' |" F52 F62 F63Z},
      {"sale_with_every_item",
       [] {
         Std(1);
         // The flags together bring out the optional items of field 63, which follow one another
         // in a fixed order. KH08 pads the sale ID with zeros on the left to 38 digits. The items
         // add 155 bytes to the usual 33, which gives the inner length 188.
         T().bSaleWithID = 1;
         Put(T().szSaleID, "12345");
         T().nSaleEntryMode = 1;
         T().bSaleID2 = 1;
         T().bSplitSale = 1;
         T().bSplitSaleWithID = 1;
         Put(T().szSplitAcc1, "111");
         // In KH16 the second account comes before the first, each behind its two-digit length:
         // '04' '2222' '03' '111'. The different lengths would show a swap.
         Put(T().szSplitAcc2, "2222");
         Put(T().szSplitCode, "AB");
         Put(T().szSplitCount, "02");
         Put(T().szMerchantAmt, "000000010000");
         MakeReqSale();
       },
       "02 00 | 30 20 05 80 20 C0 10 06 | 00 00 00 |" F4 F11 F22 F24 F25 F35 F41 F42 F52 F62
       " 01 90 | 01 88 '99' 00 20" KH06 KH10
       " 00 42 'KH0800000000000000000000000000000000012345'"
       " 00 11 'KH274000273'"
       " 00 18 'KH15SP118000512345'"
       " 00 39 'KH16              SP02      04222203111'"
       " 00 24 'KH17SPACAB02000000010000'"
       " 00 09 'KH1812345' |"},
      {"sale_with_sale_type",
       [] {
         Std(1);
         PutCfgData("SALE_TYPE.STATUS", "4", 1);
         T().bSaleType = 1;
         // With status 4 the sale data goes out as field 60; the medicine case below, with status
         // 1, has no field 60 and differs in the processing code, 00 00 01.
         Put(T().szSaleData, "SD-TEXT");
         MakeReqSale();
       },
       "02 00 | 30 20 05 80 20 C0 10 16 | 00 00 00 |" F4 F11 F22 F24 F25 F35 F41 F42 F52 " 00 07 'SD-TEXT' |" F62 F63},
      {"sale_medicine_instalment",
       [] {
         Std(1);
         PutCfgData("SALE_TYPE.STATUS", "1", 1);
         PutCfgData("SALE_ALGORITHM.NO", "43", 2);
         T().bIsAsanKharidDarou = 1;
         MakeReqSale();
       },
       "02 00 | 30 20 05 80 20 C0 10 06 | 00 00 01 |" F4 F11 F22 F24 F25 F35 F41 F42 F52 F62 F63},
      {"sale_contactless",
       [] {
         Std(1);
         static const unsigned char icc[] = {0x9F, 0x02, 0x06, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00};
         memcpy(_Field55, icc, sizeof icc);
         // The maker takes the chip data by this length, not by a terminator, as the data has zero
         // bytes inside. It goes out as field 55, and the EMV_9F60 text as field 56, filled up
         // with blanks and without a length.
         _Field55_Len = sizeof icc;
         strcpy(EMV_9F60, "ABCD");
         MakeReqEMVSale();
       },
       "02 00 | 30 20 05 80 20 C0 13 0E | 00 00 00 |" F4 F11 F22 F24 F25 F35 F41 F42 F52
       " 00 09 9F 02 06 00 00 00 05 00 00 | 'ABCD                         ' |"
       " 00 08 00 00 00 00 00 00 00 00 |" F62 F63Z},
      // Balance.
      {"balance", [] { Std(5), MakeReqBalance(); },
       "01 00 | 20 20 05 80 20 C0 10 00 | 31 00 00 |" F11 F22 F24 F25 F35 F41 F42 F52},
      {"balance_with_mark",
       [] {
         Std(5);
         // The mark adds field 63, which a plain balance request lacks, with KH19 as a third item:
         // 33 + 2 + 13 = 48.
         T().bBalanceReq = 1;
         MakeReqBalance();
       },
       "01 00 | 20 20 05 80 20 C0 10 02 | 31 00 00 |" F11 F22 F24 F25 F35 F41 F42 F52
       " 00 50 | 00 48 '99' 00 20" KH06 KH10 " 00 13 'KH19999000050' |"},
      // Bill.
      {"bill_request",
       [] {
         Std(7);
         Put(T().szBillID, "1234567890123");
         Put(T().szPayID, "50000123");
         MakeReqBill();
       },
       "01 00 | 20 20 05 80 20 C0 00 06 | 19 00 00 |" F11 F22 F24 F25 F35 F41 F42 F62 F63BILL},
      {"bill_inquiry_request",
       [] {
         Std(7);
         T().bBillInquiry = 1;
         T().nBillInquiryKind = 2;
         // No mobile number is set, so field 48 ends in the filler 09000000000; the inquiry
         // payment below sets one and sends it. With no bill or payment ID, KH01 carries two '00'
         // lengths and shrinks from 49 to 28.
         Put(T().szInquiryID, "123");
         MakeReqBill();
       },
       "01 00 | 20 20 05 80 20 C1 00 06 | 19 00 01 |" F11 F22 F24 F25 F35 F41 F42 " 00 17 '2|123|09000000000' |" F62
       " 00 65 | 00 63 '99' 00 28 'KH010000000000000004IC01' '00' '00' 00 20" KH06 KH10 " |"},
      {"bill_payment_after_an_answer_without_field_63",
       [] {
         Std(7);
         Put(T().szBillID, "1234567890123");
         Put(T().szPayID, "50000123");
         MakeReqBill();
         // Stands for the host's answer, which brings a reference number but no field 63. The
         // request's own block is therefore still in the image, and the payment maker appends KH06
         // and KH10 to it once more: 84 + 22 + 9 = 115.
         Text(37, "000011112222");
         MakeReqBillPay();
       },
       "02 00 | 30 38 05 80 28 C0 14 06 | 17 00 00 |" F4 F11 F12 F13 F22 F24 F25 F35 F37 F41 F42 F52
       " 00 12 'FFFFFFFFFFFF' |" F62
       " 01 17 | 01 15 '99'" KH01 " 00 20" KH06 KH10 " 00 20" KH06 KH10 " |"},
      {"bill_inquiry_payment",
       [] {
         Std(7);
         T().bBillInquiry = 1;
         T().nBillInquiryKind = 2;
         Put(T().szInquiryID, "123");
         Put(T().szTopupMobile, "09121234567");
         // The literal is split because a hex escape takes in every hex digit after it, and A, B,
         // 1 and 2 are all hex digits. The length 6 is given because the data starts with a zero
         // byte. The maker replaces the inner length 4 by 35, for 4 + 22 + 9, and appends its
         // items behind 'AB12'.
         Bytes(63, "\x00\x04" "AB12", 6);
         Text(37, "000011112222");
         MakeReqBillPay();
       },
       "02 00 | 30 38 05 80 28 C1 14 06 | 17 00 01 |" F4 F11 F12 F13 F22 F24 F25 F35 F37 F41 F42
       " 00 17 '2|123|09121234567' |" F52 " 00 12 'FFFFFFFFFFFF' |" F62
       " 00 37 | 00 35 'AB12' 00 20" KH06 KH10 " |"},
      // Voucher and top-up.
      {"voucher", Voucher,
       "02 00 | 30 38 05 80 20 C1 10 06 | 15 00 01 |" F4 F11 F12 F13 F22 F24 F25 F35 F41 F42 F48VOUCHER F52 F62 F63},
      {"topup",
       [] {
         Std(8);
         T().nVoucherKind = 2;
         Put(T().szTopupMobile, "09121234567");
         // The kind letter follows the mobile number directly in field 48, and zero bytes fill it
         // up to 18. The number appears again in field 61.
         Put(T().szTopupKind, "n");
         MakeReqTopUp();
       },
       "02 00 | 30 38 05 80 20 C1 10 0E | 93 00 00 |" F4 F11 F12 F13 F22 F24 F25 F35 F41 F42
       " 00 18 '09121234567n' 00 00 00 00 00 00 |" F52 " 00 41 'POS|ZAV|005000000001|09121234567|12345678' |"
       F62 F63},
      // Fuel and gas.
      {"fuel_purchase", [] { Fuel(1, 3, 20), MakeReqFuel(); },
       "02 00 | 30 20 05 80 28 C1 10 02 | 17 00 05 |" F4 F11 F22 F24 F25 F35 F37NEW F41 F42
       " 00 23 'KH50173|20|45678' ** ** ** '0123' |" F52 " 00 25 | 00 23 'KH50173|20|45678' ** ** ** '0123' |"},
      {"fuel_23", [] { Fuel(23, 3, 20), MakeReqFuel23(); },
       "01 00 | 20 20 05 80 28 C1 10 02 | 33 00 00 |" F11 F22 F24 F25 F35 F37NEW F41 F42
       " 00 23 'KH50173|20|45678' ** ** ** '0123' |" F52 " 00 25 | 00 23 'KH50173|20|45678' ** ** ** '0123' |"},
      {"fuel_24_gas_kind", [] { Fuel(24, 8, 5), MakeReqFuel24(); },
       "01 00 | 20 20 05 80 28 C1 10 02 | 35 00 00 |" F11 F22 F24 F25 F35 F37NEW F41 F42
       " 00 22 'KH50168|5|45678' ** ** ** '0123' |" F52 " 00 24 | 00 22 'KH50168|5|45678' ** ** ** '0123' |"},
      {"fuel_24_other_kind", [] { Fuel(24, 9, 5), MakeReqFuel24(); },
       "01 00 | 20 20 05 80 28 C1 10 02 | 34 00 00 |" F11 F22 F24 F25 F35 F37NEW F41 F42
       " 00 22 'KH50169|5|45678' ** ** ** '0123' |" F52 " 00 24 | 00 22 'KH50169|5|45678' ** ** ** '0123' |"},
      {"fuel_inquiry",
       [] {
         Fuel(31, 3, -1);
         Put(T().szInquiryID, "123456789012");
         MakeReqFuelInquiry();
       },
       "01 00 | 20 20 05 80 28 C1 10 00 | 19 00 07 |" F11 F22 F24 F25 F35 F37NEW F41 F42
       " 00 20 'KH50143|123456789012' |" F52},
      {"gas_by_kilograms", [] { Gas(2), MakeReqGas(); },
       "02 00 | 30 38 05 80 28 C1 10 00 | 17 00 03 |" F4 F11 F12 F13 F22 F24 F25 F35 F37NEW F41 F42
       " 00 21 'B|12|5|8|' ** ** ** ** ** ** ** ** ** ** ** ** |" F52},
      {"gas_by_cylinders", [] { Gas(1), MakeReqGas(); },
       "02 00 | 30 38 05 80 28 C1 10 00 | 17 00 04 |" F4 F11 F12 F13 F22 F24 F25 F35 F37NEW F41 F42
       " 00 32 'C|12|250000|4|2|7|5|' ** ** ** ** ** ** ** ** ** ** ** ** |" F52},
      {"gas_cylinder_sale_29", [] { Std(29), MakeReqFuel29(); },
       "01 00 | 20 20 05 80 28 C0 10 02 | 19 00 04 |" F11 F22 F24 F25 F35 F37NEW F41 F42 F52 " 00 01 'u' |"},
      {"gas_inquiry_41",
       [] {
         Gas(2);
         // Must come after Gas, which sets the type to sale.
         T().TransType = 41;
         // The reference number ends the text of field 48, 'B|12|5|8|000011112222', and is not
         // sent as field 37 itself.
         Text(37, "000011112222");
         MakeReqOnlineInquiry41();
       },
       "01 00 | 30 38 05 80 20 C1 00 00 | 19 00 38 |" F4 F11 F12 F13 F22 F24 F25 F35 F41 F42
       " 00 21 'B|12|5|8|000011112222' |"},
      // Bread.
      {"bread_purchase", [] { Std(37), Basket(), MakeReqNaanSale(); },
       "02 00 | 30 38 05 80 20 C1 10 06 | 19 00 31 |" F4 F11 F12 F13 F22 F24 F25 F35 F41 F42
       " 00 58 '12345678'" DATETIME " '|005000000001|ZAV5A002|2|1|2;7;5000|' |" F52 F62 F63Z},
      {"bread_authorisation", [] { Std(38), Basket(), MakeReqNaan38(); },
       "01 00 | 30 38 05 80 20 C1 00 00 | 19 00 32 |" F4 F11 F12 F13 F22 F24 F25 F35 F41 F42
       " 00 58 '12345678'" DATETIME " '|005000000001|ZAV5A002|2|1|2;7;5000|' |"},
      {"bread_quota_inquiry", [] { Std(36), MakeReqNaanInquiry(); },
       "01 00 | 20 38 00 00 00 C1 00 00 | 19 00 31 |" F11 F12 F13 F41 F42
       " 00 47 '12345678'" DATETIME " '|005000000001|ZAV5A002|1|' |"},
      // Campaign.
      {"campaign_purchase", [] { Std(32), Campaign(), MakeReqCampaignSale(); },
       "02 00 | 30 20 05 80 28 C1 10 06 | 10 00 08 |" F4 F11 F22 F24 F25 F35 F37NEW F41 F42
       " 00 27 'C01|1000000|10|200000|50000' |" F52 F62 F63},
      {"campaign_balance", [] { Std(33), Campaign(), MakeReqCampaignBalance(); },
       "02 00 | 20 20 05 80 28 C1 10 00 | 31 00 08 |" F11 F22 F24 F25 F35 F37NEW F41 F42 " 00 03 'C01' |" F52},
      {"campaign_inquiry", [] { Std(34), MakeReqCampaignInquiry(); },
       "01 00 | 20 38 05 81 28 80 00 00 | 19 00 08 |" F11 F12 F13 F22 F24 F25 " 06 17 57 34 |" F35 F37NEW F41},
      // Online purchase.
      {"online_inquiry", [] { Std(39), MakeReqOnlineInquiry(); },
       "01 00 | 20 38 05 80 20 C0 00 00 | 19 00 38 |" F11 F12 F13 F22 F24 F25 F35 F41 F42},
      {"online_purchase_echoing_the_inquiry_answer",
       [] {
         Std(40);
         // Stands for the inquiry's answer; the payment sends the same bytes back in field 48.
         Bytes(48, "INQ-REF-1");
         MakeReqOnlinePay();
       },
       "02 00 | 30 20 05 80 20 C1 10 06 | 10 00 29 |" F4 F11 F22 F24 F25 F35 F41 F42 " 00 09 'INQ-REF-1' |" F52 F62
           F63Z},
      {"online_purchase_after_an_answer_without_field_48",
       [] {
         Std(39);
         // Old data that the inquiry must drop from the image. The payment then finds no field 48
         // and sends none, which the bitmap byte C0 in place of C1 shows.
         Bytes(48, "STALE");
         MakeReqOnlineInquiry();
         T().TransType = 40;
         MakeReqOnlinePay();
       },
       "02 00 | 30 20 05 80 20 C0 10 06 | 10 00 29 |" F4 F11 F22 F24 F25 F35 F41 F42 F52 F62 F63Z},
      // QR.
      {"qr_purchase", [] { Qr(1); },
       "01 00 | 70 38 00 00 08 C1 00 00 | 16 00 00 00 00 00 00 00 00 | 99 90 01 |" F4 F11 F12 F13
       " '000000000000' |" F41 F42 " 00 37 '2|09121111111|09122222222|0000010123-' |"},
      {"qr_inquiry", [] { Qr(2); },
       "01 00 | 60 38 00 00 08 C1 00 00 | 16 00 00 00 00 00 00 00 00 | 99 90 02 |" F11 F12 F13 " '000000000000' |" F41
           F42 " 00 05 '4|ABC' |"},
      {"qr_list", [] { Qr(3); },
       "01 00 | 60 38 00 00 08 C1 00 00 | 16 00 00 00 00 00 00 00 00 | 99 90 03 |" F11 F12 F13 " '000000000000' |" F41
           F42 " 00 02 '4|' |"},
      // Reversal and advice of stored records.
      {"reversal_of_a_card_programme_purchase",
       [] {
         Std(1);
         T().bCardProg = 1;
         T().nCardProgKind = 2;
         MakeReqSale();
         // The type changes only once the purchase is made, as the reversal is built from the
         // finished image. The purchase went out with 37 00 00, but its reversal carries 00 00 00;
         // the voucher's reversal below keeps its 15 00 01.
         T().TransType = 9;
         MakeReqReversal();
       },
       "04 00 | 30 20 05 80 20 C0 10 06 | 00 00 00 |" F4 F11 F22 F24 F25 F35 F41 F42 F52 F62 F63},
      {"reversal_of_a_voucher",
       [] {
         Voucher();
         T().TransType = 9;
         MakeReqReversal();
       },
       "04 00 | 30 38 05 80 20 C1 10 06 | 15 00 01 |" F4 F11 F12 F13 F22 F24 F25 F35 F41 F42 F48VOUCHER F52 F62 F63},
      {"advice_of_a_purchase",
       [] {
         Std(1);
         MakeReqSale();
         // Fields 37 and 38 stand for what the host's answer adds to the stored purchase; both are
         // sent in the advice, and field 63 is built anew with the bare tags.
         Text(37, "000011112222");
         Text(38, "123456");
         MakeReqVerify();
       },
       "02 20 | 30 38 05 80 2C C0 10 06 | 00 00 00 |" F4 F11 F12 F13 F22 F24 F25 F35 F37 " '123456' |" F41 F42 F52 F62
           F63ADVICE},
      {"advice_of_a_voucher",
       [] {
         Voucher();
         Text(37, "000011112222");
         Text(38, "123456");
         MakeReqVerify();
       },
       "02 20 | 30 38 05 80 2C C1 10 06 | 15 00 01 |" F4 F11 F12 F13 F22 F24 F25 F35 F37 " '123456' |" F41 F42
           F48VOUCHER F52 F62 F63ADVICE},
      {"advice_with_a_second_sale_id",
       [] {
         Std(1);
         // The second sale ID adds KH15 behind the bare tags, 2 + 18 bytes more: 36 + 20 = 56. No
         // purchase maker runs first, so the advice maker builds this field from the record's
         // flags.
         T().bSaleID2 = 1;
         Put(T().szSaleID, "12345");
         Text(37, "000011112222");
         Text(38, "123456");
         MakeReqVerify();
       },
       "02 20 | 30 38 05 80 2C C0 10 06 | 00 00 00 |" F4 F11 F12 F13 F22 F24 F25 F35 F37 " '123456' |" F41 F42 F52 F62
       " 00 58 | 00 56 '99' 00 20" KH06 " 00 04 'KH09' 00 04 'KH10' 00 18 'KH15SP118000512345' |"},
      // Logon and terminal management.
      {"logon", [] { Std(10), MakeReqLogon(); },
       "08 00 | 20 20 01 00 00 C0 00 02 | 92 00 00 |" F11 F24 F41 F42 " 00 14 '95' '5000000001' 00 00 |"},
      {"tms_parameters", [] { Std(11), MakeReqTMSParam(); },
       "03 00 | 20 20 05 80 00 C0 00 10 | 99 99 97 |" F11 F22 F24 F25 F41 F42 F60TMS},
      {"tms_multi_merchant", [] { Std(11), MakeReqTMSMultiMerchant(); },
       "03 00 | 20 20 05 80 00 C0 00 10 | 99 99 94 |" F11 F22 F24 F25 F41 F42 F60TMS},
      {"tms_split_settlement", [] { Std(11), MakeReqTMSTashim(); },
       "03 00 | 20 20 05 80 00 C0 00 10 | 99 99 95 |" F11 F22 F24 F25 F41 F42 F60TMS},

      // Answers the host may send.
      {"answer_sale_approved", nullptr,
       "02 10 | 30 38 00 00 0A C0 00 02 | 00 00 00 | 00 00 00 05 00 00 | 00 01 23 | 10 20 30 | 12 25 |"
       " '123456789012' '00' '12345678' '123456789012345' | 00 05 'hello'"},
      {"answer_balance", nullptr, "01 10 | 20 20 00 00 02 00 00 00 | 31 00 00 | 00 04 56 | '51'"},
  };
  // The table is static, so the reference stays good after the return and later calls hand out the
  // same entries.
  return all;
}
