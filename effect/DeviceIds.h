#pragma once
// The switcher's reading of device IDs: the vendor and product ID in a
// hardware ID, and whether a registry device-ID group covers a device.
#include <windows.h>

#include <string>

class CDeviceIdMgr;

namespace vel::effect {

// The hexadecimal numbers after "VID_" and "PID_" (any letter case; leading
// blanks and a sign accepted, digits up to the first other character, low
// 16 bits kept). Both 0 without "VID_"; the product ID 0 without "PID_".
void ParseDeviceVidPid(const std::wstring& id, WORD& vid, WORD& pid);

// The (up to) four characters after "VID_" and "PID_", upper-cased; both
// empty without "VID_", the product text empty without "PID_".
void ExtractVidPidText(const std::wstring& id, std::wstring& vidText, std::wstring& pidText);

// True when one of the manager's accepted patterns covers the two IDs; an
// "X" in a pattern's ID text matches any digit. Logs each pattern and the
// texts compared.
bool DeviceGroupContains(const CDeviceIdMgr& manager, WORD vid, WORD pid);

}  // namespace vel::effect
