#pragma once
// The Windows version as the installer acts on it: a family code (0 for 4.x,
// 2 for 5.x, 3 for 6.0, 4 for 6.1 (Windows 7), 5 for 6.2 and 6.3, 6 for 10.x,
// -1 for any other) and the major service-pack number, from RtlGetVersion.
#include <windows.h>

namespace vel::setup {

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW* info);

// The family code of a major.minor version.
int WindowsFamilyCode(DWORD major, DWORD minor);

// Fills *family and *servicePack (either may be null and is then skipped):
// 0; 1 when ntdll.dll has no RtlGetVersion; 2 when it returns a non-zero
// status. On a non-zero result the outputs are left as they were.
int GetWindowsVersion(int* family, int* servicePack);

// The same with the function to ask (null: as if ntdll.dll had none).
int GetWindowsVersionWith(RtlGetVersionFn rtlGetVersion, int* family, int* servicePack);

}  // namespace vel::setup
