/*
 * Gives each menu item its own WM_COMMAND id through a process-wide map. A Win32 pop-up menu is
 * built from the item tree each time one is shown, and the chosen id is routed from the hidden
 * window back to the item's Click. An item registers its id when made and removes it when
 * destroyed, so the command of a freed item finds nothing. Items form a tree through items_ and
 * parent_, which Insert, Remove and the destructor keep in step.
 */
#include "ui/Menus.h"

#include <algorithm>
#include <map>

#include "support/ExceptionBarrier.h"
#include "support/LogSink.h"
#include "ui/Controls.h"

namespace {
std::map<UINT, TMenuItem*>& Commands() {
  // Allocated once and never deleted, so the map stays usable even while other statics are being
  // destroyed.
  static auto* commands = new std::map<UINT, TMenuItem*>;
  return *commands;
}

UINT NextCommand() {
  static UINT next = 0;
  // Ids 1..0xEFFF: clear of the system-command range.
  for (;;) {
    // Example: after 0xEFFF, 0xEFFF % 0xEFFF + 1 gives 1, so ids wrap around. Ids still held by
    // live items are skipped.
    next = next % 0xEFFF + 1;
    if (!Commands().count(next)) return next;
  }
}

LRESULT CALLBACK MenuWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  InvalidationBatch::Handler batch;
  // A zero notification code and a zero lParam mean a menu choice, not a control notification.
  // Guarded keeps an exception from OnClick from leaving the window procedure.
  if (msg == WM_COMMAND && HIWORD(wParam) == 0 && lParam == 0) {
    const UINT id = LOWORD(wParam);
    vel::Guarded([&] {
      if (TMenuItem* item = TMenuItem::FindByCommand(id)) item->Click();
    });
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void AppendItems(HMENU menu, const TMenuItem& parent) {
  for (int i = 0; i < parent.Count(); ++i) {
    const TMenuItem* item = parent.Items(i);
    if (!item->Visible) continue;
    // A caption of exactly "-" becomes a separator; its other settings are ignored.
    if (item->Caption == L"-") {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_STRING;
    info.fType = MFT_STRING | (item->RadioItem ? MFT_RADIOCHECK : 0);
    info.fState = (item->Checked ? MFS_CHECKED : 0) | (item->Enabled ? 0 : MFS_DISABLED);
    info.wID = item->Command();
    // A writable copy for dwTypeData; InsertMenuItemW copies the text, so the local may go out of
    // scope afterwards.
    std::wstring text = item->Caption;
    info.dwTypeData = text.data();
    if (item->Count() > 0) {
      info.fMask |= MIIM_SUBMENU;
      // Sub-menus are filled recursively and are destroyed together with the top menu by
      // DestroyMenu.
      info.hSubMenu = CreatePopupMenu();
      AppendItems(info.hSubMenu, *item);
    }
    InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &info);
  }
}
} // namespace

// ---- TMenuItem ----

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(NextCommand()) { Commands()[command_] = this; }

TMenuItem::~TMenuItem() {
  Commands().erase(command_);
  // Children are detached, not freed, so they outlive this item. The parent drops its pointer to
  // this one.
  for (TMenuItem* item : items_) item->parent_ = nullptr;
  if (parent_) parent_->Remove(this);
}

TMenuItem* TMenuItem::FindByCommand(UINT command) {
  auto it = Commands().find(command);
  return it == Commands().end() ? nullptr : it->second;
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
  if (!item) return;
  // An item has at most one parent. An index equal to Count appends.
  if (item->parent_) throw vel::PlatformError(L"Menu item already in a menu");
  if (index < 0 || index > Count()) throw vel::PlatformError(L"Menu index out of range");
  items_.insert(items_.begin() + index, item);
  item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item) {
  auto it = std::find(items_.begin(), items_.end(), item);
  if (it == items_.end()) return;
  items_.erase(it);
  item->parent_ = nullptr;
}

void TMenuItem::Delete(int index) {
  // at throws for an index out of range before anything is changed.
  TMenuItem* item = items_.at(index);
  Remove(item);
  item->Free();
}

void TMenuItem::Clear() {
  while (!items_.empty()) Delete(Count() - 1);
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : int(it - items_.begin());
}

std::wstring TMenuItem::StripHotkey(const std::wstring& caption) {
  std::wstring out;
  for (size_t i = 0; i < caption.size(); ++i) {
    if (caption[i] == L'&') {
      // Example: "&Other" gives "Other" and "Voice && Mic" gives "Voice & Mic". A trailing lone
      // "&" is dropped.
      if (++i >= caption.size()) break;
    }
    out += caption[i];
  }
  return out;
}

TMenuItem* TMenuItem::Find(const std::wstring& caption) const {
  for (TMenuItem* item : items_) {
    std::wstring a = StripHotkey(item->Caption);
    // Only the items' captions are stripped; the caption searched for is compared as given.
    if (CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, caption.c_str(), -1) == CSTR_EQUAL)
      return item;
  }
  return nullptr;
}

void TMenuItem::SetChecked(bool v) {
  // Unchecking affects no other item. Checking a radio item clears checked_ directly on its radio
  // siblings with the same GroupIndex, so no setter recursion runs.
  checked_ = v;
  if (v && RadioItem && parent_)
    for (TMenuItem* other : parent_->items_)
      if (other != this && other->RadioItem && other->GroupIndex == GroupIndex) other->checked_ = false;
}

void TMenuItem::Click() {
  if (!Enabled) return;
  // A radio item always becomes checked, so clicking it never unchecks it.
  if (AutoCheck) Checked = RadioItem ? true : !checked_;
  if (OnClick) OnClick(this);
}

// ---- TPopupMenu ----

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), Items(new TMenuItem(nullptr)) {}

TPopupMenu::~TPopupMenu() {
  if (menu_) DestroyMenu(menu_);
  Items->Free();
}

HWND TPopupMenu::WindowHandle() {
  // One window shared by all menus, made on first use and made again if it has been destroyed.
  static HWND window = nullptr;
  if (window && IsWindow(window)) return window;
  static const wchar_t kClass[] = L"VelPopupMenuWindow";
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = MenuWindowProc;
  wc.hInstance = vel::ModuleInstance();
  wc.lpszClassName = kClass;
  RegisterClassExW(&wc);
  // A top-level window that is never shown: a message-only window cannot
  // be made the foreground window, which the menu needs.
  window = CreateWindowExW(WS_EX_TOOLWINDOW, kClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                           vel::ModuleInstance(), nullptr);
  if (!window) throw vel::PlatformError(L"Error creating the menu window");
  return window;
}

void TPopupMenu::Popup(int x, int y) {
  if (OnPopup) OnPopup(this);
  HWND owner = WindowHandle();
  // Built afresh on every Popup, so the menu reflects the items, captions and checks as they are
  // at this moment.
  if (menu_) DestroyMenu(menu_);
  menu_ = CreatePopupMenu();
  AppendItems(menu_, *Items);
  // The menu closes when the user clicks elsewhere only while its owner is
  // the foreground window.
  SetForegroundWindow(owner);
  {
    // Without TPM_RETURNCMD the choice is posted as WM_COMMAND to owner, and the call returns once
    // the menu closes.
    InvalidationBatch::SystemLoop loop;
    if (!TrackPopupMenu(menu_, TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, 0, owner, nullptr))
      vel::LogFormat(L"TrackPopupMenu failed (%lu)\n", GetLastError());
  }
  PostMessageW(owner, WM_NULL, 0, 0);
  // The command was posted and carries only the id, so destroying the menu here loses nothing.
  DestroyMenu(menu_);
  menu_ = nullptr;
}
