#pragma once
// A device node created and registered through the platform's SetupAPI in
// the test prefix (so every process of the prefix sees it), removed again at
// the end. Nodes are made under ROOT\<enumerator>\; each test program uses an
// enumerator of its own, so clearing leftovers never takes another's node.
#include <windows.h>
#include <setupapi.h>

#include <string>
#include <vector>

namespace vel::testing {

class PlantedDeviceNode {
 public:
  PlantedDeviceNode(const std::wstring& enumerator, const std::vector<std::wstring>& hardwareIds)
      : enumerator_(enumerator) {
    RemoveLeftovers(enumerator_);
    static const GUID kMediaClass = {0x4D36E96C, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
    set_ = SetupDiCreateDeviceInfoList(&kMediaClass, nullptr);
    if (set_ == INVALID_HANDLE_VALUE) return;
    data_.cbSize = sizeof(data_);
    if (!SetupDiCreateDeviceInfoW(set_, enumerator_.c_str(), &kMediaClass, L"Emulated 47xx node", nullptr,
                                  DICD_GENERATE_ID, &data_)) {
      error_ = GetLastError();
      return;
    }
    std::wstring multi;
    for (const auto& id : hardwareIds) multi += id + L'\0';
    multi += L'\0';
    if (!SetupDiSetDeviceRegistryPropertyW(set_, &data_, SPDRP_HARDWAREID, reinterpret_cast<const BYTE*>(multi.data()),
                                           static_cast<DWORD>(multi.size() * sizeof(wchar_t)))) {
      error_ = GetLastError();
      return;
    }
    if (!SetupDiRegisterDeviceInfo(set_, &data_, 0, nullptr, nullptr, nullptr)) {
      error_ = GetLastError();
      return;
    }
    registered_ = true;
  }
  ~PlantedDeviceNode() {
    if (set_ == INVALID_HANDLE_VALUE) return;
    if (registered_) SetupDiRemoveDevice(set_, &data_);
    SetupDiDestroyDeviceInfoList(set_);
  }
  PlantedDeviceNode(const PlantedDeviceNode&) = delete;
  PlantedDeviceNode& operator=(const PlantedDeviceNode&) = delete;

  bool Registered() const { return registered_; }
  DWORD Error() const { return error_; }

  // Nodes of an earlier run that ended before removing its node.
  static void RemoveLeftovers(const std::wstring& enumerator) {
    HDEVINFO all = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
    if (all == INVALID_HANDLE_VALUE) return;
    const std::wstring prefix = L"ROOT\\" + enumerator + L"\\";
    SP_DEVINFO_DATA data{sizeof(SP_DEVINFO_DATA)};
    for (DWORD i = 0; SetupDiEnumDeviceInfo(all, i, &data); ++i) {
      wchar_t id[200];
      if (SetupDiGetDeviceInstanceIdW(all, &data, id, 200, nullptr) &&
          _wcsnicmp(id, prefix.c_str(), prefix.size()) == 0)
        SetupDiRemoveDevice(all, &data);
    }
    SetupDiDestroyDeviceInfoList(all);
  }

 private:
  std::wstring enumerator_;
  HDEVINFO set_ = INVALID_HANDLE_VALUE;
  SP_DEVINFO_DATA data_{};
  bool registered_ = false;
  DWORD error_ = 0;
};

}  // namespace vel::testing
