#pragma once
// Every Windows call that touches a device goes through one table of
// functions with the platform's own signatures: the device-installation
// functions (SetupAPI), the HID functions, CreateFileW / DeviceIoControl /
// CloseHandle on device paths, and the audio functions that reach the
// microphone (DirectSound's capture list and its device property set, COM
// creation of the audio endpoint enumerator, the multimedia mixer and wave-in
// capture). The code over the table (flags, structure
// sizes, loops, handle closing) is the same whoever fills it.
//
// The shipped programs install the real functions at start-up
// (SetCurrentDeviceApi(RealDeviceApi())); tests and the demo start-up install
// the emulated 47xx device instead (standins/emudevice). Nothing in the
// shipped code chooses between them.
#include <windows.h>
#include <mmsystem.h>
#include <dsound.h>
#include <setupapi.h>
// The HID headers of the toolchain declare the functions without C linkage.
extern "C" {
#include <hidsdi.h>
}

namespace vel {

struct DeviceApi {
  // Device installation (setupapi.dll)
  HDEVINFO(WINAPI* SetupDiGetClassDevsW)(const GUID* classGuid, PCWSTR enumerator, HWND parent,
                                         DWORD flags);
  BOOL(WINAPI* SetupDiEnumDeviceInfo)(HDEVINFO devices, DWORD index, PSP_DEVINFO_DATA data);
  BOOL(WINAPI* SetupDiGetDeviceRegistryPropertyW)(HDEVINFO devices, PSP_DEVINFO_DATA data,
                                                  DWORD property, PDWORD type, PBYTE buffer,
                                                  DWORD bufferSize, PDWORD requiredSize);
  BOOL(WINAPI* SetupDiEnumDeviceInterfaces)(HDEVINFO devices, PSP_DEVINFO_DATA data,
                                            const GUID* interfaceGuid, DWORD index,
                                            PSP_DEVICE_INTERFACE_DATA interfaceData);
  BOOL(WINAPI* SetupDiGetDeviceInterfaceDetailW)(HDEVINFO devices,
                                                 PSP_DEVICE_INTERFACE_DATA interfaceData,
                                                 PSP_DEVICE_INTERFACE_DETAIL_DATA_W detail,
                                                 DWORD detailSize, PDWORD requiredSize,
                                                 PSP_DEVINFO_DATA data);
  BOOL(WINAPI* SetupDiDestroyDeviceInfoList)(HDEVINFO devices);
  // The installer's device changes: a property write (lower filters), a
  // restart through the class installer, and the install parameters that
  // tell whether the restart needs a reboot.
  BOOL(WINAPI* SetupDiSetDeviceRegistryPropertyW)(HDEVINFO devices, PSP_DEVINFO_DATA data,
                                                  DWORD property, const BYTE* buffer,
                                                  DWORD bufferSize);
  BOOL(WINAPI* SetupDiSetClassInstallParamsW)(HDEVINFO devices, PSP_DEVINFO_DATA data,
                                              PSP_CLASSINSTALL_HEADER params, DWORD paramsSize);
  BOOL(WINAPI* SetupDiCallClassInstaller)(DI_FUNCTION function, HDEVINFO devices,
                                          PSP_DEVINFO_DATA data);
  BOOL(WINAPI* SetupDiGetDeviceInstallParamsW)(HDEVINFO devices, PSP_DEVINFO_DATA data,
                                               PSP_DEVINSTALL_PARAMS_W params);

  // HID (hid.dll)
  void(WINAPI* HidD_GetHidGuid)(LPGUID hidGuid);
  BOOLEAN(WINAPI* HidD_GetAttributes)(HANDLE device, PHIDD_ATTRIBUTES attributes);
  BOOLEAN(WINAPI* HidD_GetPreparsedData)(HANDLE device, PHIDP_PREPARSED_DATA* preparsed);
  NTSTATUS(WINAPI* HidP_GetCaps)(PHIDP_PREPARSED_DATA preparsed, PHIDP_CAPS caps);
  BOOLEAN(WINAPI* HidD_FreePreparsedData)(PHIDP_PREPARSED_DATA preparsed);
  BOOLEAN(WINAPI* HidD_SetOutputReport)(HANDLE device, PVOID report, ULONG length);
  BOOLEAN(WINAPI* HidD_GetInputReport)(HANDLE device, PVOID report, ULONG length);

  // Files on device paths (kernel32.dll)
  HANDLE(WINAPI* CreateFileW)(LPCWSTR path, DWORD access, DWORD share,
                              LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                              HANDLE templateFile);
  BOOL(WINAPI* DeviceIoControl)(HANDLE device, DWORD code, LPVOID input, DWORD inputSize,
                                LPVOID output, DWORD outputSize, LPDWORD returned,
                                LPOVERLAPPED overlapped);
  BOOL(WINAPI* CloseHandle)(HANDLE handle);

  // Audio: capture devices (dsound.dll), COM objects (ole32.dll), the mixer
  // and wave-in capture (winmm.dll)
  HRESULT(WINAPI* DirectSoundCaptureEnumerateW)(LPDSENUMCALLBACKW callback, LPVOID context);
  // dsound.dll's own class objects (its DllGetClassObject). DirectSound's
  // device property set comes from here: Windows does not reliably register
  // that class for COM creation.
  HRESULT(WINAPI* DirectSoundDllGetClassObject)(REFCLSID clsid, REFIID iid, LPVOID* object);
  HRESULT(WINAPI* CoCreateInstance)(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid,
                                    LPVOID* object);
  UINT(WINAPI* mixerGetNumDevs)();
  MMRESULT(WINAPI* mixerOpen)(LPHMIXER mixer, UINT id, DWORD_PTR callback, DWORD_PTR instance,
                              DWORD flags);
  MMRESULT(WINAPI* mixerClose)(HMIXER mixer);
  MMRESULT(WINAPI* mixerGetLineInfoW)(HMIXEROBJ mixer, LPMIXERLINEW line, DWORD flags);
  MMRESULT(WINAPI* mixerGetLineControlsW)(HMIXEROBJ mixer, LPMIXERLINECONTROLSW controls,
                                          DWORD flags);
  MMRESULT(WINAPI* mixerGetControlDetailsW)(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details,
                                            DWORD flags);
  MMRESULT(WINAPI* mixerSetControlDetails)(HMIXEROBJ mixer, LPMIXERCONTROLDETAILS details,
                                           DWORD flags);
  MMRESULT(WINAPI* waveInOpen)(LPHWAVEIN waveIn, UINT id, LPCWAVEFORMATEX format,
                               DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
  MMRESULT(WINAPI* waveInClose)(HWAVEIN waveIn);
  MMRESULT(WINAPI* waveInPrepareHeader)(HWAVEIN waveIn, LPWAVEHDR header, UINT size);
  MMRESULT(WINAPI* waveInUnprepareHeader)(HWAVEIN waveIn, LPWAVEHDR header, UINT size);
  MMRESULT(WINAPI* waveInAddBuffer)(HWAVEIN waveIn, LPWAVEHDR header, UINT size);
  MMRESULT(WINAPI* waveInStart)(HWAVEIN waveIn);
  MMRESULT(WINAPI* waveInStop)(HWAVEIN waveIn);
  MMRESULT(WINAPI* waveInReset)(HWAVEIN waveIn);
};

// The table of the platform's real functions.
const DeviceApi& RealDeviceApi();

// The process-wide table that device code calls through. Until a program sets
// one it is the real table. The table is copied; set it at start-up, before
// any thread uses it.
const DeviceApi& CurrentDeviceApi();
void SetCurrentDeviceApi(const DeviceApi& api);

// Opens a device path through the current table. Returns nullptr when the
// path does not open: the platform's INVALID_HANDLE_VALUE never reaches the
// callers, who test for one "no handle" value only.
HANDLE OpenDevicePath(LPCWSTR path, DWORD access, DWORD share, DWORD flags);

// Closes a handle from OpenDevicePath through the current table; nullptr is
// ignored.
void CloseDeviceHandle(HANDLE handle);

// Holds a device handle and closes it when it goes out of scope.
class DeviceHandle {
 public:
  DeviceHandle() = default;
  explicit DeviceHandle(HANDLE handle) : handle_(handle) {}
  ~DeviceHandle() { CloseDeviceHandle(handle_); }
  DeviceHandle(const DeviceHandle&) = delete;
  DeviceHandle& operator=(const DeviceHandle&) = delete;
  DeviceHandle(DeviceHandle&& other) noexcept : handle_(other.Release()) {}
  DeviceHandle& operator=(DeviceHandle&& other) noexcept {
    if (this != &other) {
      CloseDeviceHandle(handle_);
      handle_ = other.Release();
    }
    return *this;
  }

  HANDLE Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  HANDLE Release() {
    HANDLE h = handle_;
    handle_ = nullptr;
    return h;
  }

 private:
  HANDLE handle_ = nullptr;
};

} // namespace vel
