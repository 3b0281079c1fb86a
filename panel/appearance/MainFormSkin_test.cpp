// The main window's skin operations over a program folder of its own: the
// first skin folder when the user has none, a failed skin change that keeps
// the skin in use, LED colours of the profile kept, swatches and bevels, and
// a refused region file.
#include <gtest/gtest.h>

#include <cwchar>

#include "panel/AudioMainForm.h"
#include "panel/appearance/SkinTestFiles.h"
#include "support/testing/TestSupport.h"
#include "ui/SysUtils.h"

namespace vel::panel {
namespace {

class MainFormSkinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    title_ = L"VelSkinTest" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++serial);
    MainFormEnv().vendorLibraryName = L"no-such-vendor-library.dll";
    MainFormEnv().exePath = [this] { return tmp_.File(L"velpanel.exe"); };
    WriteConfig(0);
    // "Aaa" has no settings file, so "Beta" is the first skin.
    tmp_.Write(L"Skin\\Aaa\\readme.txt", "no skin");
    tmp_.Write(L"Skin\\Beta\\SkinSetting.ini",
               "[EQ]\r\nEQSlider=184,120\r\n[Mic]\r\nMicSlider=150,200\r\nMicProgressLength=100\r\n"
               "[Virtual7ch1]\r\nVirtualCenter=386,264,130\r\n[Main]\r\nBevelLine=1\r\nCloseImageUp=close.bmp,700,5\r\n"
                                                "[LED]\r\nColor01Shape=10,20,16,16,3\r\n");
    tmp_.Write(L"Skin\\Beta\\close.bmp", skintest::SolidBmp(20, 10, RGB(9, 9, 9)));
    tmp_.Write(L"Skin\\Beta\\MainForm_Frame.rgn",
               skintest::RegionFile(RECT{0, 0, 640, 480}, {{0, 0, 640, 480}}, 32, 1, 9));  // count too large
  }
  void TearDown() override {
    if (form_) form_->Free();
    ResetMainFormEnv();
    Application->OnMessage = nullptr;
  }
  void WriteConfig(int regionCut) {
    tmp_.Write(L"AudioConfig.cfg",
               testing::ToUtf8(L"[Install]\r\nInstallAppTitle=" + title_ +
                               L"\r\nInstallFolderName=VelSkinTestProfiles\r\n[Skin]\r\nSkinFolderName=Skin\r\n"
                               L"RegionCut=" + std::to_wstring(regionCut) +
                               L"\r\n[Simple]\r\nEnable=0\r\n[Version]\r\nOldVersion=0\r\nDefaultIni=0\r\nBee=1\r\n"));
  }
  TAudioMainForm* NewForm() {
    form_ = New<TAudioMainForm>(nullptr);
    return form_;
  }
  testing::TempFolder tmp_;
  testing::MessageBoxRecorder boxes_;
  std::wstring title_;
  TAudioMainForm* form_ = nullptr;
};

TEST_F(MainFormSkinTest, WithoutAUserSkinTheFirstSkinFolderIsTaken) {
  testing::LogCapture log;
  TAudioMainForm* form = NewForm();
  EXPECT_STREQ(form->m_szSkin, L"Beta");
  EXPECT_TRUE(log.Contains(L"skin: no user choice, using Beta"));
  EXPECT_EQ(form->m_iVirtualRadius, 130);
  EXPECT_STREQ(form->m_SkinImage[1].file, L"close.bmp");
  EXPECT_TRUE(form->Component<TControl>(L"Bevel2")->Visible.Get());
  EXPECT_EQ(form->Image(L"CloseImage")->Left.Get(), 700);
  EXPECT_TRUE(form->Image(L"CloseImage")->Visible.Get());
}

TEST_F(MainFormSkinTest, AFailedSkinChangeKeepsTheSkinInUse) {
  TAudioMainForm* form = NewForm();
  tmp_.Write(L"Skin\\Gamma\\SkinSetting.ini", "[Main]\r\nCloseImageUp=other.bmp\r\n[EQ]\r\nEQSlider=\r\n");
  form->m_iEQSliderTop = 184;
  EXPECT_THROW(form->LoadSkinSettings(L"Gamma"), EConvertError);
  EXPECT_STREQ(form->m_SkinImage[1].file, L"close.bmp");
  EXPECT_EQ(form->m_iEQSliderTop, 184);
  EXPECT_EQ(form->m_iVirtualRadius, 130);
  EXPECT_EQ(form->m_iOldVirtualRadius, 0);
  // A good second skin: the radius of the first becomes the old one.
  tmp_.Write(L"Skin\\Gamma\\SkinSetting.ini",
             "[EQ]\r\nEQSlider=1,2\r\n[Mic]\r\nMicSlider=3,4\r\nMicProgressLength=5\r\n"
             "[Virtual7ch1]\r\nVirtualCenter=6,7,100\r\n[Main]\r\nBevelLine=0\r\n");
  form->LoadSkinSettings(L"Gamma");
  EXPECT_EQ(form->m_iOldVirtualRadius, 130);
  EXPECT_EQ(form->m_iVirtualRadius, 100);
  EXPECT_EQ(form->m_SkinImage[1].file[0], L'\0');
  EXPECT_FALSE(form->Component<TControl>(L"Bevel3")->Visible.Get());
  // The swatch keeps the bounds of the first skin.
  EXPECT_EQ(form->Component<TShape>(L"Color01Shape")->Left.Get(), 10);
  EXPECT_EQ(form->Component<TShape>(L"Color01Shape")->Shape.Get(), stRectangle);
}

// A skin that cannot be read at the start fails the window's construction
// with its error, once: the pictures being decoded meanwhile neither end the
// process nor report the error a second time.
TEST_F(MainFormSkinTest, ASkinThatCannotBeReadAtTheStartFailsTheConstructionOnce) {
  tmp_.Write(L"Skin\\Beta\\SkinSetting.ini", "[Main]\r\nCloseImageUp=close.bmp,700,5\r\n[EQ]\r\nEQSlider=\r\n");
  EXPECT_THROW(NewForm(), EConvertError);  // the decoding thread has ended by then
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(MainFormSkinTest, LEDColoursOfTheProfileSurviveASkinChange) {
  TAudioMainForm* form = NewForm();
  EXPECT_EQ(form->m_clLEDColor[0], 0x0000FF);  // the skin defaults at start
  EXPECT_EQ(form->Component<TShape>(L"Color02Shape")->Brush->Color.Get(), 0xFFFF00);
  std::wstring profile = tmp_.Write(L"LastProfile.ini", "[LED]\r\nLEDColor1RGB=1193046\r\nLEDBreatheColorRGB=77\r\n");
  form->m_strProfileFile = ToSystemCodePage(profile);
  form->LoadLEDUI();
  EXPECT_EQ(form->m_clLEDColor[0], 1193046);
  form->m_clLEDColor[1] = 5;  // changed, but not by the user
  form->LoadSkinSettings(L"Beta");
  EXPECT_EQ(form->m_clLEDColor[0], 1193046);
  EXPECT_EQ(form->m_clLEDBreathe, 77);
  EXPECT_EQ(form->m_clLEDColor[1], 0xFFFF00);
  EXPECT_EQ(form->m_clLEDSingle, 0x0000FF);
  TShape* first = form->Component<TShape>(L"Color01Shape");
  EXPECT_EQ(first->Brush->Color.Get(), 1193046);
  EXPECT_EQ(first->Pen->Color.Get(), clBlack);
  EXPECT_EQ(form->Component<TShape>(L"ColorBreatheShape")->Brush->Color.Get(), 77);
}

TEST_F(MainFormSkinTest, ABadRegionFileLeavesTheWindowUnshapedAndTheWindowStarts) {
  WriteConfig(1);
  testing::LogCapture log;
  TAudioMainForm* form = NewForm();
  EXPECT_TRUE(log.Contains(L"MainForm_Frame.rgn refused"));
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(form->Handle, rgn), ERROR);  // no region set
  DeleteObject(rgn);
}

}  // namespace
}  // namespace vel::panel
