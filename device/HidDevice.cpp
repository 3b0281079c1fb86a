/*
 * Finds the vendor HID interface by enumerating present HID device interfaces and matching their
 * vendor and product IDs. Each command is a five-byte record padded with zeros to the interface's
 * output report length, which is read from its capabilities before every command. Reads send a
 * select or read-GPIO report first, then fetch an input report and take the answer from byte 2,
 * plus byte 3 for GPIO 8 and 9. All platform calls go through CurrentDeviceApi(), and each failing
 * step returns its own code.
 */
#include "device/HidDevice.h"


#include <cstring>
#include <vector>

#include "support/DeviceApi.h"

namespace vel {
namespace {

enum class ReportKind { Output, Input };

unsigned ReportLength(HANDLE device, ReportKind kind) {
  const DeviceApi& api = CurrentDeviceApi();
  // The preparsed data is freed before the status is checked, so it is released on both paths. A
  // result of 0 stands for no usable length.
  PHIDP_PREPARSED_DATA preparsed = nullptr;
  if (!api.HidD_GetPreparsedData(device, &preparsed)) return 0;
  HIDP_CAPS caps{};
  NTSTATUS status = api.HidP_GetCaps(preparsed, &caps);
  api.HidD_FreePreparsedData(preparsed);
  if (status != HIDP_STATUS_SUCCESS) return 0;
  return kind == ReportKind::Output ? caps.OutputReportByteLength : caps.InputReportByteLength;
}

// A zero-filled report of the interface's length whose first five bytes are
// the command.
std::vector<uint8_t> BuildReport(unsigned length, const HidCommandReport& command) {
  // Callers first check that length is at least sizeof(HidCommandReport), since the whole command
  // is copied in.
  std::vector<uint8_t> report(length, 0);
  std::memcpy(report.data(), &command, sizeof(command));
  return report;
}

bool SendReport(HANDLE device, std::vector<uint8_t>& report) {
  return CurrentDeviceApi().HidD_SetOutputReport(device, report.data(),
                                                 static_cast<ULONG>(report.size())) != FALSE;
}

// Reads an input report into a zero-filled buffer (byte 0, the report ID 0,
// is sent as the report ID).
bool ReadReport(HANDLE device, std::vector<uint8_t>& report) {
  return CurrentDeviceApi().HidD_GetInputReport(device, report.data(),
                                                static_cast<ULONG>(report.size())) != FALSE;
}

} // namespace

HANDLE OpenHidDevice(uint16_t vendorId, uint16_t productId) {
  const DeviceApi& api = CurrentDeviceApi();
  GUID hidGuid{};
  api.HidD_GetHidGuid(&hidGuid);
  HDEVINFO list =
      api.SetupDiGetClassDevsW(&hidGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
  // Both values are treated as a failed enumeration.
  if (list == INVALID_HANDLE_VALUE || list == nullptr) return nullptr;

  HANDLE found = nullptr;
  // Ends when enumeration reports no interface at this index.
  for (DWORD index = 0;; ++index) {
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    interfaceData.cbSize = sizeof(SP_DEVICE_INTERFACE_DATA); // 28
    if (!api.SetupDiEnumDeviceInterfaces(list, nullptr, &hidGuid, index, &interfaceData)) break;

    DWORD required = 0;
    // This call passes no buffer and only learns the required size; its failure return is
    // expected.
    api.SetupDiGetDeviceInterfaceDetailW(list, &interfaceData, nullptr, 0, &required, nullptr);
    if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
    // Whole DWORDs, so the detail record is aligned whatever its size.
    std::vector<DWORD> storage((required + sizeof(DWORD) - 1) / sizeof(DWORD) + 1, 0);
    auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_W>(storage.data());
    // cbSize is the fixed record size, not the buffer size; the buffer size is passed as required.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W); // 6 in a 32-bit program
    if (!api.SetupDiGetDeviceInterfaceDetailW(list, &interfaceData, detail, required, nullptr,
                                              nullptr))
      continue;

    HANDLE device = OpenDevicePath(detail->DevicePath, GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, FILE_FLAG_OVERLAPPED);
    // An interface that will not open is skipped, and the search goes on.
    if (device == nullptr) continue;

    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof(attributes);
    // A handle is kept only on a match; every other handle is closed below.
    if (api.HidD_GetAttributes(device, &attributes) && attributes.ProductID == productId &&
        attributes.VendorID == vendorId) {
      found = device;
      break;
    }
    CloseDeviceHandle(device);
  }
  // The list is destroyed on every path after the loop; the found handle belongs to the caller.
  api.SetupDiDestroyDeviceInfoList(list);
  return found;
}

DeviceHandle OpenHidDeviceHandle(uint16_t vendorId, uint16_t productId) {
  return DeviceHandle(OpenHidDevice(vendorId, productId));
}

unsigned GetOutputReportLength(HANDLE device) { return ReportLength(device, ReportKind::Output); }

unsigned GetInputReportLength(HANDLE device) { return ReportLength(device, ReportKind::Input); }

int HidWriteRegister(HANDLE device, uint16_t reg, uint8_t value) {
  unsigned length = GetOutputReportLength(device);
  if (length < kHidMinOutputReportLength) return 1;
  std::vector<uint8_t> report = BuildReport(length, MakeSelectRegisterReport(reg));
  if (!SendReport(device, report)) return 2;
  HidCommandReport data = MakeWriteDataReport(value);
  // Reuses the select report's buffer: only bytes 0-4 change and the padding stays zero.
  std::memcpy(report.data(), &data, sizeof(data));
  if (!SendReport(device, report)) return 3;
  return 0;
}

int HidReadRegister(HANDLE device, uint16_t reg, uint8_t* value) {
  unsigned length = GetOutputReportLength(device);
  if (length < kHidMinOutputReportLength) return 1;
  {
    // Scoped, so the output buffer is released before the input report is read.
    std::vector<uint8_t> report = BuildReport(length, MakeSelectRegisterReport(reg));
    if (!SendReport(device, report)) return 2;
  }
  unsigned inputLength = GetInputReportLength(device);
  if (inputLength < kHidMinRegisterInputLength) return 3;
  std::vector<uint8_t> input(inputLength, 0);
  if (!ReadReport(device, input)) return 4;
  // A null value is allowed; the report is still read and then discarded.
  if (value) *value = input[2];
  return 0;
}

int HidSetGpio(HANDLE device, const uint8_t state[kGpioCount]) {
  unsigned length = GetOutputReportLength(device);
  // Unreadable capabilities (0) get a code of their own, separate from a short length.
  if (length == 0) return 1;
  if (length < kHidMinGpioReportLength) return 2;
  uint8_t low = 0;
  // Packs GPIO 0-7 into argument1 and GPIO 8 and 9 into the command's low bits. For example, GPIO
  // 0, 2 and 8 set give low 0x05 and command 0x3D.
  for (int n = 0; n < 8; ++n)
    if (state[n]) low |= static_cast<uint8_t>(1u << n);
  uint8_t high = 0;
  if (state[8]) high |= 0x01;
  if (state[9]) high |= 0x02;
  HidCommandReport command{0, kHidReportMarker, low, kHidWriteGpioArgument,
                           static_cast<uint8_t>(kHidCommandWriteGpio | high)};
  std::vector<uint8_t> report = BuildReport(length, command);
  return SendReport(device, report) ? 0 : 3;
}

int HidGetGpio(HANDLE device, uint8_t state[kGpioCount]) {
  unsigned length = GetOutputReportLength(device);
  if (length == 0) return 1;
  if (length < kHidMinGpioReportLength) return 2;
  {
    std::vector<uint8_t> report = BuildReport(length, MakeReadGpioReport());
    if (!SendReport(device, report)) return 3;
  }
  unsigned inputLength = GetInputReportLength(device);
  if (inputLength == 0) return 4;
  if (inputLength < kHidMinGpioReportLength) return 5;
  std::vector<uint8_t> input(inputLength, 0);
  if (!ReadReport(device, input)) return 6;
  // Unpacks the reverse way: byte 2 bits 0-7 give GPIO 0-7, and bits 0 and 1 of byte 3 give GPIO 8
  // and 9.
  for (int n = 0; n < 8; ++n) state[n] = (input[2] >> n) & 1;
  state[8] = input[3] & 1;
  state[9] = (input[3] >> 1) & 1;
  return 0;
}

int HidSendEmptyReport(HANDLE device) {
  unsigned length = GetOutputReportLength(device);
  if (length < kHidMinOutputReportLength) return 1;
  // The marker is zero too, so all five command bytes and the padding are zero.
  std::vector<uint8_t> report = BuildReport(length, MakeEmptyReport());
  return SendReport(device, report) ? 0 : 2;
}

} // namespace vel
