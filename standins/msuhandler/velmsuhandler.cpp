// velmsuhandler - a test-only handler for update-package files (.msu), which
// Wine has none of. Scenarios that run the installer's update package
// register it for the file type in their own prefix:
//   HKCR\.msu = VelTest.Msu
//   HKCR\VelTest.Msu\shell\open\command = "...\velmsuhandler.exe" --log "<file>" "%1"
//
//   velmsuhandler.exe [--log FILE] [--wait MS] [--exit CODE] PATH
//
// It writes "velmsuhandler: opened <PATH>" to the debug output, waits MS
// milliseconds (default 0), appends "opened <PATH>" as a UTF-8 line to FILE
// and ends with CODE (default 0). It installs nothing.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "support/LogSink.h"

namespace {

void AppendLine(const std::wstring& file, const std::wstring& text) {
  HANDLE h = CreateFileW(file.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return;
  std::wstring line = text + L"\r\n";
  int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), (int)line.size(), nullptr, 0, nullptr, nullptr);
  std::string bytes(n > 0 ? n : 0, '\0');
  if (n > 0) WideCharToMultiByte(CP_UTF8, 0, line.c_str(), (int)line.size(), bytes.data(), n, nullptr, nullptr);
  DWORD written = 0;
  WriteFile(h, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
  CloseHandle(h);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::wstring log, path;
  DWORD waitMs = 0;
  int exitCode = 0;
  for (int i = 1; argv && i < argc; ++i) {
    std::wstring arg = argv[i];
    if (arg == L"--log" && i + 1 < argc) {
      log = argv[++i];
    } else if (arg == L"--wait" && i + 1 < argc) {
      waitMs = (DWORD)_wtoi(argv[++i]);
    } else if (arg == L"--exit" && i + 1 < argc) {
      exitCode = _wtoi(argv[++i]);
    } else {
      path = arg;
    }
  }
  if (argv) LocalFree(argv);
  vel::LogText(L"velmsuhandler: opened " + path + L"\n");
  if (waitMs) Sleep(waitMs);
  if (!log.empty()) AppendLine(log, L"opened " + path);
  return exitCode;
}
