#pragma once
// Pop-up menus: TMenuItem (caption, check marks, radio groups, sub-menus,
// OnClick) and TPopupMenu, shown with TrackPopupMenu. The chosen item comes
// back as WM_COMMAND to the menus' own hidden window, which runs its OnClick.
#include <windows.h>

#include <string>
#include <vector>

#include "ui/Classes.h"

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;
  const wchar_t* ClassName() const override { return L"TMenuItem"; }

  // "&" marks the access key, "&&" shows one "&"; "-" makes a separator.
  std::wstring Caption;
  bool Visible = true;
  bool Enabled = true;
  // Clicking the item toggles Checked (a radio item is checked instead).
  bool AutoCheck = false;
  // Radio items of one GroupIndex under the same parent: checking one
  // unchecks the others; they show a round mark.
  bool RadioItem = false;
  unsigned char GroupIndex = 0;
  TNotifyEvent OnClick;

  VEL_PROPERTY(TMenuItem, bool, Checked);

  // Sub-items.
  int Count() const { return (int)items_.size(); }
  TMenuItem* Items(int index) const { return items_.at(index); }
  TMenuItem* operator[](int index) const { return Items(index); }
  void Add(TMenuItem* item);
  void Insert(int index, TMenuItem* item);
  // Takes the item out (it is not freed).
  void Remove(TMenuItem* item);
  // Takes out and frees the item at index.
  void Delete(int index);
  // Frees every sub-item.
  void Clear();
  int IndexOf(const TMenuItem* item) const;
  TMenuItem* Parent() const { return parent_; }
  int MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }
  // The first sub-item whose caption, without access-key marks, equals
  // `caption` (letter case ignored); null when none.
  TMenuItem* Find(const std::wstring& caption) const;

  // The id this item's WM_COMMAND carries.
  UINT Command() const { return command_; }
  // As a click of the user: AutoCheck, then OnClick.
  virtual void Click();

  // The caption with the access-key marks taken out ("&&" gives "&").
  static std::wstring StripHotkey(const std::wstring& caption);
  // The item whose command id is `command`; null when none.
  static TMenuItem* FindByCommand(UINT command);

 private:
  bool GetChecked() const { return checked_; }
  void SetChecked(bool v);

  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  bool checked_ = false;
  UINT command_;
};

class TPopupMenu : public TComponent {
 public:
  explicit TPopupMenu(TComponent* owner);
  ~TPopupMenu() override;
  const wchar_t* ClassName() const override { return L"TPopupMenu"; }

  // The top level of the menu.
  TMenuItem* const Items;
  bool AutoPopup = true;
  TNotifyEvent OnPopup;

  // Builds the menu from the items as they are now and shows it at the
  // screen point (x, y) until the user chooses or dismisses; a choice
  // arrives afterwards as a WM_COMMAND to WindowHandle().
  void Popup(int x, int y);
  // The menu shown by the last Popup while it is up (then destroyed).
  HMENU Handle() const { return menu_; }
  // The hidden window that receives the menus' WM_COMMAND.
  static HWND WindowHandle();

 private:
  HMENU menu_ = nullptr;
};
