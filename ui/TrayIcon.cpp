#include "ui/TrayIcon.h"

#include <condition_variable>
#include <deque>
#include <mutex>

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

constexpr DWORD kNotifierWaitMs = 2000;
} // namespace

TCTrayIcon::ShellNotify TCTrayIcon::shellNotify = Shell_NotifyIconW;

// Hands the icon's changes to the shell, one after the other. It lives as
// long as its thread: a shell that does not answer keeps the thread, not the
// component.
struct TCTrayIcon::Notifier {
  std::mutex lock;
  std::condition_variable changed;
  std::deque<std::pair<DWORD, NOTIFYICONDATAW>> jobs;
  bool sending = false;
  bool ending = false;
  bool added = false;  // the shell holds the icon
  HANDLE thread = nullptr;

  ~Notifier() {
    for (auto& job : jobs) ReleaseIcon(job.second);  // never sent
    if (thread) CloseHandle(thread);
  }

  // A job carries an icon of its own (the image list's may be gone by the
  // time it is sent); it is destroyed once the shell has had it.
  static void ReleaseIcon(NOTIFYICONDATAW& data) {
    if ((data.uFlags & NIF_ICON) && data.hIcon) DestroyIcon(data.hIcon);
    data.hIcon = nullptr;
    data.uFlags &= ~NIF_ICON;
  }

  void Queue(DWORD action, const NOTIFYICONDATAW& data) {
    std::lock_guard<std::mutex> hold(lock);
    jobs.emplace_back(action, data);
    changed.notify_all();
  }

  // True when everything handed over has been sent within `ms`.
  bool WaitIdle(DWORD ms) {
    std::unique_lock<std::mutex> hold(lock);
    return changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return jobs.empty() && !sending; });
  }

  void Run() {
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
      changed.wait(hold, [&] { return ending || !jobs.empty(); });
      if (jobs.empty()) return;  // ending, and all is sent
      auto job = jobs.front();
      jobs.pop_front();
      sending = true;
      hold.unlock();
      const bool now = vel::Guarded(false, [&] { return Send(job.first, job.second); });
      ReleaseIcon(job.second);
      hold.lock();
      added = now;
      sending = false;
      changed.notify_all();
    }
  }

  // Whether the shell holds the icon afterwards.
  bool Send(DWORD action, NOTIFYICONDATAW& data) {
    const BOOL ok = shellNotify(action, &data);
    if (action == NIM_DELETE) return false;
    if (ok) return true;
    // No notification area (or the shell refused): the component keeps
    // working, the icon is just not seen. A modify that fails tries an add.
    if (action == NIM_MODIFY && shellNotify(NIM_ADD, &data)) return true;
    vel::LogFormat(L"TCTrayIcon: the shell did not take the tray icon (%lu)\n", GetLastError());
    return false;
  }

  static DWORD WINAPI Entry(LPVOID parameter) {
    auto* self = static_cast<std::shared_ptr<Notifier>*>(parameter);
    std::shared_ptr<Notifier> notifier = std::move(*self);
    delete self;
    vel::Guarded([&] { notifier->Run(); });
    return 0;
  }
};

LRESULT CALLBACK TrayWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  InvalidationBatch::Handler batch;
  auto* self = static_cast<TCTrayIcon*>(GetPropW(hwnd, kSelfProp));
  if (self && msg == TCTrayIcon::kCallbackMessage) {
    vel::Guarded([&] { self->HandleMouse(UINT(lParam)); });
    return 0;
  }
  if (self && msg == TaskbarCreatedMessage() && msg != 0) {
    // The shell restarted: it has forgotten the icon.
    vel::Guarded([&] {
      self->requested_ = false;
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
  if (requested_) Notify(NIM_DELETE);
  if (notifier_ && notifier_->thread) {
    {
      std::lock_guard<std::mutex> hold(notifier_->lock);
      notifier_->ending = true;
      notifier_->changed.notify_all();
    }
    if (WaitForSingleObject(notifier_->thread, kNotifierWaitMs) != WAIT_OBJECT_0)
      vel::LogText(L"TCTrayIcon: the shell did not answer within 2 s; the icon may stay in the tray\n");
  }
  RemovePropW(window_, kSelfProp);
  DestroyWindow(window_);
}

bool TCTrayIcon::Shown() const {
  if (!notifier_) return false;
  notifier_->WaitIdle(kNotifierWaitMs);
  std::lock_guard<std::mutex> hold(notifier_->lock);
  return notifier_->added;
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
    if (requested_) Notify(NIM_DELETE);
    requested_ = false;
    return;
  }
  Notify(requested_ ? NIM_MODIFY : NIM_ADD);
  requested_ = true;
}

void TCTrayIcon::Notify(DWORD action) {
  NOTIFYICONDATAW data{};
  data.cbSize = sizeof(data);
  data.hWnd = window_;
  data.uID = id_;
  data.uFlags = NIF_MESSAGE | NIF_TIP;
  data.uCallbackMessage = kCallbackMessage;
  lstrcpynW(data.szTip, hint_.c_str(), ARRAYSIZE(data.szTip));
  if (!notifier_) {
    notifier_ = std::make_shared<Notifier>();
    auto* handOver = new std::shared_ptr<Notifier>(notifier_);
    notifier_->thread = CreateThread(nullptr, 0, Notifier::Entry, handOver, 0, nullptr);
    if (!notifier_->thread) {
      delete handOver;
      vel::LogFormat(L"TCTrayIcon: no thread for the shell (%lu); it is told directly\n", GetLastError());
    }
  }
  // A removal needs no icon, and the image list may be gone by then (nothing
  // tells the component): only an add or a modify looks the icon up. The
  // shell is told later, on the notifier's thread: it gets a copy, which the
  // job owns.
  if (action != NIM_DELETE) {
    HICON icon = icons_ ? icons_->GetIcon(iconIndex_) : nullptr;
    if (!icon && Application && Application->Icon->Handle()) icon = Application->Icon->Handle();
    if (HICON copy = icon ? CopyIcon(icon) : nullptr) {
      data.hIcon = copy;
      data.uFlags |= NIF_ICON;
    } else if (icon) {
      vel::LogFormat(L"TCTrayIcon: the icon could not be copied (%lu); the shell is told without it\n", GetLastError());
    }
  }
  if (!notifier_->thread) {  // told here, and answered before the window thread goes on
    const bool now = vel::Guarded(false, [&] { return notifier_->Send(action, data); });
    Notifier::ReleaseIcon(data);
    std::lock_guard<std::mutex> hold(notifier_->lock);
    notifier_->added = now;
    return;
  }
  notifier_->Queue(action, data);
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
