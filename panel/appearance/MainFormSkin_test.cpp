// The main window's skin operations over a program folder of its own: the
// skin the window starts with, the pictures decoded ahead of the skin's
// application, a failed skin change that keeps the skin in use, LED colours
// of the profile kept, swatches and bevels, and a refused region file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "panel/AudioMainForm.h"
#include "panel/appearance/SkinSettings.h"
#include "panel/appearance/SkinTestFiles.h"
#include "support/testing/TestSupport.h"
#include "ui/SysUtils.h"
#include "ui/testing/PngWriter.h"

namespace vel::panel {
namespace {

using testing::SpoilKeepingSizeAndTime;

bool Loads(const std::wstring& path) {
  TPicture picture;
  try {
    picture.LoadFromFile(path);
    return true;
  } catch (...) {
    return false;
  }
}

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
  void FreeForm() {
    if (form_) form_->Free();
    form_ = nullptr;
  }
  testing::TempFolder tmp_;
  testing::MessageBoxRecorder boxes_;
  std::wstring title_;
  TAudioMainForm* form_ = nullptr;
};

// The skin the window starts with, by the user's stored name: "Aaa" holds no
// settings file, so "Beta" is the first skin; a stored name is taken without
// regard to case, in its listed spelling.
TEST_F(MainFormSkinTest, TheWindowStartsWithTheStoredSkinWhenItHoldsItsSettings) {
  tmp_.Write(L"Skin\\Gamma\\SkinSetting.ini", skintest::MinimalSkinSetting());
  struct Row {
    const wchar_t* stored;  // nullptr: no per-user configuration
    const wchar_t* skin;
    const wchar_t* logged;
  } rows[] = {
      {nullptr, L"Beta", L"skin: no user choice, using Beta"},
      {L"Aaa", L"Beta", L"skin \"Aaa\" holds no SkinSetting.ini, using Beta"},
      {L"gamma", L"Gamma", L"skin \"gamma\" is listed as Gamma"},
  };
  int serial = 0;
  for (const Row& row : rows) {
    // A per-user folder of its own for each row: the system keeps profile
    // files it has read in a cache.
    const std::wstring appData = tmp_.Path() + L"AppData" + std::to_wstring(++serial);
    if (row.stored)
      tmp_.Write(L"AppData" + std::to_wstring(serial) + L"\\VelSkinTestProfiles\\AudioConfig.cfg",
                 testing::ToUtf8(std::wstring(L"[Skin]\r\nDefaultSkin=") + row.stored + L"\r\n"));
    testing::ScopedEnvironmentVariable appDataVariable(L"APPDATA", appData.c_str());
    testing::LogCapture log;
    TAudioMainForm* form = nullptr;
    EXPECT_NO_THROW(form = NewForm()) << testing::ToUtf8(row.skin);
    if (!form) continue;
    EXPECT_STREQ(form->m_szSkin, row.skin);
    EXPECT_TRUE(log.Contains(row.logged)) << testing::ToUtf8(row.logged);
    if (std::wstring(row.skin) == L"Beta") {
      EXPECT_EQ(form->m_iVirtualRadius, 130);
      EXPECT_STREQ(form->m_SkinImage[1].file, L"close.bmp");
      EXPECT_TRUE(form->Component<TControl>(L"Bevel2")->Visible.Get());
      EXPECT_EQ(form->Image(L"CloseImage")->Left.Get(), 700);
      EXPECT_TRUE(form->Image(L"CloseImage")->Visible.Get());
    }
    FreeForm();
  }
}

// A second instance ends without a window: it decodes none of the skin's
// pictures on the way.
TEST_F(MainFormSkinTest, ASecondInstanceDecodesNoPictureOfTheSkin) {
  HANDLE first = CreateMutexW(nullptr, FALSE, title_.c_str());  // the other instance's
  ASSERT_NE(first, nullptr);
  TAudioMainForm* form = NewForm();
  MSG msg;
  while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  Application->ShowMainForm = true;
  EXPECT_TRUE(form->m_bSecondInstance);
  FreeForm();  // waits for whatever it started
  CloseHandle(first);
  const std::wstring picture = tmp_.File(L"Skin\\Beta\\close.bmp");
  SpoilKeepingSizeAndTime(picture);
  EXPECT_FALSE(Loads(picture));
}

// A construction that fails while the skin's pictures are being decoded
// stops the decoding between pictures and does not wait for the rest. Every
// image key names one large picture by a path of its own, so each is decoded
// apart; RegionCut fails the construction soon after the decoding starts.
TEST_F(MainFormSkinTest, AFailedConstructionStopsTheDecodingOfThePictures) {
  tmp_.Write(L"AudioConfig.cfg",
             testing::ToUtf8(L"[Install]\r\nInstallAppTitle=" + title_ +
                             L"\r\nInstallFolderName=VelSkinTestProfiles\r\n[Skin]\r\nSkinFolderName=Skin\r\n"
                             L"RegionCut=x\r\n[Simple]\r\nEnable=0\r\n[Version]\r\nOldVersion=0\r\nDefaultIni=0\r\n"));
  const int side = 400;
  std::vector<uint8_t> rgba(size_t(side) * side * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 7 + i / 1601);
  tmp_.Write(L"Skin\\Beta\\big.png", vel::testing::EncodeRgbaPng(side, side, rgba));
  // Each section once, with the numbers a skin cannot do without.
  std::vector<std::pair<std::wstring, std::wstring>> sections = {
      {L"EQ", L"EQSlider=184,120\r\n"},
      {L"Mic", L"MicSlider=150,200\r\nMicProgressLength=100\r\n"},
      {L"Virtual7ch1", L"VirtualCenter=386,264,130\r\n"},
      {L"Main", L"BevelLine=0\r\n"}};
  std::vector<std::wstring> spellings;
  for (size_t k = 0; k < kSkinKeyCount; ++k) {
    const SkinKeyDef& def = kSkinKeys[k];
    if (def.kind != SkinKeyKind::Image) continue;
    auto it = std::find_if(sections.begin(), sections.end(), [&](const auto& s) { return s.first == def.section; });
    if (it == sections.end()) it = sections.insert(sections.end(), {def.section, L""});
    const std::wstring file = L"d" + std::to_wstring(k) + L"\\..\\big.png";
    it->second += std::wstring(def.key) + L"=" + file + L"\r\n";
    spellings.push_back(tmp_.File(L"Skin\\Beta\\" + file));
  }
  std::wstring settings;
  for (const auto& [name, keys] : sections) settings += L"[" + name + L"]\r\n" + keys;
  tmp_.Write(L"Skin\\Beta\\SkinSetting.ini", testing::ToUtf8(settings));

  EXPECT_THROW(NewForm(), EConvertError);
  SpoilKeepingSizeAndTime(tmp_.File(L"Skin\\Beta\\big.png"));
  int decoded = 0;
  for (const std::wstring& path : spellings) decoded += Loads(path) ? 1 : 0;
  EXPECT_LT(decoded, int(spellings.size()) / 4) << decoded << " of " << spellings.size() << " decoded";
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
  testing::LogCapture log;
  EXPECT_THROW(NewForm(), EConvertError);  // the decoding thread has ended by then
  EXPECT_TRUE(boxes_.Boxes().empty());
  const std::vector<std::wstring> lines = log.Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::wstring& line) { return line.find(L"skin not loaded") != std::wstring::npos; }),
            1);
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
