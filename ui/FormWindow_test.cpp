// A real window under the X server: a form of pictures, a label and a shape
// is shown, captured with PrintWindow and its pixels checked; posted mouse
// messages pass the application's hook and reach the right control.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "support/MessageBoxSeam.h"
#include "support/testing/TestSupport.h"
#include "ui/WindowCapture.h"
#include "ui/Application.h"
#include "ui/Dialogs.h"
#include "ui/FormTable.h"
#include "ui/Menus.h"
#include "ui/testing/PngWriter.h"
#include "ui/testing/SystemLoops.h"

namespace {

std::string SolidPng(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  std::vector<uint8_t> rgba;
  for (int i = 0; i < w * h; ++i) rgba.insert(rgba.end(), {r, g, b, a});
  return vel::testing::EncodeRgbaPng(w, h, rgba, true);
}

// Palette picture: a 2 x 2 checker of opaque yellow and fully transparent
// cells of 10 pixels, through tRNS.
std::string CheckerPng() {
  vel::testing::PngSpec s;
  s.colorType = 3;
  s.depth = 1;
  s.width = 20;
  s.height = 20;
  s.palette = {255, 255, 0, 0, 0, 0};
  s.trns = {255, 0};
  std::vector<uint16_t> samples;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) samples.push_back(((x / 10) + (y / 10)) % 2);
  return vel::testing::EncodePng(s, samples);
}

class TPictureForm : public TForm {
 public:
  explicit TPictureForm(TComponent* owner) : TForm(owner) {
    BorderStyle = bsNone;
    Position = poScreenCenter;
    ClientWidth = 200;
    ClientHeight = 120;
    vel::BuildComponents(this, Table(folder));
  }
  const wchar_t* ClassName() const override { return L"TPictureForm"; }

  TImage* MainFormImage = nullptr;
  TImage* GlassImage = nullptr;
  TImage* CheckerImage = nullptr;
  TLabel* TitleLabel = nullptr;
  TShape* Swatch = nullptr;
  std::vector<std::wstring> events;

  void ImageDown(TObject* s, TMouseButton, TShiftState, int x, int y) { Note(L"down", s, x, y); }
  void ImageUp(TObject* s, TMouseButton, TShiftState, int x, int y) { Note(L"up", s, x, y); }
  void ImageMove(TObject* s, TShiftState, int x, int y) { Note(L"move", s, x, y); }
  void ImageClick(TObject* s) { events.push_back(L"click " + static_cast<TComponent*>(s)->Name); }
  void Note(const wchar_t* what, TObject* s, int x, int y) {
    events.push_back(std::wstring(what) + L" " + static_cast<TComponent*>(s)->Name + L" " + std::to_wstring(x) + L"," +
                     std::to_wstring(y));
  }

  static std::wstring folder;
  static std::vector<vel::ComponentDef<TPictureForm>> Table(const std::wstring& folder) {
    using F = TPictureForm;
    static std::wstring back, glass, checker; // the table keeps pointers to them
    back = folder + L"back.png";
    glass = folder + L"glass.png";
    checker = folder + L"checker.png";
    std::vector<vel::ComponentDef<F>> table = {
        {L"TImage", L"MainFormImage", L"", 0, 0, 0, 10, 10, true, L"", back.c_str(),
         {vel::Field(&F::MainFormImage), vel::With<F, TImage>([](TImage& i) { i.AutoSize = true; })}},
        {L"TImage", L"GlassImage", L"", 5, 20, 20, 40, 40, true, L"", glass.c_str(),
         {vel::Field(&F::GlassImage), vel::MouseDown(&F::ImageDown), vel::MouseUp(&F::ImageUp),
          vel::MouseMove(&F::ImageMove), vel::Click(&F::ImageClick)}},
        {L"TImage", L"CheckerImage", L"", 6, 80, 20, 20, 20, true, L"", checker.c_str(),
         {vel::Field(&F::CheckerImage), vel::MouseDown(&F::ImageDown)}},
        {L"TLabel", L"TitleLabel", L"", 5, 20, 80, 10, 10, true, L"MMMM", L"",
         {vel::Field(&F::TitleLabel), vel::MouseDown(&F::ImageDown), vel::With<F, TLabel>([](TLabel& l) {
            l.Transparent = true;
            l.Font->Color = clLime;
            l.Font->Size = 14;
            l.Font->Style = fsBold;
          })}},
        {L"TShape", L"Swatch", L"", 151, 150, 10, 30, 30, true, L"", L"", {vel::Field(&F::Swatch), vel::With<F, TShape>([](TShape& s) {
                                                                              s.Brush->Color = clYellow;
                                                                              s.Pen->Style = psClear;
                                                                            })}},
    };
    return table;
  }
};
std::wstring TPictureForm::folder;

using Capture = vel::WindowCapture;

Capture PrintToBitmap(HWND hwnd) { return vel::CaptureWindow(hwnd); }

bool Near(uint32_t got, uint32_t want, int tolerance = 3) {
  for (int shift = 0; shift < 24; shift += 8) {
    int a = (got >> shift) & 0xFF, b = (want >> shift) & 0xFF;
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

} // namespace

TEST(FormWindow, PicturesLabelAndShapeArePaintedAndCaptured) {
  Application->Initialize();
  vel::testing::TempFolder temp;
  temp.Write(L"back.png", SolidPng(200, 120, 0, 0, 255, 255));   // blue
  temp.Write(L"glass.png", SolidPng(40, 40, 255, 0, 0, 128));    // half-transparent red
  temp.Write(L"checker.png", CheckerPng());
  TPictureForm::folder = temp.Path();
  TPictureForm* form = New<TPictureForm>(Application);
  EXPECT_EQ(200, form->MainFormImage->Width); // AutoSize took the picture's size
  form->Show();
  Application->ProcessMessages();
  ASSERT_TRUE(IsWindowVisible(form->Handle));
  // Screen centre.
  EXPECT_EQ((GetSystemMetrics(SM_CXSCREEN) - 200) / 2, form->Left);

  Capture c = PrintToBitmap(form->Handle);
  ASSERT_EQ(200, c.width);
  ASSERT_EQ(120, c.height);
  EXPECT_TRUE(Near(c.At(5, 5), 0x0000FF)) << std::hex << c.At(5, 5);       // background picture
  EXPECT_TRUE(Near(c.At(40, 40), 0x80007F)) << std::hex << c.At(40, 40);   // red blended over blue
  EXPECT_TRUE(Near(c.At(85, 25), 0xFFFF00)) << std::hex << c.At(85, 25);   // opaque checker cell
  EXPECT_TRUE(Near(c.At(95, 25), 0x0000FF)) << std::hex << c.At(95, 25);   // transparent cell shows the back
  EXPECT_TRUE(Near(c.At(165, 25), 0xFFFF00)) << std::hex << c.At(165, 25); // the shape
  int lime = 0;
  for (int y = form->TitleLabel->Top; y < form->TitleLabel->Top + form->TitleLabel->Height; ++y)
    for (int x = form->TitleLabel->Left; x < form->TitleLabel->Left + form->TitleLabel->Width; ++x)
      if (Near(c.At(x, y), 0x00FF00, 40)) ++lime;
  EXPECT_GT(lime, 30) << "label text not painted";
  EXPECT_GT(form->TitleLabel->Width, 40); // AutoSize fitted the bold text

  // Moving a control repaints both places.
  form->Swatch->Left = 150 - 100;
  form->Swatch->Visible = false;
  form->Swatch->Visible = true;
  Application->ProcessMessages();
  c = PrintToBitmap(form->Handle);
  EXPECT_TRUE(Near(c.At(165, 25), 0x0000FF));
  EXPECT_TRUE(Near(c.At(65, 25), 0xFFFF00));
  form->Free();
}

// The picture form on its pictures (blue back, red glass, checker), shown.
static TPictureForm* ShowPictureForm(const vel::testing::TempFolder& temp) {
  Application->Initialize();
  temp.Write(L"back.png", SolidPng(200, 120, 0, 0, 255, 255));
  temp.Write(L"glass.png", SolidPng(40, 40, 255, 0, 0, 128));
  temp.Write(L"checker.png", CheckerPng());
  TPictureForm::folder = temp.Path();
  TPictureForm* form = New<TPictureForm>(Application);
  form->Show();
  Application->ProcessMessages();
  return form;
}

// Inside a handler the places to repaint are gathered and handed to the
// window system when the handler's message is done: nothing is lost, and
// what changed is painted afterwards (also when a modal loop runs inside).
TEST(FormWindow, InvalidationsOfAHandlerReachTheWindowAfterIt) {
  vel::testing::TempFolder temp;
  TPictureForm* form = ShowPictureForm(temp);
  const HWND hwnd = form->Handle;
  auto pending = [&] { return GetUpdateRect(hwnd, nullptr, FALSE) != FALSE; };
  ValidateRect(hwnd, nullptr);
  {
    InvalidationBatch outer;
    form->Swatch->Left = 152;
    form->Swatch->Left = 154;
    EXPECT_FALSE(pending()) << "handed over before the handler ended";
    {
      InvalidationBatch inner;  // as a modal loop's message inside the handler
      form->Swatch->Left = 156;
    }
    EXPECT_TRUE(pending()) << "a message handed out inside the handler has its changes painted";
    RECT update{};
    GetUpdateRect(hwnd, &update, FALSE);
    EXPECT_LE(update.left, 150);  // the old place and every new one, in one rectangle
    EXPECT_GE(update.right, 156 + 30);
  }
  // A posted message's handler: painted once the queue has been worked off.
  PostMessageW(hwnd, WM_NULL, 0, 0);
  Application->OnMessage = [&](MSG& msg, bool&) {
    if (msg.message == WM_NULL && msg.hwnd == hwnd) form->Swatch->Left = 150 - 100;
  };
  Application->ProcessMessages();
  Application->OnMessage = nullptr;
  EXPECT_FALSE(pending()) << "not painted after the handler";
  Capture c = PrintToBitmap(hwnd);
  EXPECT_TRUE(Near(c.At(65, 25), 0xFFFF00));
  form->Free();
}

namespace {

// A windowless control that fills itself with its colour and notes the colour
// of each paint; `duringPaint` runs once, inside the next paint.
class PaintProbe : public TGraphicControl {
 public:
  using TGraphicControl::TGraphicControl;
  TColor colour = clBlue;
  std::vector<TColor> painted;
  std::function<void()> duringPaint;

  void ShowColour(TColor c) {
    colour = c;
    Invalidate();
  }
  bool Painted(TColor c) const { return std::find(painted.begin(), painted.end(), c) != painted.end(); }
  void Paint(HDC dc) override {
    painted.push_back(colour);
    RECT r{0, 0, width_, height_};
    HBRUSH brush = CreateSolidBrush(ColorToRGB(colour));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    if (auto run = std::move(duringPaint)) {
      duringPaint = nullptr;
      run();
    }
  }
};

// A borderless form in the screen's top-left corner with one probe; a posted
// WM_APP runs `onApp`, WM_APP + 1 `onLook`, and the form's timers `onTimer`.
class ProbeForm : public TForm {
 public:
  explicit ProbeForm(TComponent* owner) : TForm(owner) {
    BorderStyle = bsNone;
    SetBounds(0, 0, 160, 100);
    probe = new PaintProbe(this);
    probe->Parent = this;
    probe->SetBounds(10, 10, 40, 30);
  }
  const wchar_t* ClassName() const override { return L"TProbeForm"; }
  void Dispatch(TMessage& m) override {
    if (m.Msg == WM_APP && onApp) return onApp();
    if (m.Msg == WM_APP + 1 && onLook) return onLook(m.WParam);
    if (m.Msg == WM_TIMER && onTimer) return onTimer(UINT_PTR(m.WParam));
    TForm::Dispatch(m);
  }

  PaintProbe* probe = nullptr;
  std::function<void()> onApp;
  std::function<void(WPARAM)> onLook;
  std::function<void(UINT_PTR)> onTimer;
};

ProbeForm* ShowProbeForm() {
  Application->Initialize();
  auto* form = New<ProbeForm>(Application);
  form->Show();
  Application->ProcessMessages();
  Sleep(50);  // the X server's first exposures
  Application->ProcessMessages();
  ValidateRect(form->Handle, nullptr);
  form->probe->painted.clear();
  return form;
}

}  // namespace

// The loop paints a handler's places through the window's DC. It validates
// them before it paints, as BeginPaint does: a place invalidated while that
// paint runs (uncovered by another window, or by the paint itself) stays
// invalid and is painted by the WM_PAINT that follows.
TEST(FormWindow, APlaceInvalidatedWhileTheLoopPaintsIsPaintedAfterwards) {
  struct Row {
    const char* name;
    std::function<void(ProbeForm*)> invalidate;
  };
  const Row rows[] = {
      {"by the window system", [](ProbeForm* f) {
         RECT r = f->probe->BoundsRect();
         RedrawWindow(f->Handle, &r, nullptr, RDW_INVALIDATE);
       }},
      {"by the control", [](ProbeForm* f) { f->probe->ShowColour(clLime); }},
  };
  for (const Row& row : rows) {
    ProbeForm* form = ShowProbeForm();
    const HWND hwnd = form->Handle;
    form->probe->duringPaint = [&] { row.invalidate(form); };
    Application->OnMessage = [&](MSG& msg, bool&) {
      if (msg.message == WM_NULL && msg.hwnd == hwnd) form->probe->ShowColour(clRed);
    };
    PostMessageW(hwnd, WM_NULL, 0, 0);
    Application->ProcessMessages();
    Application->OnMessage = nullptr;
    ASSERT_FALSE(form->probe->painted.empty()) << row.name;
    EXPECT_EQ(clRed, form->probe->painted.front()) << row.name;
    EXPECT_GE(form->probe->painted.size(), 2u) << row.name << ": the place invalidated during the paint was dropped";
    EXPECT_FALSE(GetUpdateRect(hwnd, nullptr, FALSE)) << row.name;
    form->Free();
  }
}

// A loop of the system's that a handler runs (a message box, a pop-up menu, a
// common dialog, the window's move loop, the system menu of a caption or of
// the application window) hands out messages of its own: what their handlers
// change is painted while the loop runs, not when it ends.
TEST(FormWindow, AHandlerInsideASystemLoopIsPaintedBeforeTheLoopEnds) {
  for (const vel::testing::SystemLoopCase& row : vel::testing::SystemLoopCases()) {
    ProbeForm* form = ShowProbeForm();
    const HWND hwnd = form->Handle;
    // Two handlers change a probe each inside the loop, the form's own (a
    // message to the window, as a device arrival is) and a timer component's,
    // and post a look at it: the change is painted before the loop hands out
    // its next message.
    auto* second = new PaintProbe(form);
    second->Parent = form;
    second->SetBounds(60, 10, 40, 30);
    auto* timer = new TTimer(form);
    timer->Enabled = false;
    timer->Interval = 100;
    timer->OnTimer = [&](TObject*) {
      timer->Enabled = false;
      second->ShowColour(clRed);
      PostMessageW(hwnd, WM_APP + 1, 1, 0);
    };
    bool formPainted = false, timerPainted = false, closed = false;
    form->onApp = [&] {
      SetTimer(hwnd, 1, 100, nullptr);
      timer->Enabled = true;
      row.open(form);
      KillTimer(hwnd, 2);
    };
    form->onLook = [&](WPARAM which) {
      if (closed) return;
      if (which == 0) formPainted = form->probe->Painted(clRed);
      else timerPainted = second->Painted(clRed);
    };
    form->onTimer = [&](UINT_PTR id) {
      if (id == 1) {  // inside the loop: change the probe
        KillTimer(hwnd, 1);
        form->probe->ShowColour(clRed);
        PostMessageW(hwnd, WM_APP + 1, 0, 0);
        SetTimer(hwnd, 2, 400, nullptr);
        return;
      }
      closed = true;
      row.close(form);  // end the loop (again at each tick until it has ended)
    };
    PostMessageW(hwnd, WM_APP, 0, 0);
    Application->ProcessMessages();
    EXPECT_TRUE(closed) << row.name << ": the loop did not run";
    EXPECT_TRUE(formPainted) << row.name << ": the form's change was not painted when its handler returned";
    EXPECT_TRUE(timerPainted) << row.name << ": the timer's change was not painted when its handler returned";
    form->onTimer = nullptr;
    form->Free();
  }
}

// A form that is not shown is not asked to repaint (Wine drops such a request
// anyway, so that cannot be seen here); what this guards is that what changed
// meanwhile is on the screen once it is shown, the first time and after it
// was hidden.
TEST(FormWindow, ChangesWhileHiddenAreOnTheScreenWhenShown) {
  Application->Initialize();
  vel::testing::TempFolder temp;
  temp.Write(L"back.png", SolidPng(200, 120, 0, 0, 255, 255));
  temp.Write(L"glass.png", SolidPng(40, 40, 255, 0, 0, 128));
  temp.Write(L"checker.png", CheckerPng());
  TPictureForm::folder = temp.Path();
  TPictureForm* form = New<TPictureForm>(Application);
  const HWND hwnd = form->Handle;
  auto onScreen = [&](int x, int y) {
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    HDC screen = GetDC(nullptr);
    COLORREF c = GetPixel(screen, p.x, p.y);
    ReleaseDC(nullptr, screen);
    return uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
  };
  auto show = [&] {
    form->Show();
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Application->ProcessMessages();
  };
  ASSERT_FALSE(IsWindowVisible(hwnd));
  form->Swatch->Left = 50;  // over the checker's opaque cell at 65,25
  form->GlassImage->Visible = false;
  show();
  EXPECT_TRUE(Near(onScreen(65, 25), 0xFFFF00)) << std::hex << onScreen(65, 25);
  EXPECT_TRUE(Near(onScreen(165, 25), 0x0000FF)) << "the swatch's old place: " << std::hex << onScreen(165, 25);
  EXPECT_TRUE(Near(onScreen(40, 40), 0x0000FF)) << "the hidden glass: " << std::hex << onScreen(40, 40);

  form->Hide();
  Application->ProcessMessages();
  form->Swatch->Left = 150;
  form->GlassImage->Visible = true;
  show();
  EXPECT_TRUE(Near(onScreen(165, 25), 0xFFFF00)) << std::hex << onScreen(165, 25);
  EXPECT_TRUE(Near(onScreen(40, 40), 0x80007F)) << std::hex << onScreen(40, 40);
  form->Free();
}

TEST(FormWindow, PostedPressMoveReleasePassTheHookAndReachTheControl) {
  vel::testing::TempFolder temp;
  TPictureForm* form = ShowPictureForm(temp);
  HWND hwnd = form->Handle;

  std::vector<UINT> hooked;
  Application->OnMessage = [&](MSG& msg, bool& handled) {
    if (msg.hwnd == hwnd && (msg.message == WM_LBUTTONDOWN || msg.message == WM_LBUTTONUP)) hooked.push_back(msg.message);
    if (msg.hwnd == hwnd && msg.message == WM_RBUTTONDOWN) handled = true; // kept from the control
  };
  form->events.clear();
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 30));
  PostMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(75, 35)); // outside: the capture keeps it
  PostMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(35, 36));
  PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(35, 36));
  PostMessageW(hwnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(30, 30));
  PostMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30, 85)); // the label
  PostMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(30, 85));
  Application->ProcessMessages();
  Application->OnMessage = nullptr;

  const std::vector<UINT> wantHooked = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP};
  EXPECT_EQ(wantHooked, hooked);
  // Real pointer moves of the X server may add moves: keep only what the
  // posted messages caused.
  std::vector<std::wstring> got;
  for (const auto& e : form->events)
    if (e.rfind(L"move", 0) != 0 || e == L"move GlassImage 55,15" || e == L"move GlassImage 15,16") got.push_back(e);
  const std::vector<std::wstring> want = {L"down GlassImage 10,10", L"move GlassImage 55,15", L"move GlassImage 15,16",
                                          L"click GlassImage",      L"up GlassImage 15,16",   L"down TitleLabel 10,5"};
  EXPECT_EQ(want, got);
  form->Free();
}

TEST(FormWindow, ScreenPointsOfAWindowlessControlFollowTheWindow) {
  // A form placed by the window system (centred, captioned) away from the
  // screen's corner: a control's screen points are the window's, not its
  // Left/Top properties.
  Application->Initialize();
  TForm* form = New<TForm>(Application);
  form->Position = poScreenCenter;
  form->ClientWidth = 300;
  form->ClientHeight = 200;
  TImage* image = new TImage(form);
  image->Parent = form;
  image->SetBounds(40, 30, 20, 20);
  form->Show();
  POINT origin{0, 0};
  ::ClientToScreen(form->Handle, &origin);
  ASSERT_TRUE(origin.x != 0 || origin.y != 0);
  POINT screen = image->ClientToScreen(POINT{5, 6});
  EXPECT_EQ(screen.x, origin.x + 45);
  EXPECT_EQ(screen.y, origin.y + 36);
  POINT back = image->ScreenToClient(screen);
  EXPECT_EQ(back.x, 5);
  EXPECT_EQ(back.y, 6);
  POINT client = form->ScreenToClient(POINT{origin.x + 41, origin.y + 31});
  EXPECT_EQ(form->ControlAtPos(client, true), image);
  form->Free();
}

TEST(FormWindow, WindowRegionFromRegionData) {
  Application->Initialize();
  TForm* form = New<TForm>(Application);
  form->BorderStyle = bsNone;
  form->SetBounds(10, 10, 100, 80);
  struct {
    RGNDATAHEADER h;
    RECT r[2];
  } data{};
  data.h.dwSize = sizeof(RGNDATAHEADER);
  data.h.iType = RDH_RECTANGLES;
  data.h.nCount = 2;
  data.h.nRgnSize = sizeof(data.r);
  data.h.rcBound = RECT{0, 0, 100, 80};
  data.r[0] = RECT{0, 0, 50, 40};
  data.r[1] = RECT{50, 40, 100, 80};
  EXPECT_TRUE(form->SetWindowRegionData(&data, sizeof(data)));
  EXPECT_FALSE(form->HandleAllocated()) << "the region made the window";  // it takes the region when made
  HRGN probe = CreateRectRgn(0, 0, 0, 0);
  ASSERT_EQ(COMPLEXREGION, GetWindowRgn(form->Handle, probe));
  EXPECT_TRUE(PtInRegion(probe, 10, 10));
  EXPECT_FALSE(PtInRegion(probe, 75, 10));
  EXPECT_TRUE(PtInRegion(probe, 75, 60));
  // Data the system cannot make a region of leaves the whole window.
  char junk[8] = {};
  EXPECT_FALSE(form->SetWindowRegionData(junk, sizeof(junk)));
  EXPECT_EQ(ERROR, GetWindowRgn(form->Handle, probe));
  DeleteObject(probe);
  form->Free();
}

TEST(Application, TitleNamesTheHiddenApplicationWindow) {
  Application->Initialize();
  HWND app = Application->Handle;
  wchar_t cls[64] = {};
  GetClassNameW(app, cls, 64);
  EXPECT_STREQ(L"TApplication", cls);
  Application->Title = L"NRX Test Title";
  EXPECT_EQ(app, FindWindowW(L"TApplication", L"NRX Test Title"));
  // Forms are owned by the application window.
  TForm* form = New<TForm>(Application);
  EXPECT_EQ(app, GetWindow(form->Handle, GW_OWNER));
  form->Free();
}

TEST(Application, MinimizeHidesTheFormsAndRestoreBringsThemBack) {
  Application->Initialize();
  TForm* form = New<TForm>(Application);
  form->BorderStyle = bsNone;
  form->Show();
  ASSERT_TRUE(IsWindowVisible(form->Handle));
  Application->Minimize();
  Application->ProcessMessages();
  EXPECT_FALSE(IsWindowVisible(form->Handle));
  Application->Restore();
  Application->ProcessMessages();
  EXPECT_TRUE(IsWindowVisible(form->Handle));
  form->Free();
}

TEST(FormDemo, ShowsAndCapturesItself) {
  vel::testing::TempFolder temp;
  const std::wstring bmp = temp.File(L"demo.bmp");
  std::wstring cmd = L"\"" + vel::testing::BinFolder() + L"ui_form_demo.exe\" --capture \"" + bmp + L"\"";
  STARTUPINFOW si{sizeof(si)};
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
  ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(pi.hProcess, 60000));
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  const std::string bytes = vel::testing::ReadFileBytes(bmp);
  ASSERT_GT(bytes.size(), 54u);
  TPicture picture;
  picture.LoadFromBytes(bytes);
  EXPECT_EQ(400, picture.Width());
  EXPECT_EQ(240, picture.Height());
  // The close picture is a red disc in the top-right corner.
  TColor close = picture.Graphic()->PixelColor(382, 18);
  EXPECT_GT(close & 0xFF, 180);
  EXPECT_LT((close >> 8) & 0xFF, 80);
}
