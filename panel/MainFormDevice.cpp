// The main window's calls into device access: the HID interface and the
// filter driver. Each call is also written to the window's journal.
#include <string>

#include "device/FilterDriver.h"
#include "device/HidDevice.h"
#include "device/HidGpioSequences.h"
#include "panel/AudioMainForm.h"

namespace vel::panel {

namespace {
void Call(const std::wstring& text) { JournalCall(text); }
std::wstring N(long long v) { return std::to_wstring(v); }
}  // namespace

// A failed open is journalled like any other call, because the journal entry is written before the
// attempt; INVALID_HANDLE_VALUE comes back as nullptr, so callers test only for null.
HANDLE TAudioMainForm::OpenHidDevice(WORD vid, WORD pid) {
  Call(L"OpenHidDevice(" + N(vid) + L"," + N(pid) + L")");
  HANDLE device = vel::OpenHidDevice(vid, pid);
  return device == INVALID_HANDLE_VALUE ? nullptr : device;
}

void TAudioMainForm::HidWriteRegister(HANDLE device, int address, int value) {
  Call(L"HidWriteRegister(" + N(address) + L"," + N(value) + L")");
  // The address is narrowed to 16 bits and the value to 8, so a value of 300 is sent as 44.
  vel::HidWriteRegister(device, (uint16_t)address, (uint8_t)value);
}

void TAudioMainForm::HidSendEmptyReport(HANDLE device) {
  Call(L"HidSendEmptyReport()");
  vel::HidSendEmptyReport(device);
}

void TAudioMainForm::HidSetGpio0(int high) {
  Call(L"HidSetGpio0(" + N(high) + L")");
  // Uses the form's stored vendor and product IDs, not an open handle.
  vel::HidSetGpio0(m_wVID, m_wPID, high);
}

void TAudioMainForm::FilterSetValue(int value) {
  Call(L"FilterSetValue(" + N(value) + L")");
  // A negative int turns into a large unsigned value, so -1 is sent as 4294967295.
  vel::FilterSetValue((uint32_t)value);
}

void TAudioMainForm::FilterCommand(int command) {
  Call(L"FilterCommand(" + N(command) + L")");
  vel::FilterCommand((uint32_t)command);
}

int TAudioMainForm::FilterSetBlock(int enable, const BYTE* block) {
  // Only the enable flag is journalled, not the block bytes; the driver's result is returned
  // unchanged.
  Call(L"FilterSetBlock(" + N(enable) + L")");
  return vel::FilterSetBlock((uint32_t)enable, block);
}

}  // namespace vel::panel
