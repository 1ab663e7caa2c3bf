// Every request maker against its golden message, byte for byte, and every
// golden message unpacked back into the slots the maker filled.
#include <gtest/gtest.h>
#include <string.h>

#include <string>
#include <vector>

#include "golden.h"
#include "hex_compare.h"
#include "host_env.h"

namespace {

// What a slot reads as after the packer and the unpacker: fixed text fields
// come back padded (spaces after ASCII, zeros before digits).
std::vector<unsigned char> AsUnpacked(const IsoFieldDef &d, const unsigned char *slot) {
  const size_t size = d.MaxLen + 2u;
  std::vector<unsigned char> v(slot, slot + size);
  if (d.DataType == ISO_BINARY) {
    if (d.LenType != ISO_FIXED) {
      const size_t n = (slot[0] << 8) | slot[1];
      std::fill(v.begin() + 2 + n, v.end(), 0);
    } else {
      std::fill(v.begin() + d.MaxLen, v.end(), 0);
    }
    return v;
  }
  std::string t(reinterpret_cast<const char *>(slot), strnlen(reinterpret_cast<const char *>(slot), d.MaxLen));
  if (d.LenType == ISO_FIXED) {
    if (d.DataType == ISO_ASCII) t.resize(d.MaxLen, ' ');
    else t.insert(0, d.MaxLen - t.size(), '0');
  }
  for (char &c : t)
    if (d.DataType == ISO_BCD && c >= 'a' && c <= 'f') c = static_cast<char>(c - 32);
  std::fill(v.begin(), v.end(), 0);
  memcpy(v.data(), t.data(), t.size());
  return v;
}

}  // namespace

TEST(RequestMakers, GoldenMessages) {
  HostEnv env;
  int cases = 0;
  for (const GoldenMessage &g : GoldenMessages()) {
    if (!g.build) continue;
    SCOPED_TRACE(g.name);
    env.Reset();
    g.build();
    std::vector<unsigned char> out(ISO_FRAME_SIZE);
    unsigned short len = 0;
    ASSERT_EQ(IsoPack(g_IsoFieldDefinition, g_TranObj.IsoImage, out.data(), &len), 1);
    out.resize(len);
    EXPECT_TRUE(MatchesGolden(out, g.wire));

    // Back through the unpacker: every present field lands in its slot as the
    // maker left it.
    std::vector<unsigned char> image(ISO_IMAGE_SIZE, 0);
    ASSERT_EQ(IsoUnpack(g_IsoFieldDefinition, out.data(), len, image.data()), 0);
    const unsigned char *bitmap = IsoSlot(g_TranObj.IsoImage, 1);
    for (const IsoFieldDef *d = g_IsoFieldDefinition; d->DataType != ISO_END; ++d) {
      const int f = d->FieldNo;
      if (f != 0 && f != 1 && f != 3 && !BitmapTestBit(bitmap, f)) continue;
      EXPECT_EQ(ToHex(AsUnpacked(*d, IsoSlot(g_TranObj.IsoImage, f))), ToHex(IsoSlot(image.data(), f), d->MaxLen + 2u))
          << "field " << f;
    }
    ++cases;
  }
  EXPECT_GT(cases, 40);
}
