#pragma once
// Record-level register writes for the equaliser and the 3D stage. None of
// them sends the empty report; their callers end the sequence.
#include <windows.h>

#include <cstdint>

#include "device/DeviceRecords.h"

namespace vel {

// Read-modify-write of one register: the bits of `mask` set (or cleared),
// the others kept as read. 0; 1 the read failed; 2 the write failed.
int HidUpdateRegisterBits(HANDLE device, uint16_t reg, uint8_t mask, bool set);

// Registers 0x120 to 0x129 in order; 0x129 carries gain[4] bits 8-11 and the
// flags D, B, C, A in bits 4 to 7. Returns 0, or the position (1..10) of the
// first failing register write; the later registers are not written.
int HidWriteEqRecord(HANDLE device, const EqBandRecord& record);

// Read-modify-write of 0x18A (bit 0 = FBM, other bits kept), then 0x18B and
// 0x18C. 0; 1 read of 0x18A failed; 2 write of 0x18A failed;
// 3 write of 0x18B failed; 4 write of 0x18C failed.
int HidWrite3DRecord(HANDLE device, const Effect3DRecord& record);

// 0x18B (left) / 0x18C (right) = alpha x 16 + beta. 0; 1 alpha or beta above
// 15 (nothing sent); 2 the register write failed.
int HidWrite3DLeft(HANDLE device, uint8_t alpha, uint8_t beta);
int HidWrite3DRight(HANDLE device, uint8_t alpha, uint8_t beta);

} // namespace vel
