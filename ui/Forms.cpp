/*
 * Implements the top-level form. Window style bits come from the border style and border icons,
 * and a frame size measured from them converts between the stored outer bounds and the client
 * size, both before and after the window exists. Showing creates the handle and child windows,
 * centres the form once on its first show, and runs OnShow before the window appears. Close goes
 * through OnClose's action. ShowModal disables the thread's other windows and pumps Application
 * messages until modalResult_ is set. Release defers Free to a registered message, and a region
 * set before the window exists waits in pendingRegion_ until WindowCreated.
 */
#include "ui/Forms.h"

#include <vector>

#include "support/LogSink.h"
#include "ui/Application.h"
#include "ui/StdWinCtrls.h"

namespace vel {
int ScreenPixelsPerInch(); // Graphics.cpp
} // namespace vel

namespace {
// The object behind the global Screen pointer; it holds no state, and its properties read the
// system on each call.
TScreen g_screen;

// Registered on the first call only, since it is a function-local static; Release posts this id
// and Dispatch frees the form when it arrives, so both must see the same value.
UINT ReleaseMessage() {
  static UINT id = RegisterWindowMessageW(L"VelFormRelease");
  return id;
}

// The windows ShowModal disabled, to be re-enabled when it ends; keep is the modal form's own
// window, which stays enabled.
struct DisabledWindows {
  std::vector<HWND> list;
  HWND keep = nullptr;
};

// Skips hidden and already disabled windows, so the end of the modal loop re-enables only what was
// disabled here; returning TRUE continues the enumeration.
BOOL CALLBACK DisableOne(HWND hwnd, LPARAM param) {
  return vel::Guarded(TRUE, [&] {
    auto* state = reinterpret_cast<DisabledWindows*>(param);
    if (hwnd != state->keep && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd)) {
      state->list.push_back(hwnd);
      EnableWindow(hwnd, FALSE);
    }
    return TRUE;
  });
}
} // namespace

TScreen* Screen = &g_screen;

// The value is read from the screen once per process and cached in Graphics.cpp.
int TScreen::GetPixelsPerInch() const { return vel::ScreenPixelsPerInch(); }

// icon_ owns the same TIcon the const Icon pointer refers to, so Icon stays valid as long as the
// form. Defaults: hidden, at 0,0, outer size 320 by 240. An icon change re-applies the icon, which
// does nothing until a handle exists.
TForm::TForm(TComponent* owner) : TWinControl(owner), Icon(new TIcon), icon_(Icon) {
  visible_ = false;
  left_ = 0;
  top_ = 0;
  width_ = 320;
  height_ = 240;
  Icon->OnChange = [this] { ApplyIcon(); };
}

// A region never handed to a window is still owned here and is deleted; the application is told of
// the destruction.
TForm::~TForm() {
  if (pendingRegion_) DeleteObject(pendingRegion_);
  if (Application) Application->FormDestroyed(this);
}

// created_ records that construction finished, which BeforeDestruction checks before running
// OnDestroy. An exception from OnCreate is reported through the application and not passed on.
void TForm::AfterConstruction() {
  created_ = true;
  if (OnCreate) {
    try {
      OnCreate(this);
    } catch (...) {
      Application->HandleException(this);
    }
  }
}

// OnDestroy runs only for forms whose AfterConstruction ran, and the window is destroyed here,
// before any destructor runs.
void TForm::BeforeDestruction() {
  if (created_ && OnDestroy) {
    try {
      OnDestroy(this);
    } catch (...) {
      Application->HandleException(this);
    }
  }
  DestroyHandle();
}

// With MainFormOnTaskBar the main form loses its owner window and, since ExStyleBits now sees it
// as the main form, gains WS_EX_APPWINDOW, so it gets its own taskbar button.
void TForm::BecameMainForm() {
  if (Application->MainFormOnTaskBar && handle_) {
    SetWindowLongPtrW(handle_, GWLP_HWNDPARENT, 0);
    SetWindowLongW(handle_, GWL_EXSTYLE, ExStyleBits());
  }
}

// Minimise and maximise boxes are added only together with the system menu. Example: bsSingle with
// biSystemMenu|biMinimize gives the clip bits plus WS_CAPTION|WS_BORDER|WS_SYSMENU|WS_MINIMIZEBOX;
// bsNone gives a bare popup.
DWORD TForm::StyleBits() const {
  DWORD style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
  const bool sys = (borderIcons_ & biSystemMenu) != 0;
  switch (borderStyle_) {
    case bsNone:
      style |= WS_POPUP;
      break;
    case bsDialog:
      style |= WS_POPUP | WS_CAPTION | DS_MODALFRAME | (sys ? WS_SYSMENU : 0);
      break;
    case bsToolWindow:
    case bsSingle:
      style |= WS_CAPTION | WS_BORDER | (sys ? WS_SYSMENU : 0);
      if (sys && (borderIcons_ & biMinimize)) style |= WS_MINIMIZEBOX;
      if (sys && (borderIcons_ & biMaximize)) style |= WS_MAXIMIZEBOX;
      break;
    case bsSizeToolWin:
    case bsSizeable:
      style |= WS_CAPTION | WS_THICKFRAME | (sys ? WS_SYSMENU : 0);
      if (sys && (borderIcons_ & biMinimize)) style |= WS_MINIMIZEBOX;
      if (sys && (borderIcons_ & biMaximize)) style |= WS_MAXIMIZEBOX;
      break;
  }
  return style;
}

// Application is tested for null first; WS_EX_APPWINDOW is set only on the main form while
// MainFormOnTaskBar is on.
DWORD TForm::ExStyleBits() const {
  DWORD ex = 0;
  if (borderStyle_ == bsDialog) ex |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
  if (borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin) ex |= WS_EX_TOOLWINDOW;
  if (Application && Application->MainFormOnTaskBar && Application->mainForm_ == this) ex |= WS_EX_APPWINDOW;
  return ex;
}

// Measures the non-client frame by growing a 100 by 100 client rectangle with the current styles
// and no menu: if it becomes 116 by 139, the frame is 16 by 39.
SIZE TForm::FrameSize() const {
  RECT r{0, 0, 100, 100};
  AdjustWindowRectEx(&r, StyleBits(), FALSE, ExStyleBits());
  return SIZE{(r.right - r.left) - 100, (r.bottom - r.top) - 100};
}

// With a window this is the real client area; without one it is the stored outer size less the
// computed frame, so client sizes can be read before the handle exists.
RECT TForm::ClientRect() const {
  if (handle_) {
    RECT r;
    GetClientRect(handle_, &r);
    return r;
  }
  SIZE f = FrameSize();
  return RECT{0, 0, width_ - f.cx, height_ - f.cy};
}

int TForm::GetClientWidth() const { RECT r = ClientRect(); return r.right - r.left; }
int TForm::GetClientHeight() const { RECT r = ClientRect(); return r.bottom - r.top; }

// With a window the frame width is measured from it rather than computed, because the real frame
// can differ. Example: window 336 wide with client 320 gives frame 16, so setting 400 makes the
// outer width 416.
void TForm::SetClientWidth(int v) {
  SIZE f = FrameSize();
  if (handle_) {
    RECT w, c;
    GetWindowRect(handle_, &w);
    GetClientRect(handle_, &c);
    f.cx = (w.right - w.left) - c.right;
  }
  SetBounds(left_, top_, v + f.cx, height_);
}

// The vertical counterpart of SetClientWidth, measuring the live frame height when a window
// exists.
void TForm::SetClientHeight(int v) {
  SIZE f = FrameSize();
  if (handle_) {
    RECT w, c;
    GetWindowRect(handle_, &w);
    GetClientRect(handle_, &c);
    f.cy = (w.bottom - w.top) - c.bottom;
  }
  SetBounds(left_, top_, width_, v + f.cy);
}

// The client size is taken before the style change and set again after it, so the content area
// keeps its size and the outer size absorbs the new frame. WS_VISIBLE is carried over because
// SetWindowLong replaces every style bit, and SWP_FRAMECHANGED makes the system recompute the
// frame.
void TForm::ApplyStyle() {
  if (!handle_) return;
  const int cw = GetClientWidth(), ch = GetClientHeight();
  SetWindowLongW(handle_, GWL_STYLE, StyleBits() | (IsWindowVisible(handle_) ? WS_VISIBLE : 0));
  SetWindowLongW(handle_, GWL_EXSTYLE, ExStyleBits());
  SetWindowPos(handle_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  SetClientWidth(cw);
  SetClientHeight(ch);
}

// Without a window the outer bounds are rebuilt from the client size read under the old style plus
// the new frame, matching what ApplyStyle does for a live window.
void TForm::SetBorderStyle(TFormBorderStyle v) {
  if (v == borderStyle_) return;
  const int cw = GetClientWidth(), ch = GetClientHeight();
  borderStyle_ = v;
  if (handle_) {
    ApplyStyle();
  } else {
    SIZE f = FrameSize();
    SetBounds(left_, top_, cw + f.cx, ch + f.cy);
  }
}

// Without a handle only the field changes and the outer size stays as it is.
void TForm::SetBorderIcons(TBorderIcons v) {
  if (v == borderIcons_) return;
  borderIcons_ = v;
  ApplyStyle();
}

// Unless this is the main form with its own taskbar button, the window is owned by the
// application's window.
void TForm::CreateParams(TCreateParams& params) {
  params.style = StyleBits();
  params.exStyle = ExStyleBits();
  params.x = left_;
  params.y = top_;
  params.width = width_;
  params.height = height_;
  const bool ownsButton = Application->MainFormOnTaskBar && Application->mainForm_ == this;
  params.parent = ownsButton ? HWND(nullptr) : Application->Handle.Get();
}

// A region stored before the window existed is handed over now; pendingRegion_ is cleared first so
// the destructor does not delete it as well, and a region the system refuses is deleted here.
void TForm::WindowCreated() {
  ApplyIcon();
  if (HRGN region = pendingRegion_) {
    pendingRegion_ = nullptr;
    if (!::SetWindowRgn(handle_, region, FALSE)) DeleteObject(region);
  }
  Realign();
}

void vel::SetWindowIcons(HWND window, HICON icon) {
  SendMessageW(window, WM_SETICON, ICON_BIG, (LPARAM)icon);
  SendMessageW(window, WM_SETICON, ICON_SMALL, (LPARAM)icon);
}

// Falls back to the application's icon when the form's own icon has no handle.
void TForm::ApplyIcon() {
  if (!handle_) return;
  vel::SetWindowIcons(handle_, Icon->Handle() ? Icon->Handle() : Application->Icon->Handle());
}

void TForm::SetCaption(std::wstring v) { TWinControl::SetCaption(std::move(v)); }

// Each child is told first so those following their parent's font can update, then the form
// repaints.
void TForm::FontChanged() {
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->ParentFontChangedNotify();
  Invalidate();
}

// Centres the outer rectangle on the primary screen, or on the main form's window for the
// form-centre positions when the main form is another form with a handle; other positions return
// without moving it. Example: screen 1920 by 1080 and form 320 by 240 give 800,420.
void TForm::ApplyPosition() {
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
      break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
      TForm* main = Application->MainForm;
      if (main && main != this && main->HandleAllocated()) GetWindowRect(main->handle_, &area);
      break;
    }
    default:
      return;
  }
  const int x = area.left + ((area.right - area.left) - width_) / 2;
  const int y = area.top + ((area.bottom - area.top) - height_) / 2;
  SetBounds(x, y, width_, height_);
}

void TForm::DoShow() {
  if (OnShow) OnShow(this);
}

void TForm::DoHide() {
  if (OnHide) OnHide(this);
}

void TForm::DoClose(TCloseAction& action) {
  if (OnClose) OnClose(this, action);
}

bool TForm::Showing() const { return handle_ && IsWindowVisible(handle_); }

// Returns early when nothing would change; a form marked visible whose window is not showing is
// shown again.
void TForm::SetVisible(bool v) {
  if (v == visible_ && (!v || Showing())) return;
  if (v) {
    HandleNeeded();
    TStdWinControl::CreateChildWindows(*this);  // before OnShow, which may use them
    // Positioning happens on the first show only, so later shows keep wherever the form was moved.
    if (!positioned_) {
      positioned_ = true;
      ApplyPosition();
    }
    visible_ = true;
    try {
      DoShow();
    } catch (...) {
      Application->HandleException(this); // the window shows all the same
    }
    // OnShow may have hidden the form or destroyed its window, and showing it now would undo that.
    if (!visible_ || !handle_) return; // OnShow hid or destroyed it
    if (Application->mainForm_ == this) Application->ShowApplicationWindow();
    ShowWindow(handle_, SW_SHOW);
  } else {
    // visible_ is cleared before OnHide, so handlers already see the form as hidden.
    visible_ = false;
    if (handle_) ShowWindow(handle_, SW_HIDE);
    DoHide();
  }
}

// Also raises the window to the top of the z-order, even when it was already visible.
void TForm::Show() {
  Visible = true;
  if (handle_) SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void TForm::Hide() { Visible = false; }

bool TForm::Active() const { return handle_ && GetActiveWindow() == handle_; }

// On a modal form this only sets mrCancel, and ShowModal's loop then runs OnClose. Otherwise
// OnClose may replace caHide, and for the main form any action but caNone ends the application
// instead.
void TForm::Close() {
  if (modal_) {
    modalResult_ = mrCancel;
    return;
  }
  TCloseAction action = caHide;
  DoClose(action);
  if (action == caNone) return;
  if (Application->mainForm_ == this) {
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: if (handle_) ShowWindow(handle_, SW_MINIMIZE); break;
    case caFree: Release(); break;
    default: break;
  }
}

// Refuses a form that is already visible or modal. Mouse capture is cancelled so no other window
// keeps tracking the mouse. The thread's visible enabled windows other than this form are
// disabled, and finish undoes this on both normal and exceptional exits.
TModalResult TForm::ShowModal() {
  if (Visible || modal_) throw vel::PlatformError(L"Cannot make a visible window modal");
  HWND previous = GetActiveWindow();
  if (GetCapture()) SendMessageW(GetCapture(), WM_CANCELMODE, 0, 0);
  ReleaseCapture();
  modal_ = true;
  modalResult_ = mrNone;
  DisabledWindows disabled;
  disabled.keep = Handle;
  EnumThreadWindows(GetCurrentThreadId(), DisableOne, (LPARAM)&disabled);
  // Windows destroyed during the loop are skipped by IsWindow; the window active before the loop
  // is reactivated last.
  auto finish = [&] {
    for (HWND h : disabled.list)
      if (IsWindow(h)) EnableWindow(h, TRUE);
    modal_ = false;
    Hide();
    if (previous && IsWindow(previous)) SetActiveWindow(previous);
  };
  try {
    Show();
    // Each pass takes a result set through ModalResult or Close, lets OnClose veto it with caNone
    // by resetting it to mrNone, ends with mrCancel when the application is terminating, and
    // otherwise handles one message.
    while (true) {
      if (modalResult_ != mrNone) {
        TCloseAction action = caHide;
        DoClose(action);
        if (action == caNone) modalResult_ = mrNone;
        else break;
      }
      if (Application->Terminated) {
        if (modalResult_ == mrNone) modalResult_ = mrCancel;
        break;
      }
      Application->HandleMessage();
    }
  } catch (...) {
    finish();
    throw;
  }
  finish();
  return modalResult_;
}

// The posted message is queued after those already waiting, so Dispatch frees the form only once
// they are handled.
void TForm::Release() {
  if (handle_) PostMessageW(handle_, ReleaseMessage(), 0, 0);
  else Free(); // no window, so no message can still be on its way to it
}

// On success the system owns the region; on failure it is deleted here. Before the window exists,
// a previously pending region is deleted and replaced.
void TForm::SetWindowRegion(HRGN region, bool redraw) {
  if (!handle_) {  // a form not made yet takes its region when it is
    if (pendingRegion_) DeleteObject(pendingRegion_);
    pendingRegion_ = region;
    return;
  }
  if (!::SetWindowRgn(handle_, region, redraw ? TRUE : FALSE) && region) DeleteObject(region);
}

// Data shorter than a region header, or that the system rejects, gives a null region, which clears
// any shape and returns false.
bool TForm::SetWindowRegionData(const void* data, size_t size, bool redraw) {
  HRGN region = nullptr;
  if (data && size >= sizeof(RGNDATAHEADER)) region = ExtCreateRegion(nullptr, (DWORD)size, static_cast<const RGNDATA*>(data));
  SetWindowRegion(region, redraw);
  return region != nullptr;
}

// WM_CLOSE goes through Close so that OnClose and the modal handling apply instead of the default
// window destruction.
void TForm::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_CLOSE:
      Close();
      m.Result = 0;
      return;
    case WM_ACTIVATE:
      if (LOWORD(m.WParam) != WA_INACTIVE) {
        if (OnActivate) OnActivate(this);
      } else if (OnDeactivate) {
        OnDeactivate(this);
      }
      break;
    case WM_SYSCOMMAND:
      // The low four bits of wParam are used by the system, hence the mask; the main form without
      // its own taskbar button minimises the whole application instead.
      if ((m.WParam & 0xFFF0) == SC_MINIMIZE && Application->mainForm_ == this && !Application->MainFormOnTaskBar) {
        Application->Minimize();
        m.Result = 0;
        return;
      }
      break;
    case WM_ENDSESSION:
    case WM_QUERYENDSESSION:
      break;
    case WM_PAINT:
      if (!painted_ && Application->mainForm_ == this) {
        // The end of a program's start as its user sees it (the start-up
        // benchmark waits for this line).
        painted_ = true;
        // The base paints first, so the log line comes after the first paint has actually
        // happened.
        TWinControl::Dispatch(m);
        vel::LogFormat(L"%s: first paint\n", ClassName());
        return;
      }
      break;
    default:
      // Nothing of the form is touched after Free.
      if (m.Msg == ReleaseMessage()) {
        Free();
        return;
      }
      break;
  }
  TWinControl::Dispatch(m);
}
