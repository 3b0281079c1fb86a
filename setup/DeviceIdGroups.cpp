#include "setup/DeviceIdGroups.h"

#include <windows.h>

#include "support/LogSink.h"

namespace vel::setup {

int SetDeviceIdGroupToRegistry(const CDeviceIdMgr& manager, const std::wstring& groupName) {
  const CDeviceIdMgr::IdTable& table = manager.GetIdTable();
  if (table.empty()) {
    vel::LogFormatN(512, L"***** DeviceId group %s: no accepted entry, the group is left as it was *****\n",
                    groupName.c_str());
    return 0;
  }
  const std::wstring keyPath = DeviceIdGroupKeyPath(groupName);
  HKEY key = nullptr;
  LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) {
    vel::LogFormatN(512, L"***** DeviceId group %s: key not created (%ld) *****\n", groupName.c_str(), rc);
    return 0;
  }
  int n = 1;
  for (const auto& [id, code] : table) {
    const std::wstring name = vel::FormatBounded(16, L"%d", n++);
    const std::wstring data = id + L"," + code;
    rc = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                        DWORD((data.size() + 1) * sizeof(wchar_t)));
    if (rc != ERROR_SUCCESS)
      vel::LogFormatN(512, L"***** DeviceId group %s: value %s not written (%ld) *****\n", groupName.c_str(),
                      name.c_str(), rc);
  }
  // Values left by an earlier, longer list would otherwise be read as part
  // of this one: a reader goes on up to the first missing number.
  for (int stale = n;; ++stale) {
    const std::wstring name = vel::FormatBounded(16, L"%d", stale);
    if (RegDeleteValueW(key, name.c_str()) != ERROR_SUCCESS) break;
  }
  RegCloseKey(key);
  return 0;
}

int RegisterDeviceIdGroupFrom(CDeviceIdMgr& manager, const std::wstring& file, const std::wstring& section,
                              const std::wstring& groupName) {
  const int rc = manager.Open(file, section);
  if (rc != 0) {
    vel::LogFormatN(1024, L"***** RegisterDeviceIdGroup [%s] of %s FAIL (Open = %d) *****\n", section.c_str(),
                    file.c_str(), rc);
    return 1;
  }
  SetDeviceIdGroupToRegistry(manager, groupName);
  return 0;
}

}  // namespace vel::setup
