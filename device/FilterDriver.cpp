/*
 * Keeps one process-wide control-device path and turns each filter operation into a single
 * buffered request on it. SelectFilterDevice formats the path from the vendor and product ID and
 * stores it even when the open test fails. Every other call goes through Request, which opens that
 * path, sends the request through the current device table and closes the handle on return.
 * Buffers are packed with memcpy in the host's byte order. With an empty path, before any
 * selection or after ForgetFilterDevice, Request fails with 1 without opening anything.
 */
#include "device/FilterDriver.h"

#include <cstring>

#include "support/DeviceApi.h"

namespace vel {
namespace {

// A function-local static, so the path exists on first use and is shared by every function here.
std::wstring& FilterPath() {
  static std::wstring path;
  return path;
}

HANDLE OpenFilterDevice(const std::wstring& path) {
  // An empty path means nothing is selected; returning here keeps the platform untouched.
  if (path.empty()) return nullptr;
  return OpenDevicePath(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, 0);
}

// Opens the selected control device, issues one request and closes it.
// Returns 1 when the device does not open, 2 when the request fails, else 0.
int Request(DWORD code, void* input, DWORD inputSize, void* output, DWORD outputSize,
            DWORD* returned) {
  // DeviceHandle closes the device on every return, failed request included.
  DeviceHandle device(OpenFilterDevice(FilterPath()));
  if (!device) return 1;
  DWORD bytes = 0;
  BOOL ok = CurrentDeviceApi().DeviceIoControl(device.Get(), code, input, inputSize, output,
                                               outputSize, &bytes, nullptr);
  if (returned) *returned = bytes;
  return ok ? 0 : 2;
}

// memcpy lets the values land at any byte offset without alignment concerns.
void PutU16(uint8_t* at, uint16_t v) { std::memcpy(at, &v, 2); }
void PutU32(uint8_t* at, uint32_t v) { std::memcpy(at, &v, 4); }
uint32_t GetU32(const uint8_t* at) {
  uint32_t v;
  std::memcpy(&v, at, 4);
  return v;
}

} // namespace

std::wstring FilterDevicePathFor(uint16_t vendorId, uint16_t productId) {
  wchar_t path[64];
  // %.4X pads to four upper-case digits, so 0x1D becomes "001D"; the longest result is 27
  // characters.
  _snwprintf(path, 64, L"\\\\.\\Class#Pellusk&%.4X&%.4X", vendorId, productId);
  // _snwprintf does not terminate a truncated result, so the last element is forced to zero.
  path[63] = 0;
  return path;
}

int SelectFilterDevice(uint16_t vendorId, uint16_t productId) {
  // Stored before the open test, so a failed selection still replaces the previous path.
  FilterPath() = FilterDevicePathFor(vendorId, productId);
  DeviceHandle device(OpenFilterDevice(FilterPath()));
  return device ? 0 : 1;
}

std::wstring SelectedFilterDevicePath() { return FilterPath(); }

void ForgetFilterDevice() { FilterPath().clear(); }

int FilterGetValue(uint16_t selector, uint32_t* value) {
  // The same buffer is input and output, so the reply overwrites bytes 4-7; selector 0x0203 is
  // sent as bytes 03 02.
  uint8_t buffer[8] = {};
  PutU16(buffer, 1);
  PutU16(buffer + 2, selector);
  PutU32(buffer + 4, value ? *value : 0);
  DWORD returned = 0;
  int result = Request(kFilterIoctlGetValue, buffer, sizeof(buffer), buffer, sizeof(buffer),
                       &returned);
  if (result != 0) return result;
  // No bytes back means no answer, so *value is left as it was.
  if (returned == 0) return 3;
  if (value) *value = GetU32(buffer + 4);
  return 0;
}

int FilterSetValue(uint32_t value) {
  uint8_t buffer[4];
  PutU32(buffer, value);
  return Request(kFilterIoctlSetValue, buffer, sizeof(buffer), nullptr, 0, nullptr);
}

int FilterCommand(uint32_t value) {
  uint8_t buffer[4];
  PutU32(buffer, value);
  return Request(kFilterIoctlCommand, buffer, sizeof(buffer), nullptr, 0, nullptr);
}

int FilterSetBlock(uint32_t value, const void* block) {
  // Zero-filled, so bytes 0-3 stay 0 and a null block sends 64 zero bytes; 8 + 64 gives the 72
  // bytes.
  uint8_t buffer[kFilterSetBlockRequestBytes] = {};
  PutU32(buffer + 4, value);
  if (block) std::memcpy(buffer + 8, block, kFilterBlockBytes);
  return Request(kFilterIoctlSetBlock, buffer, sizeof(buffer), nullptr, 0, nullptr);
}

int FilterGetState(uint32_t* state) {
  uint8_t buffer[8] = {};
  // Bytes 4-7 start as zero, so they still read 0 if the driver writes nothing there.
  PutU32(buffer, 1);
  int result = Request(kFilterIoctlGetState, buffer, sizeof(buffer), buffer, sizeof(buffer),
                       nullptr);
  if (result != 0) return result;
  if (state) *state = GetU32(buffer + 4);
  return 0;
}

} // namespace vel
