#pragma once
// The installer's device changes: removing our filter driver from the
// devices' lower-filter lists and restarting the devices, all through the
// device table (support/DeviceApi.h). A device is chosen by its first
// hardware ID: it must have exactly the template's length and be accepted by
// the device-ID manager. The class GUID is handed to the platform with
// DIGCF_ALLCLASSES, so devices of every class are looked at.
#include <windows.h>
#include <setupapi.h>

#include <string>

class CDeviceIdMgr;

namespace vel::setup {

// True when the device's property is a string list whose first string is
// `text`, without regard to letter case.
bool DevicePropertyEquals(HDEVINFO devices, PSP_DEVINFO_DATA device, const std::wstring& text,
                          DWORD property);

// Disables and enables the device through its class installer. False when a
// step fails or when the system asks for a reboot to finish the restart.
bool RestartDevice(HDEVINFO devices, PSP_DEVINFO_DATA device);

// For every chosen device, present or not, whose first lower filter is
// `filter` (any letter case): every entry naming the filter is taken out of
// its lower-filter list and the others are written back; the property is
// deleted when nothing is left. A device that lists the filter further down
// keeps its list. 0 done; 1 the device list was not built.
int RemoveLowerFilter(const GUID* classGuid, const std::wstring& hardwareIdTemplate,
                      const CDeviceIdMgr& manager, const std::wstring& filter);

// Restarts every chosen present device (results ignored). 0 done; 1 the
// device list was not built.
int RestartMatchingDevices(const GUID* classGuid, const std::wstring& hardwareIdTemplate,
                           const CDeviceIdMgr& manager);

// RemoveLowerFilter, then (when its list was built) RestartMatchingDevices:
// the chosen present devices are restarted whether or not a filter went.
void RemoveFilterAndRestart(const GUID* classGuid, const std::wstring& hardwareIdTemplate,
                            const CDeviceIdMgr& manager, const std::wstring& filter);

} // namespace vel::setup
