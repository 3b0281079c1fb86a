// A plug-in program for the control panel's tests. It appends one line per
// event to "probe.txt" beside itself: "start <first argument>" when it starts,
// "effect-exit" when the control panel's WM_AUDIO_EFFECT_EXIT ends it, and
// "closed" when it is closed like the effect switcher by its user (WM_CLOSE),
// after it has broadcast WM_APP_EXIT_RESUME. Its window is a hidden top-level
// window of class "VelPluginProbe".
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

#include "support/RegisteredMessages.h"

namespace {

std::wstring g_logPath;
UINT g_effectExit = 0;

void Append(const std::wstring& line) {
  FILE* file = _wfopen(g_logPath.c_str(), L"ab");
  if (!file) return;
  std::wstring text = line + L"\n";
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
  std::string bytes(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), bytes.data(), n, nullptr, nullptr);
  fwrite(bytes.data(), 1, bytes.size(), file);
  fclose(file);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == g_effectExit && g_effectExit != 0) {
    Append(L"effect-exit");
    DestroyWindow(hwnd);
    return 0;
  }
  if (msg == WM_CLOSE) {
    vel::BroadcastRegisteredMessage(vel::kMsgExitResumeName, 100);
    Append(L"closed");
    DestroyWindow(hwnd);
    return 0;
  }
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  wchar_t self[MAX_PATH * 2] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH * 2);
  std::wstring folder(self);
  folder.erase(folder.find_last_of(L'\\') + 1);
  g_logPath = folder + L"probe.txt";

  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  Append(L"start " + std::wstring(argc > 1 ? argv[1] : L""));
  LocalFree(argv);

  g_effectExit = RegisterWindowMessageW(vel::kMsgEffectExitName);
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.lpszClassName = L"VelPluginProbe";
  RegisterClassW(&wc);
  if (!CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, instance,
                       nullptr))
    return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
