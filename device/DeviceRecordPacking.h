#pragma once
// Record routines of the register shadow: the fixed device defaults, the
// equaliser preset slots and the 3D bytes. They work on memory only; nothing
// is sent to the device. Results: 0 for success; a rejected call returns a
// non-zero code and leaves its output (image, record or block) unchanged.
#include <cstddef>
#include <cstdint>
#include <span>

#include "device/DeviceRecords.h"
#include "device/DeviceRegisterShadow.h"

namespace vel {

// The main window's block of fixed device defaults. Only its default
// equaliser record is ever read; it is valid once LoadDeviceDefaults has
// filled the block.
struct DeviceDefaultBlock {
  EqBandRecord eqRecord{};
  bool filled = false;
};

// Copies DefaultChipImage into the first 256 bytes of `image` (the register
// shadow, or an image of at least 256 bytes) and stores the default
// equaliser record in the block.
// 0; 1 the image is shorter than 256 bytes (nothing copied, block unchanged).
int LoadDeviceDefaults(DeviceDefaultBlock& block, std::span<std::uint8_t> image);

// Copies the block's default equaliser record out.
// 0; 1 the block has not been filled by LoadDeviceDefaults.
int GetDefaultEqRecord(const DeviceDefaultBlock& block, EqBandRecord& record);

// The 3D record held by DefaultChipImage: flagA = bit 7 and fbm = bit 6 of
// byte 0xA1, left alpha / beta = high / low nibble of byte 0xE7, right alpha /
// beta those of byte 0xE8. Always 0.
int GetDefault3DRecord(Effect3DRecord& record);

// Preset slot of 16 bytes at `slotOffset`:
//   0      gain[0] bits 0-7
//   1      gain[0] bits 8-11 in bits 0-3; gain[1] bits 0-3 in bits 4-7
//   2      gain[1] bits 4-11
//   3..5   gain[2] and gain[3] as bytes 0..2
//   6      gain[4] bits 0-7
//   7      gain[4] bits 8-11 in bits 0-3; bit 4 flagD, 5 flagB, 6 flagC, 7 flagA
//   8-13   0
//   14     extra
//   15     extra with bit 7 replaced by flagE
// Gains keep their 12 significant bits; each flag is stored as set when
// non-zero. PackEqRecord clears the slot and writes it; UnpackEqRecord reads
// it back (flags as 0 or 1).
// 0; 1 the offset is not one of the four preset slots (0x100, 0x110, 0x120,
// 0x130) or the slot does not lie within the image.
int PackEqRecord(std::span<std::uint8_t> image, const EqBandRecord& record,
                 std::size_t slotOffset);
int UnpackEqRecord(std::span<const std::uint8_t> image, EqBandRecord& record,
                   std::size_t slotOffset);

// The byte of one side's two 3D values, as the image and registers 0x18B and
// 0x18C hold it: alpha in the high nibble, beta in the low one (alpha shifted
// left 4 and cut to 8 bits, or'ed with beta's low 4 bits). For values 0..15
// that is alpha x 16 + beta; the operations that refuse larger values check
// them with Is3DValue first.
constexpr std::uint8_t Pack3DValues(std::uint8_t alpha, std::uint8_t beta) {
  return static_cast<std::uint8_t>((alpha << 4) | (beta & 0x0F));
}
constexpr bool Is3DValue(std::uint8_t value) { return value <= 15; }

// Image bytes 0xA1 (bit 7 flagA, bit 6 fbm, other bits kept), 0xE7
// (leftAlpha x 16 + leftBeta) and 0xE8 (rightAlpha x 16 + rightBeta).
// Pack3DRecord: 0; 1 the image is shorter than 0xE9 bytes; 2 an alpha or beta
// value is above 15 (nothing written).
// Unpack3DRecord: 0 (flags as 0 or 1, values 0..15); 1 the image is too short.
int Pack3DRecord(std::span<std::uint8_t> image, const Effect3DRecord& record);
int Unpack3DRecord(std::span<const std::uint8_t> image, Effect3DRecord& record);

} // namespace vel
