#pragma once
// Windowed standard controls: real child windows of the system's control
// classes (push buttons, check boxes, radio buttons, track bars, combo and
// list boxes, progress bars) and our own containers (group boxes, radio
// groups, notebooks with pages). Each makes its window as soon as it has a
// parent, so it can be clicked (by a user or by a test's posted messages);
// the notifications the system sends to the parent come back to the control
// (vel::kReflectBase), and its mouse presses raise OnMouseDown. Events are
// not raised while a form table sets a control up (Loading).
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/FormTable.h"
#include "ui/Forms.h"

// A list of strings whose owner hears of every change.
class TStrings {
 public:
  int Count() const { return (int)list_.size(); }
  const std::wstring& Strings(int index) const { return list_.at(index); }
  const std::wstring& operator[](int index) const { return Strings(index); }
  int Add(const std::wstring& s);
  void Insert(int index, const std::wstring& s);
  void Delete(int index);
  void Clear();
  // The first exact match; -1 when none.
  int IndexOf(const std::wstring& s) const;
  void Assign(const std::vector<std::wstring>& list);
  const std::vector<std::wstring>& List() const { return list_; }
  std::function<void()> OnChange;

 private:
  void Changed() {
    if (OnChange) OnChange();
  }
  std::vector<std::wstring> list_;
};

// The base of the windowed controls: a window as soon as there is a parent.
class TStdWinControl : public TWinControl {
 public:
  using TWinControl::TWinControl;
  const wchar_t* ClassName() const override { return L"TStdWinControl"; }
  void Dispatch(TMessage& message) override;
  LRESULT Send(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
  ~TStdWinControl() override;

  // Makes the window again (after a change of a creation-time style).
  void RecreateWnd();
  // Makes the windows of `parent`'s visible native controls that have none
  // yet. A control that is hidden, or on a form that is not shown, makes
  // its window when it is shown or when its window is asked for.
  static void CreateChildWindows(TWinControl& parent);

  // Keyboard focus.
  void SetFocus();
  bool Focused() const;
  bool CanFocus() const;

 protected:
  void SetParent(TWinControl* parent) override;
  void SetVisible(bool v) override;
  void SetEnabled(bool v) override;
  void CreateParams(TCreateParams& params) override;
  void WindowCreated() override;
  void FontChanged() override;
  // The reflected notifications: WM_COMMAND's code, WM_NOTIFY, scrolling.
  virtual bool Command(WORD) { return false; }
  virtual void Scrolled() {}
  // Tab, Enter and Escape as in a dialog: Tab moves the focus, Enter clicks
  // the form's Default button, Escape its Cancel button. True when taken.
  virtual bool DialogKey(WPARAM key);
  // Check boxes and radio buttons paint on the parent's colour.
  bool paintsOwnBackground_ = false;

 private:
  // Whether `parent` has made its children's windows (a form only once shown).
  static bool ChildWindowsMade(const TWinControl& parent);
  void MakeWindowIfSeen();
  HBRUSH brush_ = nullptr;
  TColor brushColor_ = clNone;
};

class TButton : public TStdWinControl {
 public:
  explicit TButton(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TButton"; }
  // Clicking sets the form's ModalResult to this (when not mrNone).
  TModalResult ModalResult = mrNone;
  VEL_PROPERTY(TButton, bool, Default);
  bool Cancel = false;
  void Click() override;

 protected:
  void CreateParams(TCreateParams& params) override;
  bool Command(WORD code) override;

 private:
  bool GetDefault() const { return default_; }
  void SetDefault(bool v);
  bool default_ = false;
};

class TBitBtn : public TButton {
 public:
  using TButton::TButton;
  const wchar_t* ClassName() const override { return L"TBitBtn"; }
};

class TCheckBox : public TStdWinControl {
 public:
  explicit TCheckBox(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TCheckBox"; }
  // Changing it (by a click or in code) raises OnClick.
  VEL_PROPERTY(TCheckBox, bool, Checked);

 protected:
  void CreateParams(TCreateParams& params) override;
  void WindowCreated() override;
  bool Command(WORD code) override;

 private:
  bool GetChecked() const { return checked_; }
  void SetChecked(bool v);
  bool checked_ = false;
};

class TRadioButton : public TStdWinControl {
 public:
  explicit TRadioButton(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TRadioButton"; }
  // Checking one unchecks the other radio buttons of the same parent and
  // raises OnClick (by a click or in code).
  VEL_PROPERTY(TRadioButton, bool, Checked);

 protected:
  void CreateParams(TCreateParams& params) override;
  void WindowCreated() override;
  bool Command(WORD code) override;

 private:
  bool GetChecked() const { return checked_; }
  void SetChecked(bool v);
  bool checked_ = false;
};

// A captioned frame around other controls (our own window).
class TGroupBox : public TStdWinControl {
 public:
  using TStdWinControl::TStdWinControl;
  const wchar_t* ClassName() const override { return L"TGroupBox"; }
  void PaintWindow(HDC dc, const RECT& clip) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void TextChanged() override { Invalidate(); }
};

// A group box of radio buttons, one per item.
class TRadioGroup : public TGroupBox {
 public:
  explicit TRadioGroup(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TRadioGroup"; }
  TStrings Items;
  // The chosen item (-1: none); choosing one raises OnClick.
  VEL_PROPERTY(TRadioGroup, int, ItemIndex);
  int ButtonCount() const { return (int)buttons_.size(); }
  TRadioButton* Buttons(int index) const { return buttons_.at(index); }

 protected:
  void SetEnabled(bool v) override;
  void BoundsChanged() override;

 private:
  int GetItemIndex() const { return itemIndex_; }
  void SetItemIndex(int v);
  void SetParent(TWinControl* parent) override;
  void Rebuild();
  void Arrange();
  std::vector<TRadioButton*> buttons_;
  int itemIndex_ = -1;
  bool updating_ = false;
};

enum TTrackBarOrientation { trHorizontal, trVertical };

class TTrackBar : public TStdWinControl {
 public:
  explicit TTrackBar(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TTrackBar"; }
  VEL_PROPERTY(TTrackBar, int, Min);
  VEL_PROPERTY(TTrackBar, int, Max);
  // Every change, by the user or in code, raises OnChange.
  VEL_PROPERTY(TTrackBar, int, Position);
  VEL_PROPERTY(TTrackBar, int, PageSize);
  VEL_PROPERTY(TTrackBar, int, Frequency);
  VEL_PROPERTY(TTrackBar, TTrackBarOrientation, Orientation);
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& params) override;
  void WindowCreated() override;
  void Scrolled() override;

 private:
  int GetMin() const { return min_; }
  void SetMin(int v);
  int GetMax() const { return max_; }
  void SetMax(int v);
  int GetPosition() const { return position_; }
  void SetPosition(int v);
  int GetPageSize() const { return pageSize_; }
  void SetPageSize(int v);
  int GetFrequency() const { return frequency_; }
  void SetFrequency(int v);
  TTrackBarOrientation GetOrientation() const { return orientation_; }
  void SetOrientation(TTrackBarOrientation v);
  TTrackBarOrientation orientation_ = trHorizontal;
  void ApplyRange();
  int min_ = 0, max_ = 10, position_ = 0, pageSize_ = 2, frequency_ = 1;
};

enum TComboBoxStyle { csDropDown, csDropDownList };

class TComboBox : public TStdWinControl {
 public:
  explicit TComboBox(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TComboBox"; }
  TStrings Items;
  VEL_PROPERTY(TComboBox, TComboBoxStyle, Style);
  // A change by the user raises OnChange (not one in code).
  VEL_PROPERTY(TComboBox, int, ItemIndex);
  TNotifyEvent OnChange;
  // The chosen item's text (empty when none).
  std::wstring Text() const;
  // Height is the closed box's; the window keeps room for the list below.
  void SetBounds(int left, int top, int width, int height) override;

 protected:
  void CreateParams(TCreateParams& params) override;
  void WindowCreated() override;
  bool Command(WORD code) override;

 private:
  TComboBoxStyle GetStyle() const { return style_; }
  void SetStyle(TComboBoxStyle v);
  TComboBoxStyle style_ = csDropDownList;
  int GetItemIndex() const;
  void SetItemIndex(int v);
  void SyncItems();
  int itemIndex_ = -1;
};

class TListBox : public TStdWinControl {
 public:
  explicit TListBox(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TListBox"; }
  TStrings Items;
  // A change by the user raises OnClick.
  VEL_PROPERTY(TListBox, int, ItemIndex);

 protected:
  void CreateParams(TCreateParams& params) override;
  void WindowCreated() override;
  bool Command(WORD code) override;

 private:
  int GetItemIndex() const;
  void SetItemIndex(int v);
  void SyncItems();
  int itemIndex_ = -1;
};

// A hidden-or-shown list of folders: the ancestors of Directory, the folder
// itself and its sub-folders sorted by name without regard to letter case.
class TDirectoryListBox : public TListBox {
 public:
  explicit TDirectoryListBox(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TDirectoryListBox"; }
  // Setting it fills the list; a folder that cannot be read lists only its
  // ancestors and itself (and is logged).
  VEL_PROPERTY(TDirectoryListBox, std::wstring, Directory);
  // The full path of entry index: "C:\" for a drive, no trailing "\" else.
  std::wstring GetItemPath(int index) const { return paths_.at(index); }

 private:
  std::wstring GetDirectory() const { return directory_; }
  void SetDirectory(std::wstring v);
  std::wstring directory_;
  std::vector<std::wstring> paths_;
};

class TProgressBar : public TStdWinControl {
 public:
  explicit TProgressBar(TComponent* owner);
  const wchar_t* ClassName() const override { return L"TProgressBar"; }
  VEL_PROPERTY(TProgressBar, int, Min);
  VEL_PROPERTY(TProgressBar, int, Max);
  VEL_PROPERTY(TProgressBar, int, Position);
  int Step = 10;
  VEL_PROPERTY(TProgressBar, bool, Smooth);
  void StepIt() { Position = position_ + Step; }
  void StepBy(int delta) { Position = position_ + delta; }

 protected:
  void CreateParams(TCreateParams& params) override;
  void WindowCreated() override;

 private:
  int GetMin() const { return min_; }
  void SetMin(int v);
  int GetMax() const { return max_; }
  void SetMax(int v);
  int GetPosition() const { return position_; }
  void SetPosition(int v);
  bool GetSmooth() const { return smooth_; }
  void SetSmooth(bool v);
  int min_ = 0, max_ = 100, position_ = 0;
  bool smooth_ = false;
};

class TNotebook;

// One page of a notebook; only the active page is visible.
class TPage : public TStdWinControl {
 public:
  explicit TPage(TComponent* owner);
  ~TPage() override;
  const wchar_t* ClassName() const override { return L"TPage"; }

 protected:
  void CreateParams(TCreateParams& params) override;

 private:
  friend class TNotebook;
  TNotebook* notebook_ = nullptr;
};

class TNotebook : public TStdWinControl {
 public:
  explicit TNotebook(TComponent* owner);
  ~TNotebook() override;
  const wchar_t* ClassName() const override { return L"TNotebook"; }
  // Adds a page captioned (and, when the name is free, named) `caption`,
  // owned by the notebook's owner so form tables can put controls on it.
  TPage* AddPage(const std::wstring& caption);
  int PageCount() const { return (int)pages_.size(); }
  TPage* Pages(int index) const { return pages_.at(index); }
  VEL_PROPERTY(TNotebook, int, PageIndex);
  // The active page's caption; setting it shows the page of that caption.
  VEL_PROPERTY(TNotebook, std::wstring, ActivePage);
  TNotifyEvent OnPageChanged;

 protected:
  void CreateParams(TCreateParams& params) override;
  void BoundsChanged() override;

 private:
  friend class TPage;
  int GetPageIndex() const { return pageIndex_; }
  void SetPageIndex(int v);
  std::wstring GetActivePage() const;
  void SetActivePage(std::wstring v);
  void PageDestroyed(TPage* page);
  std::vector<TPage*> pages_;
  int pageIndex_ = -1;
};

namespace vel {
// The form a control sits on (null when none).
TForm* GetParentForm(TControl* control);

// Form-table binding of OnChange (TTrackBar, TComboBox).
template <class F>
Binding<F> Change(NotifyHandler<F> h) {
  return [h](F& f, TComponent& c) {
    TNotifyEvent handler = [&f, h](TObject* s) { (f.*h)(s); };
    if (auto* t = dynamic_cast<TTrackBar*>(&c)) t->OnChange = handler;
    else if (auto* b = dynamic_cast<TComboBox*>(&c)) b->OnChange = handler;
    else throw vel::PlatformError(L"Component " + c.Name + L" has no OnChange");
  };
}
} // namespace vel
