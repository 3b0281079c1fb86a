// The Windows update package that 64-bit Windows 7 needs: written into the
// system folder on every installation, run where the update is missing.
#include "setup/PackageSteps.h"

#include <cwchar>

#include "support/LogSink.h"
#include "support/MessageBoxSeam.h"

namespace vel::setup {
namespace {

// IsPackageInstalled searches the sub-keys of this key for one whose name starts with
// Package_for_, then the package name, then a tilde.
constexpr const wchar_t* kServicingStore =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Component Based Servicing\\Packages";

// Plain concatenation: SystemFolder must already end with a path separator, since none is inserted
// here.
std::wstring PackagePath(const StepContext& context) {
  return context.config->SystemFolder + kWindowsUpdatePackageName;
}

} // namespace

// Any failure returns its own code before any file exists. Otherwise the package bytes are written
// to the same path that InstallWindowsUpdate later runs, and the step returns 0.
DWORD CopyWindowsUpdatePackage(const StepContext& context) {
  constexpr const wchar_t* kWhere = L"TMainForm::Copy_KB3033929";
  LogFormatN(256, L"==> %s\n", kWhere);
  DWORD size = 0;
  const void* data = LoadResourceData(context.payloads, payload::kWindowsUpdate, L"WindowPatch", &size);
  if (!data) {
    LogFormatN(256, L"***** %s (0x10000701) *****\n", kWhere);
    return install_code::kWindowsUpdateResourceMissing;
  }
  const std::wstring package = PackagePath(context);
  // WriteBufferToFile reports success as 0. Any other value fails the step.
  if (WriteBufferToFile(package, data, size) != 0) {
    LogFormatN(256, L"***** %s (0x10000702) *****\n", kWhere);
    return install_code::kWindowsUpdateFileNotWritten;
  }
  // The result is not checked. The step succeeds once the bytes are written.
  SetFileAttributesW(package.c_str(), FILE_ATTRIBUTE_NORMAL);
  return 0;
}

// Returns 0 both when the update is not needed and when it was started. The gates are checked in
// this order, so a 32-bit system logs only the first line and nothing else.
DWORD InstallWindowsUpdate(const StepContext& context, const WindowsUpdateInputs& inputs) {
  if (!inputs.is64Bit) {
    LogText(L"##### The OS is 32-Bit #####\n");
    return 0;
  }
  // 4 is WindowsFamilyCode's code for version 6.1, Windows 7.
  if (inputs.osFamily != 4) {
    LogText(L"##### The OS is not Win7 #####\n");
    return 0;
  }
  // Windows 7 without a service pack is skipped, not failed.
  if (inputs.servicePack == 0) {
    LogText(L"##### The OS is Win7, but not install the service pack! #####\n");
    return 0;
  }
  // Already installed: returns without a log line or a message box.
  if (IsPackageInstalled(kWindowsUpdateName)) return 0;
  LogText(L"***** Service pack KDB3033929 not EXIST! *****\n");
  // The notice comes before the run, so it is shown even when the package then fails to start. An
  // empty notice shows no box.
  if (!inputs.notice.empty()) ShowMessageBox(inputs.owner, inputs.notice, L"Install", MB_OK);
  // The update's own outcome (exit code, pending reboot) is not examined.
  if (RunAndWait(PackagePath(context), -1) != 0) {
    LogFormatN(256, L"***** %s (0x80000601) *****\n", L"TMainForm::Install_KB3033929");
    return install_code::kWindowsUpdateNotStarted;
  }
  return 0;
}

// Returns false when the store cannot be opened or queried, or has no sub-keys. KEY_WOW64_64KEY
// reads the 64-bit view even from a 32-bit process.
bool IsPackageInstalled(const std::wstring& name) {
  HKEY store = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kServicingStore, 0, KEY_READ | KEY_WOW64_64KEY, &store) != ERROR_SUCCESS)
    return false;
  DWORD subKeys = 0;
  wchar_t keyClass[260] = {};
  DWORD classLength = 260;
  if (RegQueryInfoKeyW(store, keyClass, &classLength, nullptr, &subKeys, nullptr, nullptr, nullptr, nullptr, nullptr,
                       nullptr, nullptr) != ERROR_SUCCESS ||
      subKeys == 0) {
    RegCloseKey(store);
    return false;
  }
  // For KB3033929 the prefix is Package_for_KB3033929~, 22 characters. The tilde keeps a longer
  // name such as KB30339290 from matching.
  const std::wstring prefix = FormatBounded(256, L"Package_for_%s~", name.c_str());
  bool found = false;
  // Stops at the first matching sub-key.
  for (DWORD index = 0; index < subKeys && !found; ++index) {
    wchar_t subKey[260] = {};
    DWORD length = 260;
    // A sub-key that cannot be read, such as a name longer than the 260-character buffer, is
    // skipped instead of ending the search.
    if (RegEnumKeyExW(store, index, subKey, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) continue;
    // Wide characters without letter case, over the prefix's whole length.
    found = length >= prefix.size() && _wcsnicmp(subKey, prefix.c_str(), prefix.size()) == 0;
  }
  RegCloseKey(store);
  return found;
}

} // namespace vel::setup
