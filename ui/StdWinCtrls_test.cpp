// Windowed standard controls as real child windows: a modal form built from
// a table is driven by posted input (a key on a track bar, clicks on a radio
// button and a push button) and returns the button's ModalResult; the other
// controls keep their windows in step with their properties.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "support/testing/TestSupport.h"
#include "ui/Application.h"
#include "ui/FormTable.h"
#include "ui/StdWinCtrls.h"

namespace {

// Ends a modal run whose input went nowhere, so a fault fails the test
// instead of hanging it.
TForm* g_modal = nullptr;
void CALLBACK GiveUp(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (g_modal && g_modal->Modal()) g_modal->ModalResult = mrAbort;
}
// Runs the form modally with that safety net.
TModalResult RunModal(TForm* form) {
  g_modal = form;
  UINT_PTR timer = SetTimer(nullptr, 0, 3000, GiveUp);
  TModalResult result = form->ShowModal();
  KillTimer(nullptr, timer);
  return result;
}

void PostClick(HWND hwnd) {
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

class TEffectForm : public TForm {
 public:
  explicit TEffectForm(TComponent* owner) : TForm(owner) {
    BorderStyle = bsDialog;
    Position = poScreenCenter;
    ClientWidth = 320;
    ClientHeight = 200;
    Caption = L"LEDForm";
    vel::BuildComponents(this, Table());
  }
  const wchar_t* ClassName() const override { return L"TEffectForm"; }

  TGroupBox* GroupBoxEffect = nullptr;
  TRadioButton* RadioButtonOff = nullptr;
  TRadioButton* RadioButtonBreathe = nullptr;
  TTrackBar* TrackBarBreathe = nullptr;
  TButton* ButtonClose = nullptr;
  TButton* ButtonCancel = nullptr;
  std::vector<std::wstring> events;

  void Note(const wchar_t* what, TObject* s) { events.push_back(std::wstring(what) + L" " + static_cast<TComponent*>(s)->Name); }
  void RadioMouseDown(TObject* s, TMouseButton, TShiftState, int, int) { Note(L"down", s); }
  void RadioClick(TObject* s) { Note(L"click", s); }
  void TrackBarChange(TObject* s) {
    events.push_back(L"change " + std::to_wstring(static_cast<TTrackBar*>(s)->Position.Get()));
  }
  void ButtonCloseClick(TObject* s) { Note(L"click", s); }

  static const std::vector<vel::ComponentDef<TEffectForm>>& Table() {
    using F = TEffectForm;
    static const std::vector<vel::ComponentDef<F>> table = {
        {L"TGroupBox", L"GroupBoxEffect", L"", 0, 8, 8, 140, 90, true, L"Effect setting", L"", {vel::Field(&F::GroupBoxEffect)}},
        {L"TRadioButton", L"RadioButtonOff", L"GroupBoxEffect", 1, 10, 24, 120, 17, true, L"LED Off", L"",
         {vel::Field(&F::RadioButtonOff), vel::MouseDown(&F::RadioMouseDown),
          vel::With<F, TRadioButton>([](TRadioButton& r) { r.Checked = true; })}},
        {L"TRadioButton", L"RadioButtonBreathe", L"GroupBoxEffect", 4, 10, 50, 120, 17, true, L"Breathe", L"",
         {vel::Field(&F::RadioButtonBreathe), vel::MouseDown(&F::RadioMouseDown), vel::Click(&F::RadioClick)}},
        {L"TTrackBar", L"TrackBarBreathe", L"", 4, 160, 40, 150, 30, true, L"", L"",
         {vel::Field(&F::TrackBarBreathe), vel::Change(&F::TrackBarChange), vel::With<F, TTrackBar>([](TTrackBar& t) {
            t.Min = 1;
            t.Max = 255;
            t.PageSize = 1;
            t.Position = 1;
          })}},
        {L"TButton", L"ButtonClose", L"", 0, 150, 160, 75, 25, true, L"Close", L"",
         {vel::Field(&F::ButtonClose), vel::Click(&F::ButtonCloseClick),
          vel::With<F, TButton>([](TButton& b) { b.ModalResult = mrOk; })}},
        {L"TButton", L"ButtonCancel", L"", 0, 235, 160, 75, 25, true, L"Cancel", L"",
         {vel::Field(&F::ButtonCancel), vel::Click(&F::ButtonCloseClick), vel::With<F, TButton>([](TButton& b) {
            b.ModalResult = mrCancel;
            b.Cancel = true;
          })}},
    };
    return table;
  }
};

} // namespace

// The windows of a class among all descendants of `parent`.
struct ClassCount {
  const wchar_t* name;
  int n;
};
BOOL CALLBACK CountClass(HWND child, LPARAM p) {
  auto* c = reinterpret_cast<ClassCount*>(p);
  wchar_t name[64] = {};
  GetClassNameW(child, name, 64);
  if (lstrcmpiW(name, c->name) == 0) ++c->n;
  return TRUE;
}
int CountChildren(HWND parent, const wchar_t* className) {
  ClassCount count{className, 0};
  EnumChildWindows(parent, CountClass, reinterpret_cast<LPARAM>(&count));
  return count.n;
}

TEST(StdWinCtrls, ModalFormReturnsTheClickedButtonsModalResult) {
  Application->Initialize();
  TEffectForm* form = New<TEffectForm>(Application);
  EXPECT_TRUE(form->events.empty()); // settings made while loading raise no events
  // A form that is not shown has no windows yet. Asking for a control's
  // window makes it once, with its parents' and its own children's; the
  // form makes the rest when it is shown.
  EXPECT_FALSE(form->HandleAllocated());
  EXPECT_FALSE(form->RadioButtonBreathe->HandleAllocated());
  const HWND radio = form->RadioButtonBreathe->Handle;  // inside the group box
  EXPECT_TRUE(form->HandleAllocated());
  EXPECT_TRUE(form->RadioButtonOff->HandleAllocated());
  EXPECT_FALSE(form->ButtonClose->HandleAllocated());
  EXPECT_EQ(radio, form->RadioButtonBreathe->Handle.Get());
  EXPECT_EQ(2, CountChildren(form->Handle, L"Button"));
  EXPECT_EQ(1, CountChildren(form->Handle, L"TGroupBox"));
  EXPECT_EQ(form->GroupBoxEffect->Handle, GetParent(form->RadioButtonBreathe->Handle)); // a real child window
  EXPECT_EQ(BST_CHECKED, SendMessageW(form->RadioButtonOff->Handle, BM_GETCHECK, 0, 0));
  EXPECT_EQ(255, SendMessageW(form->TrackBarBreathe->Handle, TBM_GETRANGEMAX, 0, 0));

  // What a user does once the window is up: a key moves the track bar one
  // step, then Breathe and Close are clicked.
  PostMessageW(form->TrackBarBreathe->Handle, WM_KEYDOWN, VK_RIGHT, 0);
  PostMessageW(form->TrackBarBreathe->Handle, WM_KEYUP, VK_RIGHT, 0xC0000000);
  PostClick(form->RadioButtonBreathe->Handle);
  PostClick(form->ButtonClose->Handle);
  EXPECT_EQ(mrOk, RunModal(form));
  EXPECT_EQ(4, CountChildren(form->Handle, L"Button"));  // two radio buttons, two buttons, each once
  EXPECT_EQ(1, CountChildren(form->Handle, L"msctls_trackbar32"));

  const std::vector<std::wstring> want = {L"change 2", L"down RadioButtonBreathe", L"click RadioButtonBreathe",
                                          L"click ButtonClose"};
  EXPECT_EQ(want, form->events);
  EXPECT_EQ(2, form->TrackBarBreathe->Position);
  EXPECT_TRUE(form->RadioButtonBreathe->Checked);
  EXPECT_FALSE(form->RadioButtonOff->Checked);
  EXPECT_EQ(BST_UNCHECKED, SendMessageW(form->RadioButtonOff->Handle, BM_GETCHECK, 0, 0));
  EXPECT_FALSE(IsWindowVisible(form->Handle));

  // Set in code: the bar follows (clamped to its range) and reports it.
  form->events.clear();
  form->TrackBarBreathe->Position = 300;
  EXPECT_EQ(255, SendMessageW(form->TrackBarBreathe->Handle, TBM_GETPOS, 0, 0));
  EXPECT_EQ(std::vector<std::wstring>{L"change 255"}, form->events);

  // Shown again: Escape in a control presses the Cancel button.
  form->events.clear();
  PostMessageW(form->TrackBarBreathe->Handle, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(mrCancel, RunModal(form));
  EXPECT_EQ(std::vector<std::wstring>{L"click ButtonCancel"}, form->events);
  Application->ProcessMessages();
  form->Free();
}

TEST(StdWinCtrls, ListsNotebookProgressAndFolderListFollowTheirProperties) {
  Application->Initialize();
  vel::testing::LogCapture log;
  TForm* form = New<TForm>(Application);
  form->SetBounds(0, 0, 430, 300);

  // Notebook pages named by their captions, controls on them.
  auto* notebook = new TNotebook(form);
  notebook->SetBounds(0, 0, 430, 113);
  notebook->Parent = form;
  TPage* language = notebook->AddPage(L"Language");
  TPage* install = notebook->AddPage(L"InstallPage");
  EXPECT_EQ(install, form->FindComponent(L"InstallPage"));
  EXPECT_EQ(0, notebook->PageIndex);
  auto* combo = new TComboBox(form);
  combo->Parent = language;
  auto* progress = new TProgressBar(form);
  progress->Parent = install;
  std::vector<std::wstring> events;
  notebook->OnPageChanged = [&](TObject*) { events.push_back(L"page " + notebook->ActivePage.Get()); };
  notebook->ActivePage = L"InstallPage";
  EXPECT_EQ(1, notebook->PageIndex);
  EXPECT_FALSE(GetWindowLongW(language->Handle, GWL_STYLE) & WS_VISIBLE);
  EXPECT_TRUE(GetWindowLongW(install->Handle, GWL_STYLE) & WS_VISIBLE);

  // Combo box: the user's choice raises OnChange, a choice in code does not.
  combo->OnChange = [&](TObject*) { events.push_back(L"combo " + combo->Text()); };
  combo->Items.Add(L"English");
  combo->Items.Add(L"Deutsch");
  combo->ItemIndex = 0;
  EXPECT_EQ(2, SendMessageW(combo->Handle, CB_GETCOUNT, 0, 0));
  SendMessageW(combo->Handle, CB_SETCURSEL, 1, 0);
  SendMessageW(language->Handle, WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), (LPARAM)combo->Handle.Get());
  EXPECT_EQ(1, combo->ItemIndex);
  // The closed box keeps room for its list; a style change makes the window
  // again with the same items and choice.
  combo->SetBounds(16, 74, 153, 21);
  RECT dropped{};
  SendMessageW(combo->Handle, CB_GETDROPPEDCONTROLRECT, 0, (LPARAM)&dropped);
  EXPECT_GT(dropped.bottom - dropped.top, 100);
  combo->Style = csDropDown;
  EXPECT_EQ(CBS_DROPDOWN, GetWindowLongW(combo->Handle, GWL_STYLE) & 3);
  EXPECT_EQ(2, SendMessageW(combo->Handle, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(1, combo->ItemIndex);

  // Progress bar: range, steps and clamping reach the window.
  progress->Max = 100;
  progress->Step = 1;
  progress->Position = 40;
  progress->StepIt();
  EXPECT_EQ(41, SendMessageW(progress->Handle, PBM_GETPOS, 0, 0));
  progress->Position = 500;
  EXPECT_EQ(100, progress->Position);
  progress->Smooth = true;
  EXPECT_TRUE(GetWindowLongW(progress->Handle, GWL_STYLE) & PBS_SMOOTH);
  EXPECT_EQ(100, SendMessageW(progress->Handle, PBM_GETPOS, 0, 0));
  EXPECT_EQ(install->Handle, GetParent(progress->Handle));

  // Radio group: choosing an item checks its button and raises OnClick;
  // disabling the group disables its buttons.
  auto* group = new TRadioGroup(form);
  group->SetBounds(10, 120, 150, 110);
  group->Parent = form;
  group->Caption = L"Mode";
  for (const wchar_t* s : {L"None", L"Music", L"Game", L"Movie"}) group->Items.Add(s);
  group->OnClick = [&](TObject*) { events.push_back(L"group " + std::to_wstring(group->ItemIndex.Get())); };
  group->ItemIndex = 2;
  ASSERT_EQ(4, group->ButtonCount());
  EXPECT_EQ(BST_CHECKED, SendMessageW(group->Buttons(2)->Handle, BM_GETCHECK, 0, 0));
  group->Enabled = false;
  EXPECT_FALSE(IsWindowEnabled(group->Buttons(0)->Handle));

  // Check box: a click toggles it and raises OnClick.
  auto* check = new TCheckBox(form);
  check->Parent = form;
  check->OnClick = [&](TObject*) { events.push_back(check->Checked ? L"check on" : L"check off"); };
  SendMessageW(form->Handle, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), (LPARAM)check->Handle.Get());
  EXPECT_EQ(BST_CHECKED, SendMessageW(check->Handle, BM_GETCHECK, 0, 0));

  const std::vector<std::wstring> want = {L"page InstallPage", L"combo Deutsch", L"group 2", L"check on"};
  EXPECT_EQ(want, events);

  // Folder list: ancestors, the folder, then its sub-folders sorted without
  // regard to case; files are not listed.
  vel::testing::TempFolder temp;
  for (const wchar_t* sub : {L"beta", L"Alpha", L"gamma"}) CreateDirectoryW(temp.File(sub).c_str(), nullptr);
  temp.Write(L"file.txt", "x");
  auto* dirs = new TDirectoryListBox(form);
  dirs->Visible = false;
  dirs->Parent = form;
  dirs->Directory = temp.Path(); // the trailing "\" is dropped
  std::wstring folder = temp.Path().substr(0, temp.Path().size() - 1);
  const int n = dirs->Items.Count();
  ASSERT_GE(n, 5);
  EXPECT_EQ(folder.substr(0, 3), dirs->GetItemPath(0)); // "C:\"
  EXPECT_EQ(folder, dirs->GetItemPath(n - 4));
  EXPECT_EQ(L"Alpha", dirs->Items[n - 3]);
  EXPECT_EQ(temp.File(L"Alpha"), dirs->GetItemPath(n - 3));
  EXPECT_EQ(L"beta", dirs->Items[n - 2]);
  EXPECT_EQ(L"gamma", dirs->Items[n - 1]);
  EXPECT_EQ(n, SendMessageW(dirs->Handle, LB_GETCOUNT, 0, 0));
  // A folder that is not there lists its ancestors and itself, and says so.
  dirs->Directory = temp.File(L"missing");
  EXPECT_EQ(temp.File(L"missing"), dirs->GetItemPath(dirs->Items.Count() - 1));
  EXPECT_EQ(n - 3 + 1, dirs->Items.Count());
  EXPECT_TRUE(log.Contains(L"TDirectoryListBox: cannot list"));
  form->Free();
}

// A hidden control makes its window when it is first shown, with what was
// set while it had none; until then it costs no window.
TEST(StdWinCtrls, AHiddenControlMakesItsWindowWhenShownWithItsState) {
  Application->Initialize();
  TForm* form = New<TForm>(Application);
  form->SetBounds(0, 0, 300, 200);
  form->Show();
  auto* check = new TCheckBox(form);
  check->Visible = false;
  check->Parent = form;
  check->Checked = true;
  auto* list = new TListBox(form);
  list->Visible = false;
  list->Parent = form;
  list->Items.Add(L"one");
  list->Items.Add(L"two");
  list->ItemIndex = 1;
  EXPECT_FALSE(check->HandleAllocated());
  EXPECT_FALSE(list->HandleAllocated());
  EXPECT_EQ(1, list->ItemIndex);

  check->Visible = true;
  list->Visible = true;
  ASSERT_TRUE(check->HandleAllocated());
  ASSERT_TRUE(list->HandleAllocated());
  EXPECT_TRUE(IsWindowVisible(check->Handle));
  EXPECT_EQ(BST_CHECKED, SendMessageW(check->Handle, BM_GETCHECK, 0, 0));
  EXPECT_EQ(2, SendMessageW(list->Handle, LB_GETCOUNT, 0, 0));
  EXPECT_EQ(1, SendMessageW(list->Handle, LB_GETCURSEL, 0, 0));
  form->Free();
}
