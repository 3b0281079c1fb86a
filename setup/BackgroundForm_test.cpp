// The background window: its area from the configuration, its picture from
// the resolution folder of the screen's class or beside the installer, and
// the wizard shown even when no picture loads.
#include "setup/BackgroundForm.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <set>

#include "support/ScreenClass.h"
#include "support/testing/TestSupport.h"
#include "ui/Application.h"
#include "ui/testing/PngWriter.h"

namespace {

using vel::setup::BackgroundPicturePath;
using vel::setup::ChooseBackgroundBounds;

std::string Png(int w, int h) { return vel::testing::EncodeRgbaPng(w, h, std::vector<uint8_t>(size_t(w) * h * 4, 200)); }

TEST(BackgroundForm, AreaFromTheConfiguredSizeOrTheWholeScreen) {
  Application->Initialize();
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    const char* settings;
    int width, height;
  } cases[] = {
      {"BackgroundWidth=800\r\nBackgroundHeight=600\r\n", 800, 600},
      {"BackgroundWidth= 800px\r\nBackgroundHeight=+600\r\n", 800, 600},  // lenient reading
      {"BackgroundWidth=0\r\nBackgroundHeight=600\r\n", sw, sh},
      {"BackgroundWidth=800\r\n", sw, sh},
      {"BackgroundWidth=abc\r\nBackgroundHeight=600\r\n", sw, sh},
      {"BackgroundWidth=-800\r\nBackgroundHeight=600\r\n", -800, 600},
      {"", sw, sh},
  };
  for (const Case& c : cases) {
    vel::testing::TempFolder temp;
    temp.Write(L"AudioConfig.cfg", std::string("[Install]\r\n") + c.settings);
    TBackgroundForm* form = New<TBackgroundForm>(Application, temp.File(L"velsetup.exe"));
    EXPECT_EQ(0, form->m_iLeft);
    EXPECT_EQ(0, form->m_iTop);
    EXPECT_EQ(c.width, form->m_iWidth) << c.settings;
    EXPECT_EQ(c.height, form->m_iHeight) << c.settings;
    EXPECT_EQ(temp.Path(), form->m_strProgramFolder);
    form->Free();
  }
}

TEST(BackgroundForm, SettingsTheWizardTakesOver) {
  Application->Initialize();
  struct Case {
    const char* config;
    int plugin, desktop, windowsKB;
  } cases[] = {
      {"", 0, 0, 1},
      {"[Plugin]\r\nPluginFolderName=Plugin\r\n[Install]\r\nDesktopShortcutEnable=1\r\nInstallWindowsKB=0\r\n", 1, 1, 0},
      {"[Plugin]\r\nPluginFolderName=\r\n[Install]\r\nDesktopShortcutEnable=\r\nInstallWindowsKB=\r\n", 0, 0, 1},
  };
  for (const Case& c : cases) {
    vel::testing::TempFolder temp;
    temp.Write(L"AudioConfig.cfg", c.config);
    TBackgroundForm* form = New<TBackgroundForm>(Application, temp.File(L"velsetup.exe"));
    EXPECT_EQ(c.plugin, form->m_iPluginFlag) << c.config;
    EXPECT_EQ(c.desktop, form->m_iDesktopShortcutEnable) << c.config;
    EXPECT_EQ(c.windowsKB, form->m_iInstallWindowsKB) << c.config;
    form->Free();
  }
}

TEST(BackgroundForm, PictureFolderAtTheScreenClassBoundaries) {
  struct Case {
    int width, height;
    const wchar_t* path;
  } cases[] = {
      {2560, 1440, L"C:\\Setup\\Skin\\1920x1080\\Background.png"},
      {1920, 1080, L"C:\\Setup\\Skin\\1366x768\\Background.png"},
      {1366, 768, L"C:\\Setup\\Skin\\960x540\\Background.png"},
      {960, 540, L"C:\\Setup\\Skin\\Background.png"},
  };
  for (const Case& c : cases) {
    std::wstring folder = vel::ResolutionFolderForArea((long long)c.width * c.height);
    std::wstring asked;
    const std::wstring path = BackgroundPicturePath(L"C:\\Setup\\", L"Skin", folder, L"Background.png",
                                                    [&](const std::wstring& p) { asked = p; return true; });
    EXPECT_EQ(c.path, path) << c.width;
    EXPECT_EQ(c.path, asked);
  }
  // Not in the skin tree: beside the installer, and the folder is forgotten.
  std::wstring folder = L"1366x768\\";
  EXPECT_EQ(L"C:\\Setup\\\\Background.png",
            BackgroundPicturePath(L"C:\\Setup\\", L"Skin", folder, L"Background.png",
                                  [](const std::wstring&) { return false; }));
  EXPECT_EQ(L"", folder);
}

class ShowRecorder : public TForm {
 public:
  using TForm::TForm;
  int shows = 0;
  void DoShow() override { ++shows; }
};

TEST(BackgroundForm, ShowLoadsThePictureAndShowsTheWizard) {
  Application->Initialize();
  const std::wstring res = vel::ResolutionFolderForArea(vel::ScreenArea());
  struct Case {
    bool inSkin, beside;
    int pictureWidth;  // 0: the built-in picture (none in the test program) stays
  } cases[] = {{true, true, 12}, {false, true, 7}, {false, false, 0}};
  for (const Case& c : cases) {
    vel::testing::TempFolder temp;
    temp.Write(L"AudioConfig.cfg", "[Skin]\r\nSkinFolderName=Skin\r\n[Install]\r\nInstallBackgroundFileName=Back.png\r\n");
    if (c.inSkin) temp.Write(L"Skin\\" + res + L"Back.png", Png(12, 9));
    if (c.beside) temp.Write(L"Back.png", Png(7, 5));
    vel::testing::LogCapture log;
    TBackgroundForm* form = New<TBackgroundForm>(Application, temp.File(L"velsetup.exe"));
    auto* wizard = New<ShowRecorder>(Application);
    form->Wizard = wizard;
    form->Show();
    EXPECT_EQ(c.pictureWidth, form->Image->Picture->Width()) << c.inSkin << c.beside;
    EXPECT_EQ(c.inSkin ? res : L"", std::wstring(form->ResolutionFolder));
    EXPECT_EQ(1, wizard->shows);
    EXPECT_TRUE(form->Showing());
    EXPECT_EQ(c.pictureWidth == 0, log.Contains(L"not loaded")) << log.Text();
    EXPECT_TRUE(log.Contains(L"==> TBackgroundForm::FormShow\n"));
    wizard->Free();
    form->Free();
  }
}

// Names that lead out of the package are not followed: the picture there is
// not loaded (the wizard then names the key and ends the installer).
TEST(BackgroundForm, PictureOutsideThePackageIsNotLoaded) {
  Application->Initialize();
  const std::wstring res = vel::ResolutionFolderForArea(vel::ScreenArea());
  for (const char* names : {"[Skin]\r\nSkinFolderName=Skin\r\n[Install]\r\nInstallBackgroundFileName=..\\Back.png\r\n",
                            "[Skin]\r\nSkinFolderName=..\\Skin\r\n[Install]\r\nInstallBackgroundFileName=Back.png\r\n"}) {
    SCOPED_TRACE(names);
    vel::testing::TempFolder temp;
    temp.Write(L"Package\\AudioConfig.cfg", names);
    temp.Write(L"Back.png", Png(7, 5));
    temp.Write(L"Skin\\" + res + L"Back.png", Png(12, 9));
    vel::testing::LogCapture log;
    TBackgroundForm* form = New<TBackgroundForm>(Application, temp.File(L"Package\\velsetup.exe"));
    auto* wizard = New<ShowRecorder>(Application);
    form->Wizard = wizard;
    form->Show();
    EXPECT_EQ(0, form->Image->Picture->Width());
    EXPECT_TRUE(log.Contains(L"not loaded: it is not in the package")) << log.Text();
    EXPECT_EQ(1, wizard->shows);
    wizard->Free();
    form->Free();
  }
}

TEST(BackgroundForm, DoesNotCloseWhileLocked) {
  Application->Initialize();
  vel::testing::TempFolder temp;
  TBackgroundForm* form = New<TBackgroundForm>(Application, temp.File(L"velsetup.exe"));
  form->Show();
  form->CloseLocked = true;
  SendMessageW(form->Handle, WM_CLOSE, 0, 0);
  EXPECT_TRUE(form->Showing());
  form->CloseLocked = false;
  SendMessageW(form->Handle, WM_CLOSE, 0, 0);
  EXPECT_FALSE(form->Showing());
  form->Free();
}

}  // namespace
