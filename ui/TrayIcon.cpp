#include "ui/TrayIcon.h"

#include <shellapi.h>

#include "support/ExceptionBarrier.h"
#include "support/LogSink.h"
#include "ui/Application.h"

namespace {
const wchar_t kClass[] = L"VelTrayIconWindow";
const wchar_t kSelfProp[] = L"VelTrayIcon";

UINT TaskbarCreatedMessage() {
  static UINT message = RegisterWindowMessageW(L"TaskbarCreated");
  return message;
}
} // namespace

LRESULT CALLBACK TrayWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = static_cast<TCTrayIcon*>(GetPropW(hwnd, kSelfProp));
  if (self && msg == TCTrayIcon::kCallbackMessage) {
    vel::Guarded([&] { self->HandleMouse(UINT(lParam)); });
    return 0;
  }
  if (self && msg == TaskbarCreatedMessage() && msg != 0) {
    // The shell restarted: it has forgotten the icon.
    vel::Guarded([&] {
      self->added_ = false;
      self->Update();
    });
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TCTrayIcon::TCTrayIcon(TComponent* owner) : TComponent(owner) {
  static UINT nextId = 1;
  id_ = nextId++;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = TrayWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = kClass;
  RegisterClassExW(&wc);
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (!window_) throw vel::PlatformError(L"Error creating the tray icon window");
  SetPropW(window_, kSelfProp, this);
}

TCTrayIcon::~TCTrayIcon() {
  if (added_) Notify(NIM_DELETE);
  RemovePropW(window_, kSelfProp);
  DestroyWindow(window_);
}

void TCTrayIcon::SetVisible(bool v) {
  visible_ = v;
  Update();
}
void TCTrayIcon::SetHint(std::wstring v) {
  hint_ = std::move(v);
  Update();
}
void TCTrayIcon::SetIcons(TImageList* v) {
  icons_ = v;
  Update();
}
void TCTrayIcon::SetIconIndex(int v) {
  iconIndex_ = v;
  Update();
}

void TCTrayIcon::Update() {
  if (Loading()) return;
  if (!visible_) {
    if (added_) Notify(NIM_DELETE);
    added_ = false;
    return;
  }
  Notify(added_ ? NIM_MODIFY : NIM_ADD);
}

void TCTrayIcon::Notify(DWORD action) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window_;
  data.uID = id_;
  data.uFlags = NIF_MESSAGE | NIF_TIP;
  data.uCallbackMessage = kCallbackMessage;
  HICON icon = icons_ ? icons_->GetIcon(iconIndex_) : nullptr;
  if (!icon && Application && Application->Icon->Handle()) icon = Application->Icon->Handle();
  if (icon) {
    data.hIcon = icon;
    data.uFlags |= NIF_ICON;
  }
  lstrcpynW(data.szTip, hint_.c_str(), ARRAYSIZE(data.szTip));
  const BOOL ok = Shell_NotifyIconW(action, &data);
  if (action == NIM_DELETE) {
    added_ = false;
    return;
  }
  if (ok) {
    added_ = true;
    return;
  }
  // No notification area (or the shell refused): the component keeps
  // working, the icon is just not seen. A modify that fails tries an add.
  if (action == NIM_MODIFY) {
    added_ = false;
    if (Shell_NotifyIconW(NIM_ADD, &data)) {
      added_ = true;
      return;
    }
  }
  vel::LogFormat(L"TCTrayIcon: the shell did not take the tray icon (%lu)\n", GetLastError());
}

bool TCTrayIcon::Matches(TTrayMouseAction action, UINT m) const {
  switch (action) {
    case imClick: return m == WM_LBUTTONDOWN;
    case imDoubleClick: return m == WM_LBUTTONDBLCLK;
    case imLeftClickUp: return m == WM_LBUTTONUP;
    case imRightClickUp: return m == WM_RBUTTONUP;
    case imRightClick: return m == WM_RBUTTONDOWN;
    default: return false;
  }
}

void TCTrayIcon::HandleMouse(UINT m) {
  if (Matches(RestoreOn, m)) Restore();
  if (Matches(PopupMenuOn, m)) ShowMenu();
}

void TCTrayIcon::ShowMenu() {
  if (!PopupMenu) return;
  POINT p{};
  GetCursorPos(&p);
  PopupMenu->Popup(p.x, p.y);
}

void TCTrayIcon::Minimize() {
  Application->Minimize();
  if (Hide) {
    appWindowHidden_ = IsWindowVisible(Application->Handle) != FALSE;
    ShowWindow(Application->Handle, SW_HIDE);
    // Every form goes off the screen with the application.
    ShowOwnedPopups(Application->Handle, FALSE);
    if (TForm* main = Application->MainForm; main && main->HandleAllocated() && Application->MainFormOnTaskBar)
      ShowWindow(main->Handle, SW_HIDE);
  }
  if (OnMinimize) OnMinimize(this);
}

void TCTrayIcon::Restore() {
  if (appWindowHidden_) {
    ShowWindow(Application->Handle, SW_SHOWNA);
    appWindowHidden_ = false;
  }
  Application->Restore();
  if (TForm* main = Application->MainForm; main && main->HandleAllocated()) {
    if (IsIconic(main->Handle)) ShowWindow(main->Handle, SW_RESTORE);
    else if (Application->MainFormOnTaskBar && main->Visible && !IsWindowVisible(main->Handle))
      ShowWindow(main->Handle, SW_SHOW);
    SetForegroundWindow(main->Handle);
  }
  if (OnRestore) OnRestore(this);
}
