#include "support/PlaceholderWindows.h"

#include "support/ExceptionBarrier.h"
#include "support/LogSink.h"
#include "support/MessageBoxSeam.h"

namespace vel {
namespace {

LRESULT CALLBACK PlaceholderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return Guarded<LRESULT>(0, [&]() -> LRESULT {
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT r;
        GetClientRect(window, &r);
        wchar_t title[256] = {};
        GetWindowTextW(window, title, 256);
        DrawTextW(dc, title, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(window, &ps);
        return 0;
      }
      case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  });
}

} // namespace

WindowsRunner PlaceholderWindows(HINSTANCE instance, const std::wstring& title, const std::wstring& className,
                                 const std::wstring& formName) {
  WindowsRunner runner;
  runner.Initialize = [instance, className] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PlaceholderProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = className.c_str();
    RegisterClassExW(&wc); // a second registration in one process fails harmlessly
  };
  runner.CreateForms = [instance, title, className, formName] {
    HWND main = CreateWindowExW(0, className.c_str(), title.c_str(), WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 480, 320, nullptr, nullptr, instance, nullptr);
    if (!main) throw PlatformError(L"The main window could not be created");
    LogFormat(L"==> %s (placeholder)\n", formName.c_str());
    ShowWindow(main, SW_SHOWNORMAL);
    UpdateWindow(main);
  };
  runner.Run = [] {
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  };
  runner.ShowException = [title](const std::wstring& message) {
    ShowMessageBox(nullptr, message, title, MB_OK | MB_ICONSTOP);
  };
  return runner;
}

} // namespace vel
