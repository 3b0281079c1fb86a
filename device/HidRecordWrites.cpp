/*
 * Turns equaliser and 3D records into ordered single-register writes on an open HID handle, each
 * function returning 0 or a code for the step that failed. The 3D record uses the
 * read-modify-write helper for its control register before it writes the two value registers. The
 * single-side writes share one range check before packing.
 */
#include "device/HidRecordWrites.h"

#include "device/DeviceRecordPacking.h"
#include "device/HidDevice.h"

namespace vel {
namespace {

// Any non-zero value sets the bit: flag 7 at bit 4 gives 0x10.
uint8_t Flag(uint32_t value, int bit) { return value ? static_cast<uint8_t>(1u << bit) : 0; }

int Write3DSide(HANDLE device, uint16_t reg, uint8_t alpha, uint8_t beta) {
  if (!Is3DValue(alpha) || !Is3DValue(beta)) return 1;
  return HidWriteRegister(device, reg, Pack3DValues(alpha, beta)) == 0 ? 0 : 2;
}

} // namespace

int HidUpdateRegisterBits(HANDLE device, uint16_t reg, uint8_t mask, bool set) {
  uint8_t value = 0;
  if (HidReadRegister(device, reg, &value) != 0) return 1;
  value = set ? static_cast<uint8_t>(value | mask) : static_cast<uint8_t>(value & ~mask);
  return HidWriteRegister(device, reg, value) == 0 ? 0 : 2;
}

int HidWriteEqRecord(HANDLE device, const EqBandRecord& record) {
  uint8_t values[10];
  for (int band = 0; band < 5; ++band) {
    values[2 * band] = static_cast<uint8_t>(record.gain[band] & 0xFF);
    values[2 * band + 1] = static_cast<uint8_t>((record.gain[band] >> 8) & 0x0F);
  }
  // values[9] already holds gain[4]'s bits 8-11 in its low nibble, so the flags are ORed in above
  // them: gain 0x456 with flags D and B gives 0x34.
  values[9] |= Flag(record.flagD, 4) | Flag(record.flagB, 5) | Flag(record.flagC, 6) |
               Flag(record.flagA, 7);
  for (int position = 1; position <= 10; ++position) {
    if (HidWriteRegister(device, static_cast<uint16_t>(kRegEqBandFirst + position - 1),
                         values[position - 1]) != 0)
      return position;
  }
  return 0;
}

int HidWrite3DRecord(HANDLE device, const Effect3DRecord& record) {
  // The helper's codes 1 and 2 pass through unchanged as the record's codes 1 and 2.
  if (int rc = HidUpdateRegisterBits(device, kReg3DControl, 0x01, record.fbm != 0)) return rc;
  // The record is written as it is: values above 15 are cut to their byte.
  if (HidWriteRegister(device, kReg3DLeft, Pack3DValues(record.leftAlpha, record.leftBeta)) != 0) return 3;
  if (HidWriteRegister(device, kReg3DRight, Pack3DValues(record.rightAlpha, record.rightBeta)) != 0)
    return 4;
  return 0;
}

int HidWrite3DLeft(HANDLE device, uint8_t alpha, uint8_t beta) {
  return Write3DSide(device, kReg3DLeft, alpha, beta);
}

int HidWrite3DRight(HANDLE device, uint8_t alpha, uint8_t beta) {
  return Write3DSide(device, kReg3DRight, alpha, beta);
}

} // namespace vel
