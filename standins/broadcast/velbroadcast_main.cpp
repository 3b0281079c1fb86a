// velbroadcast.exe NAME [TIMEOUT_MS]: registers the window message NAME and
// broadcasts it to all top-level windows as the programs do (wParam 0,
// lParam 0, 100 ms per window unless TIMEOUT_MS says otherwise). Exit code
// 0, or 2 without a name.
#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "support/LogSink.h"
#include "support/RegisteredMessages.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (!argv || argc < 2 || !argv[1][0]) {
    vel::LogText(L"usage: velbroadcast NAME [TIMEOUT_MS]\n");
    return 2;
  }
  const std::wstring name = argv[1];
  UINT timeout = vel::kBroadcastTimeoutMs;
  if (argc > 2) timeout = (UINT)std::wcstoul(argv[2], nullptr, 10);
  LocalFree(argv);
  vel::BroadcastRegisteredMessage(name.c_str(), timeout);
  vel::LogText(L"broadcast " + name + L"\n");
  return 0;
}
