#include "setup/DeviceRestart.h"

#include <vector>

#include "support/DeviceApi.h"
#include "support/DeviceIdMgr.h"
#include "support/DeviceSearch.h"
#include "support/LogSink.h"

namespace vel::setup {
namespace {

// The strings of a REG_MULTI_SZ copy (up to the empty string that ends it).
std::vector<std::wstring> SplitStringList(const wchar_t* list) {
  std::vector<std::wstring> out;
  for (const wchar_t* at = list; at && *at; at += out.back().size() + 1) out.emplace_back(at);
  return out;
}

bool SameTextNoCase(const std::wstring& a, const std::wstring& b) {
  return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                              static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Walks the devices of one list; calls `act` for each device whose first
// hardware ID passes the length and manager test. False when the list was
// not built.
template <class Act>
bool ForEachChosenDevice(const GUID* classGuid, DWORD flags, const std::wstring& hardwareIdTemplate,
                         const CDeviceIdMgr& manager, Act act) {
  const DeviceApi& api = CurrentDeviceApi();
  HDEVINFO devices = api.SetupDiGetClassDevsW(classGuid, nullptr, nullptr, flags);
  if (devices == INVALID_HANDLE_VALUE || devices == nullptr) return false;
  for (DWORD index = 0;; ++index) {
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof(SP_DEVINFO_DATA);
    if (!api.SetupDiEnumDeviceInfo(devices, index, &device)) break;
    DevicePropertyText ids(GetDeviceRegistryPropertyString(devices, &device, SPDRP_HARDWAREID, nullptr));
    if (!ids) continue;
    std::wstring first(ids.get());
    ids.reset();
    if (first.size() != hardwareIdTemplate.size()) continue;
    if (!manager.MatchDeviceId(first)) continue;
    act(devices, &device, first);
  }
  api.SetupDiDestroyDeviceInfoList(devices);
  return true;
}

bool SetPropertyChange(HDEVINFO devices, PSP_DEVINFO_DATA device, DWORD stateChange) {
  const DeviceApi& api = CurrentDeviceApi();
  SP_PROPCHANGE_PARAMS params{};
  params.ClassInstallHeader.cbSize = sizeof(SP_CLASSINSTALL_HEADER);
  params.ClassInstallHeader.InstallFunction = DIF_PROPERTYCHANGE;
  params.StateChange = stateChange;
  params.Scope = DICS_FLAG_CONFIGSPECIFIC;
  params.HwProfile = 0;
  if (!api.SetupDiSetClassInstallParamsW(devices, device, &params.ClassInstallHeader, sizeof(params)))
    return false;
  return api.SetupDiCallClassInstaller(DIF_PROPERTYCHANGE, devices, device) != FALSE;
}

} // namespace

bool DevicePropertyEquals(HDEVINFO devices, PSP_DEVINFO_DATA device, const std::wstring& text,
                          DWORD property) {
  DWORD type = 0;
  DevicePropertyText value(GetDeviceRegistryPropertyString(devices, device, property, &type));
  if (!value || type != REG_MULTI_SZ) return false;
  return SameTextNoCase(value.get(), text);
}

bool RestartDevice(HDEVINFO devices, PSP_DEVINFO_DATA device) {
  if (!SetPropertyChange(devices, device, DICS_DISABLE)) return false;
  if (!SetPropertyChange(devices, device, DICS_ENABLE)) return false;
  SP_DEVINSTALL_PARAMS_W params{};
  params.cbSize = sizeof(params);
  if (!CurrentDeviceApi().SetupDiGetDeviceInstallParamsW(devices, device, &params)) return false;
  return (params.Flags & DI_NEEDREBOOT) == 0;
}

int RemoveLowerFilter(const GUID* classGuid, const std::wstring& hardwareIdTemplate,
                      const CDeviceIdMgr& manager, const std::wstring& filter) {
  bool built = ForEachChosenDevice(
      classGuid, DIGCF_ALLCLASSES, hardwareIdTemplate, manager,
      [&](HDEVINFO devices, PSP_DEVINFO_DATA device, const std::wstring& hardwareId) {
        if (!DevicePropertyEquals(devices, device, filter, SPDRP_LOWERFILTERS)) return;
        // The first filter is ours: take out every entry of ours and keep
        // whatever else another product attached.
        DWORD type = 0;
        DevicePropertyText value(GetDeviceRegistryPropertyString(devices, device, SPDRP_LOWERFILTERS, &type));
        // Without the list there is nothing to keep by: deleting it would
        // take the other products' filters too.
        if (!value) {
          LogFormatN(512, L"***** lower filters of %s not read (%lu): left as they are *****\n", hardwareId.c_str(),
                     GetLastError());
          return;
        }
        if (type != REG_MULTI_SZ) {
          LogFormatN(512, L"***** lower filters of %s are of type %lu, not a list: left as they are *****\n",
                     hardwareId.c_str(), type);
          return;
        }
        std::wstring kept;
        for (const std::wstring& name : SplitStringList(value.get())) {
          if (SameTextNoCase(name, filter)) continue;
          kept += name;
          kept += L'\0';
        }
        const DeviceApi& api = CurrentDeviceApi();
        BOOL ok;
        if (kept.empty()) {
          ok = api.SetupDiSetDeviceRegistryPropertyW(devices, device, SPDRP_LOWERFILTERS, nullptr, 0);
        } else {
          kept += L'\0';
          ok = api.SetupDiSetDeviceRegistryPropertyW(devices, device, SPDRP_LOWERFILTERS,
                                                     reinterpret_cast<const BYTE*>(kept.data()),
                                                     static_cast<DWORD>(kept.size() * sizeof(wchar_t)));
        }
        if (!ok)
          LogFormatN(512, L"***** lower filters of %s not changed (%lu) *****\n", hardwareId.c_str(),
                     GetLastError());
      });
  return built ? 0 : 1;
}

int RestartMatchingDevices(const GUID* classGuid, const std::wstring& hardwareIdTemplate,
                           const CDeviceIdMgr& manager) {
  bool built = ForEachChosenDevice(classGuid, DIGCF_PRESENT | DIGCF_ALLCLASSES, hardwareIdTemplate, manager,
                                   [](HDEVINFO devices, PSP_DEVINFO_DATA device, const std::wstring&) {
                                     RestartDevice(devices, device);
                                   });
  return built ? 0 : 1;
}

void RemoveFilterAndRestart(const GUID* classGuid, const std::wstring& hardwareIdTemplate,
                            const CDeviceIdMgr& manager, const std::wstring& filter) {
  if (RemoveLowerFilter(classGuid, hardwareIdTemplate, manager, filter) == 0)
    RestartMatchingDevices(classGuid, hardwareIdTemplate, manager);
}

} // namespace vel::setup
