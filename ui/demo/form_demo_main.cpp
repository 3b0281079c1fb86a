// A small demo of the form library: a borderless window of pictures and
// labels made from sample pictures this program writes itself.
//   ui_form_demo [--capture <file.bmp>]
// With --capture the window is shown, captured with PrintWindow into the
// bitmap file and the program ends; otherwise it runs until closed (right
// click or the close picture). Drag the window by its background.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/LogSink.h"
#include "ui/WindowCapture.h"
#include "ui/Application.h"
#include "ui/FormTable.h"
#include "ui/testing/PngWriter.h"

namespace {

std::wstring g_folder;
std::wstring g_capture;

void SaveBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) throw EFOpenError(L"Cannot create file \"" + path + L"\"");
  DWORD put = 0;
  WriteFile(f, bytes.data(), (DWORD)bytes.size(), &put, nullptr);
  CloseHandle(f);
}

std::string Gradient(int w, int h) {
  std::vector<uint8_t> rgba;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) rgba.insert(rgba.end(), {uint8_t(20 + y / 3), uint8_t(30 + x / 6), uint8_t(90 + y / 2), 255});
  return vel::testing::EncodeRgbaPng(w, h, rgba);
}

std::string Disc(int size, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> rgba;
  const double c = (size - 1) / 2.0;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      double d = std::hypot(x - c, y - c);
      double a = std::clamp(c - d, 0.0, 1.0); // antialiased edge
      rgba.insert(rgba.end(), {r, g, b, uint8_t(a * 255)});
    }
  return vel::testing::EncodeRgbaPng(size, size, rgba, true);
}

void MakePictures() {
  SaveBytes(g_folder + L"demo_back.png", Gradient(400, 240));
  SaveBytes(g_folder + L"demo_up.png", Disc(48, 40, 160, 255));
  SaveBytes(g_folder + L"demo_down.png", Disc(48, 255, 140, 0));
  SaveBytes(g_folder + L"demo_close.png", Disc(20, 220, 40, 40));
}

class TDemoForm : public TForm {
 public:
  explicit TDemoForm(TComponent* owner) : TForm(owner) {
    BorderStyle = bsNone;
    Position = poScreenCenter;
    Caption = L"Form library demo";
    vel::BuildComponents(this, Table());
    ClientWidth = BackImage->Width;
    ClientHeight = BackImage->Height;
    OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { BackMouseDown(s, b, sh, x, y); };
  }
  const wchar_t* ClassName() const override { return L"TDemoForm"; }

  TImage* BackImage = nullptr;
  TLabel* StateLabel = nullptr;
  TTimer* CaptureTimer = nullptr;

  void BackMouseDown(TObject*, TMouseButton button, TShiftState, int, int) {
    if (button == mbLeft) {
      ReleaseCapture();
      Perform(WM_SYSCOMMAND, 0xF012, 0);
      Application->ProcessMessages();
    } else if (button == mbRight) {
      Close();
    }
  }
  void ButtonDown(TObject* sender, TMouseButton, TShiftState, int, int) {
    auto* image = static_cast<TImage*>(sender);
    image->Picture->LoadFromFile(g_folder + L"demo_down.png");
    StateLabel->Caption = L"Pressed button " + std::to_wstring(image->Tag);
  }
  void ButtonUp(TObject* sender, TMouseButton, TShiftState, int, int) {
    static_cast<TImage*>(sender)->Picture->LoadFromFile(g_folder + L"demo_up.png");
  }
  void CloseClick(TObject*) { Close(); }
  void CaptureTick(TObject*) {
    CaptureTimer->Enabled = false;
    SaveCapture();
    Application->Terminate();
  }

  void SaveCapture() {
    vel::WindowCapture capture = vel::CaptureWindow(Handle);
    vel::SaveCaptureBmp(capture, g_capture);
    const int w = capture.width, h = capture.height;
    vel::LogFormat(L"demo: captured %d x %d into %ls\n", w, h, g_capture.c_str());
  }

  static std::vector<vel::ComponentDef<TDemoForm>> Table() {
    using F = TDemoForm;
    static std::wstring back, up, close;
    back = g_folder + L"demo_back.png";
    up = g_folder + L"demo_up.png";
    close = g_folder + L"demo_close.png";
    auto button = [](const wchar_t* name, int tag, int left) {
      return vel::ComponentDef<F>{L"TImage", name, L"", tag, left, 90, 48, 48, true, L"", up.c_str(),
                                  {vel::MouseDown(&F::ButtonDown), vel::MouseUp(&F::ButtonUp)}};
    };
    auto font = [](int size, TColor color, TFontStyles style) {
      return vel::With<F, TLabel>([=](TLabel& l) {
        l.Transparent = true;
        l.Font->Size = size;
        l.Font->Color = color;
        l.Font->Style = style;
      });
    };
    return {
        {L"TImage", L"BackImage", L"", 0, 0, 0, 0, 0, true, L"", back.c_str(),
         {vel::Field(&F::BackImage), vel::MouseDown(&F::BackMouseDown), vel::With<F, TImage>([](TImage& i) { i.AutoSize = true; })}},
        {L"TImage", L"CloseImage", L"", 0, 372, 8, 20, 20, true, L"", close.c_str(), {vel::Click(&F::CloseClick)}},
        {L"TLabel", L"TitleLabel", L"", 0, 16, 16, 0, 0, true, L"Form library demo", L"", {font(14, clWhite, fsBold)}},
        button(L"Button1Image", 1, 60),
        button(L"Button2Image", 2, 176),
        button(L"Button3Image", 3, 292),
        {L"TLabel", L"StateLabel", L"", 0, 16, 190, 0, 0, true, L"Press a button", L"",
         {vel::Field(&F::StateLabel), font(10, clYellow, 0)}},
        {L"TShape", L"Frame", L"", 0, 8, 180, 384, 2, true, L"", L"",
         {vel::With<F, TShape>([](TShape& s) { s.Brush->Color = clSilver; s.Pen->Style = psClear; })}},
        {L"TTimer", L"CaptureTimer", L"", 0, 0, 0, 0, 0, false, L"", L"",
         {vel::Field(&F::CaptureTimer), vel::Timer(&F::CaptureTick),
          vel::With<F, TTimer>([](TTimer& t) { t.Interval = 300; t.Enabled = false; })}},
    };
  }
};

TDemoForm* DemoForm = nullptr;

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 1; i + 1 < argc; ++i)
    if (std::wstring(argv[i]) == L"--capture") g_capture = argv[i + 1];
  LocalFree(argv);
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  g_folder = std::wstring(temp) + L"vel_form_demo\\";
  CreateDirectoryW(g_folder.c_str(), nullptr);
  try {
    Application->Initialize();
    Application->Title = L"Form library demo";
    MakePictures();
    Application->CreateForm(DemoForm);
    if (!g_capture.empty()) DemoForm->CaptureTimer->Enabled = true;
    Application->Run();
  } catch (...) {
    Application->HandleException(nullptr);
  }
  return 0;
}
