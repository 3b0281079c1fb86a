/*
 * Keeps one application object per process, reached through the Application pointer, which owns
 * the forms and creates its hidden window lazily on the first GetHandle. The loop takes one
 * message at a time, passes it to OnMessage and dispatches it inside an InvalidationBatch,
 * stopping when it takes WM_QUIT; Terminate sets quitPosted_ so SystemLoopEnded can post the quit
 * again if a system loop swallowed it. Exceptions go through HandleExceptionMessage to OnException
 * or the error box.
 */
#include "ui/Application.h"

#include <objbase.h>

#include <cwctype>

#include "support/ExceptionBarrier.h"
#include "support/LogSink.h"
#include "support/MessageBoxSeam.h"

namespace {
TApplication g_application;
} // namespace

TApplication* Application = &g_application;

// Icon and icon_ share one allocation: Icon is declared before icon_, so it is set first and icon_
// takes ownership. On change the icon goes to the application window and to each owned form that
// has a window but no icon of its own.
TApplication::TApplication() : TComponent(nullptr), Icon(new TIcon), icon_(Icon) {
  Icon->OnChange = [this] {
    if (handle_) vel::SetWindowIcons(handle_, Icon->Handle());
    for (int i = 0; i < ComponentCount(); ++i)
      if (auto* form = dynamic_cast<TForm*>(Components(i))) {
        if (!form->Icon->Handle() && form->HandleAllocated()) vel::SetWindowIcons(form->Handle, Icon->Handle());
      }
  };
}

TApplication::~TApplication() {
  // Form destruction runs behind a barrier so nothing escapes the destructor; handle_ is cleared
  // before the window is destroyed, so code reached meanwhile sees no application window.
  vel::Guarded([&] { DestroyForms(); });
  if (handle_) {
    HWND h = handle_;
    handle_ = nullptr;
    ShowWindow(h, SW_HIDE);
    DestroyWindow(h);
  }
  if (comInitialised_) CoUninitialize();
  if (Application == this) Application = nullptr;
}

void TApplication::Initialize() {
  if (!comInitialised_) comInitialised_ = SUCCEEDED(CoInitialize(nullptr));
  // The handler reaches the object through Application, which the destructor clears, so errors
  // reported after destruction are dropped.
  vel::SetErrorHandler([](const std::wstring& message) {
    if (Application) Application->HandleExceptionMessage(message);
  });
  GetHandle();
}

std::wstring TApplication::GetExeName() const {
  // GetModuleFileNameW fills the whole buffer when the path is cut, so a result equal to the size
  // doubles it (260, 520, ...) until the path fits.
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), (DWORD)path.size());
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

// E.g. C:\Apps\MYAPP.EXE gives MYAPP.EXE, then MYAPP, then Myapp.
std::wstring TApplication::GetTitle() const {
  if (titleSet_) return title_;
  std::wstring name = GetExeName();
  size_t slash = name.find_last_of(L"\\/");
  if (slash != std::wstring::npos) name = name.substr(slash + 1);
  size_t dot = name.find_last_of(L'.');
  if (dot != std::wstring::npos) name.resize(dot);
  for (size_t i = 1; i < name.size(); ++i) name[i] = (wchar_t)std::towlower(name[i]);
  return name;
}

void TApplication::SetTitle(std::wstring v) {
  title_ = std::move(v);
  titleSet_ = true;
  if (handle_) SetWindowTextW(handle_, title_.c_str());
}

// Created lazily behind a const accessor; the class is registered once per process, an already
// registered class counting as success, and the window sits at the screen centre with zero size.
HWND TApplication::GetHandle() const {
  if (!handle_) {
    static bool registered = false;
    if (!registered) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      wc.lpfnWndProc = VelApplicationWindowProc;
      wc.hInstance = vel::ModuleInstance();
      wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
      wc.lpszClassName = L"TApplication";
      registered = RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }
    const int x = GetSystemMetrics(SM_CXSCREEN) / 2, y = GetSystemMetrics(SM_CYSCREEN) / 2;
    auto* self = const_cast<TApplication*>(this);
    self->handle_ = CreateWindowExW(0, L"TApplication", GetTitle().c_str(),
                                    WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 0, 0,
                                    nullptr, nullptr, vel::ModuleInstance(), nullptr);
    if (self->handle_ && Icon->Handle()) vel::SetWindowIcons(handle_, Icon->Handle());
  }
  return handle_;
}

void TApplication::ShowApplicationWindow() {
  if (appWindowShown_ || MainFormOnTaskBar) return;
  appWindowShown_ = true;
  ShowWindow(GetHandle(), SW_SHOWNOACTIVATE);
}

// Returns false only when the queue is empty. WM_QUIT is never dispatched: it clears quitPosted_,
// since our loop took it, and sets terminated_. An exception from OnMessage is reported, and the
// message is still dispatched unless handled was set before the throw.
bool TApplication::ProcessMessage() {
  InvalidationBatch::PaintInvalidated();  // the last handler's changes, before the queue is asked again
  MSG msg;
  if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    quitPosted_ = false;
    terminated_ = true;
    return true;
  }
  InvalidationBatch batch;  // the handlers' invalidations reach the system after them
  bool handled = false;
  if (OnMessage) {
    try {
      OnMessage(msg, handled);
    } catch (...) {
      HandleException(this);
    }
  }
  if (!handled) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

void TApplication::ProcessMessages() {
  // WM_QUIT also returns true, so this drains the queue past a quit.
  while (ProcessMessage()) {
  }
}

void TApplication::HandleMessage() {
  if (!ProcessMessage()) WaitMessage();
}

// The main form is not shown once terminated_ is set, and a failure to show it is reported without
// stopping the loop.
void TApplication::Run() {
  GetHandle();
  if (mainForm_ && ShowMainForm && !terminated_) {
    try {
      mainForm_->Visible = true;
    } catch (...) {
      HandleException(mainForm_);
    }
  }
  while (!terminated_) HandleMessage();
}

void TApplication::Terminate() {
  quitPosted_ = true;
  PostQuitMessage(0);
  // A menu's loop takes WM_QUIT and goes on: an open menu is ended.
  EndMenu();
}

void TApplication::SystemLoopEnded() {
  // The loop may have taken the quit message meant for ours (the move loop
  // does): it is posted again.
  if (quitPosted_) PostQuitMessage(0);
}

// PM_NOREMOVE leaves the quit message in the queue for the loop that will end on it.
bool TApplication::Ending() const {
  if (terminated_ || quitPosted_) return true;
  MSG msg;
  return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

void TApplication::Minimize() {
  if (MainFormOnTaskBar) {
    if (mainForm_ && mainForm_->HandleAllocated()) ShowWindow(mainForm_->Handle, SW_MINIMIZE);
    return;
  }
  HWND h = GetHandle();
  if (!IsWindowVisible(h)) ShowOwnedPopups(h, FALSE); // no button to minimise to: just hide the forms
  else ShowWindow(h, SW_MINIMIZE);
}

void TApplication::Restore() {
  if (MainFormOnTaskBar) {
    if (mainForm_ && mainForm_->HandleAllocated()) ShowWindow(mainForm_->Handle, SW_RESTORE);
    return;
  }
  HWND h = GetHandle();
  if (IsIconic(h)) ShowWindow(h, SW_RESTORE);
  ShowOwnedPopups(h, TRUE);
}

void TApplication::DestroyForms() {
  DestroyComponents();
  mainForm_ = nullptr;
}

void TApplication::FormDestroyed(TForm* form) {
  if (form == mainForm_) mainForm_ = nullptr;
}

void TApplication::HandleException(TObject*) {
  HandleExceptionMessage(vel::ExceptionMessage(std::current_exception()));
}

// An exception thrown by OnException is swallowed and the error box is shown instead.
void TApplication::HandleExceptionMessage(const std::wstring& message) {
  if (OnException) {
    try {
      OnException(this, message);
      return;
    } catch (...) {
    }
  }
  ShowException(message);
}

void TApplication::ShowException(const std::wstring& message) {
  std::wstring text = message;
  // Disk full becomes Disk full. while the log line keeps the message as given; the SystemLoop
  // scope covers the box's own message loop.
  if (!text.empty() && text.back() != L'.') text += L'.';
  vel::LogFormatN(1024, L"***** Exception: %ls *****\n", message.c_str());
  InvalidationBatch::SystemLoop loop;
  vel::ShowMessageBox(handle_, text, GetTitle(), MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const std::wstring& text, const std::wstring& caption, UINT flags) {
  HWND owner = GetActiveWindow();
  if (!owner) owner = handle_;
  InvalidationBatch::SystemLoop loop;
  return vel::ShowMessageBox(owner, text, caption, flags);
}

LRESULT CALLBACK VelApplicationWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Guarded returns 0 for any exception so none crosses the system's callback; minimised is one
  // flag shared by every window of this class.
  InvalidationBatch::Handler batch;
  return vel::Guarded(LRESULT(0), [&]() -> LRESULT {
    TApplication* app = Application;
    static bool minimised = false;
    switch (msg) {
      case WM_QUERYENDSESSION:
        return TRUE;
      case WM_ENDSESSION:
        // wParam is nonzero only when the session really ends; the forms are destroyed and
        // terminated_ ends Run without waiting for WM_QUIT.
        if (wParam && app) {
          vel::LogText(L"TApplication: session ends\n");
          app->DestroyForms();
          app->terminated_ = true;
        }
        return 0;
      case WM_CLOSE:
        if (app && app->mainForm_) app->mainForm_->Close();
        return 0;
      case WM_SYSCOMMAND:
        // The low four bits of wParam are used by the system, so the command is compared masked:
        // 0xF022 still matches SC_MINIMIZE (0xF020).
        if (app && (wParam & 0xFFF0) == SC_MINIMIZE) {
          app->Minimize();
          return 0;
        }
        if (app && (wParam & 0xFFF0) == SC_RESTORE) {
          app->Restore();
          return 0;
        }
        break;
      case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) {
          minimised = true;
          ShowOwnedPopups(hwnd, FALSE);
        } else if (wParam == SIZE_RESTORED && minimised) {
          minimised = false;
          ShowOwnedPopups(hwnd, TRUE);
        }
        break;
      default:
        break;
    }
    return InvalidationBatch::DefaultWindowProc(nullptr, hwnd, msg, wParam, lParam);
  });
}
