#pragma once
// The device's HID command report and its commands. Every command is one
// output report of the interface's full output report length; bytes 5 and on
// carry no meaning and are sent as zero.
#include <cstddef>
#include <cstdint>

namespace vel {

struct HidCommandReport {
  uint8_t reportId;  // always 0
  uint8_t marker;    // 0x60 (0 in the empty report)
  uint8_t argument1;
  uint8_t argument2;
  uint8_t command;
};
static_assert(sizeof(HidCommandReport) == 5);

constexpr uint8_t kHidReportMarker = 0x60;

constexpr uint8_t kHidCommandSelectRegister = 0x10; // args: register low, high
constexpr uint8_t kHidCommandWriteData = 0x20;      // args: value, 0x01
constexpr uint8_t kHidCommandReadGpio = 0x30;       // args: 0, 0
constexpr uint8_t kHidCommandWriteGpio = 0x3C;      // args: GPIO 0-7, 0xFF; GPIO 8/9 in bits 0/1
constexpr uint8_t kHidWriteDataArgument = 0x01;
constexpr uint8_t kHidWriteGpioArgument = 0xFF;

// Every command writes bytes 0 to 4 of the output report.
constexpr size_t kHidMinOutputReportLength = sizeof(HidCommandReport);
// A register read takes byte 2 of the input report.
constexpr size_t kHidMinRegisterInputLength = 3;
// The GPIO operations need output and input reports longer than 4 bytes.
constexpr size_t kHidMinGpioReportLength = 5;

constexpr size_t kGpioCount = 10;
// GPIO state: element n for GPIO n, each 0 or 1.
using GpioState = uint8_t[kGpioCount];

inline HidCommandReport MakeSelectRegisterReport(uint16_t reg) {
  return {0, kHidReportMarker, static_cast<uint8_t>(reg & 0xFF), static_cast<uint8_t>(reg >> 8),
          kHidCommandSelectRegister};
}
inline HidCommandReport MakeWriteDataReport(uint8_t value) {
  return {0, kHidReportMarker, value, kHidWriteDataArgument, kHidCommandWriteData};
}
inline HidCommandReport MakeReadGpioReport() {
  return {0, kHidReportMarker, 0, 0, kHidCommandReadGpio};
}
inline HidCommandReport MakeEmptyReport() { return {0, 0, 0, 0, 0}; }

} // namespace vel
