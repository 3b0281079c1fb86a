#pragma once
// The equaliser and 3D records that the HID record writes send to the
// device. The control panel's equaliser and 3D pages keep and edit them.
#include <cstdint>

namespace vel {

#pragma pack(push, 1)
// Byte-packed, fields in this order.
struct EqBandRecord {
  uint16_t gain[5]; // 12 significant bits, 1024 = flat; 60, 300, 1200, 3600, 12000 Hz
  uint32_t flagA;   // 1 = equaliser bypassed; register 0x129 bit 7
  uint32_t flagB;   // register 0x129 bit 5
  uint32_t flagC;   // register 0x129 bit 6
  uint32_t flagD;   // register 0x129 bit 4
  uint8_t extra;    // preset slot byte 14; never sent
  uint32_t flagE;   // preset slot byte 15 bit 7; never sent
};
#pragma pack(pop)
static_assert(sizeof(EqBandRecord) == 31);

struct Effect3DRecord {
  uint32_t flagA;     // configuration image byte 0xA1 bit 7; never sent
  uint32_t fbm;       // register 0x18A bit 0
  uint8_t leftAlpha;  // 0..15, register 0x18B bits 4-7
  uint8_t leftBeta;   // 0..15, register 0x18B bits 0-3
  uint8_t rightAlpha; // 0..15, register 0x18C bits 4-7
  uint8_t rightBeta;  // 0..15, register 0x18C bits 0-3
};

// The built-in default equaliser record: flat gains, flags A, B, C set.
constexpr EqBandRecord kDefaultEqBandRecord{{1024, 1024, 1024, 1024, 1024}, 1, 1, 1, 0, 0, 1};

// Registers of the equaliser and 3D stage.
constexpr uint16_t kRegEqOn = 0x100;        // bit 2
constexpr uint16_t kRegEqBandFirst = 0x120; // 0x120..0x129, two per band
constexpr uint16_t kReg3DControl = 0x18A;   // bit 0 FBM, bit 6 3D on, bit 7 3D-EN
constexpr uint16_t kReg3DLeft = 0x18B;      // alpha << 4 | beta
constexpr uint16_t kReg3DRight = 0x18C;

} // namespace vel
