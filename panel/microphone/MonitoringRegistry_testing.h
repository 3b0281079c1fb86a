#pragma once
// Capture endpoints planted in the registry of the Wine prefix, as Windows
// keeps them under MMDevices\Audio\Capture, and the monitoring values read
// back from them. The planted endpoints are removed at the end of the scope.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vel::panel::testing_monitoring {

inline constexpr const wchar_t* kCaptureEndpoints =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\MMDevices\\Audio\\Capture";
inline constexpr const wchar_t* kListenValue1 = L"{24dbb0fc-9311-4b3d-9cf0-18ff155639d4},1";
inline constexpr const wchar_t* kListenValue4 = L"{24dbb0fc-9311-4b3d-9cf0-18ff155639d4},4";

class PlantedEndpoints {
 public:
  PlantedEndpoints() = default;
  ~PlantedEndpoints() {
    for (const auto& name : planted_) RegDeleteTreeW(HKEY_LOCAL_MACHINE, Key(name).c_str());
  }
  PlantedEndpoints(const PlantedEndpoints&) = delete;
  PlantedEndpoints& operator=(const PlantedEndpoints&) = delete;

  static std::wstring Key(const std::wstring& endpoint) { return std::wstring(kCaptureEndpoints) + L"\\" + endpoint; }
  static std::wstring PropertiesKey(const std::wstring& endpoint) { return Key(endpoint) + L"\\Properties"; }

  // An endpoint whose device identification is `identification`.
  void Plant(const std::wstring& endpoint, const std::wstring& identification) {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, Key(endpoint).c_str());  // left by an earlier run
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, PropertiesKey(endpoint).c_str(), 0, nullptr, 0,
                              KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    planted_.push_back(endpoint);
    ASSERT_EQ(RegSetValueExW(key, L"{233164c8-1b2c-4c7d-bc68-b671687a2567},1", 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(identification.c_str()),
                             static_cast<DWORD>((identification.size() + 1) * sizeof(wchar_t))),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // The word that says on (0xFFFF) or off (0) in one monitoring value; -1
  // when the value is missing or not the 16 bytes the panel writes.
  static int ListenWord(const std::wstring& endpoint, const wchar_t* value) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, PropertiesKey(endpoint).c_str(), 0, KEY_READ | KEY_WOW64_64KEY, &key) !=
        ERROR_SUCCESS)
      return -1;
    WORD words[8] = {};
    DWORD type = 0, size = sizeof(words);
    const bool read = RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(words), &size) ==
                      ERROR_SUCCESS;
    RegCloseKey(key);
    const WORD head[4] = {0x000B, 0, 1, 0};
    if (!read || type != REG_BINARY || size != 16 || std::memcmp(words, head, 8) != 0 || words[5] || words[6] ||
        words[7])
      return -1;
    return words[4];
  }
  // The word of both values; -1 when either is missing or they differ.
  static int Listen(const std::wstring& endpoint) {
    const int first = ListenWord(endpoint, kListenValue1);
    return first == ListenWord(endpoint, kListenValue4) ? first : -1;
  }

 private:
  std::vector<std::wstring> planted_;
};

}  // namespace vel::panel::testing_monitoring
