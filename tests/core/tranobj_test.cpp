/*
 * Checks the byte layout of the global transaction records and what clearing and resetting do to
 * them. The tests fill the records with patterns or sample values, call ClearTranObjs or
 * ResetTran, and compare raw bytes at fixed offsets, so a field that moves shows up even if the
 * code still compiles. Because the records are globals shared by the tests, those that read them
 * set up their contents first. The last test compares the core's slot offsets with the ISO field
 * table.
 */
#include <gtest/gtest.h>
#include <string.h>

#include "TranObj.h"

namespace {

const unsigned char *Bytes(const TranObj &t) { return reinterpret_cast<const unsigned char *>(&t); }

// Copies the word out, since a cast pointer into the bytes could break the alignment and aliasing
// rules.
int32_t WordAt(const TranObj &t, size_t off) {
  int32_t v;
  memcpy(&v, Bytes(t) + off, 4);
  return v;
}

TEST(TranObj, ClearedRecordIsZeroButAcquirerNumber) {
  // Nonzero patterns make sure that a zero found later was written by ClearTranObjs and was not
  // there from program start.
  memset(&g_TranObj, 0xA5, sizeof g_TranObj);
  memset(&g_BkupTranObj_400_Bug_2, 0x5A, sizeof g_BkupTranObj_400_Bug_2);
  memset(&g_SabadNaanObj, 0x11, sizeof g_SabadNaanObj);
  ClearTranObjs();
  const unsigned char *b = Bytes(g_TranObj);
  for (size_t i = 0; i < sizeof g_TranObj; ++i) {
    // Bytes 104 to 107 hold the acquirer number, which is 1 after clearing, not 0.
    if (i >= 104 && i < 108) continue;
    ASSERT_EQ(b[i], 0) << "byte " << i;
  }
  // Little-endian 1 at byte 104, as the journal file holds it.
  EXPECT_EQ(b[104], 1);
  EXPECT_EQ(b[105], 0);
  const TranObj *copies[] = {&g_BkupTranObj, &g_BkupTranObj_Temp, &g_BkupTranObj_Khadamat_Bug, &g_BkupTranObj_400_Bug_1,
                             &g_BkupTranObj_400_Bug_2};
  for (const TranObj *c : copies) {
    for (size_t i = 0; i < sizeof *c; ++i) ASSERT_EQ(Bytes(*c)[i], 0);
  }
  for (size_t i = 0; i < sizeof g_SabadNaanObj; ++i)
    ASSERT_EQ(reinterpret_cast<const unsigned char *>(&g_SabadNaanObj)[i], 0);
}

// Every byte ResetTran may change; all others must survive it.
struct Span {
  size_t off, len;
};
// Offset and length pairs. A span only permits a change; the values are checked separately in the
// test. If ResetTran is to clear another field, its span must be added here, and it must end
// within TRAN_RECORD_SIZE because the marking loop does not check bounds.
const Span kCleared[] = {
    {3409, 14},
    {1740, 14},
    {1726, 14},
    {1754, 14},
    {3622, 64},
    {3380, 21},
    {3686, 14},
    {3459, 8},
    {1768, 14},
    {2604, 14},
    {982, 10},
    {882, 100},
    {2450, 45},
    {2509, 15},
    {1782, 500},
    {2648, 50},
    {2720, 11},
    {3219, 16},
    {3213, 6},
    {3235, 64},
    {3299, 64},
    {776, 2},
    {3708, 2},
    // words to 0 or -1
    {0, 4},
    {772, 4},
    {764, 4},
    {2496, 4},
    {2644, 4},
    {2700, 4},
    {2708, 4},
    {2716, 4},
    {2412, 4},
    {2340, 4},
    {2344, 4},
    {2500, 4},
    {2620, 4},
    {2624, 16},
    {708, 4},
    {696, 4},
    {2704, 4},
    // flags
    {2391, 1},
    {2392, 1},
    {756, 1},
    {2398, 1},
    {2420, 1},
    {712, 1},
    {878, 1},
    {879, 1},
    {2393, 1},
    {877, 1},
    {760, 1},
    {2421, 1},
    {2394, 1},
    {758, 1},
    {768, 1},
    {2396, 1},
    {2397, 1},
    {2399, 1},
    {2424, 1},
    {2508, 1},
    {2401, 1},
    {2640, 1},
    {2641, 1},
    {2712, 1},
    {2713, 1},
    {2714, 1},
    {2732, 1},
    {2740, 1},
    {2731, 1},
    {3212, 1},
};

TEST(TranObj, ResetTranChangesOnlyThePerTransactionPart) {
  unsigned char before[TRAN_RECORD_SIZE];
  // Neighbouring bytes differ by 7 modulo 256, so a write that runs over the end of a field or
  // lands at the wrong offset is very likely to show.
  for (size_t i = 0; i < sizeof before; ++i) before[i] = static_cast<unsigned char>(i * 7 + 3);
  memcpy(&g_TranObj, before, sizeof before);
  // Set to nonzero so that the zeros expected after the reset prove something.
  g_QRTranObj.nCount = 3;
  g_SabadNaanObj.nCount = 4;
  TransTypeMenu = 9;
  strcpy(m_szTempPan, "6037991234567890");
  strcpy(m_szTempTrack2, "6037991234567890=2512");
  ResetTran();

  bool touched[TRAN_RECORD_SIZE] = {};
  for (const Span &s : kCleared)
    for (size_t i = 0; i < s.len; ++i) touched[s.off + i] = true;
  const unsigned char *after = Bytes(g_TranObj);
  for (size_t i = 0; i < sizeof before; ++i) {
    if (!touched[i]) {
      ASSERT_EQ(after[i], before[i]) << "byte " << i << " must be kept";
    }
  }
  // Compares two characters and no terminator, in both places where the record holds the response
  // code.
  EXPECT_EQ(memcmp(g_TranObj.RespCode, "-3", 2), 0);
  EXPECT_EQ(memcmp(TranSlot(&g_TranObj, TRAN_SLOT_F39), "-3", 2), 0);
  // Byte 757 lies between the cleared flags at 756 and 758 and must keep its pattern: 757 * 7 + 3
  // = 5302, which is 182 modulo 256.
  EXPECT_EQ(g_TranObj.bRespRecv, before[757]);
  EXPECT_EQ(g_TranObj.TransType, 0);
  // These words use -1, four 0xFF bytes, as their reset value. 2624 to 2636 are the four words of
  // the single 16-byte span in the table.
  for (size_t off : {2412u, 2340u, 2344u, 2500u, 2620u, 2624u, 2628u, 2632u, 2636u, 708u, 696u, 2704u})
    EXPECT_EQ(WordAt(g_TranObj, off), -1) << "word " << off;
  for (size_t off : {0u, 772u, 764u, 2496u, 2644u, 2700u, 2708u, 2716u})
    EXPECT_EQ(WordAt(g_TranObj, off), 0) << "word " << off;
  EXPECT_EQ(g_QRTranObj.nCount, 0);
  EXPECT_EQ(g_SabadNaanObj.nCount, 0);
  EXPECT_EQ(TransTypeMenu, 0);
  // A multi-step flow restores the card from these after the reset.
  EXPECT_STREQ(m_szTempPan, "6037991234567890");
  EXPECT_STREQ(m_szTempTrack2, "6037991234567890=2512");
}

TEST(TranObj, ResetTranOfAJournalRecordKeepsMtiAndField63) {
  ClearTranObjs();
  memcpy(TranSlot(&g_TranObj, 3364), "0210", 4);
  // The data starts with a zero byte, so it needs memcpy with a length; strcpy would stop at once.
  // The literal is in two pieces because a hex escape takes every hex digit after it, and "abc"
  // would be read as part of \x03.
  memcpy(TranSlot(&g_TranObj, 8886),
         "\x00\x03"
         "abc",
         5);
  strcpy(TranSlot(&g_TranObj, TRAN_SLOT_F4), "000000015000");
  strcpy(TranSlot(&g_TranObj, TRAN_SLOT_F2), "6037991234567890");
  strcpy(TranSlot(&g_TranObj, TRAN_SLOT_F35), "6037991234567890=1234");
  strcpy(TranSlot(&g_TranObj, TRAN_SLOT_F11), "000123");
  strcpy(TranSlot(&g_TranObj, TRAN_SLOT_F37), "123456789012");
  ResetTran();
  EXPECT_EQ(memcmp(TranSlot(&g_TranObj, 3364), "0210", 4), 0);
  EXPECT_EQ(memcmp(TranSlot(&g_TranObj, 8886),
                   "\x00\x03"
                   "abc",
                   5),
            0);
  // A zero first byte makes the slot an empty string; the bytes behind it are not looked at here.
  for (size_t slot : {TRAN_SLOT_F4, TRAN_SLOT_F2, TRAN_SLOT_F35, TRAN_SLOT_F11, TRAN_SLOT_F37})
    EXPECT_EQ(TranSlot(&g_TranObj, slot)[0], 0) << "slot " << slot;
}

}  // namespace

#include "IsoFields.h"

namespace {

TEST(TranObj, SlotsTheCoreTouchesAreThoseOfTheFieldTable) {
  struct Slot {
    size_t core;
    int field;
  };
  // The core has its own offset constants and the codec has a table. If one changed alone, the
  // core would read or clear bytes of another field.
  for (Slot s : {Slot{TRAN_SLOT_F2, 2}, Slot{TRAN_SLOT_F4, 4}, Slot{TRAN_SLOT_F11, 11}, Slot{TRAN_SLOT_F35, 35},
                 Slot{TRAN_SLOT_F37, 37}, Slot{TRAN_SLOT_F39, 39}, Slot{TRAN_SLOT_F41, 41}, Slot{TRAN_SLOT_F52, 52},
                 Slot{TRAN_SLOT_F61, 61}}) {
    EXPECT_EQ(static_cast<int>(s.core), IsoRecordOffset(s.field)) << "field " << s.field;
  }
  EXPECT_EQ(TRAN_ISO_IMAGE_OFFSET, ISO_IMAGE_OFFSET);
  EXPECT_EQ(TRAN_ISO_IMAGE_SIZE, ISO_IMAGE_SIZE);
}

}  // namespace
