#include "ui/Controls.h"

#include <windowsx.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <unordered_map>

#include "support/ExceptionBarrier.h"
#include "ui/Application.h"

namespace {
// Our windows' controls by window. Asked on every message of our windows, so
// kept here: a window property is a round trip to the window system.
class WindowControls {
 public:
  void Set(HWND window, TWinControl* control) {
    std::lock_guard<std::mutex> hold(lock_);
    controls_[window] = control;
  }
  void Remove(HWND window) {
    std::lock_guard<std::mutex> hold(lock_);
    controls_.erase(window);
  }
  TWinControl* Find(HWND window) {
    std::lock_guard<std::mutex> hold(lock_);
    auto it = controls_.find(window);
    return it == controls_.end() ? nullptr : it->second;
  }

 private:
  std::mutex lock_;
  std::unordered_map<HWND, TWinControl*> controls_;
};

WindowControls& ControlsByWindow() {
  static auto* controls = new WindowControls;  // windows may go at the very end of the process
  return *controls;
}

bool Intersects(const RECT& a, const RECT& b) {
  RECT r;
  return IntersectRect(&r, &a, &b) != FALSE;
}
} // namespace

namespace vel {
HINSTANCE ModuleInstance() { return GetModuleHandleW(nullptr); }

void RegisterControlClass(const wchar_t* className) {
  static std::set<std::wstring>* registered = new std::set<std::wstring>;
  if (registered->count(className)) return;
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = VelControlWindowProc;
  wc.hInstance = ModuleInstance();
  wc.hCursor = LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
  wc.lpszClassName = className;
  if (RegisterClassExW(&wc) || GetLastError() == ERROR_CLASS_ALREADY_EXISTS) registered->insert(className);
}
} // namespace vel

// ---- TControl ----

TControl::TControl(TComponent* owner) : TComponent(owner), Font(new TFont), font_(Font) {
  Font->OnChange = [this] {
    if (!takingParentFont_) parentFont_ = false;
    FontChanged();
  };
}

TControl::~TControl() {
  if (parent_) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_) parent_->RemoveControl(this);
  parent_ = parent;
  if (parent_) {
    parent_->InsertControl(this);
    ParentFontChangedNotify();
    ParentColorChangedNotify();
    ApplyAlign();
    Invalidate();
  }
}

void TControl::ParentFontChangedNotify() {
  if (!parentFont_ || !parent_) return;
  takingParentFont_ = true;
  Font->Assign(*parent_->Font);
  takingParentFont_ = false;
}

void TControl::ParentColorChangedNotify() {
  if (!parentColor_ || !parent_) return;
  if (color_ != parent_->color_) {
    color_ = parent_->color_;
    Invalidate();
  }
}

void TControl::SetParentFont(bool v) {
  parentFont_ = v;
  ParentFontChangedNotify();
}

void TControl::SetParentColor(bool v) {
  parentColor_ = v;
  ParentColorChangedNotify();
}

void TControl::SetColor(TColor v) {
  parentColor_ = false;
  if (v == color_) return;
  color_ = v;
  Invalidate();
  if (auto* self = dynamic_cast<TWinControl*>(this))
    for (int i = 0; i < self->ControlCount(); ++i) self->Controls(i)->ParentColorChangedNotify();
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (left == left_ && top == top_ && width == width_ && height == height_) return;
  RECT old = BoundsRect();
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (!IsWindowed() && visible_) {
    // A control dragged by a few pixels overlaps its old place: one call for
    // both (each call is a round trip to the window system).
    RECT now = BoundsRect();
    RECT both;
    RECT grown = old;
    InflateRect(&grown, 1, 1);
    RECT meet;
    if (::IntersectRect(&meet, &grown, &now) && ::UnionRect(&both, &old, &now)) {
      InvalidateRect(both);
    } else {
      InvalidateRect(old);
      InvalidateRect(now);
    }
  }
  BoundsChanged();
}

void TControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  InvalidateRect(BoundsRect());
  if (!v && parent_) {
    if (parent_->hot_ == this) parent_->hot_ = nullptr;
    if (parent_->capture_ == this) parent_->capture_ = nullptr;
  }
}

void TControl::SetEnabled(bool v) {
  if (v == enabled_) return;
  enabled_ = v;
  Invalidate();
}

void TControl::SetAlign(TAlign v) {
  align_ = v;
  ApplyAlign();
}

void TControl::ApplyAlign() {
  if (align_ == alNone || !parent_) return;
  RECT r = parent_->ClientRect();
  switch (align_) {
    case alClient: SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top); break;
    case alTop: SetBounds(r.left, r.top, r.right - r.left, height_); break;
    case alBottom: SetBounds(r.left, r.bottom - height_, r.right - r.left, height_); break;
    case alLeft: SetBounds(r.left, r.top, width_, r.bottom - r.top); break;
    case alRight: SetBounds(r.right - width_, r.top, width_, r.bottom - r.top); break;
    default: break;
  }
}

void TControl::SetCaption(std::wstring v) {
  if (v == caption_) return;
  caption_ = std::move(v);
  TextChanged();
}

namespace {

struct PendingInvalidation {
  HWND window;
  RECT rect;
};

thread_local int t_batchDepth = 0;
// System loops (InvalidationBatch::SystemLoop) running on this thread.
thread_local int t_systemLoops = 0;
thread_local std::vector<PendingInvalidation>* t_pending = nullptr;
// Our windows the flushes invalidated, to be painted at the next turn of the
// message loop.
thread_local std::vector<HWND>* t_toPaint = nullptr;

// Adds a place to the gathered ones, unless one of them holds it already.
// Places are not widened to a common rectangle: the flush hands a window's
// places over as one region, so nothing beside them is repainted.
void Gather(HWND window, const RECT& r) {
  if (!t_pending) t_pending = new std::vector<PendingInvalidation>;  // one per thread, kept
  for (PendingInvalidation& p : *t_pending) {
    RECT both;
    if (p.window == window && ::UnionRect(&both, &p.rect, &r) && ::EqualRect(&both, &p.rect)) return;
  }
  t_pending->push_back(PendingInvalidation{window, r});
}

}  // namespace

InvalidationBatch::InvalidationBatch() { ++t_batchDepth; }

InvalidationBatch::~InvalidationBatch() {
  // Every batch flushes when it ends: a modal loop inside a handler hands
  // out messages of its own, and what they change must be painted then.
  --t_batchDepth;
  Flush();
}

InvalidationBatch::SystemLoop::SystemLoop() : outerDepth_(t_batchDepth) {
  Flush();  // the handler's changes so far: the loop's paint messages show them
  t_batchDepth = 0;
  ++t_systemLoops;
}

InvalidationBatch::SystemLoop::~SystemLoop() {
  --t_systemLoops;
  t_batchDepth = outerDepth_;
  if (Application) Application->SystemLoopEnded();
}

InvalidationBatch::Handler::Handler() : own_(t_systemLoops > 0 && t_batchDepth == 0) {
  if (own_) ++t_batchDepth;
}

InvalidationBatch::Handler::~Handler() {
  if (!own_) return;
  --t_batchDepth;
  vel::Guarded([] {
    Flush();
    PaintInvalidated();
  });
}

LRESULT InvalidationBatch::DefaultWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto system = [&] {
    return proc ? CallWindowProcW(proc, hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
  };
  if (msg == WM_SYSCOMMAND || msg == WM_CONTEXTMENU) {
    SystemLoop loop;
    return system();
  }
  return system();
}

void InvalidationBatch::Flush() {
  if (!t_pending || t_pending->empty()) return;
  std::vector<PendingInvalidation> pending;
  pending.swap(*t_pending);
  // One call per window (each is a round trip to the window system): the
  // places of a window that do not meet go as one region.
  for (size_t i = 0; i < pending.size(); ++i) {
    const HWND window = pending[i].window;
    if (!window) continue;
    HRGN region = ::CreateRectRgnIndirect(&pending[i].rect);
    for (size_t j = i + 1; j < pending.size(); ++j) {
      if (pending[j].window != window) continue;
      HRGN more = region ? ::CreateRectRgnIndirect(&pending[j].rect) : nullptr;
      if (more) {
        ::CombineRgn(region, region, more, RGN_OR);
        ::DeleteObject(more);
      } else {
        ::InvalidateRect(window, &pending[j].rect, FALSE);  // out of regions: one call for this place
      }
      pending[j].window = nullptr;
    }
    if (!region) {
      ::InvalidateRect(window, &pending[i].rect, FALSE);
      continue;
    }
    ::InvalidateRgn(window, region, FALSE);
    TWinControl* control = ControlsByWindow().Find(window);
    if (control && control->TakeInvalidated(region)) {
      if (!t_toPaint) t_toPaint = new std::vector<HWND>;  // one per thread, kept
      if (std::find(t_toPaint->begin(), t_toPaint->end(), window) == t_toPaint->end()) t_toPaint->push_back(window);
    } else {
      ::DeleteObject(region);
    }
  }
}

void InvalidationBatch::PaintInvalidated() {
  if (!t_toPaint || t_toPaint->empty()) return;
  std::vector<HWND> windows;
  windows.swap(*t_toPaint);
  for (HWND window : windows)
    if (TWinControl* control = ControlsByWindow().Find(window)) control->PaintInvalidated();
}

void TControl::InvalidateRect(const RECT& r) {
  if (::IsRectEmpty(&r)) return;  // a control of no size shows nothing there
  if (!parent_ || !parent_->HandleAllocated()) return;
  // A window that is not shown has nothing on the screen to mend: showing it
  // paints it whole. Asking would still be a round trip to the window system,
  // and a form makes hundreds of changes before it is first shown.
  if (!::IsWindowVisible(parent_->handle_)) return;
  if (t_batchDepth > 0) {
    Gather(parent_->handle_, r);
  } else {
    ::InvalidateRect(parent_->handle_, &r, FALSE);
  }
}

void TControl::Invalidate() {
  if (visible_) InvalidateRect(BoundsRect());
}

void TControl::Repaint() {
  Invalidate();
  InvalidationBatch::Flush();
  for (TWinControl* p = parent_; p; p = p->parent_)
    if (p->HandleAllocated()) {
      UpdateWindow(p->handle_);
      break;
    }
}

bool TControl::Showing() const { return visible_ && parent_ && parent_->Showing(); }

void TControl::BringToFront() {
  if (!parent_) return;
  auto& list = parent_->controls_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  list.push_back(this);
  Invalidate();
}

void TControl::SendToBack() {
  if (!parent_) return;
  auto& list = parent_->controls_;
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  list.insert(list.begin(), this);
  Invalidate();
}

POINT TControl::ClientToScreen(POINT p) const {
  if (parent_) return parent_->ClientToScreen(POINT{p.x + left_, p.y + top_});
  return p;
}

POINT TControl::ScreenToClient(POINT p) const {
  if (parent_) {
    POINT q = parent_->ScreenToClient(p);
    return POINT{q.x - left_, q.y - top_};
  }
  return p;
}

POINT TWinControl::ClientToScreen(POINT p) const {
  if (!handle_) return TControl::ClientToScreen(p);
  ::ClientToScreen(handle_, &p);
  return p;
}

POINT TWinControl::ScreenToClient(POINT p) const {
  if (!handle_) return TControl::ScreenToClient(p);
  ::ScreenToClient(handle_, &p);
  return p;
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam) {
  TMessage m{msg, wParam, lParam, 0};
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& message) { message.Result = 0; }

namespace {
// The Alt key is not in a mouse message; asking for it is a round trip to the
// window system, so it is asked only when a handler is there to see it.
TShiftState WithAlt(TShiftState shift) {
  if (GetKeyState(VK_MENU) < 0) shift.bits |= ssAlt;
  return shift;
}
}  // namespace

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseDown) OnMouseDown(this, button, WithAlt(shift), x, y);
}
void TControl::MouseMove(TShiftState shift, int x, int y) {
  if (OnMouseMove) OnMouseMove(this, WithAlt(shift), x, y);
}
void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (OnMouseUp) OnMouseUp(this, button, WithAlt(shift), x, y);
}
void TControl::Click() {
  if (OnClick) OnClick(this);
}
void TControl::MouseEnter() {
  if (OnMouseEnter) OnMouseEnter(this);
}
void TControl::MouseLeave() {
  if (OnMouseLeave) OnMouseLeave(this);
}

// ---- TWinControl ----

namespace {
// Hiding a shown top-level window before destroying it spares the X server
// driver a wait for the window's unmapping (seconds under a bare X server).
void HideBeforeDestroy(HWND h) {
  if (IsWindowVisible(h) && !(GetWindowLongW(h, GWL_STYLE) & WS_CHILD))
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
} // namespace


TWinControl::TWinControl(TComponent* owner) : TControl(owner) {}

TWinControl::~TWinControl() {
  ReleaseBackBuffer();
  for (TControl* c : controls_) c->parent_ = nullptr;
  controls_.clear();
  capture_ = hot_ = nullptr;
  if (handle_) {
    HWND h = handle_;
    ControlsByWindow().Remove(h);
    if (defaultProc_) SetWindowLongPtrW(h, GWLP_WNDPROC, (LONG_PTR)defaultProc_);
    handle_ = nullptr;
    HideBeforeDestroy(h);
    DestroyWindow(h);
  }
}

HWND TWinControl::GetHandle() const {
  const_cast<TWinControl*>(this)->HandleNeeded();
  return handle_;
}

void TWinControl::HandleNeeded() {
  if (!handle_) CreateWnd();
}

void TWinControl::DestroyHandle() {
  if (!handle_) return;
  HideBeforeDestroy(handle_);
  if (handle_) DestroyWindow(handle_); // WM_NCDESTROY clears handle_
}

void TWinControl::CreateParams(TCreateParams& params) {
  params.style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | (visible_ ? WS_VISIBLE : 0);
  params.x = left_;
  params.y = top_;
  params.width = width_;
  params.height = height_;
  params.parent = parent_ ? parent_->GetHandle() : nullptr;
}

void TWinControl::CreateWnd() {
  TCreateParams params;
  CreateParams(params);
  // Asking for the parent's window may have made it just now, and ours with
  // it (a parent makes its children's windows when it makes its own).
  if (handle_) return;
  if (!params.parent && (params.style & WS_CHILD)) throw vel::PlatformError(L"Control '" + Name + L"' has no parent window");
  const bool ownClass = params.windowClass.empty();
  if (ownClass) {
    params.windowClass = ClassName();
    vel::RegisterControlClass(params.windowClass.c_str());
  }
  HWND h = CreateWindowExW(params.exStyle, params.windowClass.c_str(), caption_.c_str(), params.style, params.x,
                           params.y, params.width, params.height, params.parent, params.id, vel::ModuleInstance(),
                           ownClass ? this : nullptr);
  if (!h) {
    // The system's reason (no window class, no desktop or display, out of
    // handles) tells these apart.
    const DWORD error = GetLastError();
    throw vel::PlatformError(L"Error creating window of class " + params.windowClass + L" (error " +
                             std::to_wstring(error) + L")");
  }
  if (!ownClass) {
    handle_ = h;
    ControlsByWindow().Set(h, this);
    defaultProc_ = (WNDPROC)SetWindowLongPtrW(h, GWLP_WNDPROC, (LONG_PTR)VelControlWindowProc);
    SendMessageW(h, WM_SETFONT, (WPARAM)Font->Handle(), FALSE);
  }
  WindowCreated();
}

void TWinControl::InsertControl(TControl* control) { controls_.push_back(control); }

void TWinControl::RemoveControl(TControl* control) {
  if (capture_ == control) {
    capture_ = nullptr;
    buttonsDown_ = 0;
    if (handle_ && GetCapture() == handle_) ReleaseCapture();
  }
  if (hot_ == control) hot_ = nullptr;
  auto it = std::find(controls_.begin(), controls_.end(), control);
  if (it == controls_.end()) return;
  controls_.erase(it);
  if (!control->IsWindowed() && control->visible_ && handle_) ::InvalidateRect(handle_, nullptr, FALSE);
}

TControl* TWinControl::ControlAtPos(POINT pos, bool allowDisabled, bool allowWinControls, bool allLevels) const {
  auto hit = [&](const TControl* c) {
    RECT r = c->BoundsRect();
    return c->visible_ && (allowDisabled || c->enabled_) && PtInRect(&r, pos);
  };
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (!c->IsWindowed() || !hit(c)) continue;
    if (allLevels) {
      auto* w = static_cast<TWinControl*>(c);
      if (TControl* inner = w->ControlAtPos(POINT{pos.x - c->left_, pos.y - c->top_}, allowDisabled, allowWinControls, true))
        return inner;
    }
    return allowWinControls ? c : nullptr; // a window lies over every windowless control here
  }
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if (!(*it)->IsWindowed() && hit(*it)) return *it;
  return nullptr;
}

bool TWinControl::Showing() const { return handle_ && IsWindowVisible(handle_); }

void TWinControl::Invalidate() {
  if (handle_ && ::IsWindowVisible(handle_)) ::InvalidateRect(handle_, nullptr, FALSE);
}

void TWinControl::SetVisible(bool v) {
  if (v == visible_) return;
  visible_ = v;
  if (handle_) ShowWindow(handle_, v ? SW_SHOWNA : SW_HIDE);
}

void TWinControl::SetCaption(std::wstring v) {
  caption_ = std::move(v);
  if (handle_) SetWindowTextW(handle_, caption_.c_str());
  TextChanged();
}

std::wstring TWinControl::GetCaption() const { return caption_; }

void TWinControl::SetBounds(int left, int top, int width, int height) {
  const bool sized = width != width_ || height != height_;
  TControl::SetBounds(left, top, width, height);
  if (handle_ && !inSetBounds_) {
    inSetBounds_ = true;
    SetWindowPos(handle_, nullptr, left_, top_, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
    inSetBounds_ = false;
  }
  if (sized) Realign();
}

void TWinControl::BoundsChanged() {}

RECT TWinControl::ClientRect() const {
  RECT r{0, 0, width_, height_};
  if (handle_) GetClientRect(handle_, &r);
  return r;
}

void TWinControl::WindowPosChanged() {
  if (!handle_ || inSetBounds_) return;
  RECT r;
  GetWindowRect(handle_, &r);
  if (GetWindowLongW(handle_, GWL_STYLE) & WS_CHILD) MapWindowPoints(nullptr, ::GetParent(handle_), (POINT*)&r, 2);
  inSetBounds_ = true;
  const bool sized = (r.right - r.left) != width_ || (r.bottom - r.top) != height_;
  left_ = r.left;
  top_ = r.top;
  width_ = r.right - r.left;
  height_ = r.bottom - r.top;
  inSetBounds_ = false;
  if (sized) Realign();
}

void TWinControl::Realign() {
  for (TControl* c : controls_) c->ApplyAlign();
}

void TWinControl::PaintControls(HDC dc, const RECT& clip) {
  // Copy: a paint handler must not break the iteration.
  std::vector<TControl*> list = controls_;
  for (TControl* c : list) {
    if (c->IsWindowed() || !c->visible_) continue;
    RECT r = c->BoundsRect();
    if (!Intersects(r, clip)) continue;
    int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    OffsetViewportOrgEx(dc, r.left, r.top, nullptr);
    vel::Guarded([&] { c->Paint(dc); });
    RestoreDC(dc, saved);
  }
}

void TWinControl::PaintWindow(HDC dc, const RECT& clip) {
  HBRUSH brush = CreateSolidBrush(ColorToRGB(color_));
  FillRect(dc, &clip, brush);
  DeleteObject(brush);
  PaintControls(dc, clip);
}

HDC TWinControl::BackBuffer(HDC windowDC, int width, int height) {
  if (backDC_ && backWidth_ >= width && backHeight_ >= height) return backDC_;
  ReleaseBackBuffer();
  HDC mem = CreateCompatibleDC(windowDC);
  HBITMAP bitmap = mem ? CreateCompatibleBitmap(windowDC, width, height) : nullptr;
  if (!bitmap) {
    if (mem) DeleteDC(mem);
    return nullptr;
  }
  backDC_ = mem;
  backBitmap_ = bitmap;
  backOldBitmap_ = SelectObject(mem, bitmap);
  backWidth_ = width;
  backHeight_ = height;
  return backDC_;
}

bool TWinControl::TakeInvalidated(HRGN region) {
  if (defaultProc_ || !handle_) return false;  // a system class paints itself
  if (!invalidated_) {
    invalidated_ = region;
    return true;
  }
  CombineRgn(invalidated_, invalidated_, region, RGN_OR);
  DeleteObject(region);
  return true;
}

void TWinControl::PaintArea(HDC dc, const RECT& box, HRGN region) {
  const RECT client = ClientRect();
  HDC mem = nullptr;
  if (doubleBuffered_ && !painting_ && client.right > 0 && client.bottom > 0)
    mem = BackBuffer(dc, client.right, client.bottom);
  const int savedWindow = region ? SaveDC(dc) : 0;
  if (region) SelectClipRgn(dc, region);
  if (mem) {
    painting_ = true;
    const int saved = SaveDC(mem);
    if (region) SelectClipRgn(mem, region);
    IntersectClipRect(mem, box.left, box.top, box.right, box.bottom);
    vel::Guarded([&] { PaintWindow(mem, box); });
    RestoreDC(mem, saved);
    painting_ = false;
    BitBlt(dc, box.left, box.top, box.right - box.left, box.bottom - box.top, mem, box.left, box.top, SRCCOPY);
  } else {
    PaintWindow(dc, box);
  }
  if (region) RestoreDC(dc, savedWindow);
}

void TWinControl::PaintInvalidated() {
  HRGN region = invalidated_;
  invalidated_ = nullptr;
  if (!region) return;
  // Painted here through the window's DC, the places skip the paint message's
  // own round trips to the window system (fetching it, the update and visible
  // regions, the caret); what is left invalid comes as WM_PAINT as before.
  // The region is validated before it is painted, as BeginPaint does: what is
  // invalidated while the paint runs (a place another window uncovers, or the
  // paint itself) stays invalid and comes as WM_PAINT.
  RECT box;
  if (handle_ && !painting_ && IsWindowVisible(handle_) && GetRgnBox(region, &box) > NULLREGION) {
    if (HDC dc = GetDC(handle_)) {
      ValidateRgn(handle_, region);
      vel::Guarded([&] { PaintArea(dc, box, region); });
      ReleaseDC(handle_, dc);
    }
  }
  DeleteObject(region);
}

void TWinControl::ReleaseBackBuffer() {
  if (invalidated_) {
    DeleteObject(invalidated_);
    invalidated_ = nullptr;
  }
  if (!backDC_) return;
  SelectObject(backDC_, backOldBitmap_);
  DeleteObject(backBitmap_);
  DeleteDC(backDC_);
  backDC_ = nullptr;
  backBitmap_ = nullptr;
  backOldBitmap_ = nullptr;
  backWidth_ = backHeight_ = 0;
}

void TWinControl::SetHot(TControl* control) {
  if (control == hot_) return;
  TControl* old = hot_;
  hot_ = control;
  if (old) old->MouseLeave();
  if (control && hot_ == control) control->MouseEnter();
}

void TWinControl::RouteMouse(TMessage& m, bool& handled) {
  TMouseButton button = mbLeft;
  unsigned bit = 0;
  enum { kMove, kDown, kUp } kind;
  switch (m.Msg) {
    case WM_MOUSEMOVE: kind = kMove; break;
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: kind = kDown; button = mbLeft; bit = 1; break;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: kind = kDown; button = mbRight; bit = 2; break;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: kind = kDown; button = mbMiddle; bit = 4; break;
    case WM_LBUTTONUP: kind = kUp; button = mbLeft; bit = 1; break;
    case WM_RBUTTONUP: kind = kUp; button = mbRight; bit = 2; break;
    case WM_MBUTTONUP: kind = kUp; button = mbMiddle; bit = 4; break;
    default: return;
  }
  if (defaultProc_) return; // a system control handles its own mouse
  POINT p{GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)};
  TShiftState shift;
  if (m.WParam & MK_SHIFT) shift.bits |= ssShift;
  if (m.WParam & MK_CONTROL) shift.bits |= ssCtrl;
  if (m.WParam & MK_LBUTTON) shift.bits |= ssLeft;
  if (m.WParam & MK_RBUTTON) shift.bits |= ssRight;
  if (m.WParam & MK_MBUTTON) shift.bits |= ssMiddle;
  if (m.Msg == WM_LBUTTONDBLCLK || m.Msg == WM_RBUTTONDBLCLK || m.Msg == WM_MBUTTONDBLCLK) shift.bits |= ssDouble;

  auto windowlessAt = [&](POINT q) -> TControl* {
    TControl* c = ControlAtPos(q, false, false, false);
    return (c && !c->IsWindowed()) ? c : nullptr;
  };
  if (kind == kMove) {
    if (!trackingLeave_ && handle_) {
      TRACKMOUSEEVENT tme{sizeof(tme), TME_LEAVE, handle_, 0};
      trackingLeave_ = TrackMouseEvent(&tme) != FALSE;
    }
    SetHot(windowlessAt(p));
  }
  TControl* target = capture_ ? capture_ : windowlessAt(p);
  if (!target) return;
  handled = true;
  m.Result = 0;
  const int x = p.x - target->left_, y = p.y - target->top_;
  auto alive = [&] { return std::find(controls_.begin(), controls_.end(), target) != controls_.end(); };
  switch (kind) {
    case kMove:
      target->MouseMove(shift, x, y);
      break;
    case kDown:
      if (!capture_) {
        capture_ = target;
        buttonsDown_ = 0;
        if (handle_) SetCapture(handle_);
      }
      buttonsDown_ |= bit;
      if (button == mbLeft) leftPressedOnCapture_ = true;
      target->MouseDown(button, shift, x, y);
      break;
    case kUp: {
      RECT r = target->BoundsRect();
      const bool click = button == mbLeft && leftPressedOnCapture_ && capture_ == target && PtInRect(&r, p);
      if (button == mbLeft) leftPressedOnCapture_ = false;
      buttonsDown_ &= ~bit;
      if (buttonsDown_ == 0 && capture_) {
        capture_ = nullptr;
        if (handle_ && GetCapture() == handle_) ReleaseCapture();
      }
      if (click) target->Click();
      if (alive()) target->MouseUp(button, shift, x, y);
      break;
    }
  }
}

void TWinControl::WndProc(TMessage& m) {
  bool handled = false;
  if (m.Msg >= WM_MOUSEFIRST && m.Msg <= WM_MBUTTONDBLCLK) RouteMouse(m, handled);
  if (!handled) Dispatch(m);
}

bool TWinControl::ReflectToChild(TMessage& m) {
  HWND child = nullptr;
  switch (m.Msg) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC:
      child = (HWND)m.LParam;
      break;
    case WM_NOTIFY:
      if (m.LParam) child = reinterpret_cast<NMHDR*>(m.LParam)->hwndFrom;
      break;
    case WM_DRAWITEM:
      if (m.LParam) child = reinterpret_cast<DRAWITEMSTRUCT*>(m.LParam)->hwndItem;
      break;
    default:
      return false;
  }
  if (!child || child == handle_) return false;
  auto* control = ControlsByWindow().Find(child);
  if (!control || control == this) return false;
  m.Result = control->Perform(CN_BASE + m.Msg, m.WParam, m.LParam);
  if (m.Msg >= WM_CTLCOLORMSGBOX && m.Msg <= WM_CTLCOLORSTATIC && m.Result == 0) return false;
  return true;
}

void TWinControl::Dispatch(TMessage& m) {
  const bool ownClass = defaultProc_ == nullptr;
  if (m.Msg >= CN_BASE && m.Msg < CN_BASE + 0x400) {
    m.Result = 0; // a notification no subclass took: nothing for the system control
    return;
  }
  if (ReflectToChild(m)) return;
  switch (m.Msg) {
    case WM_ERASEBKGND:
      if (ownClass) {
        m.Result = 1;
        return;
      }
      break;
    case WM_PAINT:
      if (ownClass) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(handle_, &ps);
        if (invalidated_) {  // painted now with the rest of the update region
          DeleteObject(invalidated_);
          invalidated_ = nullptr;
        }
        PaintArea(dc, ps.rcPaint, nullptr);
        EndPaint(handle_, &ps);
        m.Result = 0;
        return;
      }
      break;
    case WM_PRINTCLIENT:
      if (ownClass) {
        PaintWindow((HDC)m.WParam, ClientRect());
        m.Result = 0;
        return;
      }
      break;
    case WM_LBUTTONDOWN: case WM_RBUTTONDOWN: case WM_MBUTTONDOWN:
    case WM_LBUTTONUP: case WM_RBUTTONUP: case WM_MBUTTONUP: case WM_MOUSEMOVE: {
      TShiftState shift;
      if (m.WParam & MK_SHIFT) shift.bits |= ssShift;
      if (m.WParam & MK_CONTROL) shift.bits |= ssCtrl;
      if (m.WParam & MK_LBUTTON) shift.bits |= ssLeft;
      if (m.WParam & MK_RBUTTON) shift.bits |= ssRight;
      if (m.WParam & MK_MBUTTON) shift.bits |= ssMiddle;
      const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
      TMouseButton b = (m.Msg == WM_RBUTTONDOWN || m.Msg == WM_RBUTTONUP) ? mbRight
                       : (m.Msg == WM_MBUTTONDOWN || m.Msg == WM_MBUTTONUP) ? mbMiddle : mbLeft;
      if (m.Msg == WM_MOUSEMOVE) MouseMove(shift, x, y);
      else if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_RBUTTONDOWN || m.Msg == WM_MBUTTONDOWN) MouseDown(b, shift, x, y);
      else MouseUp(b, shift, x, y);
      break;
    }
    case WM_MOUSELEAVE:
      trackingLeave_ = false;
      SetHot(nullptr);
      break;
    case WM_CAPTURECHANGED:
      if ((HWND)m.LParam != handle_) {
        capture_ = nullptr;
        buttonsDown_ = 0;
        leftPressedOnCapture_ = false;
      }
      break;
    case WM_WINDOWPOSCHANGED:
      WindowPosChanged();
      break;
    case WM_COMMAND: case WM_NOTIFY: case WM_HSCROLL: case WM_VSCROLL:
    case WM_CTLCOLORBTN: case WM_CTLCOLORSTATIC: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: {
      // A system control tells its parent; the control itself handles it
      // as vel::kReflectBase + the message.
      HWND from = m.Msg == WM_NOTIFY ? reinterpret_cast<NMHDR*>(m.LParam)->hwndFrom : (HWND)m.LParam;
      auto* child = from && from != handle_ ? ControlsByWindow().Find(from) : nullptr;
      if (child) {
        m.Result = child->Perform(vel::kReflectBase + m.Msg, m.WParam, m.LParam);
        const bool colour = m.Msg >= WM_CTLCOLORMSGBOX && m.Msg <= WM_CTLCOLORSTATIC;
        if (!colour || m.Result) return; // no brush from the child: the default colours
      }
      break;
    }
    default:
      break;
  }
  DefaultHandler(m);
}

void TWinControl::DefaultHandler(TMessage& m) {
  if (!handle_) {
    m.Result = 0;
    return;
  }
  m.Result = InvalidationBatch::DefaultWindowProc(defaultProc_, handle_, m.Msg, m.WParam, m.LParam);
}

LRESULT CALLBACK VelControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  TWinControl* self = nullptr;
  if (msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
    self = static_cast<TWinControl*>(cs->lpCreateParams);
    if (self) {
      ControlsByWindow().Set(hwnd, self);
      self->handle_ = hwnd;
    }
  } else {
    self = ControlsByWindow().Find(hwnd);
  }
  if (!self) return DefWindowProcW(hwnd, msg, wParam, lParam);
  TMessage m{msg, wParam, lParam, 0};
  InvalidationBatch::Handler batch;
  const bool done = vel::Guarded(false, [&] {
    self->WndProc(m);
    return true;
  });
  if (!done && msg == WM_NCCREATE) m.Result = DefWindowProcW(hwnd, msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    ControlsByWindow().Remove(hwnd);
    if (self->defaultProc_) SetWindowLongPtrW(hwnd, GWLP_WNDPROC, (LONG_PTR)self->defaultProc_);
    self->defaultProc_ = nullptr;
    self->handle_ = nullptr;
    self->ReleaseBackBuffer();
  }
  return m.Result;
}
