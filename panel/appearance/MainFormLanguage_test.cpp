// The main window with the sample languages: the user's choice or the first
// language folder at start, the texts and colours on the labels, a language
// switch, a failed load, and a capture of the equaliser page's texts.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "panel/AudioMainForm.h"
#include "panel/appearance/SkinTestFiles.h"
#include "panel/appearance/LanguageApply.h"
#include "support/testing/TestSupport.h"
#include "ui/WindowCapture.h"
#include "ui/SysUtils.h"

namespace vel::panel {
namespace {

// A program folder holding the sample package's two languages (and one
// resolution folder of them), a configuration of its own and an APPDATA of
// its own.
class MainFormLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    const std::wstring title =
        L"VelLanguageTest" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++serial);
    tmp_.Write(L"Prog\\AudioConfig.cfg",
               testing::ToUtf8(L"[Install]\r\nInstallAppTitle=" + title +
                               L"\r\nInstallFolderName=VelLanguageProfiles\r\n[Skin]\r\nSkinFolderName=Skin\r\n"
                               L"RegionCut=0\r\n[Simple]\r\nEnable=0\r\n[Language]\r\nLanguageFolderName=Language\r\n"
                               L"[Version]\r\nOldVersion=0\r\nDefaultIni=0\r\n"));
    tmp_.Write(L"Prog\\Skin\\Test\\SkinSetting.ini", skintest::MinimalSkinSetting());
    for (const wchar_t* language : {L"English", L"Deutsch", L"1366x768\\English"}) {
      std::wstring to = tmp_.Path() + L"Prog\\Language\\" + language + L"\\";
      SHCreateDirectoryExW(nullptr, to.c_str(), nullptr);
      ASSERT_TRUE(CopyFileW((testing::BinFolder() + L"Language\\" + language + L"\\Language.ini").c_str(),
                            (to + L"Language.ini").c_str(), FALSE));
    }
    MainFormEnv().exePath = [this] { return tmp_.File(L"Prog\\velpanel.exe"); };
    MainFormEnv().vendorLibraryName = L"no-such-vendor-library.dll";

    std::wstring appData = tmp_.Path() + L"AppData";
    CreateDirectoryW(appData.c_str(), nullptr);
    appData_ = std::make_unique<testing::ScopedEnvironmentVariable>(L"APPDATA", appData.c_str());
  }
  void TearDown() override {
    if (form_) form_->Free();
    appData_.reset();
    ResetMainFormEnv();
  }

  void ChooseLanguage(const std::wstring& language) {
    tmp_.Write(L"AppData\\VelLanguageProfiles\\AudioConfig.cfg",
               testing::ToUtf8(L"[Language]\r\nDefaultLanguage=" + language + L"\r\n"));
  }
  TAudioMainForm* Form() {
    form_ = New<TAudioMainForm>(nullptr);
    return form_;
  }
  TLabel* L(const wchar_t* name) { return form_->Label(name); }

  testing::TempFolder tmp_;
  testing::MessageBoxRecorder boxes_;
  TAudioMainForm* form_ = nullptr;
  std::unique_ptr<testing::ScopedEnvironmentVariable> appData_;
};

constexpr TColor kSampleUp = 14999772, kSampleDown = 3060991;

TEST_F(MainFormLanguageTest, UsersLanguageOnTheLabelsInTheirColours) {
  ChooseLanguage(L"English");
  TAudioMainForm* form = Form();
  EXPECT_STREQ(form->m_szLanguage, L"English");
  EXPECT_EQ(form->m_clGlobalColorUp, kSampleUp);
  EXPECT_STREQ(form->m_szGlobalFont, L"Tahoma");
  EXPECT_EQ(L(L"Menu1Label")->Caption.Get(), L"Save");
  EXPECT_TRUE(L(L"Menu1Label")->Visible.Get());
  EXPECT_EQ(L(L"Menu1Label")->Left.Get(), 242);
  EXPECT_EQ(L(L"Menu1Label")->Font->Color.Get(), kSampleUp);
  EXPECT_EQ(L(L"Menu1Label")->Font->Name.Get(), L"Tahoma");
  // Page 1 is shown: its tab in the down colour, the others up.
  EXPECT_EQ(L(L"PageEQLabel")->Font->Color.Get(), kSampleDown);
  EXPECT_EQ(L(L"PageMicLabel")->Font->Color.Get(), kSampleUp);
  // Preset 1 is current: its button label down, SXLabel shows its name in SXLabel's own look.
  EXPECT_EQ(L(L"EQS1Label")->Font->Color.Get(), kSampleDown);
  EXPECT_EQ(L(L"SXLabel")->Caption.Get(), L"Music");
  EXPECT_EQ(L(L"SXLabel")->Font->Color.Get(), 3060991);
  EXPECT_EQ(L(L"EQ3DENLabel")->Caption.Get(), L"3D Sound");  // the "LableEQ3DEnable" key
  EXPECT_EQ(L(L"MicValueLabel")->Caption.Get(), L"0");
  EXPECT_EQ(L(L"DeviceActiveLabel")->Caption.Get(), L"No device found");
  // The global colours were copied into records without their own.
  EXPECT_EQ(form->m_LabelText[0].colorDown, kSampleDown);
  EXPECT_FALSE(form->m_LabelText[0].hasColorDown);
}

TEST_F(MainFormLanguageTest, WithoutAChoiceTheFirstLanguageFolderIsUsed) {
  TAudioMainForm* form = Form();  // no per-user file
  EXPECT_STREQ(form->m_szLanguage, L"Deutsch");
  EXPECT_EQ(L(L"Menu1Label")->Caption.Get(), L"Speichern");
  EXPECT_EQ(L(L"DeviceInLabel")->Caption.Get(), L"Ger\u00e4t bereit");  // UTF-16LE file

  // A per-user file without DefaultLanguage: the same.
  ChooseLanguage(L"");
  form_->Free();
  form = Form();
  EXPECT_STREQ(form->m_szLanguage, L"Deutsch");
}

TEST_F(MainFormLanguageTest, SwitchingLanguageAndAFailedLoad) {
  ChooseLanguage(L"Deutsch");
  TAudioMainForm* form = Form();
  ASSERT_EQ(L(L"Menu2Label")->Caption.Get(), L"Laden");

  // Switching: load, then apply; the live values follow the state.
  form->m_iEQPreset = 2;
  form->m_iMicVolume = 64;
  form->m_iCurrentPage = 3;
  form->LoadLanguage(L"English");
  form->ApplyLanguageTexts();
  EXPECT_EQ(L(L"Menu2Label")->Caption.Get(), L"Load");
  EXPECT_EQ(L(L"SXLabel")->Caption.Get(), L"Movie");
  EXPECT_EQ(L(L"MicValueLabel")->Caption.Get(), L"64");
  EXPECT_EQ(L(L"PageMicLabel")->Font->Color.Get(), kSampleDown);
  EXPECT_EQ(L(L"PageEQLabel")->Font->Color.Get(), kSampleUp);

  // A language whose file breaks part-way: the error reaches the caller, English stays.
  tmp_.Write(L"Prog\\Language\\Broken\\Language.ini",
             "[GlobalFont]\r\nColorUp=1\r\n[Main]\r\nLabelMenu1=Kaputt\r\n[EQ]\r\nLabelEQS1=x,notacolour\r\n");
  EXPECT_THROW(form->LoadLanguage(L"Broken"), EConvertError);
  EXPECT_STREQ(form->m_LabelText[0].text, L"Save");
  EXPECT_EQ(form->m_clGlobalColorUp, kSampleUp);
  form->ApplyLanguageTexts();
  EXPECT_EQ(L(L"Menu1Label")->Caption.Get(), L"Save");

  // A missing language: every label hidden, the globals none.
  form->LoadLanguage(L"Missing");
  form->ApplyLanguageTexts();
  EXPECT_FALSE(L(L"Menu1Label")->Visible.Get());
  EXPECT_EQ(form->m_iGlobalFontSize, -1);
}

using Capture = vel::WindowCapture;

Capture PrintClient(HWND hwnd) { return vel::CaptureWindow(hwnd, true); }

void SaveBmp(const Capture& c, const std::wstring& path) { vel::SaveCaptureBmp(c, path); }

bool Near(uint32_t rgb, TColor color, int tolerance) {
  // TColor is 0x00BBGGRR, the capture 0x00RRGGBB.
  int want[3] = {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
  int got[3] = {int(rgb >> 16) & 0xFF, int(rgb >> 8) & 0xFF, int(rgb) & 0xFF};
  for (int i = 0; i < 3; ++i)
    if (std::abs(want[i] - got[i]) > tolerance) return false;
  return true;
}

TEST_F(MainFormLanguageTest, EqualiserPageCapturedWithItsTexts) {
  ChooseLanguage(L"English");
  TAudioMainForm* form = Form();
  // The skin's pictures are not part of this check: a black window shows the
  // texts alone. Labels of other pages are hidden the way the page display
  // does it (a record's page 0 or the shown page).
  form->Color = clBlack;
  for (int i = 0; i < form->ComponentCount(); ++i) {
    auto* image = dynamic_cast<TImage*>(form->Components[i]);
    if (image) image->Visible = false;
  }
  for (const wchar_t* bevel : {L"Bevel2", L"Bevel3", L"Bevel4"}) form->Component<TControl>(bevel)->Visible = false;
  form->ApplyLanguageTexts();
  for (int record = 0; record < kLabelTextRecordCount; ++record) {
    const wchar_t* name = LanguageLabelControl(record);
    if (!name || record == 9) continue;  // DeviceActiveLabel shows record 11 here
    int page = form->m_LabelText[record].page;
    if (page != 0 && page != 1) L(name)->Visible = false;
  }
  form->Show();
  Application->ProcessMessages();
  Capture c = PrintClient(form->Handle);
  CreateDirectoryW((testing::BinFolder() + L"captures").c_str(), nullptr);
  SaveBmp(c, testing::BinFolder() + L"captures\\language-eq-page.bmp");
  ASSERT_EQ(c.width, 819);

  // Pixels of a label's font colour inside its bounds.
  auto count = [&](TLabel* label, TColor color) {
    int n = 0;
    for (int y = std::max(0, int(label->Top)); y < std::min(c.height, label->Top + label->Height); ++y)
      for (int x = std::max(0, int(label->Left)); x < std::min(c.width, label->Left + label->Width); ++x)
        if (Near(c.At(x, y), color, 48)) ++n;
    return n;
  };
  EXPECT_GT(count(L(L"Menu1Label"), kSampleUp), 5) << "Save";
  EXPECT_GT(count(L(L"PageEQLabel"), kSampleDown), 5) << "the shown page's tab, down colour";
  EXPECT_GT(count(L(L"PageMicLabel"), kSampleUp), 5) << "another tab, up colour";
  EXPECT_EQ(count(L(L"PageMicLabel"), kSampleDown), 0);
  EXPECT_GT(count(L(L"EQS1Label"), kSampleDown), 5) << "current preset";
  EXPECT_GT(count(L(L"EQS2Label"), kSampleUp), 5);
  EXPECT_FALSE(L(L"MicBoostLabel")->Visible.Get());
  EXPECT_TRUE(L(L"EQ3DENLabel")->Visible.Get());
}

}  // namespace
}  // namespace vel::panel
