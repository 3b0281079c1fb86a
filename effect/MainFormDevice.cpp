// The switcher's device: selection through the device search and the vendor
// library, mode setting, and the library's device-change reports.
#include "effect/MainForm.h"

#include <atomic>

#include "device/DllEntryTable.h"
#include "effect/DeviceIds.h"
#include "support/DeviceSearch.h"
#include "support/LogSink.h"

namespace vel::effect {

namespace {

// The Windows audio device-interface class; the search does not narrow by it.
const GUID kAudioInterfaceClass = {0x6994AD04, 0x93EF, 0x11D0, {0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
// Only its length (36) counts: the hardware IDs compared are that long.
const wchar_t kHardwareIdTemplate[] = L"USB\\VID_1D9C&PID_47XX&REV_0100&MI_00";

// The window handed to the library with the callback.
std::atomic<HWND> g_deviceChangeWindow{nullptr};

}  // namespace

void SetDeviceChangeWindow(HWND window) { g_deviceChangeWindow = window; }

void ForgetDeviceChangeWindow(HWND window) { g_deviceChangeWindow.compare_exchange_strong(window, nullptr); }

bool TMainForm::SelectActiveDevice() {
  CDeviceIdMgr accepted;
  int ret = accepted.Open(m_strExeFolder + L"AudioEffect.cfg", L"USB_VID_PID");
  if (ret != 0) {
    vel::LogFormat(L"***** UsbDeviceIdMgr.Open, ret = %d *****", ret);
    return false;
  }
  std::wstring hardwareId;
  ret = vel::SearchDevicePresent(&kAudioInterfaceClass, kHardwareIdTemplate, accepted, &hardwareId);
  if (ret == 0) {
    vel::LogFormat(L"***** SearchDevicePresent, ret = %d *****", ret);
    return false;
  }
  ParseDeviceVidPid(hardwareId.substr(0, std::wstring(kHardwareIdTemplate).size()), m_wVid, m_wPid);
  ret = g_DllEntryTable.fnDLLNX_SetActive_Device(m_wVid, m_wPid);
  if (ret == 0) return true;
  vel::LogFormat(L"***** fnDLLNX_SetActive_Device, ret = %d *****", ret);
  return false;
}

int TMainForm::SetEffectMode(int mode) {
  const int ret = g_DllEntryTable.fnDLLNX_SetEffect_Mode_Marlowen(static_cast<UINT32>(mode));
  if (ret != 0) vel::LogFormat(L"***** fnDLLNX_SetEffect_Mode_Marlowen, ret = %d *****", ret);
  return ret;
}

// On the window thread, in the order the report asks for: the group test,
// then the selection and the mode (arrival) or the release (removal).
void TMainForm::VendorDeviceChanged(WORD vid, WORD pid, UINT32 event) {
  const bool inUsb = DeviceGroupContains(UsbDeviceIdMgr, vid, pid);
  const bool inHid = DeviceGroupContains(HidDeviceIdMgr, vid, pid);
  if (!inUsb && !inHid) {
    vel::LogText(L"***** Can't found device group! *****\n");
    return;
  }
  if (event == kVendorDeviceArrival) {
    vel::LogText(L"***** DBT_DEVICEARRIVAL! *****\n");
    SelectActiveDevice();  // an arrival is acted on even when the selection fails
    if (g_DllEntryTable.fnDLLNX_SetEffect_Mode_Marlowen(static_cast<UINT32>(m_iEffectMode)) == 0)
      m_bDeviceUsable = true;
    ShowEffectMode(m_iEffectMode);
  } else if (event == kVendorDeviceRemoveComplete) {
    vel::LogText(L"***** DBT_DEVICEREMOVECOMPLETE! *****\n");
    g_DllEntryTable.fnDLLNX_Release_NRX_Usb(vid, pid);
    m_bDeviceUsable = false;
  }
}

// The library may call from any thread: the report travels to the window
// thread as a posted message and is handled there.
INT32 __stdcall OnVendorDeviceChange(UINT32 vid, UINT32 pid, UINT32, UINT32, UINT32 wParam, UINT32) {
  return vel::Guarded(INT32(0), [&] {
    vel::LogFormat(L"==> OnDeviceChangeEx, VID = 0x%.4X, PID = 0x%.4X\n", vid & 0xFFFF, pid & 0xFFFF);
    const HWND window = g_deviceChangeWindow;
    const LPARAM ids = static_cast<LPARAM>(MAKELONG(vid & 0xFFFF, pid & 0xFFFF));
    if (!window || !PostMessageW(window, WM_VENDOR_DEVICE_CHANGE, static_cast<WPARAM>(wParam), ids))
      vel::LogFormat(L"***** Device change 0x%X not delivered, error = %u *****\n", wParam, GetLastError());
    return INT32(0);
  });
}

}  // namespace vel::effect
