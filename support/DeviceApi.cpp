#include "support/DeviceApi.h"

#include "support/SystemLibrary.h"

namespace vel {
namespace {

// dsound.dll exports DllGetClassObject by name only, so it is looked up at
// run time. The programs that bind dsound.dll on first use may not have it
// loaded yet: it is taken from the system folder (the module already there
// when bound), never by a search that starts in the program's folder.
HRESULT WINAPI RealDirectSoundDllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  using GetClassObject = HRESULT(WINAPI*)(REFCLSID, REFIID, LPVOID*);
  static const GetClassObject entry = [] {
    HMODULE dsound = LoadSystemLibrary(L"dsound.dll");
    FARPROC address = dsound ? GetProcAddress(dsound, "DllGetClassObject") : nullptr;
    return reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(address));
  }();
  if (!object) return E_POINTER;
  *object = nullptr;
  return entry ? entry(clsid, iid, object) : CLASS_E_CLASSNOTAVAILABLE;
}

DeviceApi MakeRealTable() {
  DeviceApi api{};
  api.SetupDiGetClassDevsW = ::SetupDiGetClassDevsW;
  api.SetupDiEnumDeviceInfo = ::SetupDiEnumDeviceInfo;
  api.SetupDiGetDeviceRegistryPropertyW = ::SetupDiGetDeviceRegistryPropertyW;
  api.SetupDiEnumDeviceInterfaces = ::SetupDiEnumDeviceInterfaces;
  api.SetupDiGetDeviceInterfaceDetailW = ::SetupDiGetDeviceInterfaceDetailW;
  api.SetupDiDestroyDeviceInfoList = ::SetupDiDestroyDeviceInfoList;
  api.SetupDiSetDeviceRegistryPropertyW = ::SetupDiSetDeviceRegistryPropertyW;
  api.SetupDiSetClassInstallParamsW = ::SetupDiSetClassInstallParamsW;
  api.SetupDiCallClassInstaller = ::SetupDiCallClassInstaller;
  api.SetupDiGetDeviceInstallParamsW = ::SetupDiGetDeviceInstallParamsW;
  api.HidD_GetHidGuid = ::HidD_GetHidGuid;
  api.HidD_GetAttributes = ::HidD_GetAttributes;
  api.HidD_GetPreparsedData = ::HidD_GetPreparsedData;
  api.HidP_GetCaps = ::HidP_GetCaps;
  api.HidD_FreePreparsedData = ::HidD_FreePreparsedData;
  api.HidD_SetOutputReport = ::HidD_SetOutputReport;
  api.HidD_GetInputReport = ::HidD_GetInputReport;
  api.CreateFileW = ::CreateFileW;
  api.DeviceIoControl = ::DeviceIoControl;
  api.CloseHandle = ::CloseHandle;
  api.DirectSoundCaptureEnumerateW = ::DirectSoundCaptureEnumerateW;
  api.DirectSoundDllGetClassObject = RealDirectSoundDllGetClassObject;
  api.CoCreateInstance = ::CoCreateInstance;
  api.mixerGetNumDevs = ::mixerGetNumDevs;
  api.mixerOpen = ::mixerOpen;
  api.mixerClose = ::mixerClose;
  api.mixerGetLineInfoW = ::mixerGetLineInfoW;
  api.mixerGetLineControlsW = ::mixerGetLineControlsW;
  api.mixerGetControlDetailsW = ::mixerGetControlDetailsW;
  api.mixerSetControlDetails = ::mixerSetControlDetails;
  api.waveInOpen = ::waveInOpen;
  api.waveInClose = ::waveInClose;
  api.waveInPrepareHeader = ::waveInPrepareHeader;
  api.waveInUnprepareHeader = ::waveInUnprepareHeader;
  api.waveInAddBuffer = ::waveInAddBuffer;
  api.waveInStart = ::waveInStart;
  api.waveInStop = ::waveInStop;
  api.waveInReset = ::waveInReset;
  return api;
}

DeviceApi& CurrentTable() {
  static DeviceApi current = MakeRealTable();
  return current;
}

} // namespace

const DeviceApi& RealDeviceApi() {
  static const DeviceApi real = MakeRealTable();
  return real;
}

const DeviceApi& CurrentDeviceApi() { return CurrentTable(); }

void SetCurrentDeviceApi(const DeviceApi& api) { CurrentTable() = api; }

HANDLE OpenDevicePath(LPCWSTR path, DWORD access, DWORD share, DWORD flags) {
  HANDLE h = CurrentDeviceApi().CreateFileW(path, access, share, nullptr, OPEN_EXISTING, flags,
                                            nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  return h;
}

void CloseDeviceHandle(HANDLE handle) {
  if (handle != nullptr && handle != INVALID_HANDLE_VALUE) CurrentDeviceApi().CloseHandle(handle);
}

} // namespace vel
