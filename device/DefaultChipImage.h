#pragma once
// The audio chip's built-in 256-byte configuration image. It is copied into
// the first 256 bytes of the register shadow at start-up; the program reads
// only its 3D defaults (bytes 0xA1, 0xE7, 0xE8), the other bytes are carried
// along unread (among them the USB vendor and product ID, little-endian at
// bytes 24 and 26, and the product and manufacturer strings from bytes 34 and
// 62).
#include <array>
#include <cstdint>

#include "device/DeviceRegisterShadow.h"

namespace vel {

extern const std::array<std::uint8_t, kChipImageSize> DefaultChipImage;

} // namespace vel
