#pragma once
// Control of the audio filter driver through the control device it creates
// for each attached device, "\\.\Class#Pellusk&VVVV&PPPP" (vendor and product
// ID, four upper-case hexadecimal digits each). SelectFilterDevice sets the
// process's one filter-device path; every other operation opens that path,
// issues one request and closes the handle again. Until a device is selected
// every operation fails with 1 without touching the platform.
#include <windows.h>

#include <cstdint>
#include <string>

namespace vel {

// Control codes (METHOD_BUFFERED, FILE_ANY_ACCESS).
constexpr DWORD kFilterIoctlGetValue = 0x00223028; // device type 0x0022, function 0xC0A
constexpr DWORD kFilterIoctlSetValue = 0x08232008; // 0x0823, 0x802
constexpr DWORD kFilterIoctlCommand = 0x08232000;  // 0x0823, 0x800
constexpr DWORD kFilterIoctlSetBlock = 0x00223140; // 0x0022, 0xC50
constexpr DWORD kFilterIoctlGetState = 0x00223190; // 0x0022, 0xC64

constexpr size_t kFilterBlockBytes = 64;        // sixteen 32-bit floats
constexpr size_t kFilterSetBlockRequestBytes = 72;

// The control device name for a vendor and product ID.
std::wstring FilterDevicePathFor(uint16_t vendorId, uint16_t productId);

// Sets the filter-device path and tests that it opens. 0 when the control
// device opens (the filter driver is attached to the device), 1 when not.
int SelectFilterDevice(uint16_t vendorId, uint16_t productId);

// The selected path; empty before the first SelectFilterDevice.
std::wstring SelectedFilterDevicePath();
// Forgets the selected path (operations then fail with 1 again).
void ForgetFilterDevice();

// Input u16 1, u16 selector, u32 *value; the value comes back in bytes 4-7.
// 0 (value set); 1 the control device does not open; 2 the request failed;
// 3 the driver returned no bytes (value unchanged).
int FilterGetValue(uint16_t selector, uint32_t* value);

// Input u32 value. 0; 1 does not open; 2 request failed.
int FilterSetValue(uint32_t value);

// Input u32 value. 0; 1 does not open; 2 request failed.
int FilterCommand(uint32_t value);

// 72 bytes: u32 0, u32 value, the 64-byte block (nullptr sends 64 zero bytes).
// 0; 1 does not open; 2 request failed.
int FilterSetBlock(uint32_t value, const void* block);

// Input u32 1, u32 0; the state comes back in bytes 4-7.
// 0 (state set); 1 does not open; 2 request failed.
int FilterGetState(uint32_t* state);

} // namespace vel
