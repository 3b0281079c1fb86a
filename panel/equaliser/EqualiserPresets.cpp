/*
 * Keeps four equaliser preset slots in the register shadow and checks profile preset fields.
 * InitEqPresets must run first: it fills the shadow, loads the defaults and packs the default
 * record into every slot, before single slots are stored or unpacked by index.
 */
#include "panel/equaliser/EqualiserPresets.h"

#include <windows.h>

#include "panel/equaliser/EqualiserGain.h"
#include "ui/SysUtils.h"

namespace vel::panel {

namespace {
bool ValidIndex(int presetIndex) { return presetIndex >= 0 && presetIndex < static_cast<int>(kEqPresetCount); }
}  // namespace

int InitEqPresets(DeviceRegisterShadow& shadow, DeviceDefaultBlock& defaults, EqBandRecord& record) {
  shadow.fill(kShadowFillByte);
  if (LoadDeviceDefaults(defaults, shadow) != 0) return 1;
  if (GetDefaultEqRecord(defaults, record) != 0) return 1;
  for (std::size_t i = 0; i < kEqPresetCount; ++i) PackEqRecord(shadow, record, EqPresetSlotOffset(i));
  return 0;
}

int StoreEqPresetSlot(DeviceRegisterShadow& shadow, EqBandRecord& record, int presetIndex) {
  if (!ValidIndex(presetIndex)) return 1;
  // flagE is written into the caller's record before packing, so it stays changed even when
  // packing fails.
  record.flagE = presetIndex == 3 ? 1 : 0;
  return PackEqRecord(shadow, record, EqPresetSlotOffset(presetIndex)) == 0 ? 0 : 1;
}

int UnpackEqPresetSlot(const DeviceRegisterShadow& shadow, EqBandRecord& record, int presetIndex) {
  if (!ValidIndex(presetIndex)) return 1;
  return UnpackEqRecord(shadow, record, EqPresetSlotOffset(presetIndex)) == 0 ? 0 : 1;
}

bool ParseEqPresetFields(const std::vector<std::wstring>& fields, EqPresetFields& preset, std::wstring* why) {
  if (fields.size() < static_cast<std::size_t>(kEqPresetFieldCount)) {
    if (why) *why = L"has " + std::to_wstring(fields.size()) + L" of 6 fields";
    return false;
  }
  // Parsing into a local copy leaves `preset` untouched when a later gain is rejected.
  EqPresetFields parsed;
  for (int b = 0; b < kEqBandCount; ++b) {
    const int value = StrToInt(fields[b]);
    // 0x1000 gives 4096 and fails the upper bound; the test expects "0xFFFFFFFF" to come back as
    // -1 and fail the lower one.
    if (value < 0 || value > kEqGainMax) {
      if (why) *why = L"gain " + fields[b] + L" of band " + std::to_wstring(b + 1) + L" is outside 0..0xFFF";
      return false;
    }
    parsed.gain[b] = static_cast<uint16_t>(value);
  }
  parsed.eqEnable = StrToInt(fields[kEqBandCount]);
  preset = parsed;
  return true;
}

}  // namespace vel::panel
