// Probe for debugcatch's tests.
//   debugcatch_probe.exe EXITCODE [box] [hang]
// writes "wide line\n" (wide), "narrow line\n" (8-bit) and "no line end"
// (wide), then optionally shows a message box (logs "after box <id>\n"),
// optionally waits forever, and ends with EXITCODE.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  int code = argc > 1 ? _wtoi(argv[1]) : 0;
  OutputDebugStringW(L"wide line \x00E9\n");
  OutputDebugStringA("narrow line\n");
  OutputDebugStringW(L"no line end");
  for (int i = 2; i < argc; ++i) {
    if (std::wcscmp(argv[i], L"box") == 0) {
      int id = MessageBoxW(nullptr, L"Something to confirm", L"Probe", MB_OK | MB_ICONINFORMATION);
      OutputDebugStringW((L"after box " + std::to_wstring(id) + L"\n").c_str());
    } else if (std::wcscmp(argv[i], L"hang") == 0) {
      Sleep(INFINITE);
    }
  }
  LocalFree(argv);
  return code;
}
