/*
 * Declares the windowless drawing controls and the timer component. Each drawing control keeps its
 * settings in private fields behind VEL_PROPERTY accessors whose setters repaint only when the
 * value changes. The timer's setters instead call Update on every assignment, which kills and
 * restarts the system timer. TImage and TShape expose their picture, brush and pen through const
 * raw pointers whose objects are owned by matching unique_ptr members.
 */
#pragma once
// Windowless picture and drawing controls (TImage, TShape, TBevel) and the
// timer component (TTimer).
#include <windows.h>

#include <map>
#include <memory>

#include "ui/Controls.h"

class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TImage"; }

  // Declared before picture_, so the constructor can initialise this pointer with the new picture
  // and then hand ownership to picture_.
  TPicture* const Picture;
  // Takes the picture's size whenever a picture is loaded.
  VEL_PROPERTY(TImage, bool, AutoSize);
  VEL_PROPERTY(TImage, bool, Stretch);
  VEL_PROPERTY(TImage, bool, Center);
  VEL_PROPERTY(TImage, bool, Transparent);

  void Paint(HDC dc) override;
  // FitToPicture does nothing while loading, so the size is applied once loading ends.
  void Loaded() override { if (autoSize_) PictureChanged(); }

 private:
  bool GetAutoSize() const { return autoSize_; }
  void SetAutoSize(bool v);
  bool GetStretch() const { return stretch_; }
  void SetStretch(bool v) { if (v != stretch_) { stretch_ = v; Invalidate(); } }
  bool GetCenter() const { return center_; }
  void SetCenter(bool v) { if (v != center_) { center_ = v; Invalidate(); } }
  bool GetTransparent() const { return transparent_; }
  void SetTransparent(bool v) { if (v != transparent_) { transparent_ = v; Invalidate(); } }
  void PictureChanged();
  void FitToPicture();  // with AutoSize: the bounds take the picture's size

  // Owns the object that Picture points to, for the whole life of the image.
  std::unique_ptr<TPicture> picture_;
  bool autoSize_ = false, stretch_ = false, center_ = false, transparent_ = false;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

class TShape : public TGraphicControl {
 public:
  explicit TShape(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TShape"; }

  // Owned by brush_ and pen_; a change to either one repaints the shape.
  TBrush* const Brush;
  TPen* const Pen;
  VEL_PROPERTY(TShape, TShapeType, Shape);

  void Paint(HDC dc) override;

 private:
  TShapeType GetShape() const { return shape_; }
  void SetShape(TShapeType v) { if (v != shape_) { shape_ = v; Invalidate(); } }
  std::unique_ptr<TBrush> brush_;
  std::unique_ptr<TPen> pen_;
  TShapeType shape_ = stRectangle;
};

enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };
// Lowered draws the shadow colour on the top and left edges; raised reverses the two colours.
enum TBevelStyle { bsLowered, bsRaised };

class TBevel : public TGraphicControl {
 public:
  explicit TBevel(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TBevel"; }

  VEL_PROPERTY(TBevel, TBevelShape, Shape);
  VEL_PROPERTY(TBevel, TBevelStyle, Style);

  void Paint(HDC dc) override;

 private:
  TBevelShape GetShape() const { return shape_; }
  void SetShape(TBevelShape v) { if (v != shape_) { shape_ = v; Invalidate(); } }
  TBevelStyle GetStyle() const { return style_; }
  void SetStyle(TBevelStyle v) { if (v != style_) { style_ = v; Invalidate(); } }
  TBevelShape shape_ = bsBox;
  TBevelStyle style_ = bsLowered;
};

// Fires OnTimer every Interval milliseconds while Enabled (and while an
// OnTimer handler and a non-zero interval are set). Timer messages come
// through the thread's message loop.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;
  const wchar_t* ClassName() const override { return L"TTimer"; }

  VEL_PROPERTY(TTimer, unsigned, Interval);
  VEL_PROPERTY(TTimer, bool, Enabled);
  VEL_PROPERTY(TTimer, TNotifyEvent, OnTimer);

 private:
  friend LRESULT CALLBACK VelTimerWindowProc(HWND, UINT, WPARAM, LPARAM);
  unsigned GetInterval() const { return interval_; }
  // Calls Update even when the value is unchanged, which restarts a running timer.
  void SetInterval(unsigned v) { interval_ = v; Update(); }
  bool GetEnabled() const { return enabled_; }
  void SetEnabled(bool v) { enabled_ = v; Update(); }
  TNotifyEvent GetOnTimer() const { return onTimer_; }
  void SetOnTimer(TNotifyEvent v) { onTimer_ = std::move(v); Update(); }
  void Update();

  // Enabled with a one-second interval by default, but the timer does not run until an OnTimer
  // handler is set.
  unsigned interval_ = 1000;
  bool enabled_ = true;
  TNotifyEvent onTimer_;
  UINT_PTR id_ = 0;
  // True only while SetTimer has succeeded for id_; the destructor kills the system timer only in
  // that case.
  bool running_ = false;
};

// Also declared after the class, so the window procedure can be named outside the friend
// declaration.
LRESULT CALLBACK VelTimerWindowProc(HWND, UINT, WPARAM, LPARAM);
