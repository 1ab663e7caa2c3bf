// The cash register's texts: the request parser and its bounds over tables of
// requests, the check values against values worked out apart (Python's hashlib
// with the folds of the protocol document), replies and the request framing.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PcPosProtocol.h"

namespace {

const std::string kSerial = "900000000042";
const std::string kIds = "|00000000000000012345|00000000000000678900";

// A request of the type with the common fields; tail follows the sale ID.
std::string Request(const std::string &type, const std::string &tail = "|00||00||00||00" + kIds,
                    const std::string &saleId = "0", const std::string &mid = "15|123456789012345") {
  return kSerial + "|" + mid + "|12345678|" + type + "|000000150000|" + saleId + tail;
}

PcPosRequest Parse(const std::string &text, int check = 0, int variant = PCPOS_VARIANT_MODE) {
  PcPosRequest r;
  PcPosParseRequest(text.data(), text.size(), check, variant, &r);
  return r;
}

std::string Extras(const std::string &t0, const std::string &t1, const std::string &t9) {
  return "|" + t0 + "|" + t1 + "|x|line3|x|line5|x|line7|x|" + t9;
}

TEST(PcPosRequestParse, FieldsOfEachType) {
  PcPosRequest r = Parse(Request("0"));
  ASSERT_EQ(r.stage, PCPOS_COMPLETE);
  EXPECT_STREQ(r.serial, "900000000042");
  EXPECT_STREQ(r.mid, "123456789012345");
  EXPECT_STREQ(r.tid, "12345678");
  EXPECT_EQ(r.type, 0);
  EXPECT_STREQ(r.amount, "000000150000");
  EXPECT_STREQ(r.saleId, "");
  EXPECT_STREQ(r.billId, "12345");
  EXPECT_STREQ(r.payId, "678900");

  r = Parse(Request("1", "|00||00||00||00" + kIds, "000000987654321"));
  ASSERT_EQ(r.stage, PCPOS_COMPLETE);
  EXPECT_EQ(r.type, 1);
  EXPECT_STREQ(r.saleId, "987654321");

  r = Parse(Request("2", "|06|ACC-A1|07|ACC-B22|02|000000100000000000050000|07" + kIds));
  ASSERT_EQ(r.stage, PCPOS_COMPLETE);
  EXPECT_STREQ(r.accountA, "ACC-A1");
  EXPECT_STREQ(r.accountB, "ACC-B22");
  EXPECT_STREQ(r.amountCount, "02");
  EXPECT_STREQ(r.amounts, "000000100000000000050000");
  EXPECT_STREQ(r.splitCode, "07");

  r = Parse(Request("7", "|00||00||00||00" + kIds + Extras("2", "000777", "last line!")));
  ASSERT_EQ(r.stage, PCPOS_COMPLETE);
  EXPECT_STREQ(r.t0, "2");
  EXPECT_STREQ(r.t1, "000777");
  EXPECT_STREQ(r.texts[0], "line3");
  EXPECT_STREQ(r.texts[2], "line7");
  EXPECT_STREQ(r.texts[3], "last line");  // its last character is the closing one

  r = Parse(Request("4", "|00||00||00||00" + kIds + Extras("0", "", "05x")));
  ASSERT_EQ(r.stage, PCPOS_COMPLETE);
  EXPECT_STREQ(r.saleTypeCode, "5");

  const std::string list = "2;0;14030101;000000010000;14030201;000000020000";
  char lll[8];
  snprintf(lll, sizeof lll, "%03zu", list.size());
  r = Parse(Request("8", std::string("|") + lll + ";" + list));
  ASSERT_EQ(r.stage, PCPOS_COMPLETE);
  EXPECT_EQ(r.listLength, (int)list.size());
  EXPECT_EQ(std::string(r.list), list);

  // A letter counts as type 0; the type's own character is kept.
  r = Parse(Request("A"));
  EXPECT_EQ(r.type, 0);
  EXPECT_EQ(r.typeChar, 'A');
  // Bill and payment IDs of zeros only read "0".
  r = Parse(Request("6", "|00||00||00||00|00000000000000000000|00000000000000000000"));
  EXPECT_STREQ(r.billId, "0");
  EXPECT_STREQ(r.payId, "0");
}

// Requests that break off or announce lengths past their limits stop at the
// field they break in; nothing past the text is read (ASan watches the copies).
TEST(PcPosRequestParse, BoundsAndCuts) {
  const std::string ok = Request("0");
  struct Case {
    const char *what;
    std::string text;
    int stage;
  } cases[] = {
      {"nothing but a short serial", "9000", PCPOS_CUT_SERIAL},
      {"MID length 99", Request("0", "|00||00||00||00" + kIds, "0", "99|123456789012345"), PCPOS_CUT_MID},
      {"MID length 17", Request("0", "|00||00||00||00" + kIds, "0", "17|12345678901234567"), PCPOS_CUT_MID},
      {"MID length 16", Request("0", "|00||00||00||00" + kIds, "0", "16|1234567890123456"), PCPOS_COMPLETE},
      {"MID length not digits", Request("0", "|00||00||00||00" + kIds, "0", "1x|123456789012345"), PCPOS_CUT_MID},
      {"MID shorter than announced", kSerial + "|15|1234", PCPOS_CUT_MID},
      {"cut after the MID", kSerial + "|15|123456789012345|1234", PCPOS_CUT_TID},
      {"cut after the TID", kSerial + "|15|123456789012345|12345678", PCPOS_CUT_FIELDS},
      {"amount not digits", Request("0").replace(44, 1, "x"), PCPOS_CUT_FIELDS},
      {"cut before the payment ID", ok.substr(0, ok.size() - 21), PCPOS_CUT_FIELDS},
      {"payment ID one digit short", ok.substr(0, ok.size() - 1), PCPOS_CUT_FIELDS},
      {"sale ID of 31", Request("1", "|00||00||00||00" + kIds, std::string(31, '7')), PCPOS_CUT_FIELDS},
      {"sale ID of 30", Request("1", "|00||00||00||00" + kIds, std::string(30, '7')), PCPOS_COMPLETE},
      {"amount count 9", Request("2", "|00||00||09|" + std::string(108, '1') + "|00" + kIds), PCPOS_CUT_FIELDS},
      {"amount count 5", Request("2", "|00||00||05|" + std::string(60, '1') + "|00" + kIds), PCPOS_CUT_FIELDS},
      {"amount count 4", Request("2", "|00||00||04|" + std::string(48, '1') + "|00" + kIds), PCPOS_COMPLETE},
      {"amounts short of the count", Request("2", "|00||00||02|000000001000|00" + kIds), PCPOS_CUT_FIELDS},
      {"account A of 19", Request("2", "|19|" + std::string(19, 'a') + "|00||00||00" + kIds), PCPOS_CUT_FIELDS},
      {"account A of 18", Request("2", "|18|" + std::string(18, 'a') + "|00||00||00" + kIds), PCPOS_COMPLETE},
      {"account B of 20", Request("2", "|00||20|" + std::string(20, 'b') + "|00||00" + kIds), PCPOS_CUT_FIELDS},
      {"account B of 19", Request("2", "|00||19|" + std::string(19, 'b') + "|00||00" + kIds), PCPOS_COMPLETE},
      {"list length 999", Request("8", "|999;" + std::string(400, '1')), PCPOS_CUT_FIELDS},
      {"list length 300", Request("8", "|300;" + std::string(300, '1')), PCPOS_CUT_FIELDS},
      {"list length 299", Request("8", "|299;" + std::string(299, '1')), PCPOS_COMPLETE},
      {"list shorter than announced", Request("8", "|050;1;0;14030101"), PCPOS_CUT_FIELDS},
      {"list length not digits", Request("8", "|0x5;12345"), PCPOS_CUT_FIELDS},
      {"type 7 without its extra fields", Request("7"), PCPOS_CUT_FIELDS},
      {"t0 of 7", Request("7", "|00||00||00||00" + kIds + Extras("1234567", "", "z")), PCPOS_CUT_FIELDS},
      {"t1 of 31", Request("7", "|00||00||00||00" + kIds + Extras("2", std::string(31, '1'), "z")), PCPOS_CUT_FIELDS},
      {"customer text of 150", Request("7", "|00||00||00||00" + kIds + Extras("2", "1", std::string(151, 'c'))),
       PCPOS_CUT_FIELDS},
      {"customer text of 149", Request("7", "|00||00||00||00" + kIds + Extras("2", "1", std::string(150, 'c'))),
       PCPOS_COMPLETE},
  };
  for (const Case &c : cases) {
    // Parsed from a buffer of exactly the text's size, so a read past it is seen.
    std::vector<char> exact(c.text.begin(), c.text.end());
    PcPosRequest r;
    EXPECT_EQ(PcPosParseRequest(exact.data(), exact.size(), 0, PCPOS_VARIANT_MODE, &r), c.stage) << c.what;
  }
  // An 11-digit serial number takes the separator with it (and is no match).
  EXPECT_STREQ(Parse("90000000042|15|123456789012345|12345678|0|000000150000|0").serial, "90000000042|");
}

TEST(PcPosRequestParse, SerialVariant) {
  const std::string base = kSerial + "|15|123456789012345|12345678|1|000000150000|000000000000012345|";
  PcPosRequest r = Parse(base + "00||00||00||00" + kIds + "|0000000000000000000", 0, PCPOS_VARIANT_SERIAL);
  ASSERT_EQ(r.stage, PCPOS_COMPLETE);
  EXPECT_STREQ(r.saleId, "12345");
  // Both accounts hold at most 18 there; the further ID may be left out.
  EXPECT_EQ(Parse(base + "00||19|" + std::string(19, 'b') + "|00||00" + kIds, 0, PCPOS_VARIANT_SERIAL).stage,
            PCPOS_CUT_FIELDS);
  EXPECT_EQ(Parse(base + "00||00||00||00" + kIds, 0, PCPOS_VARIANT_SERIAL).stage, PCPOS_COMPLETE);
  // The sale ID is 18 characters wide.
  EXPECT_EQ(Parse(kSerial + "|15|123456789012345|12345678|1|000000150000|12345", 0, PCPOS_VARIANT_SERIAL).stage,
            PCPOS_CUT_FIELDS);
}

// Values worked out apart: MD5 with the document's folds (hashlib).
TEST(PcPosCheckValues, RequestAndReply) {
  char v[9];
  PcPosRequestCheck("000000150000", "", v);
  EXPECT_STREQ(v, "B5C1CC15");
  PcPosRequestCheck("000000150000", "0", v);
  EXPECT_STREQ(v, "B5C1CC15");
  PcPosRequestCheck("000000150000", "12345", v);
  EXPECT_STREQ(v, "DC97F947");
  PcPosRequestCheck("000000000000", "", v);
  EXPECT_STREQ(v, "B29D3787");

  // The check value is the 8 characters after the last "|"; letters in either case.
  for (const char *check : {"DC97F947", "dc97f947", "Dc97F947"}) {
    PcPosRequest r = Parse(Request("1", "|00||00||00||00" + kIds + "|" + check, "12345"), 1);
    ASSERT_EQ(r.stage, PCPOS_COMPLETE) << check;
    EXPECT_TRUE(PcPosRequestCheckMatches(&r)) << check;
  }
  for (const char *check : {"DC97F948", "DC97F94", ""}) {
    PcPosRequest r = Parse(Request("1", "|00||00||00||00" + kIds + "|" + check, "12345"), 1);
    EXPECT_FALSE(PcPosRequestCheckMatches(&r)) << check;
  }
  // Check values on and no "|" at all: the request is not whole.
  EXPECT_LT(Parse("900000000042xx", 1).stage, PCPOS_COMPLETE);

  char block[128];
  ASSERT_GT(PcPosReplyCheckBlock("000000150000", "0", "12345678", "123456789012345", "000201", "000000123456", block,
                                 sizeof block),
            0);
  EXPECT_STREQ(block, "150000123456781234567890123450002010000001234563dc948b15a33103b");
}

PcPosReplyFields Fields() {
  PcPosReplyFields f{};
  f.stan = "201";
  f.rrn = "123456";
  f.resp = "0";
  f.serial = "900000000042";
  f.date = "14051006";
  f.time = "101530";
  f.amount = "000000150000";
  f.mid = "123456789012345";
  f.tid = "12345678";
  f.pan = "6037991234567890";
  f.saleId = "";
  f.f41 = "12345678";
  f.f42 = "123456789012345";
  f.f11 = "000201";
  return f;
}

TEST(PcPosReply, FieldsFramesAndCheckBlock) {
  char out[512];
  PcPosReplyFields f = Fields();
  int n = PcPosBuildReply(&f, 0, out, sizeof out);
  const std::string ten =
      "000201|000000123456|00|900000000042|14051006101530|000000150000|123456789012345|12345678|6037991234567890||";
  EXPECT_EQ(std::string(out, (size_t)n), ten);

  n = PcPosBuildReply(&f, 1, out, sizeof out);
  EXPECT_EQ(std::string(out, (size_t)n), ten + "|150000123456781234567890123450002010000001234563dc948b15a33103b");

  // The eleventh field ends the text; the check block's "|" follows it.
  f.saleId2 = "777";
  n = PcPosBuildReply(&f, 0, out, sizeof out);
  EXPECT_EQ(std::string(out, (size_t)n), ten + "777");

  f = Fields();
  f.rrn = "";
  f.resp = "-1";
  n = PcPosBuildReply(&f, 0, out, sizeof out);
  EXPECT_EQ(std::string(out, 24), "000201|000000000000|-1|9");

  // An empty response code stays empty: it never reads as "00".
  f.resp = "";
  n = PcPosBuildReply(&f, 0, out, sizeof out);
  EXPECT_EQ(std::string(out, 21), "000201|000000000000||");
  char frame[300];
  ASSERT_EQ(PcPosBuildSerialReply(&f, frame), 300);
  EXPECT_EQ(std::string(frame, 21), "000201|000000000000||");
  f.resp = "-1";

  // Too small a buffer is a refusal, not a cut reply.
  EXPECT_EQ(PcPosBuildReply(&f, 1, out, 40), -1);

  char framed[16];
  EXPECT_EQ(PcPosFrame("-204", 4, 1, framed, sizeof framed), 6);
  EXPECT_EQ(std::string(framed, 6), "\x02-204\x04");
  EXPECT_EQ(PcPosFrame("-204", 4, 0, framed, sizeof framed), 4);
  EXPECT_EQ(PcPosFrame("-204", 4, 1, framed, 5), -1);
}

TEST(PcPosReply, CardNumberField) {
  struct {
    const char *pan;
    int masked;
    const char *field;
  } cases[] = {
      {"", 0, "0000000000000000"},
      {"", 1, "0000000000000000"},
      {"6037991234567890", 0, "6037991234567890"},
      {"6037991234567890123", 0, "6037991234567890"},
      {"6037991234567890", 1, "603799******7890"},
      {"6037991234567890123", 1, "603799******0123"},
      {"6037991234567", 1, "603799******4567"},
  };
  for (auto &c : cases) {
    char out[17];
    PcPosPanField(c.pan, c.masked, out);
    EXPECT_STREQ(out, c.field) << c.pan << " " << c.masked;
  }
}

TEST(PcPosAssembler, WhereRequestsEnd) {
  PcPosAssembler a;
  PcPosAssemblerReset(&a, 1);
  const char part1[] =
      "noise\x02"
      "9000|15";
  EXPECT_EQ(PcPosAssemblerFeed(&a, part1, sizeof part1 - 1), sizeof part1 - 1);
  EXPECT_FALSE(PcPosAssemblerComplete(&a));
  const char part2[] = "|rest\x04\x02next";
  EXPECT_EQ(PcPosAssemblerFeed(&a, part2, sizeof part2 - 1), 6u);  // the next request stays with the caller
  ASSERT_TRUE(PcPosAssemblerComplete(&a));
  const char *text;
  size_t n = PcPosAssemblerText(&a, &text);
  EXPECT_EQ(std::string(text, n), "9000|15|rest\x04");

  // Unframed: the caller ends the request when the line goes quiet; what comes
  // past 1023 bytes is taken and counted, never the start of another request.
  PcPosAssemblerReset(&a, 0);
  std::string flood(2000, 'x');
  EXPECT_EQ(PcPosAssemblerFeed(&a, flood.data(), flood.size()), flood.size());
  EXPECT_FALSE(PcPosAssemblerComplete(&a));
  EXPECT_EQ(a.len, (size_t)PCPOS_MAX_REQUEST);
  EXPECT_EQ(a.excess, flood.size() - PCPOS_MAX_REQUEST);
  // Framed, no EOT within 1023 bytes: the request goes on to its EOT.
  PcPosAssemblerReset(&a, 1);
  flood[0] = PCPOS_STX;
  EXPECT_EQ(PcPosAssemblerFeed(&a, flood.data(), flood.size()), flood.size());
  EXPECT_FALSE(PcPosAssemblerComplete(&a));
  EXPECT_EQ(PcPosAssemblerFeed(&a, "\x04\x02", 2), 1u);
  EXPECT_TRUE(PcPosAssemblerComplete(&a));
}

// A request is at most 1023 bytes, STX and EOT included: a longer one is read
// up to its TID and refused whatever follows, its tail up to its EOT dropped,
// framed or bare, check values on or off.
TEST(PcPosAssembler, OverlongRequestRefusedAndItsTailDropped) {
  const std::string valid = Request("0");
  const std::string checked = valid + "|B5C1CC15";
  struct {
    const char *what;
    int framed, check;
    std::string request;  // the whole request as sent, framing included
    int stage;
  } cases[] = {
      {"framed, 1023 bytes", 1, 0, "\x02" + valid + std::string(1021 - valid.size(), 'z') + "\x04", PCPOS_COMPLETE},
      {"framed, 1024 bytes", 1, 0, "\x02" + valid + std::string(1022 - valid.size(), 'z') + "\x04", PCPOS_CUT_FIELDS},
      {"framed, 64 KiB tail", 1, 0, "\x02" + valid + std::string(65536, 'z') + "\x04", PCPOS_CUT_FIELDS},
      {"framed, check value with a 64 KiB tail", 1, 1, "\x02" + checked + std::string(65536, 'z') + "\x04",
       PCPOS_CUT_FIELDS},
      {"framed, 64 KiB of fields", 1, 0, "\x02" + valid + std::string(65536, '|') + "\x04", PCPOS_CUT_FIELDS},
      {"bare, 1023 bytes", 0, 0, valid + std::string(1023 - valid.size(), 'z'), PCPOS_COMPLETE},
      {"bare, 1024 bytes", 0, 0, valid + std::string(1024 - valid.size(), 'z'), PCPOS_CUT_FIELDS},
      {"bare, check value with a 64 KiB tail", 0, 1, checked + std::string(65536, 'z'), PCPOS_CUT_FIELDS},
      {"framed, over-long for another terminal", 1, 0,
       "\x02" + std::string("900000000099") + valid.substr(12) + std::string(2000, 'z') + "\x04", PCPOS_CUT_FIELDS},
  };
  const std::string next = "\x02next\x04";
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    PcPosAssembler a;
    PcPosAssemblerReset(&a, c.framed);
    // In the pieces a link hands over, the next request right behind.
    std::string bytes = c.request + (c.framed ? next : "");
    size_t at = 0;
    while (at < bytes.size() && !PcPosAssemblerComplete(&a)) {
      size_t n = PcPosAssemblerFeed(&a, bytes.data() + at, std::min<size_t>(4096, bytes.size() - at));
      ASSERT_GT(n, 0u);
      at += n;
    }
    EXPECT_EQ(at, c.request.size());  // framed: the next request stays with the caller
    PcPosRequest r;
    EXPECT_EQ(PcPosParseAssembled(&a, c.check, PCPOS_VARIANT_MODE, &r), c.stage);
    EXPECT_EQ(r.stage, c.stage);
    EXPECT_EQ(std::string(r.serial), c.request.substr(c.framed, 12));
    EXPECT_STREQ(r.tid, "12345678");
  }
  // Handed to the parser whole, longer text is refused the same way.
  std::string tail = valid + std::string(2000, 'z');
  EXPECT_EQ(Parse(tail).stage, PCPOS_CUT_FIELDS);
  EXPECT_EQ(Parse(tail.substr(0, PCPOS_MAX_REQUEST)).stage, PCPOS_COMPLETE);
}

// The customer texts' sample: t9's last character is dropped, the EOT when framed
// without check values, the filler before the check value's "|" otherwise.
TEST(PcPosAssembler, LastCustomerTextLosesOnlyItsClosingCharacter) {
  const std::string head =
      "900000000042|15|123456789012345|12345678|7|000000150000|0|00||00||00||00|00000000000000000000|"
      "00000000000000000000|2|777||line one||line two||line three||";
  struct {
    int framed, check;
    std::string request;
  } cases[] = {
      {1, 0, "\x02" + head + "line four\x04"},
      {1, 1, "\x02" + head + "line four.|B5C1CC15\x04"},
      {0, 0, head + "line four."},
      {0, 1, head + "line four.|b5c1cc15"},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.request);
    PcPosAssembler a;
    PcPosAssemblerReset(&a, c.framed);
    EXPECT_EQ(PcPosAssemblerFeed(&a, c.request.data(), c.request.size()), c.request.size());
    PcPosRequest r;
    ASSERT_EQ(PcPosParseAssembled(&a, c.check, PCPOS_VARIANT_MODE, &r), PCPOS_COMPLETE);
    EXPECT_STREQ(r.texts[0], "line one");
    EXPECT_STREQ(r.texts[3], "line four");
    EXPECT_STREQ(r.t1, "777");
    if (c.check) {
      EXPECT_TRUE(PcPosRequestCheckMatches(&r));
    }
  }
}

}  // namespace
