// Binds functions on first use as the programs do, for the tests of the
// binding (support/DelayLoad_test.cpp). The argument picks what it does:
//   bind              calls one function of each DLL that the programs bind
//                     on first use, but version.dll (see the test)
//   missing-function  calls a function that version.dll does not export
//   missing-function-again  the same, with a timer that calls it again from
//                     inside the failure's message box
//   missing-dll       calls a function of a DLL that the system folder lacks
//   dsound            takes DirectSound's class factory through the real
//                     device table, before anything else has bound dsound.dll
// Exit code: 0 done; 1 a call of a missing function returned; 2 unknown
// argument; 3 no class factory. A binding that fails ends the probe before.
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <unknwn.h>

#include <cwchar>

#include "support/DeviceApi.h"

extern "C" {
__declspec(dllimport) int WINAPI VelNoSuchFunction();
__declspec(dllimport) int WINAPI VelMissingDllFunction();
}

namespace {

// DirectSound's own class.
constexpr CLSID kClsidDirectSound = {0x47D4D946, 0x62E8, 0x11CF, {0x93, 0xBC, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}};

BOOL CALLBACK NextCaptureDevice(LPGUID, LPCWSTR, LPCWSTR, LPVOID) { return TRUE; }

// Runs inside the message box's own loop, on the thread that reports.
void CALLBACK CallMissingFunctionAgain(HWND, UINT, UINT_PTR, DWORD) { VelNoSuchFunction(); }

int Run(const wchar_t* mode) {
  if (std::wcscmp(mode, L"bind") == 0) {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);  // comctl32.dll
    CommDlgExtendedError();           // comdlg32.dll
    DirectSoundCaptureEnumerateW(NextCaptureDevice, nullptr);  // dsound.dll
    GUID hid{};
    HidD_GetHidGuid(&hid);  // hid.dll
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 1, 1);
    HGDIOBJ old = SelectObject(memory, bitmap);
    TransparentBlt(screen, 0, 0, 1, 1, memory, 0, 0, 1, 1, 0);  // msimg32.dll
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    mixerGetNumDevs();  // winmm.dll
    return 0;
  }
  if (std::wcscmp(mode, L"missing-function") == 0) {
    VelNoSuchFunction();
    return 1;
  }
  if (std::wcscmp(mode, L"missing-function-again") == 0) {
    SetTimer(nullptr, 0, USER_TIMER_MINIMUM, CallMissingFunctionAgain);
    VelNoSuchFunction();
    return 1;
  }
  if (std::wcscmp(mode, L"missing-dll") == 0) {
    VelMissingDllFunction();
    return 1;
  }
  if (std::wcscmp(mode, L"dsound") == 0) {
    IClassFactory* factory = nullptr;
    const HRESULT hr = vel::RealDeviceApi().DirectSoundDllGetClassObject(
        kClsidDirectSound, IID_IClassFactory, reinterpret_cast<void**>(&factory));
    if (FAILED(hr) || !factory) return 3;
    factory->Release();
    return 0;
  }
  return 2;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  const int code = argc > 1 ? Run(argv[1]) : 2;
  LocalFree(argv);
  return code;
}
