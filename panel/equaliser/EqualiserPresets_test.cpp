// The preset slots in the register shadow and presets as profile values.
#include "panel/equaliser/EqualiserPresets.h"
#include "support/IniValues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "device/DefaultChipImage.h"
#include "support/testing/TestSupport.h"
#include "ui/SysUtils.h"

namespace vel::panel {
namespace {

using Bytes = std::vector<uint8_t>;

// The default record as a packed slot: flat gains, flags A, B, C set, flagE.
const Bytes kDefaultSlot = {0x00, 0x04, 0x40, 0x00, 0x04, 0x40, 0x00, 0xE4, 0, 0, 0, 0, 0, 0, 0x00, 0x80};

// Copies the kEqPresetSlotSize bytes of slot `index` out of the shadow, so a whole slot compares
// against a byte vector in one assertion.
Bytes Slot(const DeviceRegisterShadow& shadow, int index) {
  auto begin = shadow.begin() + EqPresetSlotOffset(index);
  return Bytes(begin, begin + kEqPresetSlotSize);
}

TEST(EqualiserPresets, StartImageHoldsChipImageAndTheDefaultRecordInAllFourSlots) {
  // The shadow starts all zero, so the 0xFF bytes checked below can only come from InitEqPresets'
  // own fill.
  DeviceRegisterShadow shadow{};
  DeviceDefaultBlock defaults;
  EqBandRecord record{};
  ASSERT_EQ(InitEqPresets(shadow, defaults, record), 0);
  EXPECT_TRUE(std::equal(DefaultChipImage.begin(), DefaultChipImage.end(), shadow.begin()));
  EXPECT_EQ(shadow[0xA1], 0x7B);
  EXPECT_EQ(shadow[0xE7], 0xA3);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Slot(shadow, i), kDefaultSlot) << i;
  // From 0x140 to the end the fill byte must survive: neither the chip image nor the slot packing
  // writes there.
  EXPECT_TRUE(std::all_of(shadow.begin() + 0x140, shadow.end(), [](uint8_t b) { return b == 0xFF; }));
  EXPECT_EQ(record.gain[4], 1024);
  EXPECT_EQ(record.flagA, 1u);
  EXPECT_TRUE(defaults.filled);
}

TEST(EqualiserPresets, StoringIntoS4SetsTheFlagBitOthersClearIt) {
  DeviceRegisterShadow shadow{};
  DeviceDefaultBlock defaults;
  EqBandRecord record{};
  InitEqPresets(shadow, defaults, record);
  record.gain[0] = 0x9FF;
  record.gain[4] = 0x200;
  record.flagA = 0;
  record.extra = 0xFF;
  // The record is changed once and the same record is stored into each slot in turn, so only flagE
  // may differ between slots, seen in byte 15.
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(StoreEqPresetSlot(shadow, record, i), 0);
    // StoreEqPresetSlot writes flagE into the caller's record, so it is checked on the record and
    // not only in the slot.
    EXPECT_EQ(record.flagE, i == 3 ? 1u : 0u);
    const Bytes slot = Slot(shadow, i);
    EXPECT_EQ(slot[0], 0xFF);
    EXPECT_EQ(slot[1], 0x09);
    EXPECT_EQ(slot[6], 0x00);
    EXPECT_EQ(slot[7], 0x62);  // gain 0x2 | flagB | flagC, flagA clear
    EXPECT_EQ(slot[14], 0xFF);
    EXPECT_EQ(slot[15], i == 3 ? 0xFF : 0x7F) << i;
  }
  EqBandRecord back{};
  ASSERT_EQ(UnpackEqPresetSlot(shadow, back, 3), 0);
  EXPECT_EQ(back.gain[0], 0x9FF);
  EXPECT_EQ(back.flagE, 1u);
  // Indices beyond the four slots change nothing.
  const DeviceRegisterShadow before = shadow;
  EXPECT_EQ(StoreEqPresetSlot(shadow, record, 4), 1);
  EXPECT_EQ(StoreEqPresetSlot(shadow, record, -1), 1);
  EXPECT_EQ(UnpackEqPresetSlot(shadow, back, 4), 1);
  EXPECT_EQ(shadow, before);
}

TEST(EqualiserPresets, ProfileValues) {
  struct Case {
    const wchar_t* value;
    bool accepted;
  };
  const Case cases[] = {
      {L"0x400,0x400,0x400,0x400,0x400,1", true},
      {L"0x9FF,1024,0x200,0,0xFFF,0", true},
      {L"0x400,0x400,0x400,0x400,0x400,1,extra", true},  // fields beyond the sixth are ignored
      {L"", false},                                      // a missing key or file
      {L"0x400,0x400,0x400,0x400,0x400", false},         // too few fields
      {L"0x400", false},
      {L"0x1000,0x400,0x400,0x400,0x400,1", false},      // beyond 12 bits
      {L"0x400,0x400,0x400,0x400,-1,1", false},
      {L"0x400,0x400,0x400,0x400,0xFFFFFFFF,1", false},  // -1 in hexadecimal
  };
  for (const Case& c : cases) {
    EqPresetFields preset;
    // A marker value: a rejected value must leave it, since parsing works on a copy.
    preset.gain[0] = 77;
    std::wstring why;
    // Each rejected case here fails the field count or the gain range, since a field that is not a
    // number would throw instead of returning false.
    EXPECT_EQ(ParseEqPresetFields(SplitFields(c.value), preset, &why), c.accepted) << testing::ToUtf8(c.value);
    if (!c.accepted) {
      EXPECT_EQ(preset.gain[0], 77) << "rejected values change nothing";
      EXPECT_FALSE(why.empty());
    }
  }
  EqPresetFields preset;
  ASSERT_TRUE(ParseEqPresetFields(SplitFields(L"0x9FF,1024,0x200,0,0xFFF,1"), preset));
  EXPECT_EQ(preset.gain[0], 0x9FF);
  EXPECT_EQ(preset.gain[1], 1024);
  EXPECT_EQ(preset.gain[4], 0xFFF);
  EXPECT_EQ(preset.eqEnable, 1);
  // Not a number: the platform's conversion error, before anything changes.
  preset.gain[0] = 5;
  // Band 1 parses into the local copy, then StrToInt throws on "abc" in band 2, so preset keeps 5.
  EXPECT_THROW(ParseEqPresetFields(SplitFields(L"0x400,abc,0x400,0x400,0x400,1"), preset), EConvertError);
  // Five commas must give six empty fields, which reach the conversion and throw rather than
  // failing the count.
  EXPECT_THROW(ParseEqPresetFields(SplitFields(L",,,,,"), preset), EConvertError);
  EXPECT_EQ(preset.gain[0], 5);
}

}  // namespace
}  // namespace vel::panel
