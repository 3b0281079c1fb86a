/*
 * Wraps the system's standard controls and adds a string list, a radio group, a directory list and
 * a notebook of pages. TStdWinControl creates a control's window only when it is asked for, or
 * once the control is visible and its parent has a window; if that parent is a form, the form must
 * also be showing. Until the window exists, setters keep their values in fields, and WindowCreated
 * pushes those values into the new window. Notifications come back into Dispatch, which routes
 * them to Command or Scrolled and turns Tab, Enter and Escape into dialog navigation and
 * Default/Cancel presses. The list-holding controls set Items.OnChange so that each TStrings edit
 * resyncs them.
 */
#include "ui/StdWinCtrls.h"

#include <commctrl.h>

#include <algorithm>

#include "support/ExceptionBarrier.h"
#include "support/LogSink.h"

namespace {
void InitCommonControlsOnce() {
  // The static initializer runs the lambda once per process, even if two threads make the first
  // call together. So the common control classes are registered before any window of those classes
  // is made.
  static bool done = [] {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&icc);
    return true;
  }();
  (void)done;
}
} // namespace

namespace vel {
// Walks up the Parent chain, starting with the control itself, and returns the nearest TForm, or
// null if there is none.
TForm* GetParentForm(TControl* control) {
  for (TControl* c = control; c; c = c->Parent)
    if (auto* form = dynamic_cast<TForm*>(c)) return form;
  return nullptr;
}
} // namespace vel

// ---- TStrings ----

int TStrings::Add(const std::wstring& s) {
  list_.push_back(s);
  Changed();
  return Count() - 1;
}
void TStrings::Insert(int index, const std::wstring& s) {
  // Index may equal Count, which appends. Anything outside 0..Count throws before the list is
  // touched, so Changed only follows a real edit.
  if (index < 0 || index > Count()) throw vel::PlatformError(L"List index out of bounds (" + std::to_wstring(index) + L")");
  list_.insert(list_.begin() + index, s);
  Changed();
}
void TStrings::Delete(int index) {
  // Unlike Insert, Count itself is out of range here.
  if (index < 0 || index >= Count()) throw vel::PlatformError(L"List index out of bounds (" + std::to_wstring(index) + L")");
  list_.erase(list_.begin() + index);
  Changed();
}
void TStrings::Clear() {
  list_.clear();
  Changed();
}
// Finds the first exact, case-sensitive match; returns -1 when the string is absent.
int TStrings::IndexOf(const std::wstring& s) const {
  auto it = std::find(list_.begin(), list_.end(), s);
  return it == list_.end() ? -1 : int(it - list_.begin());
}
void TStrings::Assign(const std::vector<std::wstring>& list) {
  list_ = list;
  Changed();
}

// ---- TStdWinControl ----

TStdWinControl::~TStdWinControl() {
  // Dispatch makes the brush when it is first needed and keeps it while the colour is unchanged,
  // so it is freed only here.
  if (brush_) DeleteObject(brush_);
}

LRESULT TStdWinControl::Send(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Without a window the message is dropped and 0 is returned, so setters may call Send before
  // creation; WindowCreated and the subclasses' overrides apply the stored state later.
  return handle_ ? SendMessageW(handle_, msg, wParam, lParam) : 0;
}

void TStdWinControl::SetParent(TWinControl* parent) {
  TWinControl::SetParent(parent);
  if (!parent) return;
  // An existing window is moved to the new parent's window. Otherwise the window is created now,
  // if the control is visible and the new parent is ready.
  if (handle_) ::SetParent(handle_, parent->Handle);
  else MakeWindowIfSeen();
}

void TStdWinControl::RecreateWnd() {
  // Only a live window is rebuilt. Without one, the next creation already reads the new settings
  // through CreateParams.
  if (!handle_) return;
  DestroyHandle();
  HandleNeeded();
}

void TStdWinControl::SetFocus() {
  if (handle_ && CanFocus()) ::SetFocus(handle_);
}

bool TStdWinControl::Focused() const { return handle_ && GetFocus() == handle_; }

bool TStdWinControl::CanFocus() const {
  // Focus needs the control and every ancestor up the Parent chain to be both visible and enabled.
  for (const TControl* c = this; c; c = c->Parent)
    if (!c->Visible || !c->Enabled) return false;
  return true;
}

bool TStdWinControl::DialogKey(WPARAM key) {
  TForm* form = vel::GetParentForm(this);
  if (!form) return false;
  if (key == VK_TAB) {
    // GetKeyState reports a held key with its high bit set, which reads as a negative value, so
    // Shift+Tab moves backwards.
    const bool back = GetKeyState(VK_SHIFT) < 0;
    if (HWND next = GetNextDlgTabItem(form->Handle, handle_, back)) ::SetFocus(next);
    // Tab is consumed even when no next item is found, so the control itself never handles it.
    return true;
  }
  if (key != VK_RETURN && key != VK_ESCAPE) return false;
  if (auto* self = dynamic_cast<TButton*>(this); self && key == VK_RETURN) {
    self->Click(); // a focused button is the one Enter presses
    return true;
  }
  // The first visible, enabled Default (or Cancel) button of the form.
  std::vector<TWinControl*> stack{form};
  while (!stack.empty()) {
    TWinControl* w = stack.back();
    stack.pop_back();
    for (int i = 0; i < w->ControlCount(); ++i) {
      auto* b = dynamic_cast<TButton*>(w->Controls(i));
      // Enter looks for Default and Escape looks for Cancel. CanFocus skips buttons that are
      // hidden or disabled, or that sit inside a hidden or disabled parent.
      if (b && b->CanFocus() && (key == VK_RETURN ? b->Default.Get() : b->Cancel)) {
        b->Click();
        return true;
      }
      if (auto* inner = dynamic_cast<TWinControl*>(w->Controls(i))) stack.push_back(inner);
    }
  }
  return false;
}

void TStdWinControl::SetEnabled(bool v) {
  TWinControl::SetEnabled(v);
  // The window is only told if it exists; WindowCreated applies the disabled state to a window
  // made later.
  if (handle_) EnableWindow(handle_, v);
}

void TStdWinControl::CreateParams(TCreateParams& params) {
  // Registers the common control classes before any subclass's CreateParams names one of them as
  // its window class.
  InitCommonControlsOnce();
  TWinControl::CreateParams(params);
}

void TStdWinControl::WindowCreated() {
  if (!enabled_) EnableWindow(handle_, FALSE);
  // Creation cascades: once this window exists, visible children that still lack a window get one,
  // and each of them does the same for its own children.
  CreateChildWindows(*this);
}

void TStdWinControl::CreateChildWindows(TWinControl& parent) {
  for (int i = 0; i < parent.ControlCount(); ++i)
    if (auto* child = dynamic_cast<TStdWinControl*>(parent.Controls(i));
        child && child->visible_ && !child->HandleAllocated())
      child->HandleNeeded();
}

bool TStdWinControl::ChildWindowsMade(const TWinControl& parent) {
  const auto* form = dynamic_cast<const TForm*>(&parent);
  // Children of a form wait until the form is showing; for any other parent, the only requirement
  // is the window check in MakeWindowIfSeen.
  return !form || form->Showing();
}

void TStdWinControl::SetVisible(bool v) {
  TWinControl::SetVisible(v);
  MakeWindowIfSeen();
}

// The window is made when it can be seen (here and in CreateChildWindows)
// or when it is asked for: what is never shown costs no windows.
void TStdWinControl::MakeWindowIfSeen() {
  TWinControl* parent = Parent;
  if (!handle_ && visible_ && parent && parent->HandleAllocated() && ChildWindowsMade(*parent)) HandleNeeded();
}

void TStdWinControl::FontChanged() {
  // The TRUE in lParam asks the control to redraw with the new font.
  if (handle_) Send(WM_SETFONT, (WPARAM)Font->Handle(), TRUE);
  Invalidate();
}

void TStdWinControl::Dispatch(TMessage& m) {
  switch (m.Msg) {
    case WM_KEYDOWN:
      if (m.WParam == VK_TAB || m.WParam == VK_RETURN || m.WParam == VK_ESCAPE) {
        // An open drop-down list takes Enter and Escape itself.
        const bool dropped = (m.WParam != VK_TAB) && dynamic_cast<TComboBox*>(this) && Send(CB_GETDROPPEDSTATE);
        // The key message is eaten only when no open list claims it and DialogKey handled it;
        // otherwise it goes on to the default handling.
        if (!dropped && DialogKey(m.WParam)) {
          m.Result = 0;
          return;
        }
      }
      break;
    case WM_CHAR:
      // The keys taken above would beep in the system's control.
      if (m.WParam == L'\t' || m.WParam == L'\r' || m.WParam == 27) {
        // As with WM_KEYDOWN, an open drop-down list still gets these characters.
        if (!dynamic_cast<TComboBox*>(this) || !Send(CB_GETDROPPEDSTATE)) {
          m.Result = 0;
          return;
        }
      }
      break;
    // Notifications arrive at kReflectBase plus the original message number; the notification code
    // in the high word of WParam goes to Command.
    case vel::kReflectBase + WM_COMMAND:
      m.Result = 0;
      Command(HIWORD(m.WParam));
      return;
    case vel::kReflectBase + WM_HSCROLL:
    case vel::kReflectBase + WM_VSCROLL:
      m.Result = 0;
      Scrolled();
      return;
    case vel::kReflectBase + WM_CTLCOLORSTATIC:
    case vel::kReflectBase + WM_CTLCOLORBTN:
      if (paintsOwnBackground_) {
        // The brush is remade only when color_ has changed since it was created, so repeated
        // colour requests reuse one brush. Returning the brush paints the background in Color.
        if (!brush_ || brushColor_ != color_) {
          if (brush_) DeleteObject(brush_);
          brush_ = CreateSolidBrush(ColorToRGB(color_));
          brushColor_ = color_;
        }
        HDC dc = (HDC)m.WParam;
        SetBkColor(dc, ColorToRGB(color_));
        SetTextColor(dc, ColorToRGB(Font->Color));
        m.Result = (LRESULT)brush_;
        return;
      }
      m.Result = 0;
      return;
    default:
      break;
  }
  if (m.Msg >= vel::kReflectBase && m.Msg < vel::kReflectBase + 0x400) {
    m.Result = 0; // a notification nobody here wants
    return;
  }
  TWinControl::Dispatch(m);
}

// ---- TButton ----

TButton::TButton(TComponent* owner) : TStdWinControl(owner) {
  width_ = 75;
  height_ = 25;
}

void TButton::CreateParams(TCreateParams& params) {
  TStdWinControl::CreateParams(params);
  params.windowClass = L"BUTTON";
  // SetDefault switches a live window between these two styles with BM_SETSTYLE, instead of
  // recreating it.
  params.style |= WS_TABSTOP | (default_ ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void TButton::SetDefault(bool v) {
  default_ = v;
  if (handle_) Send(BM_SETSTYLE, v ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

bool TButton::Command(WORD code) {
  if (code != BN_CLICKED) return false;
  Click();
  return true;
}

void TButton::Click() {
  // A ModalResult other than mrNone is copied to the enclosing form before the base Click runs.
  if (ModalResult != mrNone)
    if (TForm* form = vel::GetParentForm(this)) form->ModalResult = ModalResult;
  TStdWinControl::Click();
}

// ---- TCheckBox ----

TCheckBox::TCheckBox(TComponent* owner) : TStdWinControl(owner) {
  width_ = 97;
  height_ = 17;
  // These controls answer the colour messages in Dispatch with a brush in Color, so their
  // background is painted in Color rather than in the system's default.
  paintsOwnBackground_ = true;
}

void TCheckBox::CreateParams(TCreateParams& params) {
  TStdWinControl::CreateParams(params);
  params.windowClass = L"BUTTON";
  // BS_CHECKBOX does not toggle itself. Command flips Checked on each click, which keeps checked_
  // and the window in step.
  params.style |= WS_TABSTOP | BS_CHECKBOX;
}

void TCheckBox::WindowCreated() {
  TStdWinControl::WindowCreated();
  // Applies the check state that was stored before the window existed.
  Send(BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED);
}

void TCheckBox::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  Send(BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED);
  // Changes made in code and by the user both raise Click, except while loading.
  if (!Loading()) Click();
}

bool TCheckBox::Command(WORD code) {
  if (code != BN_CLICKED) return false;
  // Assigning through the property runs SetChecked, which updates the box and raises Click.
  Checked = !checked_;
  return true;
}

// ---- TRadioButton ----

TRadioButton::TRadioButton(TComponent* owner) : TStdWinControl(owner) {
  width_ = 113;
  height_ = 17;
  paintsOwnBackground_ = true;
}

void TRadioButton::CreateParams(TCreateParams& params) {
  TStdWinControl::CreateParams(params);
  params.windowClass = L"BUTTON";
  // BS_RADIOBUTTON does not check itself or uncheck others; SetChecked does the grouping instead.
  params.style |= WS_TABSTOP | BS_RADIOBUTTON;
}

void TRadioButton::WindowCreated() {
  TStdWinControl::WindowCreated();
  Send(BM_SETCHECK, checked_ ? BST_CHECKED : BST_UNCHECKED);
}

void TRadioButton::SetChecked(bool v) {
  if (v == checked_) return;
  checked_ = v;
  Send(BM_SETCHECK, v ? BST_CHECKED : BST_UNCHECKED);
  // Unchecking stops here; only a newly checked button clears its siblings.
  if (!v) return;
  // Every other radio button under the same parent is unchecked. Their own SetChecked returns
  // right after unchecking, so this does not recurse further.
  if (TWinControl* parent = Parent)
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* other = dynamic_cast<TRadioButton*>(parent->Controls(i)); other && other != this) other->Checked = false;
  if (!Loading()) Click();
}

bool TRadioButton::Command(WORD code) {
  if (code != BN_CLICKED) return false;
  // A click always checks the button; clicking an already checked one leaves it checked.
  Checked = true;
  return true;
}

// ---- TGroupBox ----

void TGroupBox::CreateParams(TCreateParams& params) {
  TStdWinControl::CreateParams(params);
  params.exStyle |= WS_EX_CONTROLPARENT; // Tab goes on into the controls inside
}

// Fills the clip with Color, then draws an etched frame whose top runs through the middle of the
// caption line. It then clears a strip behind the caption, so the frame is broken there, draws the
// caption, and finally calls PaintControls.
void TGroupBox::PaintWindow(HDC dc, const RECT& clip) {
  HBRUSH brush = CreateSolidBrush(ColorToRGB(color_));
  FillRect(dc, &clip, brush);
  HGDIOBJ oldFont = SelectObject(dc, Font->Handle());
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // With tmHeight 16, for example, the top edge of the frame is at y = 8, level with the middle of
  // the text.
  RECT frame{0, tm.tmHeight / 2, width_, height_};
  DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
  std::wstring text = caption_;
  if (!text.empty()) {
    // DT_CALCRECT shrinks t to the size of the text, starting 8 pixels in. Widening it by 2 pixels
    // on each side leaves a gap between the frame and the text, and left is moved back in before
    // the text is drawn.
    RECT t{8, 0, width_ - 8, tm.tmHeight};
    DrawTextW(dc, text.c_str(), -1, &t, DT_SINGLELINE | DT_CALCRECT);
    t.left -= 2;
    t.right += 2;
    FillRect(dc, &t, brush);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(enabled_ ? Font->Color.Get() : TColor(0x80000000u | COLOR_GRAYTEXT)));
    t.left += 2;
    DrawTextW(dc, text.c_str(), -1, &t, DT_SINGLELINE);
  }
  SelectObject(dc, oldFont);
  DeleteObject(brush);
  PaintControls(dc, clip);
}

// ---- TRadioGroup ----

TRadioGroup::TRadioGroup(TComponent* owner) : TGroupBox(owner) {
  width_ = 185;
  height_ = 105;
  // Every change to Items discards all the buttons and builds new ones.
  Items.OnChange = [this] { Rebuild(); };
}

void TRadioGroup::Rebuild() {
  for (TRadioButton* b : buttons_) b->Free();
  buttons_.clear();
  for (int i = 0; i < Items.Count(); ++i) {
    auto* b = new TRadioButton(this);
    b->Caption = Items[i];
    b->Enabled = enabled_;
    // Without a parent, the buttons stay unattached until SetParent, through Arrange, parents them
    // to the group.
    if (Parent) b->Parent = this;
    // Each handler captures its own index. While the group itself checks a button, updating_ mutes
    // the handler, so that change neither reassigns itemIndex_ nor raises a second Click.
    b->OnClick = [this, i](TObject*) {
      if (updating_) return;
      itemIndex_ = i;
      if (!Loading()) Click();
    };
    buttons_.push_back(b);
  }
  // The selection survives a rebuild only if its index is still in range; otherwise nothing is
  // selected.
  if (itemIndex_ >= Items.Count()) itemIndex_ = -1;
  updating_ = true;
  if (itemIndex_ >= 0) buttons_[itemIndex_]->Checked = true;
  updating_ = false;
  Arrange();
}

void TRadioGroup::Arrange() {
  if (buttons_.empty()) return;
  const int top = 16, bottom = 4;
  // The buttons share the height between a 16-pixel top margin and a 4-pixel bottom margin, and
  // each 17-pixel button is centred in its slot. For example, height 105 with 3 items gives step =
  // 85 / 3 = 28, so the tops are 21, 49 and 77. The max keeps step at least 1.
  const int step = std::max(1, (height_ - top - bottom) / int(buttons_.size()));
  for (size_t i = 0; i < buttons_.size(); ++i) {
    if (!buttons_[i]->Parent && Parent) buttons_[i]->Parent = this;
    // The width leaves 8 pixels on each side and is clamped to zero for narrow groups.
    buttons_[i]->SetBounds(8, top + int(i) * step + (step - 17) / 2, std::max(0, width_ - 16), 17);
  }
}

void TRadioGroup::BoundsChanged() {
  TGroupBox::BoundsChanged();
  Arrange();
}

void TRadioGroup::SetItemIndex(int v) {
  // Any out-of-range value means no selection.
  if (v < -1 || v >= Items.Count()) v = -1;
  if (v == itemIndex_) return;
  itemIndex_ = v;
  updating_ = true;
  // Checking one button unchecks its siblings through TRadioButton::SetChecked; for -1, every
  // button is unchecked one by one.
  if (v >= 0) buttons_[v]->Checked = true;
  else
    for (TRadioButton* b : buttons_) b->Checked = false;
  updating_ = false;
  // Click is raised once here, because updating_ muted the button handlers.
  if (!Loading()) Click();
}

void TRadioGroup::SetParent(TWinControl* parent) {
  TGroupBox::SetParent(parent);
  Arrange();
}

void TRadioGroup::SetEnabled(bool v) {
  TGroupBox::SetEnabled(v);
  // The buttons follow the group's enabled state, as Rebuild does for new buttons.
  for (TRadioButton* b : buttons_) b->Enabled = v;
}

// ---- TTrackBar ----

TTrackBar::TTrackBar(TComponent* owner) : TStdWinControl(owner) {
  width_ = 150;
  height_ = 45;
}

void TTrackBar::CreateParams(TCreateParams& params) {
  TStdWinControl::CreateParams(params);
  params.windowClass = TRACKBAR_CLASSW;
  // Orientation is fixed when the window is created, so SetOrientation recreates the window.
  params.style |= WS_TABSTOP | TBS_AUTOTICKS | (orientation_ == trVertical ? TBS_VERT : TBS_HORZ);
}

void TTrackBar::WindowCreated() {
  TStdWinControl::WindowCreated();
  ApplyRange();
}

void TTrackBar::ApplyRange() {
  if (!handle_) return;
  // FALSE skips redrawing for each range message; the TRUE in TBM_SETPOS redraws once, after all
  // values are set.
  Send(TBM_SETRANGEMIN, FALSE, min_);
  Send(TBM_SETRANGEMAX, FALSE, max_);
  Send(TBM_SETPAGESIZE, 0, pageSize_);
  Send(TBM_SETTICFREQ, frequency_, 0);
  Send(TBM_SETPOS, TRUE, position_);
}

void TTrackBar::SetMin(int v) {
  min_ = v;
  // Raising Min above Max drags Max along, and SetMax does the reverse, so min_ <= max_ holds; the
  // position is then clamped again.
  if (max_ < min_) max_ = min_;
  ApplyRange();
  SetPosition(position_);
}
void TTrackBar::SetMax(int v) {
  max_ = v;
  if (min_ > max_) min_ = max_;
  ApplyRange();
  SetPosition(position_);
}
void TTrackBar::SetPageSize(int v) {
  pageSize_ = v;
  if (handle_) Send(TBM_SETPAGESIZE, 0, v);
}
void TTrackBar::SetFrequency(int v) {
  frequency_ = v;
  if (handle_) Send(TBM_SETTICFREQ, v, 0);
}

void TTrackBar::SetOrientation(TTrackBarOrientation v) {
  if (v == orientation_) return;
  orientation_ = v;
  RecreateWnd();
}

void TTrackBar::SetPosition(int v) {
  // For example, with range 0..10, v = 15 becomes 10. The window is updated only if its position
  // differs, and OnChange fires only on a real change and not while loading.
  v = std::clamp(v, min_, max_);
  if (handle_ && Send(TBM_GETPOS) != v) Send(TBM_SETPOS, TRUE, v);
  if (v == position_) return;
  position_ = v;
  if (OnChange && !Loading()) OnChange(this);
}

void TTrackBar::Scrolled() {
  // The thumb moved in the window, so its position is read back and passed through SetPosition,
  // which keeps position_ current and raises OnChange.
  if (handle_) SetPosition(int(Send(TBM_GETPOS)));
}

// ---- TComboBox ----

namespace {
const int kListRoom = 200; // height of the dropped-down list
} // namespace

TComboBox::TComboBox(TComponent* owner) : TStdWinControl(owner) {
  width_ = 145;
  height_ = 21;
  color_ = clWindow;
  Items.OnChange = [this] { SyncItems(); };
}

void TComboBox::CreateParams(TCreateParams& params) {
  TStdWinControl::CreateParams(params);
  params.windowClass = L"COMBOBOX";
  params.style |= WS_TABSTOP | WS_VSCROLL | (style_ == csDropDownList ? CBS_DROPDOWNLIST : CBS_DROPDOWN);
  // The window's height includes room for the dropped list, while height_ stays the height of the
  // closed control.
  params.height = height_ + kListRoom;
}

void TComboBox::SetBounds(int left, int top, int width, int height) {
  TStdWinControl::SetBounds(left, top, width, height);
  // The window is given height_ plus kListRoom, as in CreateParams, so the list keeps its room
  // after a resize.
  if (handle_)
    SetWindowPos(handle_, nullptr, 0, 0, width_, height_ + kListRoom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TComboBox::SetStyle(TComboBoxStyle v) {
  if (v == style_) return;
  // The selection is read from the old window before RecreateWnd destroys it; WindowCreated then
  // calls SyncItems, which selects it again in the new window.
  itemIndex_ = GetItemIndex();
  style_ = v;
  RecreateWnd();
}

void TComboBox::WindowCreated() {
  TStdWinControl::WindowCreated();
  SyncItems();
}

void TComboBox::SyncItems() {
  // A selection past the end is dropped. The window's list is then refilled in full and the stored
  // index is selected again, where -1 clears the selection.
  if (itemIndex_ >= Items.Count()) itemIndex_ = -1;
  if (!handle_) return;
  Send(CB_RESETCONTENT);
  for (const auto& s : Items.List()) Send(CB_ADDSTRING, 0, (LPARAM)s.c_str());
  Send(CB_SETCURSEL, (WPARAM)itemIndex_);
}

int TComboBox::GetItemIndex() const {
  // With a window, the window's own selection is used, since the user can change it; itemIndex_ is
  // used only while there is no window.
  return handle_ ? int(SendMessageW(handle_, CB_GETCURSEL, 0, 0)) : itemIndex_;
}

void TComboBox::SetItemIndex(int v) {
  if (v < -1 || v >= Items.Count()) v = -1;
  itemIndex_ = v;
  Send(CB_SETCURSEL, (WPARAM)v);
}

std::wstring TComboBox::Text() const {
  const int i = GetItemIndex();
  // Returns the selected entry of Items, or an empty string when nothing is selected.
  return i >= 0 && i < Items.Count() ? Items[i] : std::wstring();
}

bool TComboBox::Command(WORD code) {
  if (code != CBN_SELCHANGE) return false;
  // itemIndex_ is refreshed from the window, so the selection survives a later recreation.
  itemIndex_ = GetItemIndex();
  if (OnChange) OnChange(this);
  return true;
}

// ---- TListBox ----

TListBox::TListBox(TComponent* owner) : TStdWinControl(owner) {
  width_ = 121;
  height_ = 97;
  color_ = clWindow;
  Items.OnChange = [this] { SyncItems(); };
}

void TListBox::CreateParams(TCreateParams& params) {
  TStdWinControl::CreateParams(params);
  params.windowClass = L"LISTBOX";
  // LBS_NOTIFY makes the list send LBN_SELCHANGE, which Command turns into Click;
  // LBS_NOINTEGRALHEIGHT keeps the exact height that was set.
  params.style |= WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;
  params.exStyle |= WS_EX_CLIENTEDGE;
}

void TListBox::WindowCreated() {
  TStdWinControl::WindowCreated();
  SyncItems();
}

void TListBox::SyncItems() {
  if (itemIndex_ >= Items.Count()) itemIndex_ = -1;
  if (!handle_) return;
  Send(LB_RESETCONTENT);
  for (const auto& s : Items.List()) Send(LB_ADDSTRING, 0, (LPARAM)s.c_str());
  Send(LB_SETCURSEL, (WPARAM)itemIndex_);
}

int TListBox::GetItemIndex() const {
  return handle_ ? int(SendMessageW(handle_, LB_GETCURSEL, 0, 0)) : itemIndex_;
}

void TListBox::SetItemIndex(int v) {
  if (v < -1 || v >= Items.Count()) v = -1;
  itemIndex_ = v;
  Send(LB_SETCURSEL, (WPARAM)v);
}

bool TListBox::Command(WORD code) {
  if (code != LBN_SELCHANGE) return false;
  itemIndex_ = GetItemIndex();
  Click();
  return true;
}

// ---- TDirectoryListBox ----

TDirectoryListBox::TDirectoryListBox(TComponent* owner) : TListBox(owner) {}

void TDirectoryListBox::SetDirectory(std::wstring v) {
  wchar_t full[MAX_PATH * 2] = {};
  DWORD n = GetFullPathNameW(v.c_str(), MAX_PATH * 2, full, nullptr);
  // The full path is used when GetFullPathNameW fits it into the buffer; a zero or too-large
  // result falls back to the text as given.
  std::wstring path = (n > 0 && n < MAX_PATH * 2) ? std::wstring(full, n) : v;
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  directory_ = path;

  std::vector<std::wstring> names, paths;
  // Ancestors and the folder itself: "C:\", "C:\a", "C:\a\b".
  size_t start = 0;
  // A drive path first adds its root, for example "C:\", and parsing continues after it.
  if (path.size() >= 2 && path[1] == L':') {
    std::wstring root = path.substr(0, 2) + L"\\";
    names.push_back(root);
    paths.push_back(root);
    start = 3;
  } else if (path.rfind(L"\\\\", 0) == 0) {
    // The second backslash search starts after the server name. For example, "\\srv\pub\x" gives
    // the root "\\srv\pub", and parsing starts at "x".
    size_t share = path.find(L'\\', path.find(L'\\', 2) + 1);
    std::wstring root = share == std::wstring::npos ? path : path.substr(0, share);
    names.push_back(root);
    paths.push_back(root);
    start = share == std::wstring::npos ? path.size() : share + 1;
  }
  // Each non-empty component becomes a name, paired with the path up to its end. So "C:\a\b"
  // yields "a" with "C:\a" and "b" with "C:\a\b".
  while (start < path.size()) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring::npos) end = path.size();
    if (end > start) {
      names.push_back(path.substr(start, end - start));
      paths.push_back(path.substr(0, end));
    }
    start = end + 1;
  }

  std::vector<std::wstring> subs;
  WIN32_FIND_DATAW fd;
  // Subfolders are listed with a "*" pattern. Files, hidden and system entries, and the "." and
  // ".." entries are skipped.
  std::wstring base = path.back() == L'\\' ? path : path + L"\\";
  HANDLE find = FindFirstFileW((base + L"*").c_str(), &fd);
  // A folder that cannot be listed is logged, and then only its ancestors and itself are shown.
  if (find == INVALID_HANDLE_VALUE) {
    vel::LogFormat(L"TDirectoryListBox: cannot list %s (%lu)\n", path.c_str(), GetLastError());
  } else {
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
      if (fd.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
      if (!wcscmp(fd.cFileName, L".") || !wcscmp(fd.cFileName, L"..")) continue;
      subs.push_back(fd.cFileName);
    } while (FindNextFileW(find, &fd));
    FindClose(find);
  }
  std::sort(subs.begin(), subs.end(), [](const std::wstring& a, const std::wstring& b) {
    // Sorts case-insensitively by ordinal value. Names that are equal apart from case fall back to
    // case-sensitive order, so their order is fixed.
    const int c = CompareStringOrdinal(a.c_str(), -1, b.c_str(), -1, TRUE);
    return c == CSTR_EQUAL ? a < b : c == CSTR_LESS_THAN;
  });
  for (const auto& s : subs) {
    names.push_back(s);
    paths.push_back(base + s);
  }
  // names and paths_ line up by index, so paths_[i] is the folder shown as item i.
  paths_ = paths;
  Items.Assign(names);
}

// ---- TProgressBar ----

TProgressBar::TProgressBar(TComponent* owner) : TStdWinControl(owner) {
  width_ = 150;
  height_ = 17;
}

void TProgressBar::CreateParams(TCreateParams& params) {
  TStdWinControl::CreateParams(params);
  params.windowClass = PROGRESS_CLASSW;
  // Smooth is fixed when the window is created, so SetSmooth recreates the window.
  if (smooth_) params.style |= PBS_SMOOTH;
}

void TProgressBar::SetSmooth(bool v) {
  if (v == smooth_) return;
  smooth_ = v;
  RecreateWnd();
}

void TProgressBar::WindowCreated() {
  TStdWinControl::WindowCreated();
  // PBM_SETRANGE32 takes full int limits in wParam and lParam.
  Send(PBM_SETRANGE32, min_, max_);
  Send(PBM_SETPOS, position_);
}

void TProgressBar::SetMin(int v) {
  min_ = v;
  Send(PBM_SETRANGE32, min_, max_);
  SetPosition(position_);
}
void TProgressBar::SetMax(int v) {
  max_ = v;
  Send(PBM_SETRANGE32, min_, max_);
  SetPosition(position_);
}
void TProgressBar::SetPosition(int v) {
  // The position is clamped into the range, and a Max below Min counts as Min. For example, min 10
  // and max 5 keep every position at 10.
  position_ = std::clamp(v, min_, std::max(min_, max_));
  Send(PBM_SETPOS, position_);
}

// ---- TNotebook and TPage ----

TPage::TPage(TComponent* owner) : TStdWinControl(owner) { visible_ = false; }

void TPage::CreateParams(TCreateParams& params) {
  TStdWinControl::CreateParams(params);
  params.exStyle |= WS_EX_CONTROLPARENT;
}

TPage::~TPage() {
  // A page destroyed on its own removes itself from its notebook. The notebook's destructor clears
  // notebook_, so pages that outlive it do not call back.
  if (notebook_) notebook_->PageDestroyed(this);
}

TNotebook::TNotebook(TComponent* owner) : TStdWinControl(owner) {
  width_ = 150;
  height_ = 150;
}

void TNotebook::CreateParams(TCreateParams& params) {
  TStdWinControl::CreateParams(params);
  params.exStyle |= WS_EX_CONTROLPARENT;
}

TNotebook::~TNotebook() {
  for (TPage* p : pages_) p->notebook_ = nullptr;
}

TPage* TNotebook::AddPage(const std::wstring& caption) {
  // The page is owned by the notebook's owner when there is one. It is named after its caption
  // only when that owner has no component of that name yet.
  auto* page = new TPage(Owner() ? Owner() : this);
  if (Owner() && !Owner()->FindComponent(caption)) page->Name = caption;
  page->Caption = caption;
  page->notebook_ = this;
  page->SetBounds(0, 0, width_, height_);
  page->Parent = this;
  pages_.push_back(page);
  // The first page added becomes the current one.
  if (pageIndex_ < 0) PageIndex = 0;
  return page;
}

void TNotebook::SetPageIndex(int v) {
  // Indices that are out of range or unchanged are ignored, so OnPageChanged fires only on a real
  // switch.
  if (v < 0 || v >= PageCount() || v == pageIndex_) return;
  pageIndex_ = v;
  for (int i = 0; i < PageCount(); ++i)
    if (i != v) pages_[i]->Visible = false;
  pages_[v]->Visible = true;
  // The window of the shown page is raised above its siblings.
  if (pages_[v]->HandleAllocated()) BringWindowToTop(pages_[v]->Handle);
  if (OnPageChanged) OnPageChanged(this);
}

std::wstring TNotebook::GetActivePage() const { return pageIndex_ >= 0 ? pages_[pageIndex_]->Caption : std::wstring(); }

void TNotebook::SetActivePage(std::wstring v) {
  for (int i = 0; i < PageCount(); ++i)
    if (pages_[i]->Caption.Get() == v) {
      PageIndex = i;
      return;
    }
}

void TNotebook::PageDestroyed(TPage* page) {
  auto it = std::find(pages_.begin(), pages_.end(), page);
  if (it == pages_.end()) return;
  const int index = int(it - pages_.begin());
  pages_.erase(it);
  // Removing the current page leaves no page selected. Removing an earlier page lowers the index,
  // so it still names the same page.
  if (index == pageIndex_) pageIndex_ = -1;
  else if (index < pageIndex_) --pageIndex_;
}

void TNotebook::BoundsChanged() {
  TStdWinControl::BoundsChanged();
  // Each page fills the whole notebook.
  for (TPage* p : pages_) p->SetBounds(0, 0, width_, height_);
}
