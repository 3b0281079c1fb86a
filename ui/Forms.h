#pragma once
// Top-level windows: TForm (border styles, caption, client size, position,
// show/hide/close, modal showing, OnCreate/OnActivate/OnShow/OnClose/OnDestroy,
// double-buffered painting of its windowless controls, window region), and
// TScreen. The application object is in ui/Application.h.
#include <windows.h>

#include <functional>
#include <string>

#include "ui/Controls.h"

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4 };
using TBorderIcons = unsigned;
enum TPosition { poDesigned, poDefault, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
using TCloseEvent = std::function<void(TObject* sender, TCloseAction& action)>;

namespace vel {
// Gives a window its icon for the title bar and the task switcher.
void SetWindowIcons(HWND window, HICON icon);
}  // namespace vel

using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = IDOK, mrCancel = IDCANCEL, mrAbort = IDABORT, mrRetry = IDRETRY,
                       mrIgnore = IDIGNORE, mrYes = IDYES, mrNo = IDNO;

class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;
  const wchar_t* ClassName() const override { return L"TForm"; }

  VEL_PROPERTY(TForm, TFormBorderStyle, BorderStyle);
  VEL_PROPERTY(TForm, TBorderIcons, BorderIcons);
  // Applied when the form is first shown.
  VEL_PROPERTY(TForm, TPosition, Position);
  VEL_PROPERTY(TForm, int, ClientWidth);
  VEL_PROPERTY(TForm, int, ClientHeight);
  // Setting it non-zero on a modal form ends ShowModal with that value.
  VEL_PROPERTY(TForm, TModalResult, ModalResult);
  TIcon* const Icon;

  TNotifyEvent OnCreate;    // after the whole constructor (AfterConstruction)
  TNotifyEvent OnActivate;  // the window became the active one
  TNotifyEvent OnDeactivate;
  TNotifyEvent OnShow;      // about to become visible
  TNotifyEvent OnHide;
  TCloseEvent OnClose;      // Close(): the action starts as caHide
  TNotifyEvent OnDestroy;   // Free(), before any destructor; never after a failed constructor

  void Show();
  void Hide();
  // Runs OnClose; caHide hides, caFree releases, caMinimize minimises,
  // caNone keeps the form. Closing the main form ends the application.
  void Close();
  // Shows the form with the other windows of the application disabled and
  // runs the message loop until ModalResult is set (Close sets mrCancel).
  TModalResult ShowModal();
  // Frees the form once the messages now queued for it have been handled.
  void Release();
  bool Modal() const { return modal_; }
  bool Active() const;

  // Gives the window a region (the system owns it afterwards); a null region
  // shows the whole window again.
  void SetWindowRegion(HRGN region, bool redraw = true);
  // Makes the region from RGNDATA bytes (ExtCreateRegion) and sets it;
  // false when the system could not make a region of them (the window then
  // keeps its whole rectangle).
  bool SetWindowRegionData(const void* data, size_t size, bool redraw = true);

  void AfterConstruction() override;
  void BeforeDestruction() override;
  void Dispatch(TMessage& message) override;
  bool Showing() const override;

  // Called by the application when the form becomes the main form.
  void BecameMainForm();

 protected:
  TFormBorderStyle GetBorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TFormBorderStyle v);
  TBorderIcons GetBorderIcons() const { return borderIcons_; }
  void SetBorderIcons(TBorderIcons v);
  TPosition GetPosition() const { return position_; }
  void SetPosition(TPosition v) { position_ = v; }
  int GetClientWidth() const;
  void SetClientWidth(int v);
  int GetClientHeight() const;
  void SetClientHeight(int v);
  TModalResult GetModalResult() const { return modalResult_; }
  void SetModalResult(TModalResult v) { modalResult_ = v; }

  void CreateParams(TCreateParams& params) override;
  void WindowCreated() override;
  void SetVisible(bool v) override;
  void SetCaption(std::wstring v) override;
  RECT ClientRect() const override;
  void FontChanged() override;

  virtual void DoShow();
  virtual void DoHide();
  virtual void DoClose(TCloseAction& action);

 private:
  DWORD StyleBits() const;
  DWORD ExStyleBits() const;
  SIZE FrameSize() const; // window size minus client size
  void ApplyStyle();
  void ApplyPosition();
  void ApplyIcon();

  TFormBorderStyle borderStyle_ = bsSizeable;
  TBorderIcons borderIcons_ = biSystemMenu | biMinimize | biMaximize;
  TPosition position_ = poDesigned;
  TModalResult modalResult_ = mrNone;
  bool modal_ = false;
  bool positioned_ = false;
  HRGN pendingRegion_ = nullptr;  // set before the window was made; it takes it then
  bool created_ = false;
  bool painted_ = false;  // the main form's first WM_PAINT is logged
  std::unique_ptr<TIcon> icon_;
};

// The screen: metrics the programs read.
class TScreen {
 public:
  TScreen() = default;
  TScreen(const TScreen&) = delete;
  VEL_READONLY_PROPERTY(TScreen, int, PixelsPerInch);
  VEL_READONLY_PROPERTY(TScreen, int, Width);
  VEL_READONLY_PROPERTY(TScreen, int, Height);

 private:
  int GetPixelsPerInch() const;
  int GetWidth() const { return GetSystemMetrics(SM_CXSCREEN); }
  int GetHeight() const { return GetSystemMetrics(SM_CYSCREEN); }
};

extern TScreen* Screen;
