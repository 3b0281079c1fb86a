/*
 * Builds a window runner whose callbacks give a plain Win32 main window. Initialize registers the
 * window class, CreateForms creates and shows one overlapping window, and Run pumps the thread's
 * messages. ShowException reports errors in a stop-icon message box. The window procedure paints
 * one centred line and posts the quit message on WM_DESTROY, so closing the window ends Run.
 * CreateForms needs the class that Initialize registers, so the callbacks must run in that order.
 */
#include "panel/PanelPlaceholderWindows.h"

#include "support/ExceptionBarrier.h"
#include "support/LogSink.h"
#include "support/MessageBoxSeam.h"

const wchar_t kPanelPlaceholderClass[] = L"VelPanelMainWindow";

namespace {

const wchar_t kTitle[] = L"velpanel";

LRESULT CALLBACK PlaceholderProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return vel::Guarded<LRESULT>(0, [&]() -> LRESULT {
    switch (message) {
      case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        RECT r;
        GetClientRect(window, &r);
        // A length of -1 draws up to the terminating null; DT_VCENTER only takes effect together
        // with DT_SINGLELINE.
        DrawTextW(dc, L"NRX 47xx control panel", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        EndPaint(window, &ps);
        return 0;
      }
      case WM_DESTROY:
        // The quit message makes GetMessageW return 0, which ends the loop in Run.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
  });
}

} // namespace

PanelWindowsRunner PlaceholderPanelWindows(HINSTANCE instance) {
  PanelWindowsRunner runner;
  runner.Initialize = [instance] {
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PlaceholderProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
    // System colour brushes are given as the colour index plus one.
    wc.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
    wc.lpszClassName = kPanelPlaceholderClass;
    RegisterClassExW(&wc); // a second registration in one process fails harmlessly
  };
  runner.CreateForms = [instance] {
    HWND main = CreateWindowExW(0, kPanelPlaceholderClass, kTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 480, 320, nullptr, nullptr, instance, nullptr);
    // A null handle, for example when the class was never registered, throws instead of leaving no
    // window.
    if (!main) throw vel::PlatformError(L"The main window could not be created");
    vel::LogText(L"==> TAudioMainForm (placeholder)\n");
    ShowWindow(main, SW_SHOWNORMAL);
    UpdateWindow(main);
  };
  runner.Run = [] {
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 on error, and "> 0" stops on both.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  };
  runner.ShowException = [](const std::wstring& message) {
    vel::ShowMessageBox(nullptr, message, kTitle, MB_OK | MB_ICONSTOP);
  };
  return runner;
}
