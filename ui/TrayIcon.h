#pragma once
// TCTrayIcon: the application's icon in the notification area. A double
// click restores the application, the right button's release opens the
// pop-up menu; Minimize() sends the application to the tray. Under a shell
// without a notification area (Wine without a tray) the icon is simply not
// seen: the component logs the refusal and keeps working.
//
// The shell is told on a thread of the component's own, in the order of the
// changes: the shell answers only once it has drawn the icon, and the window
// thread does not wait for that. The component's end waits (at most 2 s) for
// what it has handed over, its removal from the tray included.
#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <string>

#include "ui/Classes.h"
#include "ui/ImageList.h"
#include "ui/Menus.h"

enum TTrayMouseAction { imNone, imClick, imDoubleClick, imLeftClickUp, imRightClickUp, imRightClick };

class TCTrayIcon : public TComponent {
 public:
  // The callback message the shell sends to Handle(); lParam carries the
  // mouse message (WM_LBUTTONDBLCLK, WM_RBUTTONUP...).
  static constexpr UINT kCallbackMessage = WM_APP + 0x3A1;

  explicit TCTrayIcon(TComponent* owner);
  ~TCTrayIcon() override;
  const wchar_t* ClassName() const override { return L"TCTrayIcon"; }

  VEL_PROPERTY(TCTrayIcon, bool, Visible);
  VEL_PROPERTY(TCTrayIcon, std::wstring, Hint);
  VEL_PROPERTY(TCTrayIcon, TImageList*, Icons);
  VEL_PROPERTY(TCTrayIcon, int, IconIndex);
  // Minimize() also hides the application's task-bar window.
  bool Hide = true;
  TTrayMouseAction RestoreOn = imDoubleClick;
  TTrayMouseAction PopupMenuOn = imRightClickUp;
  TPopupMenu* PopupMenu = nullptr;
  TNotifyEvent OnRestore;
  TNotifyEvent OnMinimize;

  // Minimises the application and (with Hide) takes its windows off the
  // task bar; the tray icon is then the way back.
  void Minimize();
  // Shows the application again, brings the main form to the foreground,
  // then raises OnRestore.
  void Restore();
  // Shows the pop-up menu at the pointer.
  void ShowMenu();

  // A form table's settings take effect together once the row is done.
  void Loaded() override { Update(); }

  // The hidden window that receives the tray's callback message.
  HWND Handle() const { return window_; }
  // Whether the shell took the icon (false without a notification area),
  // once what was handed to the shell has been sent (at most 2 s).
  bool Shown() const;

  // The call that tells the shell (Shell_NotifyIconW); tests put their own.
  using ShellNotify = BOOL(WINAPI*)(DWORD action, PNOTIFYICONDATAW data);
  static ShellNotify shellNotify;

 private:
  friend LRESULT CALLBACK TrayWindowProc(HWND, UINT, WPARAM, LPARAM);
  bool GetVisible() const { return visible_; }
  void SetVisible(bool v);
  std::wstring GetHint() const { return hint_; }
  void SetHint(std::wstring v);
  TImageList* GetIcons() const { return icons_; }
  void SetIcons(TImageList* v);
  int GetIconIndex() const { return iconIndex_; }
  void SetIconIndex(int v);

  void Update();
  void Notify(DWORD action);
  void HandleMouse(UINT mouseMessage);
  bool Matches(TTrayMouseAction action, UINT mouseMessage) const;

  struct Notifier;  // the thread that talks to the shell, with its queue
  HWND window_ = nullptr;
  std::shared_ptr<Notifier> notifier_;
  bool visible_ = false;
  bool requested_ = false;  // an add was handed over, and no removal since
  bool appWindowHidden_ = false;
  std::wstring hint_;
  TImageList* icons_ = nullptr;
  int iconIndex_ = 0;
  UINT id_;
};

LRESULT CALLBACK TrayWindowProc(HWND, UINT, WPARAM, LPARAM);
