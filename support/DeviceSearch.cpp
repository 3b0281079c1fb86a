/*
 * Walks the devices present in the system and takes the first hardware ID of each. It returns the
 * first ID whose length equals the template's and that the matcher accepts. The CDeviceIdMgr
 * overload wraps MatchDeviceId as that matcher.
 */
#include "support/DeviceSearch.h"

#include <cwchar>
#include <utility>

#include "support/DeviceApi.h"
#include "support/DeviceIdMgr.h"

namespace vel {

wchar_t* GetDeviceRegistryPropertyString(HDEVINFO devices, PSP_DEVINFO_DATA device,
                                         DWORD property, PDWORD type) {
  const DeviceApi& api = CurrentDeviceApi();
  // A first call without a buffer only reports the needed size. If that call succeeds, or fails
  // with anything other than an insufficient buffer, the function returns nullptr.
  DWORD required = 0;
  if (api.SetupDiGetDeviceRegistryPropertyW(devices, device, property, nullptr, nullptr, 0,
                                            &required))
    return nullptr;
  if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || required == 0) return nullptr;
  // Twice the size plus a spare, zero-filled: the text is terminated even when
  // the stored value is not.
  DWORD size = required * 2 + 4;
  // Example: 20 required bytes give a 44-byte buffer. The result comes from calloc and must be
  // released with free.
  auto* buffer = static_cast<BYTE*>(std::calloc(size, 1));
  if (!buffer) return nullptr;
  if (!api.SetupDiGetDeviceRegistryPropertyW(devices, device, property, type, buffer, size,
                                             nullptr)) {
    std::free(buffer);
    return nullptr;
  }
  return reinterpret_cast<wchar_t*>(buffer);
}

int SearchDevicePresent(const GUID* classGuid, const std::wstring& hardwareIdTemplate,
                        const HardwareIdMatcher& accepts, std::wstring* found) {
  // Only the template's length is used: IDs of any other length are skipped before the matcher
  // runs.
  const size_t wanted = hardwareIdTemplate.size();
  const DeviceApi& api = CurrentDeviceApi();
  HDEVINFO devices =
      api.SetupDiGetClassDevsW(classGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
  if (devices == INVALID_HANDLE_VALUE || devices == nullptr) return 0;

  int result = 0;
  for (DWORD index = 0;; ++index) {
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof(SP_DEVINFO_DATA); // 28
    if (!api.SetupDiEnumDeviceInfo(devices, index, &device)) break;
    DevicePropertyText ids(
        GetDeviceRegistryPropertyString(devices, &device, SPDRP_HARDWAREID, nullptr));
    if (!ids) continue;
    std::wstring first(ids.get()); // up to the first zero
    if (first.size() != wanted) continue;
    // An empty matcher accepts nothing, so the search then finds no device.
    if (!accepts || !accepts(first)) continue;
    if (found) *found = first;
    result = 1;
    break;
  }
  // The list is destroyed on every path after its creation, whether a device was found or the
  // enumeration ran out.
  api.SetupDiDestroyDeviceInfoList(devices);
  return result;
}

int SearchDevicePresent(const GUID* classGuid, const std::wstring& hardwareIdTemplate,
                        const CDeviceIdMgr& manager, std::wstring* found) {
  return SearchDevicePresent(
      classGuid, hardwareIdTemplate,
      [&manager](std::wstring hardwareId) { return manager.MatchDeviceId(std::move(hardwareId)) != 0; },
      found);
}

} // namespace vel
