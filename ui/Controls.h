#pragma once
// Controls: TControl (bounds, visibility, mouse events), TGraphicControl
// (windowless, painted by its parent in creation order) and TWinControl (owns
// a window; routes the mouse to its windowless children with capture, and
// gives windowed controls of the library their window procedure, WndProc and
// Dispatch).
#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/Classes.h"
#include "ui/Graphics.h"
#include "support/ExceptionBarrier.h"
#include "ui/SysUtils.h"

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftStateItem : unsigned { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };
struct TShiftState {
  unsigned bits = 0;
  bool Contains(TShiftStateItem item) const { return (bits & item) != 0; }
};

using TMouseEvent = std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
using TMouseMoveEvent = std::function<void(TObject* sender, TShiftState shift, int x, int y)>;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum TAlignment { taLeftJustify, taRightJustify, taCenter };

class TWinControl;

// While one lives on a thread, the windowless controls' invalidations on that
// thread are gathered (overlapping ones merged) and handed to the window
// system when it ends (also a nested one, as in a modal loop of ours inside a
// handler), or before a control repaints at once.
// The application holds one around each message it hands out, so a handler
// that moves and changes several controls reaches the window system once
// per place, after its own work.
class InvalidationBatch {
 public:
  InvalidationBatch();
  ~InvalidationBatch();
  InvalidationBatch(const InvalidationBatch&) = delete;
  InvalidationBatch& operator=(const InvalidationBatch&) = delete;

  // Held around a loop of the system's that a handler runs (a message box, a
  // pop-up menu, a common dialog, a window's move and size): what the handler
  // gathered so far goes to the window system, and the messages that loop
  // hands out are not gathered into the handler's batch, which ends only
  // after the loop. The application hears when the loop has ended.
  class SystemLoop {
   public:
    SystemLoop();
    ~SystemLoop();
    SystemLoop(const SystemLoop&) = delete;
    SystemLoop& operator=(const SystemLoop&) = delete;

   private:
    int outerDepth_;
  };

  // Held by our window procedures around a message's handling: a message
  // handed out by a system loop gets a batch of its own, painted when its
  // handler returns. Anywhere else it does nothing.
  class Handler {
   public:
    Handler();
    ~Handler();
    Handler(const Handler&) = delete;
    Handler& operator=(const Handler&) = delete;

   private:
    bool own_;
  };
  // The system's handling of a message (`proc`, or DefWindowProcW when it is
  // null), held inside a SystemLoop where that may run a loop of the system's:
  // WM_SYSCOMMAND (the move and size loop, the system menu, the keyboard
  // menu) and WM_CONTEXTMENU (on a caption, the system menu).
  static LRESULT DefaultWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
  // Hands what is gathered so far to the window system.
  static void Flush();
  // Validates and paints at once what the flushes invalidated in our own
  // windows: the message loop calls it before it asks for the next message,
  // so a handler's changes show without a WM_PAINT of their own.
  static void PaintInvalidated();
};

// Notifications a parent window receives from a system control of ours
// (WM_COMMAND, WM_NOTIFY, WM_HSCROLL, WM_VSCROLL, WM_CTLCOLOR..., WM_DRAWITEM)
// are handed to that control's WndProc as CN_BASE + the message; a windowed
// control class handles them in its Dispatch (for instance CN_COMMAND with
// BN_CLICKED). A control that leaves Result 0 for WM_CTLCOLOR... gets the
// system's default colours.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_COMMAND = CN_BASE + WM_COMMAND;
constexpr UINT CN_NOTIFY = CN_BASE + WM_NOTIFY;
constexpr UINT CN_HSCROLL = CN_BASE + WM_HSCROLL;
constexpr UINT CN_VSCROLL = CN_BASE + WM_VSCROLL;

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;
  const wchar_t* ClassName() const override { return L"TControl"; }

  VEL_PROPERTY(TControl, TWinControl*, Parent);
  // Position in the parent's client area (screen position for forms).
  VEL_PROPERTY(TControl, int, Left);
  VEL_PROPERTY(TControl, int, Top);
  VEL_PROPERTY(TControl, int, Width);
  VEL_PROPERTY(TControl, int, Height);
  VEL_PROPERTY(TControl, bool, Visible);
  VEL_PROPERTY(TControl, bool, Enabled);
  VEL_PROPERTY(TControl, TAlign, Align);
  VEL_PROPERTY(TControl, std::wstring, Caption);
  VEL_PROPERTY(TControl, TColor, Color);
  VEL_PROPERTY(TControl, bool, ParentColor);
  VEL_PROPERTY(TControl, bool, ParentFont);
  TFont* const Font;
  std::wstring Hint;

  TMouseEvent OnMouseDown;
  TMouseEvent OnMouseUp;
  TMouseMoveEvent OnMouseMove;
  TNotifyEvent OnClick;
  TNotifyEvent OnMouseEnter;
  TNotifyEvent OnMouseLeave;

  virtual void SetBounds(int left, int top, int width, int height);
  RECT BoundsRect() const { return RECT{left_, top_, left_ + width_, top_ + height_}; }
  // Visible, and so are all its parents (a form: its window is shown).
  virtual bool Showing() const;
  virtual void Invalidate();
  void Repaint();
  void Refresh() { Repaint(); }
  virtual void BringToFront();
  virtual void SendToBack();
  virtual POINT ClientToScreen(POINT p) const;
  virtual POINT ScreenToClient(POINT p) const;
  // Sends a message straight to the control's WndProc and returns its result.
  LRESULT Perform(UINT msg, WPARAM wParam, LPARAM lParam);
  virtual void WndProc(TMessage& message);

  // Called by the parent's mouse routing; (x, y) in the control's coordinates.
  // The shift state comes from the message; the Alt key is added for the
  // handler (OnMouseDown...) only.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void Click();
  virtual void MouseEnter();
  virtual void MouseLeave();

  // Paints a windowless control; the DC's origin is the control's top-left
  // corner and it is clipped to the control.
  virtual void Paint(HDC dc) { (void)dc; }
  virtual bool IsWindowed() const { return false; }

  // Takes the parent's font or colour when ParentFont / ParentColor say so.
  void ParentFontChangedNotify();
  void ParentColorChangedNotify();

 protected:
  virtual TWinControl* GetParent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);
  int GetLeft() const { return left_; }
  void SetLeft(int v) { SetBounds(v, top_, width_, height_); }
  int GetTop() const { return top_; }
  void SetTop(int v) { SetBounds(left_, v, width_, height_); }
  int GetWidth() const { return width_; }
  void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
  int GetHeight() const { return height_; }
  void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
  bool GetVisible() const { return visible_; }
  virtual void SetVisible(bool v);
  bool GetEnabled() const { return enabled_; }
  virtual void SetEnabled(bool v);
  TAlign GetAlign() const { return align_; }
  void SetAlign(TAlign v);
  virtual std::wstring GetCaption() const { return caption_; }
  virtual void SetCaption(std::wstring v);
  TColor GetColor() const { return color_; }
  void SetColor(TColor v);
  bool GetParentColor() const { return parentColor_; }
  void SetParentColor(bool v);
  bool GetParentFont() const { return parentFont_; }
  void SetParentFont(bool v);

  // Hooks for subclasses.
  virtual void BoundsChanged() {}
  virtual void TextChanged() { Invalidate(); }
  virtual void FontChanged() { Invalidate(); }
  // The rectangle of the control in its parent's client area, made dirty.
  void InvalidateRect(const RECT& r);
  // Sizes a control with alAlign inside its parent.
  void ApplyAlign();

  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  bool visible_ = true;
  bool enabled_ = true;
  std::wstring caption_;
  TColor color_ = clBtnFace;

 private:
  friend class TWinControl;
  TWinControl* parent_ = nullptr;
  TAlign align_ = alNone;
  bool parentColor_ = true;
  bool parentFont_ = true;
  bool takingParentFont_ = false;
  std::unique_ptr<TFont> font_;
};

// A control without a window of its own.
class TGraphicControl : public TControl {
 public:
  using TControl::TControl;
  const wchar_t* ClassName() const override { return L"TGraphicControl"; }
};

// How a windowed control's window is made (CreateParams).
struct TCreateParams {
  std::wstring windowClass; // a system class ("BUTTON") or empty for our own
  DWORD style = 0;
  DWORD exStyle = 0;
  int x = 0, y = 0, width = 0, height = 0;
  HWND parent = nullptr;
  HMENU id = nullptr;
};

class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;
  const wchar_t* ClassName() const override { return L"TWinControl"; }
  bool IsWindowed() const override { return true; }

  // The window handle, made on first use.
  VEL_READONLY_PROPERTY(TWinControl, HWND, Handle);
  bool HandleAllocated() const { return handle_ != nullptr; }
  void HandleNeeded();
  void DestroyHandle();
  VEL_PROPERTY(TWinControl, bool, DoubleBuffered);

  // The child controls in creation order.
  VEL_READONLY_PROPERTY(TWinControl, int, ControlCount);
  IndexedReadOnlyProperty<TWinControl, TControl*> Controls{this, &TWinControl::GetControl};
  // The visible control at `pos` (client coordinates), topmost first:
  // windowed children before windowless ones, later before earlier. With
  // allLevels the search goes on inside windowed children.
  TControl* ControlAtPos(POINT pos, bool allowDisabled, bool allowWinControls = false, bool allLevels = false) const;

  void Invalidate() override;
  bool Showing() const override;
  // With a window, through the window system (a form's own place on the
  // screen is the window's); without one, as a windowless control.
  POINT ClientToScreen(POINT p) const override;
  POINT ScreenToClient(POINT p) const override;
  void SetBounds(int left, int top, int width, int height) override;
  // The message loop of our windows: WndProc routes the mouse to windowless
  // children, then Dispatch runs the message map; what is not handled goes to
  // DefaultHandler (the window class's own procedure).
  void WndProc(TMessage& message) override;
  virtual void Dispatch(TMessage& message);
  void DefaultHandler(TMessage& message);
  // Paints the windowless children that meet `clip` in creation order.
  void PaintControls(HDC dc, const RECT& clip);
  // Background and windowless children into a DC of the client size.
  virtual void PaintWindow(HDC dc, const RECT& clip);
  // Lays out children with an Align other than alNone.
  void Realign();

 protected:
  HWND GetHandle() const;
  int GetControlCount() const { return (int)controls_.size(); }
  TControl* GetControl(int index) const { return controls_.at(index); }
  bool GetDoubleBuffered() const { return doubleBuffered_; }
  void SetDoubleBuffered(bool v) { doubleBuffered_ = v; }
  void SetVisible(bool v) override;
  void SetCaption(std::wstring v) override;
  std::wstring GetCaption() const override;
  virtual void CreateParams(TCreateParams& params);
  virtual void CreateWnd();
  // After the window exists: apply what was set before (caption, region...).
  virtual void WindowCreated() {}
  void BoundsChanged() override;
  // The window moved or was sized by the system: take its new bounds.
  virtual void WindowPosChanged();
  // The client rectangle children are aligned in.
  virtual RECT ClientRect() const;

  HWND handle_ = nullptr;

 private:
  friend class TControl;
  friend class InvalidationBatch;
  friend LRESULT CALLBACK VelControlWindowProc(HWND, UINT, WPARAM, LPARAM);
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  void RouteMouse(TMessage& message, bool& handled);
  bool ReflectToChild(TMessage& message);
  void SetHot(TControl* control);
  // The double buffer's DC of at least the client size, kept between paints
  // (made anew only when the window grows); null when it cannot be made.
  HDC BackBuffer(HDC windowDC, int width, int height);
  void ReleaseBackBuffer();
  // Paints `box` of the client area (only `region` of it when given) into the
  // window's DC, through the back buffer when double buffered.
  void PaintArea(HDC dc, const RECT& box, HRGN region);
  // Keeps an invalidated region to paint at the next turn of the loop (owns
  // it then); false for a window whose class paints itself.
  bool TakeInvalidated(HRGN region);
  void PaintInvalidated();

  std::vector<TControl*> controls_;
  HRGN invalidated_ = nullptr;
  HDC backDC_ = nullptr;
  HBITMAP backBitmap_ = nullptr;
  HGDIOBJ backOldBitmap_ = nullptr;
  int backWidth_ = 0, backHeight_ = 0;
  bool painting_ = false;  // a paint handler's own message loop may paint again
  WNDPROC defaultProc_ = nullptr; // the system class's procedure of a subclassed window
  bool doubleBuffered_ = true;
  TControl* capture_ = nullptr;
  TControl* hot_ = nullptr;
  unsigned buttonsDown_ = 0;
  bool leftPressedOnCapture_ = false;
  bool trackingLeave_ = false;
  bool inSetBounds_ = false;
};

LRESULT CALLBACK VelControlWindowProc(HWND, UINT, WPARAM, LPARAM);

namespace vel {
// The window class our forms and controls are made with; registered once per
// class name (forms use their ClassName, so other programs can find them).
void RegisterControlClass(const wchar_t* className);
// A parent hands WM_COMMAND, WM_NOTIFY, WM_HSCROLL, WM_VSCROLL and
// WM_CTLCOLOR* of a child control of ours to that child as kReflectBase + the
// message (through Perform), and returns the child's result.
constexpr UINT kReflectBase = 0xBC00;
HINSTANCE ModuleInstance();
} // namespace vel
