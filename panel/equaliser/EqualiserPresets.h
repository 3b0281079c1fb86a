#pragma once
// The equaliser's four presets S1..S4 in the register shadow, and presets as
// profiles carry them: section "EQ", keys "S1".."S4", each a value of six
// comma-separated fields (five band gains, then EQ-EN), e.g.
// "0x400,0x400,0x400,0x400,0x400,1".
#include <cstdint>
#include <string>
#include <vector>

#include "device/DeviceRecordPacking.h"
#include "device/DeviceRecords.h"
#include "device/DeviceRegisterShadow.h"

namespace vel::panel {

constexpr int kEqBandCount = 5;
constexpr int kEqPresetFieldCount = 6;

// The shadow as the window starts with it: every byte 0xFF, the chip's
// configuration image in bytes 0 to 255 (the block then also holds the
// default equaliser record), `record` the default record, packed into all
// four preset slots. 0; 1 the defaults could not be loaded.
int InitEqPresets(DeviceRegisterShadow& shadow, DeviceDefaultBlock& defaults, EqBandRecord& record);

// Packs `record` into the slot of preset index 0..3; flagE of the record is
// set for S4 (index 3) and cleared for the others first.
// 0; 1 the index is not 0..3 (nothing changes).
int StoreEqPresetSlot(DeviceRegisterShadow& shadow, EqBandRecord& record, int presetIndex);

// Unpacks the slot of preset index 0..3 into `record`.
// 0; 1 the index is not 0..3 (the record stays).
int UnpackEqPresetSlot(const DeviceRegisterShadow& shadow, EqBandRecord& record, int presetIndex);

// One preset as a profile value gives it.
struct EqPresetFields {
  uint16_t gain[kEqBandCount] = {};
  int eqEnable = 0;
};

// Converts the six fields with the strict conversion (decimal, or hexadecimal
// with "0x"); a field that is not a number raises EConvertError. False, with
// the reason in `why`, when there are fewer than six fields or a gain lies
// outside 0..0xFFF: such a value is not applied at all. Fields beyond the
// sixth are ignored.
bool ParseEqPresetFields(const std::vector<std::wstring>& fields, EqPresetFields& preset, std::wstring* why = nullptr);

}  // namespace vel::panel
