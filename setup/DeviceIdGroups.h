#pragma once
// The installer publishes the accepted device IDs of its configuration in the
// registry, for the programs that do not read AudioConfig.cfg: one group per
// list under HKEY_LOCAL_MACHINE\SOFTWARE\<group name> (the 32-bit view), with
// the values "1", "2", ... each holding "ID,code".
#include <string>

#include "support/DeviceIdMgr.h"

namespace vel::setup {

// Writes the manager's accepted entries, in table order, as the values "1" to
// "n" of the group, then deletes the numbered values from n + 1 up to the
// first missing number, so that a reader sees exactly the new list; values of
// other names stay. A manager without accepted entries leaves the group as it
// was (logged). Returns 0; a key that cannot be created or a value that
// cannot be written is logged.
int SetDeviceIdGroupToRegistry(const CDeviceIdMgr& manager, const std::wstring& groupName);

// Loads [section] of `file` into the manager and writes it as the group.
// 0, or 1 when the section does not load (the registry is not touched; the
// failure is logged with the section and the loader's result).
int RegisterDeviceIdGroupFrom(CDeviceIdMgr& manager, const std::wstring& file, const std::wstring& section,
                              const std::wstring& groupName);

}  // namespace vel::setup
