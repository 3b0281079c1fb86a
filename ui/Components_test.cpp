// The component model: forms built from tables, component order, Tag
// lookups, ControlAtPos, mouse routing with capture and the Down-Click-Up
// order, form creation and destruction.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "support/testing/TestSupport.h"
#include "ui/Application.h"
#include "ui/FormTable.h"
#include "ui/testing/PngWriter.h"

namespace {

std::vector<std::wstring> g_events;

class TTableForm : public TForm {
 public:
  explicit TTableForm(TComponent* owner) : TForm(owner) {
    BorderStyle = bsNone;
    ClientWidth = 300;
    ClientHeight = 200;
    vel::BuildComponents(this, Table());
  }
  const wchar_t* ClassName() const override { return L"TTableForm"; }

  TImage* BackImage = nullptr;
  TImage* ButtonImage = nullptr;
  TLabel* ButtonLabel = nullptr;
  TShape* Swatch = nullptr;
  TTimer* Ticker = nullptr;

  void OnImageMouseDown(TObject* s, TMouseButton b, TShiftState, int x, int y) { Record(L"down", s, b, x, y); }
  void OnImageMouseUp(TObject* s, TMouseButton b, TShiftState, int x, int y) { Record(L"up", s, b, x, y); }
  void OnImageClick(TObject* s) { g_events.push_back(L"click " + static_cast<TComponent*>(s)->Name); }
  void OnImageEnter(TObject* s) { g_events.push_back(L"enter " + static_cast<TComponent*>(s)->Name); }
  void OnImageLeave(TObject* s) { g_events.push_back(L"leave " + static_cast<TComponent*>(s)->Name); }
  void OnTick(TObject*) {}

  static void Record(const wchar_t* what, TObject* s, TMouseButton b, int x, int y) {
    g_events.push_back(std::wstring(what) + L" " + static_cast<TComponent*>(s)->Name + L" " + std::to_wstring(int(b)) +
                       L" " + std::to_wstring(x) + L"," + std::to_wstring(y));
  }

  static const std::vector<vel::ComponentDef<TTableForm>>& Table() {
    using F = TTableForm;
    static const std::vector<vel::ComponentDef<F>> table = {
        {L"TImage", L"BackImage", L"", 0, 0, 0, 300, 200, true, L"", L"", {vel::Field(&F::BackImage)}},
        {L"TBevel", L"Frame", L"", 0, 5, 5, 290, 190, true, L"", L"", {}},
        {L"TImage", L"ButtonImage", L"", 7, 20, 20, 50, 30, true, L"", L"",
         {vel::Field(&F::ButtonImage), vel::MouseDown(&F::OnImageMouseDown), vel::MouseUp(&F::OnImageMouseUp),
          vel::Click(&F::OnImageClick), vel::MouseEnter(&F::OnImageEnter), vel::MouseLeave(&F::OnImageLeave)}},
        {L"TLabel", L"ButtonLabel", L"", 7, 30, 25, 40, 15, true, L"EQ", L"",
         {vel::Field(&F::ButtonLabel), vel::MouseDown(&F::OnImageMouseDown),
          vel::With<F, TLabel>([](TLabel& l) { l.AutoSize = false; })}},
        {L"TShape", L"Swatch", L"", 151, 200, 100, 30, 30, true, L"", L"", {vel::Field(&F::Swatch)}},
        {L"TImage", L"HiddenImage", L"", 7, 20, 20, 50, 30, false, L"", L"", {}},
        {L"TTimer", L"Ticker", L"", 0, 0, 0, 0, 0, true, L"", L"", {vel::Field(&F::Ticker), vel::Timer(&F::OnTick)}},
    };
    return table;
  }
};

// The lookup the programs make: the last owned component of a class and Tag.
TComponent* FindByTag(TComponent* owner, const wchar_t* className, int tag) {
  for (int i = owner->ComponentCount() - 1; i >= 0; --i) {
    TComponent* c = owner->Components(i);
    if (wcscmp(c->ClassName(), className) == 0 && c->Tag == tag) return c;
  }
  return nullptr;
}

struct FormHolder {
  TTableForm* form = New<TTableForm>(Application);
  ~FormHolder() { form->Free(); }
};

} // namespace

TEST(FormTable, ComponentsInCreationOrderWithNamesTagsAndClasses) {
  FormHolder h;
  TTableForm* f = h.form;
  ASSERT_EQ(7, f->ComponentCount());
  const wchar_t* names[] = {L"BackImage", L"Frame", L"ButtonImage", L"ButtonLabel", L"Swatch", L"HiddenImage", L"Ticker"};
  const wchar_t* classes[] = {L"TImage", L"TBevel", L"TImage", L"TLabel", L"TShape", L"TImage", L"TTimer"};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(names[i], f->Components(i)->Name);
    EXPECT_STREQ(classes[i], f->Components(i)->ClassName());
  }
  EXPECT_EQ(f->Components(2), f->ButtonImage);
  EXPECT_EQ(f->Components(4), f->Swatch);
  EXPECT_EQ(6, f->ControlCount()); // the timer is no control
  EXPECT_EQ(f, f->ButtonImage->Parent.Get());
  EXPECT_EQ(L"EQ", f->ButtonLabel->Caption.Get());
  EXPECT_EQ(40, f->ButtonLabel->Width); // AutoSize switched off by the row's setting
  EXPECT_EQ(L"TTableForm", std::wstring(f->ClassName()));

  // Tag lookups scan from the last to the first: Tag 7 has two images.
  EXPECT_EQ(f->FindComponent(L"HiddenImage"), FindByTag(f, L"TImage", 7));
  EXPECT_EQ(f->ButtonLabel, FindByTag(f, L"TLabel", 7));
  EXPECT_EQ(f->Swatch, FindByTag(f, L"TShape", 151));
  EXPECT_EQ(nullptr, FindByTag(f, L"TLabel", 8));
  EXPECT_EQ(f->Swatch, f->FindComponent(L"swatch")); // names compare without case
}

TEST(FormTable, UnknownClassesAndParentsRaisePlatformErrors) {
  EXPECT_THROW(vel::CreateComponent(L"TNoSuchThing", nullptr), vel::PlatformError);
  TForm* form = New<TForm>(Application);
  EXPECT_THROW(vel::CreateRowComponent(*form, L"TLabel", L"L", L"NoParent", 0, 0, 0, 1, 1, true, L"", L""),
               vel::PlatformError);
  EXPECT_THROW(vel::CreateRowComponent(*form, L"TImage", L"I", L"", 0, 0, 0, 1, 1, true, L"", L"missing-file.png"),
               EFOpenError);
  form->Free();
}

TEST(ControlAtPos, TopmostVisibleControlFirstAtAllLevels) {
  FormHolder h;
  TTableForm* f = h.form;
  // (35, 30) lies in the back image, the button image and the label; the
  // label was created last. The hidden image is skipped.
  EXPECT_EQ(f->ButtonLabel, f->ControlAtPos(POINT{35, 30}, false));
  EXPECT_EQ(f->ButtonImage, f->ControlAtPos(POINT{22, 22}, false));
  EXPECT_STREQ(L"TBevel", f->ControlAtPos(POINT{150, 150}, false)->ClassName()); // the frame lies on the back image
  EXPECT_EQ(f->BackImage, f->ControlAtPos(POINT{2, 2}, false));
  EXPECT_EQ(nullptr, f->ControlAtPos(POINT{400, 10}, false));

  f->ButtonLabel->Enabled = false;
  EXPECT_EQ(f->ButtonImage, f->ControlAtPos(POINT{35, 30}, false));
  EXPECT_EQ(f->ButtonLabel, f->ControlAtPos(POINT{35, 30}, true));
  f->ButtonLabel->Visible = false;
  EXPECT_EQ(f->ButtonImage, f->ControlAtPos(POINT{35, 30}, true));

  // A windowed child with a label inside it.
  auto* panel = new TWinControl(f);
  panel->SetBounds(100, 50, 80, 60);
  panel->Parent = f;
  auto* inner = new TLabel(f);
  inner->AutoSize = false;
  inner->SetBounds(10, 10, 20, 20);
  inner->Parent = panel;
  EXPECT_EQ(inner, f->ControlAtPos(POINT{115, 65}, false, false, true));
  EXPECT_EQ(panel, f->ControlAtPos(POINT{170, 100}, false, true, true));
  EXPECT_EQ(nullptr, f->ControlAtPos(POINT{170, 100}, false, false, true)); // the window covers what lies below
  EXPECT_EQ(panel, f->ControlAtPos(POINT{115, 65}, false, true, false));
}

TEST(MouseRouting, DownClickUpOrderWithCaptureAndEnterLeave) {
  Application->Initialize();
  FormHolder h;
  TTableForm* f = h.form;
  HWND hwnd = f->Handle;
  f->ButtonLabel->Visible = false;
  g_events.clear();
  auto send = [&](UINT msg, WPARAM keys, int x, int y) { SendMessageW(hwnd, msg, keys, MAKELPARAM(x, y)); };

  send(WM_MOUSEMOVE, 0, 25, 25);
  send(WM_LBUTTONDOWN, MK_LBUTTON, 25, 25);
  send(WM_LBUTTONUP, 0, 26, 27);
  const std::vector<std::wstring> click = {L"enter ButtonImage", L"down ButtonImage 0 5,5", L"click ButtonImage",
                                           L"up ButtonImage 0 6,7"};
  EXPECT_EQ(click, g_events);

  // Released outside: the captured control gets the release, but no click.
  g_events.clear();
  send(WM_LBUTTONDOWN, MK_LBUTTON, 25, 25);
  send(WM_LBUTTONUP, 0, 150, 150);
  const std::vector<std::wstring> outside = {L"down ButtonImage 0 5,5", L"up ButtonImage 0 130,130"};
  EXPECT_EQ(outside, g_events);

  // The right button presses and releases, but never clicks.
  g_events.clear();
  send(WM_RBUTTONDOWN, MK_RBUTTON, 30, 30);
  send(WM_RBUTTONUP, 0, 30, 30);
  const std::vector<std::wstring> right = {L"down ButtonImage 1 10,10", L"up ButtonImage 1 10,10"};
  EXPECT_EQ(right, g_events);

  // Leaving the control.
  g_events.clear();
  send(WM_MOUSEMOVE, 0, 150, 150);
  const std::vector<std::wstring> leave = {L"leave ButtonImage"};
  EXPECT_EQ(leave, g_events);

  // A press on a control without handlers does not reach the form's handler;
  // a press on no control does.
  std::vector<std::wstring> formEvents;
  f->OnMouseDown = [&](TObject* s, TMouseButton, TShiftState, int x, int y) {
    formEvents.push_back(std::wstring(static_cast<TComponent*>(s)->ClassName()) + L" " + std::to_wstring(x) + L"," +
                         std::to_wstring(y));
  };
  f->BackImage->Visible = false;
  f->FindComponent(L"Frame")->Free();
  send(WM_LBUTTONDOWN, MK_LBUTTON, 250, 20);
  send(WM_LBUTTONUP, 0, 250, 20);
  ASSERT_EQ(1u, formEvents.size());
  EXPECT_EQ(L"TTableForm 250,20", formEvents[0]);
}

namespace {
struct Lifecycle {
  std::vector<std::wstring> events;
};
Lifecycle g_life;

class TLifeForm : public TForm {
 public:
  explicit TLifeForm(TComponent* owner, bool fail = false) : TForm(owner) {
    OnCreate = [](TObject*) { g_life.events.push_back(L"OnCreate"); };
    OnDestroy = [](TObject*) { g_life.events.push_back(L"OnDestroy"); };
    OnShow = [](TObject*) { g_life.events.push_back(L"OnShow"); };
    OnClose = [this](TObject*, TCloseAction& a) {
      g_life.events.push_back(L"OnClose");
      a = closeAction;
    };
    g_life.events.push_back(L"constructor");
    if (fail) throw EConvertError(L"'x' is not a valid integer value");
  }
  ~TLifeForm() override { g_life.events.push_back(L"destructor"); }
  TCloseAction closeAction = caHide;
};

class TFailingForm : public TLifeForm {
 public:
  explicit TFailingForm(TComponent* owner) : TLifeForm(owner, true) {}
};
} // namespace

TEST(FormLifecycle, CreateAfterConstructorDestroyBeforeDestructorNeverAfterFailure) {
  Application->Initialize();
  g_life.events.clear();
  TLifeForm* form = New<TLifeForm>(Application);
  const int count = Application->ComponentCount();
  form->Free();
  const std::vector<std::wstring> normal = {L"constructor", L"OnCreate", L"OnDestroy", L"destructor"};
  EXPECT_EQ(normal, g_life.events);
  EXPECT_EQ(count - 1, Application->ComponentCount());

  g_life.events.clear();
  TFailingForm* failing = reinterpret_cast<TFailingForm*>(1);
  const int before = Application->ComponentCount();
  EXPECT_THROW(Application->CreateForm(failing), EConvertError);
  EXPECT_EQ(nullptr, failing);
  EXPECT_EQ(before, Application->ComponentCount());
  const std::vector<std::wstring> failed = {L"constructor"}; // neither OnCreate nor OnDestroy
  EXPECT_EQ(failed, g_life.events);
}

TEST(FormLifecycle, CloseActions) {
  Application->Initialize();
  TLifeForm* form = New<TLifeForm>(Application);
  g_life.events.clear();
  form->Show();
  EXPECT_TRUE(form->Visible);
  EXPECT_TRUE(IsWindowVisible(form->Handle));
  form->closeAction = caNone;
  form->Close();
  EXPECT_TRUE(form->Visible);
  form->closeAction = caHide;
  form->Close();
  EXPECT_FALSE(form->Visible);
  EXPECT_FALSE(IsWindowVisible(form->Handle));
  form->Show();
  form->closeAction = caFree;
  SendMessageW(form->Handle, WM_CLOSE, 0, 0); // the close box goes the same way
  Application->ProcessMessages();             // the form is freed once its messages are handled
  const std::vector<std::wstring> want = {L"OnShow", L"OnClose", L"OnClose", L"OnShow", L"OnClose", L"OnDestroy", L"destructor"};
  EXPECT_EQ(want, g_life.events);
}

TEST(FormLifecycle, ShowModalEndsWithModalResultAndDisablesOtherForms) {
  Application->Initialize();
  TForm* owner = New<TForm>(Application);
  owner->Show();
  TForm* dialog = New<TForm>(Application);
  dialog->BorderStyle = bsDialog;
  dialog->Position = poMainFormCenter;
  bool ownerDisabled = false;
  TTimer* timer = new TTimer(dialog);
  timer->Interval = 20;
  int ticks = 0;
  timer->OnTimer = [&](TObject*) {
    ++ticks;
    ownerDisabled = !IsWindowEnabled(owner->Handle);
    if (ticks == 2) dialog->ModalResult = mrOk;
  };
  EXPECT_EQ(mrOk, dialog->ShowModal());
  EXPECT_EQ(2, ticks);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner->Handle));
  EXPECT_FALSE(dialog->Visible);

  // Close on a modal form sets mrCancel.
  timer->OnTimer = [&](TObject*) { dialog->Close(); };
  EXPECT_EQ(mrCancel, dialog->ShowModal());
  dialog->Free();
  owner->Free();
}

TEST(FormLifecycle, ErrorsInHandlersGoToTheApplicationsErrorBox) {
  Application->Initialize();
  vel::testing::MessageBoxRecorder boxes;
  Application->Title = L"Vel Test";
  TForm* form = New<TForm>(Application);
  form->OnShow = [](TObject*) { StrToInt(L"abc"); };
  form->Show(); // the error is reported and the form shows all the same
  EXPECT_TRUE(IsWindowVisible(form->Handle));
  // A mouse handler raising inside the window procedure.
  auto* image = new TImage(form);
  image->SetBounds(0, 0, 10, 10);
  image->Parent = form;
  image->OnMouseDown = [](TObject*, TMouseButton, TShiftState, int, int) { throw EInvalidGraphic(L"Picture is not valid"); };
  SendMessageW(form->Handle, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(form->Handle, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  form->Free();
  auto list = boxes.Boxes();
  ASSERT_EQ(2u, list.size());
  EXPECT_EQ(L"'abc' is not a valid integer value.", list[0].text);
  EXPECT_EQ(L"Vel Test", list[0].caption);
  EXPECT_EQ(UINT(MB_OK | MB_ICONSTOP), list[0].type);
  EXPECT_EQ(L"Picture is not valid.", list[1].text);
}

namespace {
// A windowed control over a system class, the way windowed controls of the
// library are made.
class TSystemButton : public TWinControl {
 public:
  using TWinControl::TWinControl;
  const wchar_t* ClassName() const override { return L"TSystemButton"; }
  int clicks = 0;
  void Dispatch(TMessage& m) override {
    if (m.Msg == CN_COMMAND && HIWORD(m.WParam) == BN_CLICKED) {
      ++clicks;
      Click();
      return;
    }
    TWinControl::Dispatch(m);
  }

 protected:
  void CreateParams(TCreateParams& params) override {
    TWinControl::CreateParams(params);
    params.windowClass = L"BUTTON";
    params.style |= BS_PUSHBUTTON | WS_TABSTOP;
  }
};
} // namespace

TEST(WindowedControls, SystemControlChildWithReflectedNotifications) {
  Application->Initialize();
  TForm* form = New<TForm>(Application);
  form->BorderStyle = bsNone;
  auto* button = new TSystemButton(form);
  button->SetBounds(10, 10, 80, 24);
  button->Caption = L"Next >";
  button->Parent = form;
  int clicked = 0;
  button->OnClick = [&](TObject*) { ++clicked; };
  HWND h = button->Handle;
  ASSERT_TRUE(IsWindow(h));
  EXPECT_EQ(form->Handle.Get(), GetParent(h));
  wchar_t cls[32] = {}, text[32] = {};
  GetClassNameW(h, cls, 32);
  GetWindowTextW(h, text, 32);
  EXPECT_EQ(0, _wcsicmp(cls, L"Button"));
  EXPECT_STREQ(L"Next >", text);
  SendMessageW(h, BM_CLICK, 0, 0);
  EXPECT_EQ(1, button->clicks);
  EXPECT_EQ(1, clicked);
  // Windowed controls come first in ControlAtPos and move their window.
  EXPECT_EQ(button, form->ControlAtPos(POINT{20, 20}, false, true));
  button->Left = 30;
  RECT r;
  GetWindowRect(h, &r);
  MapWindowPoints(nullptr, form->Handle, (POINT*)&r, 2);
  EXPECT_EQ(30, r.left);
  form->Free();
  EXPECT_FALSE(IsWindow(h));
}

TEST(Timer, FiresWhileEnabledAndReportsErrorsWithoutStopping) {
  Application->Initialize();
  vel::testing::MessageBoxRecorder boxes;
  TTimer timer(nullptr);
  timer.Interval = 10;
  int ticks = 0;
  timer.OnTimer = [&](TObject* sender) {
    EXPECT_EQ(&timer, sender);
    if (++ticks == 1) throw EConvertError(L"'q' is not a valid integer value");
  };
  auto pumpUntil = [&](int n) {
    DWORD start = GetTickCount();
    while (ticks < n && GetTickCount() - start < 5000) {
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      Application->ProcessMessages();
    }
  };
  pumpUntil(3);
  EXPECT_GE(ticks, 3); // the error in the first tick did not stop the timer
  ASSERT_EQ(1u, boxes.Boxes().size());
  EXPECT_EQ(L"'q' is not a valid integer value.", boxes.Boxes()[0].text);

  timer.Enabled = false;
  const int stopped = ticks;
  DWORD start = GetTickCount();
  while (GetTickCount() - start < 100) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    Application->ProcessMessages();
  }
  EXPECT_EQ(stopped, ticks);
  timer.Enabled = true;
  pumpUntil(stopped + 1);
  EXPECT_GT(ticks, stopped);
}
