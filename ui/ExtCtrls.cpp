/*
 * Paints three windowless controls and drives a timer component. TImage draws its picture's
 * graphic at natural size, centred or stretched, and with AutoSize it takes the picture's size
 * whenever the picture changes. TShape and TBevel draw with GDI pens and brushes that they create
 * and delete within each Paint. TTimer instances share one hidden message-only window; a map from
 * timer id to object lets the window procedure find the timer that fired and call its OnTimer
 * handler.
 */
#include "ui/ExtCtrls.h"

#include <algorithm>
#include <map>

#include "support/ExceptionBarrier.h"

// ---- TImage ----

TImage::TImage(TComponent* owner) : TGraphicControl(owner), Picture(new TPicture), picture_(Picture) {
  // Default size of a new image is 105 by 105.
  width_ = 105;
  height_ = 105;
  Picture->OnChange = [this] { PictureChanged(); };
}

void TImage::FitToPicture() {
  // Skipped while loading, where Loaded applies it instead; a picture with no width or height
  // leaves the bounds alone.
  if (autoSize_ && !Loading() && Picture->Width() > 0 && Picture->Height() > 0)
    SetBounds(left_, top_, Picture->Width(), Picture->Height());
}

void TImage::PictureChanged() {
  FitToPicture();
  Invalidate();
}

void TImage::SetAutoSize(bool v) {
  if (v == autoSize_) return;
  autoSize_ = v;
  FitToPicture();  // a size that changes repaints both places; the picture itself is as it was
}

void TImage::Paint(HDC dc) {
  TGraphic* g = Picture->Graphic();
  if (!g || g->Empty()) return;
  // Natural size at the origin. With centring, a 105-pixel control and a 40-pixel graphic give an
  // offset of (105 - 40) / 2 = 32.
  RECT dest{0, 0, g->Width(), g->Height()};
  if (stretch_) {
    dest = RECT{0, 0, width_, height_};
  } else if (center_) {
    OffsetRect(&dest, (width_ - g->Width()) / 2, (height_ - g->Height()) / 2);
  }
  g->Draw(dc, dest, transparent_);
}

// ---- TShape ----

TShape::TShape(TComponent* owner)
    : TGraphicControl(owner), Brush(new TBrush), Pen(new TPen), brush_(Brush), pen_(Pen) {
  width_ = 65;
  height_ = 65;
  Brush->OnChange = [this] { Invalidate(); };
  Pen->OnChange = [this] { Invalidate(); };
}

void TShape::Paint(HDC dc) {
  HPEN pen = nullptr;
  if (Pen->Style != psClear) {
    // Indexed by the pen's style, so the order of this array must follow the order of that enum.
    static const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME};
    pen = CreatePen(styles[Pen->Style], Pen->Width, ColorToRGB(Pen->Color));
  }
  HBRUSH brush = Brush->Style == bsSolid ? CreateSolidBrush(ColorToRGB(Brush->Color)) : nullptr;
  // When no pen or brush was created, the stock null object is used, which draws a fill without an
  // outline or an outline without a fill.
  HGDIOBJ oldPen = SelectObject(dc, pen ? (HGDIOBJ)pen : GetStockObject(NULL_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, brush ? (HGDIOBJ)brush : GetStockObject(NULL_BRUSH));

  // The outline is centred on the edge inset by half the pen width. With width 3 on a 65-pixel
  // control, x = 1 and w = 65 - 3 + 1 = 63.
  const int pw = Pen->Style == psClear ? 0 : std::max(1, (int)Pen->Width);
  int x = pw / 2, y = pw / 2;
  int w = width_ - pw + 1, h = height_ - pw + 1;
  if (Pen->Style == psClear) {
    // With a null pen GDI fills one pixel less on the right and bottom, so one extra pixel is
    // added to cover the whole control.
    w = width_ + 1;
    h = height_ + 1;
  }
  if (shape_ == stSquare || shape_ == stRoundSquare || shape_ == stCircle) {
    // The square variants use the shorter side and are centred on the longer one. For w = 63 and h
    // = 40, s = 40 and x moves by 11.
    int s = std::min(w, h);
    x += (w - s) / 2;
    y += (h - s) / 2;
    w = h = s;
  }
  switch (shape_) {
    case stRectangle:
    case stSquare:
      Rectangle(dc, x, y, x + w, y + h);
      break;
    case stRoundRect:
    case stRoundSquare:
      RoundRect(dc, x, y, x + w, y + h, std::min(w, h) / 4, std::min(w, h) / 4);
      break;
    case stEllipse:
    case stCircle:
      Ellipse(dc, x, y, x + w, y + h);
      break;
  }
  // The old objects are restored before the created ones are deleted, because a GDI object must
  // not be deleted while it is still selected into a DC.
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  if (pen) DeleteObject(pen);
  if (brush) DeleteObject(brush);
}

// ---- TBevel ----

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
  width_ = 50;
  height_ = 50;
}

void TBevel::Paint(HDC dc) {
  const COLORREF shadow = ColorToRGB(clBtnShadow), light = ColorToRGB(clBtnHighlight);
  COLORREF c1 = style_ == bsLowered ? shadow : light; // top and left
  COLORREF c2 = style_ == bsLowered ? light : shadow; // bottom and right
  auto line = [&](COLORREF c, int x1, int y1, int x2, int y2) {
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
    SelectObject(dc, old);
    DeleteObject(pen);
  };
  // Draws left (bottom to top), top, right, then bottom back to l - 1, because LineTo leaves out
  // its end point and the corner at l would otherwise be missing.
  auto box = [&](int l, int t, int r, int b, COLORREF tl, COLORREF br) {
    line(tl, l, b, l, t);
    line(tl, l, t, r, t);
    line(br, r, t, r, b);
    line(br, r, b, l - 1, b);
  };
  const int w = width_, h = height_;
  switch (shape_) {
    case bsBox:
      box(0, 0, w - 1, h - 1, c1, c2);
      break;
    case bsFrame:
      // A frame is two boxes offset by one pixel, each drawn in a single colour.
      box(0, 0, w - 2, h - 2, c1, c1);
      box(1, 1, w - 1, h - 1, c2, c2);
      break;
    case bsTopLine:
      line(c1, 0, 0, w, 0);
      line(c2, 0, 1, w, 1);
      break;
    case bsBottomLine:
      line(c1, 0, h - 2, w, h - 2);
      line(c2, 0, h - 1, w, h - 1);
      break;
    case bsLeftLine:
      line(c1, 0, 0, 0, h);
      line(c2, 1, 0, 1, h);
      break;
    case bsRightLine:
      line(c1, w - 2, 0, w - 2, h);
      line(c2, w - 1, 0, w - 1, h);
      break;
    case bsSpacer:
      break;
  }
}

// ---- TTimer ----

namespace {
// Maps each running or ever-started timer id to its object; the destructor erases the entry.
std::map<UINT_PTR, TTimer*>& LiveTimers() {
  static auto* timers = new std::map<UINT_PTR, TTimer*>;
  return *timers;
}

HWND TimerWindow() {
  // Created on first use, on the thread that first calls this, so WM_TIMER for every timer arrives
  // through that thread's message loop.
  static HWND window = [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = VelTimerWindowProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"VelTimerWindow";
    RegisterClassExW(&wc);
    return CreateWindowExW(0, L"VelTimerWindow", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr), nullptr);
  }();
  return window;
}
} // namespace

LRESULT CALLBACK VelTimerWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_TIMER) return DefWindowProcW(hwnd, msg, wParam, lParam);
  InvalidationBatch::Handler batch;
  vel::Guarded([&] {
    auto it = LiveTimers().find(wParam);
    // An id that is no longer registered belongs to a timer that was already destroyed, so the
    // message is ignored.
    if (it == LiveTimers().end()) return;
    TTimer* timer = it->second;
    TNotifyEvent handler = timer->onTimer_; // the handler may free the timer
    if (handler) handler(timer);
  });
  return 0;
}

TTimer::TTimer(TComponent* owner) : TComponent(owner) {
  static UINT_PTR next = 1;
  // Ids come from a counter starting at 1, so each timer has a distinct non-zero id.
  id_ = next++;
}

TTimer::~TTimer() {
  if (running_) KillTimer(TimerWindow(), id_);
  LiveTimers().erase(id_);
}

// Any running system timer is killed first and then restarted from the current values, so every
// property change restarts the interval count.
void TTimer::Update() {
  HWND window = TimerWindow();
  if (running_) {
    KillTimer(window, id_);
    running_ = false;
  }
  if (enabled_ && interval_ != 0 && onTimer_ && window) {
    // The timer is registered before SetTimer, so the window procedure can find it from the first
    // tick.
    LiveTimers()[id_] = this;
    running_ = SetTimer(window, id_, interval_, nullptr) != 0;
  }
}
