/*
 * Turns the version that RtlGetVersion reports into the installer's family code and service-pack
 * number. GetWindowsVersion finds the function in ntdll.dll and passes it to
 * GetWindowsVersionWith, which lets tests supply a fake.
 */
#include "setup/WindowsVersion.h"

#include <cstring>

namespace vel::setup {

// Example: 6.1 gives 4 and 6.3 gives 5. An unknown minor of 6, or a major such as 3 or 11, gives
// -1.
int WindowsFamilyCode(DWORD major, DWORD minor) {
  switch (major) {
    case 4: return 0;
    case 5: return 2;
    case 6:
      if (minor == 0) return 3;
      if (minor == 1) return 4;
      if (minor == 2 || minor == 3) return 5;
      return -1;
    case 10: return 6;
    default: return -1;
  }
}

int GetWindowsVersionWith(RtlGetVersionFn rtlGetVersion, int* family, int* servicePack) {
  OSVERSIONINFOEXW info;
  static_assert(sizeof(info) == 284, "the extended version record is 284 bytes");
  std::memset(&info, 0, sizeof(info));
  info.dwOSVersionInfoSize = sizeof(info);
  // The outputs are touched only after both checks pass, so a failure leaves them as the caller
  // set them.
  if (!rtlGetVersion) return 1;
  if (rtlGetVersion(&info) != 0) return 2;
  if (family) {
    *family = -1;
    *family = WindowsFamilyCode(info.dwMajorVersion, info.dwMinorVersion);
  }
  // Only the major number is kept; the minor service-pack number is ignored.
  if (servicePack) *servicePack = (int)info.wServicePackMajor;
  return 0;
}

int GetWindowsVersion(int* family, int* servicePack) {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  auto fn = ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
                  : nullptr;
  return GetWindowsVersionWith(fn, family, servicePack);
}

}  // namespace vel::setup
