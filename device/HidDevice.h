#pragma once
// The device's vendor HID interface: finding and opening it, and the register
// and GPIO commands over it. Callers open the interface for each operation
// (OpenHidDevice), run their commands, end the sequence with
// HidSendEmptyReport and close the handle (vel::CloseDeviceHandle or
// vel::DeviceHandle). Every call to the platform goes through the current
// device table (support/DeviceApi.h). Results: 0 for success, else the code
// of the failing step; nothing is logged or retried.
#include <windows.h>

#include <cstdint>

#include "device/HidCommandReport.h"
#include "support/DeviceApi.h"

namespace vel {

// The first present HID interface whose attributes carry these IDs, opened
// for reading and writing; nullptr when none opens. The caller closes it.
HANDLE OpenHidDevice(uint16_t vendorId, uint16_t productId);
// The same, held by an owner that closes it on every path (empty when none
// opens).
DeviceHandle OpenHidDeviceHandle(uint16_t vendorId, uint16_t productId);

// Report lengths from the interface's HID capabilities; 0 when the
// capabilities cannot be read. Asked again before every command.
unsigned GetOutputReportLength(HANDLE device);
unsigned GetInputReportLength(HANDLE device);

// Select report, then data report.
// 0; 1 no usable output report length (0, or shorter than 5 bytes);
// 2 select report failed; 3 data report failed.
int HidWriteRegister(HANDLE device, uint16_t reg, uint8_t value);

// Select report, then an input report whose byte 2 is the value.
// 0 (value set); 1 no usable output report length; 2 select report failed;
// 3 no usable input report length (0, or shorter than 3 bytes);
// 4 input report failed (value unchanged).
int HidReadRegister(HANDLE device, uint16_t reg, uint8_t* value);

// 0; 1 no output report length; 2 output report not longer than 4 bytes;
// 3 report failed.
int HidSetGpio(HANDLE device, const uint8_t state[kGpioCount]);

// 0 (state filled, each element 0 or 1); 1 no output report length;
// 2 output report not longer than 4 bytes; 3 request failed;
// 4 no input report length; 5 input report not longer than 4 bytes;
// 6 input report failed.
int HidGetGpio(HANDLE device, uint8_t state[kGpioCount]);

// Ends a command sequence: a report whose bytes 0 to 4 are zero.
// 0; 1 no usable output report length; 2 report failed.
int HidSendEmptyReport(HANDLE device);

} // namespace vel
