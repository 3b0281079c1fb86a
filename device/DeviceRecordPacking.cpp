/*
 * Converts between the equaliser and 3D records and their byte layout in the register shadow, and
 * seeds the shadow from the chip image. LoadDeviceDefaults must run before GetDefaultEqRecord
 * yields a record; the block's filled flag carries that order. Each routine checks the image
 * length, the slot offset and, for 3D, the value ranges before it writes anything, so a rejected
 * call leaves its image and record unchanged. Packing followed by unpacking returns the same gains
 * for 12-bit values, and returns flags normalised to 0 or 1.
 */
#include "device/DeviceRecordPacking.h"

#include <algorithm>

#include "device/DefaultChipImage.h"

namespace vel {
namespace {

// Any non-zero flag, such as 0x80000000 or 0x100, becomes exactly one bit, so a wide flag value
// never spills into the neighbouring bits.
constexpr std::uint8_t Bit(std::uint32_t flag, int bit) {
  return flag ? static_cast<std::uint8_t>(1u << bit) : 0;
}
// Yields only 0 or 1, which is why unpacked flags come back normalised.
constexpr std::uint32_t FlagOf(std::uint8_t byte, int bit) { return (byte >> bit) & 1u; }

constexpr std::uint8_t Low8(std::uint16_t gain) { return static_cast<std::uint8_t>(gain & 0xFF); }
// Only bits 8-11 survive, so a gain of 0xF400 contributes 0x4 and its bits 12-15 are dropped.
constexpr std::uint8_t High4(std::uint16_t gain) {
  return static_cast<std::uint8_t>((gain >> 8) & 0x0F);
}

// The offset test runs first and admits only offsets up to 0x130, so the sum that follows cannot
// wrap, even for the largest size_t offset.
bool SlotFits(std::size_t imageSize, std::size_t slotOffset) {
  return IsEqPresetSlotOffset(slotOffset) && slotOffset + kEqPresetSlotSize <= imageSize;
}

// This evaluates to 0xE8 + 1 = 0xE9, the length an image needs to hold all three 3D bytes.
constexpr std::size_t k3DImageEnd = std::max({kImage3DFlags, kImage3DLeft, kImage3DRight}) + 1;

} // namespace

int LoadDeviceDefaults(DeviceDefaultBlock& block, std::span<std::uint8_t> image) {
  // The length is checked before the copy, so a short image stays untouched and the block stays
  // unfilled.
  if (image.size() < DefaultChipImage.size()) return 1;
  std::copy(DefaultChipImage.begin(), DefaultChipImage.end(), image.begin());
  // The block's record comes from the constant, not from the image just copied.
  block.eqRecord = kDefaultEqBandRecord;
  block.filled = true;
  return 0;
}

int GetDefaultEqRecord(const DeviceDefaultBlock& block, EqBandRecord& record) {
  if (!block.filled) return 1;
  record = block.eqRecord;
  return 0;
}

int GetDefault3DRecord(Effect3DRecord& record) {
  // This reads the constant image and not the shadow, so later edits to the shadow do not change
  // it; it returns 0 because the image is 256 bytes long.
  return Unpack3DRecord(DefaultChipImage, record);
}

int PackEqRecord(std::span<std::uint8_t> image, const EqBandRecord& record,
                 std::size_t slotOffset) {
  if (!SlotFits(image.size(), slotOffset)) return 1;
  // The record is byte-packed, so its gain array may be misaligned; the gains are therefore copied
  // into an aligned local array before use.
  std::uint16_t g[5]; // copied: the record is byte-packed
  std::copy(std::begin(record.gain), std::end(record.gain), g);
  // Zero-initialised, so bytes 8-13 are written as 0 whatever the image held there before.
  std::uint8_t slot[kEqPresetSlotSize] = {};
  // Each pair of gains shares three bytes; for example, 0xABC and 0x123 give 0xBC, 0x3A and 0x12.
  for (int pair = 0; pair < 2; ++pair) {
    const std::uint16_t first = g[2 * pair];
    const std::uint16_t second = g[2 * pair + 1];
    slot[3 * pair] = Low8(first);
    slot[3 * pair + 1] = static_cast<std::uint8_t>(High4(first) | ((second & 0x0F) << 4));
    slot[3 * pair + 2] = static_cast<std::uint8_t>((second >> 4) & 0xFF);
  }
  slot[6] = Low8(g[4]);
  // For example, gain 0x789 with only flagD set gives byte 6 = 0x89 and byte 7 = 0x17.
  slot[7] = static_cast<std::uint8_t>(High4(g[4]) | Bit(record.flagD, 4) | Bit(record.flagB, 5) |
                                      Bit(record.flagC, 6) | Bit(record.flagA, 7));
  slot[14] = record.extra;
  // For example, extra 0xFF with flagE clear gives byte 14 = 0xFF and byte 15 = 0x7F;
  // UnpackEqRecord takes extra from byte 14 alone.
  slot[15] = static_cast<std::uint8_t>((record.extra & 0x7F) | Bit(record.flagE, 7));
  // The slot reaches the image in a single copy, made only after validation has passed.
  std::copy(std::begin(slot), std::end(slot), image.begin() + slotOffset);
  return 0;
}

int UnpackEqRecord(std::span<const std::uint8_t> image, EqBandRecord& record,
                   std::size_t slotOffset) {
  if (!SlotFits(image.size(), slotOffset)) return 1;
  const std::uint8_t* slot = image.data() + slotOffset;
  EqBandRecord out{};
  for (int pair = 0; pair < 2; ++pair) {
    const std::uint8_t* p = slot + 3 * pair;
    // This reverses the packing: bytes 0xBC, 0x3A and 0x12 give 0xABC and 0x123.
    out.gain[2 * pair] = static_cast<std::uint16_t>(p[0] | ((p[1] & 0x0F) << 8));
    out.gain[2 * pair + 1] = static_cast<std::uint16_t>((p[1] >> 4) | (p[2] << 4));
  }
  out.gain[4] = static_cast<std::uint16_t>(slot[6] | ((slot[7] & 0x0F) << 8));
  out.flagD = FlagOf(slot[7], 4);
  out.flagB = FlagOf(slot[7], 5);
  out.flagC = FlagOf(slot[7], 6);
  out.flagA = FlagOf(slot[7], 7);
  out.extra = slot[14];
  out.flagE = FlagOf(slot[15], 7);
  record = out;
  return 0;
}

int Pack3DRecord(std::span<std::uint8_t> image, const Effect3DRecord& record) {
  // Length is checked before the values, so a short image with bad values returns 1, not 2.
  if (image.size() < k3DImageEnd) return 1;
  if (!Is3DValue(record.leftAlpha) || !Is3DValue(record.leftBeta) || !Is3DValue(record.rightAlpha) ||
      !Is3DValue(record.rightBeta))
    return 2;
  std::uint8_t& flags = image[kImage3DFlags];
  // Bits 0-5 of byte 0xA1 are kept; for example, 0x7B with flagA 1 and fbm 0 becomes 0x3B | 0x80 =
  // 0xBB.
  flags = static_cast<std::uint8_t>((flags & 0x3F) | Bit(record.flagA, 7) | Bit(record.fbm, 6));
  // For example, alpha 10 and beta 3 give 0xA3.
  image[kImage3DLeft] = Pack3DValues(record.leftAlpha, record.leftBeta);
  image[kImage3DRight] = Pack3DValues(record.rightAlpha, record.rightBeta);
  return 0;
}

int Unpack3DRecord(std::span<const std::uint8_t> image, Effect3DRecord& record) {
  if (image.size() < k3DImageEnd) return 1;
  const std::uint8_t flags = image[kImage3DFlags];
  const std::uint8_t left = image[kImage3DLeft];
  const std::uint8_t right = image[kImage3DRight];
  record.flagA = FlagOf(flags, 7);
  record.fbm = FlagOf(flags, 6);
  // Nibbles are always 0..15, so unpacking needs no range check.
  record.leftAlpha = static_cast<std::uint8_t>(left >> 4);
  record.leftBeta = static_cast<std::uint8_t>(left & 0x0F);
  record.rightAlpha = static_cast<std::uint8_t>(right >> 4);
  record.rightBeta = static_cast<std::uint8_t>(right & 0x0F);
  return 0;
}

} // namespace vel
