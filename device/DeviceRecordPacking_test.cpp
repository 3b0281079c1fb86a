// The register shadow's record routines: chip image, device defaults,
// equaliser preset slots and the 3D bytes.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "device/DefaultChipImage.h"
#include "device/DeviceRecordPacking.h"

namespace vel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Renders every field into one string, so a failing comparison shows all of them; three hex digits
// fit the 12-bit gains.
std::string Describe(const EqBandRecord& r) {
  char text[160];
  std::snprintf(text, sizeof text, "gains %03X %03X %03X %03X %03X A%u B%u C%u D%u extra %02X E%u",
                r.gain[0], r.gain[1], r.gain[2], r.gain[3], r.gain[4], unsigned(r.flagA),
                unsigned(r.flagB), unsigned(r.flagC), unsigned(r.flagD), unsigned(r.extra),
                unsigned(r.flagE));
  return text;
}

// Same idea for 3D records, giving flags and the alpha/beta pairs in a single line.
std::string Describe(const Effect3DRecord& r) {
  char text[96];
  std::snprintf(text, sizeof text, "A%u fbm%u L%u/%u R%u/%u", unsigned(r.flagA), unsigned(r.fbm),
                r.leftAlpha, r.leftBeta, r.rightAlpha, r.rightBeta);
  return text;
}

// Each byte is 0xFF, so bytes that stayed untouched are recognisable and any zeros written by the
// packers stand out.
DeviceRegisterShadow FreshShadow() {
  DeviceRegisterShadow shadow;
  shadow.fill(kShadowFillByte);
  return shadow;
}

// The caller keeps offset + count within the shadow; the slice is taken with no bounds check.
Bytes Slice(const DeviceRegisterShadow& shadow, std::size_t offset, std::size_t count) {
  return Bytes(shadow.begin() + offset, shadow.begin() + offset + count);
}

// Checks the image bytes that the 3D defaults come from, and the little-endian values at bytes 24
// and 26.
TEST(DefaultChipImage, CarriesThe3DDefaultsIdsAndProductString) {
  ASSERT_EQ(DefaultChipImage.size(), 256u);
  EXPECT_EQ(DefaultChipImage[0xA1], 0x7B);
  EXPECT_EQ(DefaultChipImage[0xE7], 0xA3);
  EXPECT_EQ(DefaultChipImage[0xE8], 0xA3);
  EXPECT_EQ(DefaultChipImage[24] | DefaultChipImage[25] << 8, 0x1D9C);
  EXPECT_EQ(DefaultChipImage[26] | DefaultChipImage[27] << 8, 0x47C1);
  const std::string product = "USB PnP Audio Device";
  EXPECT_EQ(std::string(DefaultChipImage.begin() + 34, DefaultChipImage.begin() + 34 + product.size()),
            product);
}

TEST(DeviceDefaults, StartUpFillsImageAndBlockAndGivesTheDefaultRecords) {
  DeviceRegisterShadow shadow = FreshShadow();
  DeviceDefaultBlock block;
  EqBandRecord eq{};
  // An unfilled block returns 1 and leaves the output record as it was.
  EXPECT_EQ(GetDefaultEqRecord(block, eq), 1) << "an unfilled block has no default record";
  EXPECT_EQ(Describe(eq), Describe(EqBandRecord{}));

  ASSERT_EQ(LoadDeviceDefaults(block, shadow), 0);
  EXPECT_EQ(Slice(shadow, 0, 256), Bytes(DefaultChipImage.begin(), DefaultChipImage.end()));
  // Only the first 256 bytes are copied; the rest of the shadow keeps the fill byte.
  EXPECT_EQ(Slice(shadow, 256, kDeviceRegisterShadowSize - 256),
            Bytes(kDeviceRegisterShadowSize - 256, 0xFF));

  ASSERT_EQ(GetDefaultEqRecord(block, eq), 0);
  EXPECT_EQ(Describe(eq), "gains 400 400 400 400 400 A1 B1 C1 D0 extra 00 E1");

  Effect3DRecord d3{};
  ASSERT_EQ(GetDefault3DRecord(d3), 0);
  // Byte 0x7B has bit 7 clear and bit 6 set, giving A0 fbm1; 0xA3 splits into 10 and 3.
  EXPECT_EQ(Describe(d3), "A0 fbm1 L10/3 R10/3");
  Effect3DRecord fromShadow{};
  // Right after loading, the shadow's 3D bytes agree with the constant image.
  ASSERT_EQ(Unpack3DRecord(shadow, fromShadow), 0);
  EXPECT_EQ(Describe(fromShadow), Describe(d3));

  // The equaliser start packs the default record into all four slots.
  for (std::size_t i = 0; i < kEqPresetCount; ++i)
    ASSERT_EQ(PackEqRecord(shadow, eq, EqPresetSlotOffset(i)), 0);
  // Each slot unpacks back to the default record.
  for (std::size_t i = 0; i < kEqPresetCount; ++i) {
    EqBandRecord slot{};
    ASSERT_EQ(UnpackEqRecord(shadow, slot, EqPresetSlotOffset(i)), 0);
    EXPECT_EQ(Describe(slot), Describe(eq)) << "slot " << i;
  }
}

TEST(DeviceDefaults, AShortImageIsRejectedUntouched) {
  // 255 bytes is one short of the 256-byte chip image.
  Bytes image(255, 0xEE);
  DeviceDefaultBlock block;
  EXPECT_EQ(LoadDeviceDefaults(block, image), 1);
  EXPECT_EQ(image, Bytes(255, 0xEE));
  EXPECT_FALSE(block.filled);
}

struct SlotLayoutCase {
  const char* name;
  EqBandRecord record;
  Bytes slot;
};

TEST(EqPresetSlot, PackedBytesFollowTheSlotLayout) {
  // In the default record, 1024 (0x400) packs as 00 04 40; byte 7 = 0x04 | 0x20 | 0x40 | 0x80 =
  // 0xE4; byte 15 is flagE over an extra of 0. In the last case, 0x8001 puts 1 into bits 4-7 of
  // byte 1, giving 0x14, and byte 2 = (0x8001 >> 4) & 0xFF = 0.
  const SlotLayoutCase cases[] = {
      {"default record",
       kDefaultEqBandRecord,
       {0x00, 0x04, 0x40, 0x00, 0x04, 0x40, 0x00, 0xE4, 0, 0, 0, 0, 0, 0, 0x00, 0x80}},
      {"distinct gains, flag D only",
       {{0xABC, 0x123, 0xFED, 0x456, 0x789}, 0, 0, 0, 1, 0x5A, 0},
       {0xBC, 0x3A, 0x12, 0xED, 0x6F, 0x45, 0x89, 0x17, 0, 0, 0, 0, 0, 0, 0x5A, 0x5A}},
      {"non-zero flags count as set; flagE replaces bit 7 of extra",
       {{0x000, 0xFFF, 0x000, 0xFFF, 0xFFF}, 7, 0x100, 2, 0x80000000u, 0x7F, 9},
       {0x00, 0xF0, 0xFF, 0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0x7F, 0xFF}},
      {"flagE clear takes bit 7 out of extra",
       {{0x400, 0x400, 0x400, 0x400, 0x400}, 0, 0, 0, 0, 0xFF, 0},
       {0x00, 0x04, 0x40, 0x00, 0x04, 0x40, 0x00, 0x04, 0, 0, 0, 0, 0, 0, 0xFF, 0x7F}},
      {"gain bits above 11 do not reach the neighbouring fields",
       {{0xF400, 0x8001, 0xF000, 0xF000, 0xF400}, 0, 0, 0, 0, 0, 0},
       {0x00, 0x14, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04, 0, 0, 0, 0, 0, 0, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    DeviceRegisterShadow shadow = FreshShadow(); // 0xFF everywhere: bytes 8-13 must be cleared
    // 0x120 is the third slot, so both of its neighbours lie inside the shadow.
    ASSERT_EQ(PackEqRecord(shadow, c.record, 0x120), 0) << c.name;
    EXPECT_EQ(Slice(shadow, 0x120, 16), c.slot) << c.name;
    // The bytes on either side of the slot must keep the fill value.
    EXPECT_EQ(shadow[0x11F], 0xFF) << c.name << ": byte before the slot";
    EXPECT_EQ(shadow[0x130], 0xFF) << c.name << ": byte after the slot";
  }
}

TEST(EqPresetSlot, EverySlotRoundTripsAndLeavesTheOthersAlone) {
  // Every flag here is 0 or 1, so the unpacked records compare equal without normalising.
  const EqBandRecord records[kEqPresetCount] = {
      {{0x200, 0x400, 0x9FF, 0x001, 0xFFF}, 1, 0, 1, 0, 0x00, 0},
      {{0x123, 0x456, 0x789, 0xABC, 0xDEF}, 0, 1, 0, 1, 0x3C, 0},
      {{0xFFF, 0x000, 0x800, 0x7FF, 0x400}, 1, 1, 1, 1, 0xFF, 1},
      {{0x400, 0x400, 0x400, 0x400, 0x400}, 1, 1, 1, 0, 0x01, 1},
  };
  DeviceRegisterShadow shadow = FreshShadow();
  for (std::size_t i = 0; i < kEqPresetCount; ++i)
    ASSERT_EQ(PackEqRecord(shadow, records[i], EqPresetSlotOffset(i)), 0);
  // Everything outside 0x100..0x13F must still hold the fill byte.
  EXPECT_EQ(Slice(shadow, 0, 0x100), Bytes(0x100, 0xFF));
  EXPECT_EQ(Slice(shadow, 0x140, kDeviceRegisterShadowSize - 0x140),
            Bytes(kDeviceRegisterShadowSize - 0x140, 0xFF));
  for (std::size_t i = 0; i < kEqPresetCount; ++i) {
    EqBandRecord back{};
    ASSERT_EQ(UnpackEqRecord(shadow, back, EqPresetSlotOffset(i)), 0);
    EXPECT_EQ(Describe(back), Describe(records[i])) << "slot " << i;
  }
}

TEST(EqPresetSlot, OffsetsOtherThanTheFourSlotsAndShortImagesAreRejected) {
  // These cover offsets below the first slot, misaligned offsets, offsets past the last slot, and
  // the largest size_t, whose sum would wrap.
  const std::size_t badOffsets[] = {0,    0xA0,  0xF0,  0xFF, 0x101, 0x108, 0x12F,
                                    0x140, 0x150, 0x7F0, 0x800, std::numeric_limits<std::size_t>::max()};
  for (std::size_t offset : badOffsets) {
    DeviceRegisterShadow shadow = FreshShadow();
    EXPECT_EQ(PackEqRecord(shadow, kDefaultEqBandRecord, offset), 1) << std::hex << offset;
    EXPECT_EQ(Slice(shadow, 0, kDeviceRegisterShadowSize), Bytes(kDeviceRegisterShadowSize, 0xFF))
        << std::hex << offset;
    EqBandRecord record = kDefaultEqBandRecord;
    // On rejection the record keeps its prior contents.
    EXPECT_EQ(UnpackEqRecord(shadow, record, offset), 1) << std::hex << offset;
    EXPECT_EQ(Describe(record), Describe(kDefaultEqBandRecord)) << std::hex << offset;
  }
  // An image that ends inside the last slot.
  Bytes image(0x13F, 0xFF);
  // An image of 0x13F bytes ends one byte inside slot four; slot three, ending at 0x130, still
  // fits.
  EXPECT_EQ(PackEqRecord(image, kDefaultEqBandRecord, 0x130), 1);
  EXPECT_EQ(image, Bytes(0x13F, 0xFF));
  EXPECT_EQ(PackEqRecord(image, kDefaultEqBandRecord, 0x120), 0);
  EqBandRecord record{};
  EXPECT_EQ(UnpackEqRecord(image, record, 0x130), 1);
}

struct Image3DCase {
  const char* name;
  std::uint8_t flagsBefore; // byte 0xA1 before packing
  Effect3DRecord record;
  std::uint8_t a1, e7, e8;
};

// In the third case, byte 0x00 with non-zero flags becomes 0xC0, and values 1 and 2 pack as 0x12.
TEST(Image3D, PackWritesTheThreeBytesKeepingTheOtherBitsOfA1) {
  const Image3DCase cases[] = {
      {"default image, defaults", 0x7B, {0, 1, 10, 3, 10, 3}, 0x7B, 0xA3, 0xA3},
      {"flagA set, FBM cleared", 0x7B, {1, 0, 15, 15, 0, 0}, 0xBB, 0xFF, 0x00},
      {"non-zero flags count as set", 0x00, {5, 0x100, 1, 2, 3, 4}, 0xC0, 0x12, 0x34},
      {"both cleared", 0xFF, {0, 0, 0, 15, 15, 0}, 0x3F, 0x0F, 0xF0},
  };
  for (const auto& c : cases) {
    DeviceRegisterShadow shadow = FreshShadow();
    // A distinct starting value for byte 0xA1 shows which of its bits the packer keeps.
    shadow[kImage3DFlags] = c.flagsBefore;
    ASSERT_EQ(Pack3DRecord(shadow, c.record), 0) << c.name;
    EXPECT_EQ(shadow[0xA1], c.a1) << c.name;
    EXPECT_EQ(shadow[0xE7], c.e7) << c.name;
    EXPECT_EQ(shadow[0xE8], c.e8) << c.name;
    EXPECT_EQ(shadow[0xA0], 0xFF) << c.name;
    EXPECT_EQ(shadow[0xE9], 0xFF) << c.name;

    Effect3DRecord back{};
    ASSERT_EQ(Unpack3DRecord(shadow, back), 0) << c.name;
    Effect3DRecord expected = c.record;
    // Unpacking returns flags as 0 or 1, so the expected record is normalised the same way.
    expected.flagA = expected.flagA ? 1 : 0;
    expected.fbm = expected.fbm ? 1 : 0;
    EXPECT_EQ(Describe(back), Describe(expected)) << c.name;
  }
}

TEST(Image3D, ValuesAbove15AndShortImagesAreRejectedUntouched) {
  // Each record has exactly one value above 15; the last one uses 255.
  const Effect3DRecord tooLarge[] = {
      {0, 1, 16, 0, 0, 0}, {0, 1, 0, 16, 0, 0}, {0, 1, 0, 0, 16, 0}, {0, 1, 0, 0, 0, 255}};
  for (const auto& record : tooLarge) {
    DeviceRegisterShadow shadow = FreshShadow();
    EXPECT_EQ(Pack3DRecord(shadow, record), 2) << Describe(record);
    EXPECT_EQ(Slice(shadow, 0, kDeviceRegisterShadowSize), Bytes(kDeviceRegisterShadowSize, 0xFF));
  }
  Bytes image(0xE8, 0x00); // ends just before the right-hand byte
  // Length is checked before values, so this returns 1.
  EXPECT_EQ(Pack3DRecord(image, {1, 1, 1, 1, 1, 1}), 1);
  EXPECT_EQ(image, Bytes(0xE8, 0x00));
  Effect3DRecord record{1, 0, 7, 7, 7, 7};
  // The failed unpack leaves the prior record intact.
  EXPECT_EQ(Unpack3DRecord(image, record), 1);
  EXPECT_EQ(Describe(record), "A1 fbm0 L7/7 R7/7");
}

} // namespace
} // namespace vel
