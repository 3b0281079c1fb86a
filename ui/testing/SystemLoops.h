#pragma once
// The loops of the system's that a handler of ours can run (a message box, a
// pop-up menu, a common dialog, the move loop, the system menu of a caption
// and of the application window), each opened from a handler on a shown form
// and ended from a handler that runs inside it.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <vector>

#include "support/MessageBoxSeam.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/Menus.h"

namespace vel::testing {

inline BOOL CALLBACK FindShownDialog(HWND h, LPARAM found) {
  wchar_t cls[16] = {};
  GetClassNameW(h, cls, 16);
  if (!IsWindowVisible(h) || lstrcmpW(cls, L"#32770") != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = h;
  return FALSE;
}

// The dialog box this thread shows (a message box, a common dialog).
inline HWND OwnDialog() {
  HWND found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindShownDialog, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Gives a borderless window a caption while it lives.
class WithCaption {
 public:
  explicit WithCaption(HWND hwnd) : hwnd_(hwnd), style_(GetWindowLongPtrW(hwnd, GWL_STYLE)) {
    SetStyle(style_ | WS_CAPTION | WS_SYSMENU);
  }
  ~WithCaption() { SetStyle(style_); }
  WithCaption(const WithCaption&) = delete;
  WithCaption& operator=(const WithCaption&) = delete;

  // A screen point on the caption, as the window's hit test finds it.
  POINT Point() const {
    RECT r;
    GetWindowRect(hwnd_, &r);
    const int x = (r.left + r.right) / 2;
    for (int y = r.top; y < r.bottom; ++y)
      if (SendMessageW(hwnd_, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == HTCAPTION) return POINT{x, y};
    ADD_FAILURE() << "no caption";
    return POINT{x, r.top};
  }

 private:
  void SetStyle(LONG_PTR style) {
    SetWindowLongPtrW(hwnd_, GWL_STYLE, style);
    SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }

  HWND hwnd_;
  LONG_PTR style_;
};

struct SystemLoopCase {
  const char* name;
  std::function<void(TForm*)> open;   // runs the loop on the form; returns when it has ended
  std::function<void(TForm*)> close;  // ends it (again at each call until it has ended)
};

inline std::vector<SystemLoopCase> SystemLoopCases() {
  return {
      {"message box",
       [](TForm*) {
         auto previous = vel::SetMessageBoxHandler([](const vel::MessageBoxRequest& box) {
           return MessageBoxW(box.owner, box.text.c_str(), box.caption.c_str(), box.type);
         });
         Application->MessageBox(L"Probe", L"Probe", MB_OK);
         vel::SetMessageBoxHandler(previous);
       },
       [](TForm*) { EndDialog(OwnDialog(), IDOK); }},
      {"pop-up menu",
       [](TForm* f) {
         auto* menu = new TPopupMenu(f);
         auto* item = new TMenuItem(f);
         item->Caption = L"Probe";
         menu->Items->Add(item);
         menu->Popup(GetSystemMetrics(SM_CXSCREEN) - 100, GetSystemMetrics(SM_CYSCREEN) - 100);
       },
       [](TForm*) { EndMenu(); }},
      {"colour dialog",
       [](TForm* f) {
         auto* dialog = new TColorDialog(f);
         dialog->Execute(f->Handle);
       },
       [](TForm*) { EndDialog(OwnDialog(), IDCANCEL); }},
      {"move loop", [](TForm* f) { SendMessageW(f->Handle, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0); },
       [](TForm* f) { PostMessageW(f->Handle, WM_KEYDOWN, VK_ESCAPE, 0); }},
      {"a caption's context menu (the system menu)",
       [](TForm* f) {
         WithCaption caption(f->Handle);
         const POINT p = caption.Point();
         const HWND hwnd = f->Handle;
         SendMessageW(hwnd, WM_CONTEXTMENU, WPARAM(hwnd), MAKELPARAM(p.x, p.y));
       },
       [](TForm*) { EndMenu(); }},
      {"the application window's system menu (keyboard)",
       [](TForm*) { SendMessageW(Application->Handle, WM_SYSCOMMAND, SC_KEYMENU, L' '); },
       [](TForm*) { EndMenu(); }},
  };
}

}  // namespace vel::testing
