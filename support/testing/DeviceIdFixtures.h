#pragma once
// Device-ID entries made on the host with support/tools/make_device_id.py
// (openssl DES-CBC), kept in support/testdata/device_ids/DeviceIdFixtures.ini.
#include <stdexcept>
#include <string>

#include "support/IniMgr.h"
#include "support/testing/TestSupport.h"

namespace vel::testing {

inline std::wstring DeviceIdFixturesFile() {
  return SourceFolder() + L"support\\testdata\\device_ids\\DeviceIdFixtures.ini";
}

// The whole entry text ("pattern,code") of a named fixture.
inline std::wstring DeviceIdFixture(const std::wstring& name) {
  static CIniMgr* fixtures = [] {
    auto* ini = new CIniMgr;
    if (ini->LoadFile(DeviceIdFixturesFile()) != 0) throw std::runtime_error("DeviceIdFixtures.ini missing");
    return ini;
  }();
  std::wstring entry = fixtures->GetValue(L"Entries", name);
  if (entry.empty()) throw std::runtime_error("no such device-ID fixture");
  return entry;
}

inline std::wstring DeviceIdFixturePattern(const std::wstring& name) {
  const std::wstring e = DeviceIdFixture(name);
  return e.substr(0, e.find(L','));
}

inline std::wstring DeviceIdFixtureCode(const std::wstring& name) {
  const std::wstring e = DeviceIdFixture(name);
  return e.substr(e.find(L',') + 1);
}

} // namespace vel::testing
