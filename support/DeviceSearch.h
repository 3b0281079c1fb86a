#pragma once
// Finding a present device by its first hardware ID. Every platform call
// goes through the current device table (support/DeviceApi.h).
#include <windows.h>
#include <setupapi.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

class CDeviceIdMgr;

namespace vel {

// Reads one SetupAPI registry property of a device into a new zero-filled
// heap buffer and returns it; nullptr when the property cannot be read (every
// failure alike). `type` (may be null) receives the registry type. The caller
// releases the buffer with free() (or holds it in a DevicePropertyText).
wchar_t* GetDeviceRegistryPropertyString(HDEVINFO devices, PSP_DEVINFO_DATA device,
                                         DWORD property, PDWORD type);

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using DevicePropertyText = std::unique_ptr<wchar_t, FreeDeleter>;

// Decides whether a hardware ID is accepted (given a copy of it, which it may
// change).
using HardwareIdMatcher = std::function<bool(std::wstring hardwareId)>;

// Walks every present device of all classes (classGuid is passed to the
// platform but does not narrow the walk) and returns 1 for the first one
// whose first hardware ID has exactly the template's length and is accepted
// by `accepts`; 0 when none is, and also when the device list cannot be
// obtained. When `found` is given and a device is found it receives that
// hardware ID as the platform reports it.
int SearchDevicePresent(const GUID* classGuid, const std::wstring& hardwareIdTemplate,
                        const HardwareIdMatcher& accepts, std::wstring* found);

// The same with a loaded device-ID manager deciding (CDeviceIdMgr::MatchDeviceId).
int SearchDevicePresent(const GUID* classGuid, const std::wstring& hardwareIdTemplate,
                        const CDeviceIdMgr& manager, std::wstring* found);

} // namespace vel
