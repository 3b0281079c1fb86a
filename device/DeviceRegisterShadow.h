#pragma once
// The control panel's image of the device registers: 2,048 bytes, every byte
// 0xFF at start-up, then the chip's built-in configuration image in bytes 0
// to 255 (DefaultChipImage), the four equaliser preset slots at 0x100 to
// 0x13F and the 3D settings in bytes 0xA1, 0xE7 and 0xE8. The shadow is never
// sent to the device as a whole; the record routines of
// device/DeviceRecordPacking.h read and write its slots and bytes.
#include <array>
#include <cstddef>
#include <cstdint>

namespace vel {

constexpr std::size_t kDeviceRegisterShadowSize = 2048;
using DeviceRegisterShadow = std::array<std::uint8_t, kDeviceRegisterShadowSize>;

// Value of every shadow byte before the chip image is copied in.
constexpr std::uint8_t kShadowFillByte = 0xFF;

// Size of the chip's configuration image, the first bytes of the shadow.
constexpr std::size_t kChipImageSize = 256;

// Equaliser preset slots: 16 bytes each, preset n (1..4) at
// 0x100 + 16 x (n - 1).
constexpr std::size_t kEqPresetCount = 4;
constexpr std::size_t kEqPresetSlotSize = 16;
constexpr std::size_t kEqPresetSlotFirst = 0x100;

// Slot offset of the preset with index 0..3 (S1..S4). Callers pass only those
// indices; the packing routines reject any other offset.
constexpr std::size_t EqPresetSlotOffset(std::size_t presetIndex) {
  return kEqPresetSlotFirst + kEqPresetSlotSize * presetIndex;
}

// True for the four slot offsets 0x100, 0x110, 0x120 and 0x130 only.
constexpr bool IsEqPresetSlotOffset(std::size_t offset) {
  return offset >= kEqPresetSlotFirst && (offset - kEqPresetSlotFirst) % kEqPresetSlotSize == 0 &&
         (offset - kEqPresetSlotFirst) / kEqPresetSlotSize < kEqPresetCount;
}

// Image bytes of the 3D settings.
constexpr std::size_t kImage3DFlags = 0xA1; // bit 7 flagA, bit 6 FBM
constexpr std::size_t kImage3DLeft = 0xE7;  // left alpha << 4 | left beta
constexpr std::size_t kImage3DRight = 0xE8; // right alpha << 4 | right beta

} // namespace vel
