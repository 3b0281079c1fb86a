#include "support/testing/PackageHandler.h"

#include <windows.h>

#include "support/testing/TestSupport.h"

namespace vel::testing {
namespace {

void SetDefaultString(const std::wstring& keyPath, const std::wstring& data) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return;
  RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

} // namespace

PackageHandlerType::PackageHandlerType(const std::wstring& extension, const std::wstring& logFile,
                                       int handlerWaitMs)
    : extension_(extension) {
  static LONG counter = 0;
  if (extension_.empty())
    extension_ = L".veltest" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                 std::to_wstring(InterlockedIncrement(&counter));
  progId_ = L"VelTest.Package" + extension_;
  std::wstring command = L"\"" + BinFolder() + L"velmsuhandler.exe\" --log \"" + logFile + L"\" --wait " +
                         std::to_wstring(handlerWaitMs) + L" \"%1\"";
  SetDefaultString(L"Software\\Classes\\" + extension_, progId_);
  SetDefaultString(L"Software\\Classes\\" + progId_ + L"\\shell\\open\\command", command);
}

PackageHandlerType::~PackageHandlerType() {
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"Software\\Classes\\" + extension_).c_str());
  RegDeleteTreeW(HKEY_LOCAL_MACHINE, (L"Software\\Classes\\" + progId_).c_str());
}

} // namespace vel::testing
