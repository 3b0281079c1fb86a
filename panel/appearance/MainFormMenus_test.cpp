// The tray menu's Language and Skin sub-menus on the whole main window: what
// they list and check at start, what a pick switches and writes, and the
// speakers following the new skin's circle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "device/DeviceRecordPacking.h"

#include "panel/surround/Surround.h"
#include "panel/tray/PanelFolderFixture.h"
#include "ui/StdWinCtrls.h"
#include "ui/SysUtils.h"

namespace vel::panel {
namespace {

using ::testing::ElementsAre;
using traytest::PanelFolderTest;

class LanguageSkinMenus : public PanelFolderTest {};

TEST_F(LanguageSkinMenus, LanguageMenuListsFoldersWithTheirMappedCaptions) {
  WriteConfig(L"[MultiLanguageFolderMap]\r\nEnglish=English\r\n");
  WriteSkin(L"Test");
  WriteLanguage(L"English");
  WriteLanguage(L"German");
  WriteUserConfig(L"German", L"Test");
  EXPECT_THAT(Captions(L"LanguageMenu"), ElementsAre(L"English", L""));
  EXPECT_THAT(Form().Component<TListBox>(L"ListBoxLanguageMap")->Items.List(), ElementsAre(L"English", L"German"));
  EXPECT_EQ(Form().m_iLanguageCount, 2);
  EXPECT_EQ(Checked(L"LanguageMenu"), 1);
  EXPECT_TRUE(Journaled(L"LoadLanguage(German)"));
}

// A choice that is empty or names no listed folder means the first folder:
// it is checked and it is the one loaded.
TEST_F(LanguageSkinMenus, UnlistedChoiceChecksAndLoadsTheFirstFolder) {
  const struct {
    const wchar_t* language;
    const wchar_t* skin;
  } cases[] = {{L"Klingon", L"Gone"}, {L"", L""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::ToUtf8(c.language));
    journal_.clear();
    WriteConfig(L"");
    WriteSkin(L"Alpha");
    WriteSkin(L"Beta");
    WriteLanguage(L"Deutsch");
    WriteLanguage(L"English");
    WriteUserConfig(c.language, c.skin);
    EXPECT_EQ(Checked(L"LanguageMenu"), 0);
    EXPECT_EQ(Checked(L"SkinMenu"), 0);
    EXPECT_STREQ(Form().m_szLanguage, L"Deutsch");
    EXPECT_STREQ(Form().m_szSkin, L"Alpha");
    EXPECT_TRUE(Journaled(L"LoadLanguage(Deutsch)"));
    EXPECT_TRUE(Journaled(L"LoadSkinSettings(Alpha)"));
    form_->Free();
    form_ = nullptr;
  }
}

// A stored skin that is gone, or none: the first skin listed for the
// screen's resolution folder, which the session keeps for skins and
// languages alike (not the top-level layout of the smallest screens).
TEST_F(LanguageSkinMenus, AGoneSkinGivesTheFirstSkinOfTheScreensResolutionFolder) {
  MainFormEnv().screenArea = [] { return 1920LL * 1080; };  // the 1366x768 folder
  for (const wchar_t* stored : {L"Gone", L""}) {
    SCOPED_TRACE(testing::ToUtf8(stored));
    journal_.clear();
    WriteConfig(L"");
    WriteSkin(L"Top");
    WriteSkin(L"1366x768\\Beta");
    WriteSkin(L"1366x768\\Gamma");
    WriteLanguage(L"Top");
    WriteLanguage(L"1366x768\\Wide");
    WriteUserConfig(L"", stored);
    EXPECT_STREQ(Form().m_szResolutionFolder, L"1366x768\\");
    EXPECT_STREQ(Form().m_szSkin, L"Beta");
    EXPECT_THAT(Captions(L"SkinMenu"), ElementsAre(L"Beta", L"Gamma"));
    EXPECT_EQ(Checked(L"SkinMenu"), 0);
    EXPECT_TRUE(Journaled(L"LoadSkinSettings(Beta)"));
    EXPECT_STREQ(Form().m_szLanguage, L"Wide");
    form_->Free();
    form_ = nullptr;
  }
}

TEST_F(LanguageSkinMenus, NoLanguageFolderLeavesTheMenuEmpty) {
  WriteConfig(L"");
  WriteSkin(L"Test");
  EXPECT_EQ(Menu(L"LanguageMenu").Count(), 0);
  EXPECT_EQ(Form().m_iLanguageCount, 0);
  EXPECT_STREQ(Form().m_szLanguage, L"");
}

// The folder picked is the item's own, also when two share a caption.
TEST_F(LanguageSkinMenus, PickingALanguageLoadsItsFolderAndWritesTheChoice) {
  WriteConfig(L"");
  WriteSkin(L"Test");
  WriteLanguage(L"First");
  WriteLanguage(L"Second");
  WriteUserConfig(L"First", L"Test");
  Form();
  EXPECT_THAT(Captions(L"LanguageMenu"), ElementsAre(L"", L""));
  journal_.clear();
  Choose(Menu(L"LanguageMenu").Items(1));
  EXPECT_STREQ(Form().m_szLanguage, L"Second");
  EXPECT_EQ(Checked(L"LanguageMenu"), 1);
  EXPECT_THAT(journal_, ElementsAre(L"LoadLanguage(Second)", L"ApplyLanguageTexts()", L"ShowPage(1)",
                                    L"WriteUserDefaults(Second,Test)"));
  EXPECT_EQ(UserValue(L"Language", L"DefaultLanguage"), L"Second");
  EXPECT_EQ(UserValue(L"Skin", L"DefaultSkin"), L"Test");
}

// Without the per-user file the choice lasts for this run: no file appears.
TEST_F(LanguageSkinMenus, WithoutThePerUserFileNothingIsWritten) {
  WriteConfig(L"");
  WriteSkin(L"Test");
  WriteSkin(L"Other");
  WriteLanguage(L"English");
  Choose(Menu(L"SkinMenu").Items(0));
  EXPECT_STREQ(Form().m_szSkin, L"Other");
  EXPECT_EQ(GetFileAttributesW(UserConfig().c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW((tmp_.Path() + L"AppData\\" + user_).c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(LanguageSkinMenus, PickingASkinReloadsInOrderAndWritesTheChoice) {
  WriteConfig(L"");
  WriteSkin(L"Dark & Light");
  WriteSkin(L"Test");
  WriteLanguage(L"English");
  WriteUserConfig(L"English", L"Test");
  EXPECT_THAT(Captions(L"SkinMenu"), ElementsAre(L"Dark && Light", L"Test"));
  EXPECT_EQ(Checked(L"SkinMenu"), 1);
  journal_.clear();
  Choose(Menu(L"SkinMenu").Items(0));
  EXPECT_STREQ(Form().m_szSkin, L"Dark & Light");
  EXPECT_EQ(Checked(L"SkinMenu"), 0);
  std::vector<std::wstring> steps;
  for (const std::wstring& call : journal_)
    for (const wchar_t* step : {L"LoadSkinSettings(", L"ApplySkin(", L"ApplyLanguageTexts(", L"ShowPage(",
                                L"RefreshMic(", L"WriteUserDefaults("})
      if (call.rfind(step, 0) == 0) steps.push_back(call);
  EXPECT_THAT(steps, ElementsAre(L"LoadSkinSettings(Dark & Light)", L"ApplySkin()", L"ApplyLanguageTexts()",
                                 L"ShowPage(1)", L"RefreshMic()",
                                 L"WriteUserDefaults(English,Dark & Light)"));
  EXPECT_EQ(UserValue(L"Skin", L"DefaultSkin"), L"Dark & Light");
}

// A skin that cannot be loaded leaves the skin in use, its check mark and
// the user's file as they were; the error goes to the application's handler.
TEST_F(LanguageSkinMenus, ASkinThatFailsToLoadKeepsThePreviousOne) {
  WriteConfig(L"");
  WriteSkin(L"Test");
  tmp_.Write(prog_ + L"Skin\\Broken\\readme.txt", "no settings here");
  WriteLanguage(L"English");
  WriteUserConfig(L"English", L"Test");
  EXPECT_THAT(Captions(L"SkinMenu"), ElementsAre(L"Broken", L"Test"));
  std::wstring reported;
  auto previous = vel::SetErrorHandler([&](const std::wstring& message) { reported = message; });
  Choose(Menu(L"SkinMenu").Items(0));
  vel::SetErrorHandler(previous);
  EXPECT_FALSE(reported.empty());
  EXPECT_STREQ(Form().m_szSkin, L"Test");
  EXPECT_EQ(Checked(L"SkinMenu"), 1);
  EXPECT_EQ(UserValue(L"Skin", L"DefaultSkin"), L"Test");
}

// Each speaker stands at its stored angle, at its distance scaled by the
// new radius over the old, from the new centre; the scaled distance is kept.
TEST_F(LanguageSkinMenus, SpeakersFollowTheNewSkinsRadius) {
  const struct {
    int from, to;
    double factor;
  } cases[] = {{100, 150, 1.5}, {0, 150, 1.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    WriteConfig(L"");
    WriteSkin(L"A", c.from);
    WriteSkin(L"B", c.to);
    WriteUserConfig(L"", L"A");
    TAudioMainForm& form = Form();
    for (int i = 0; i < kSpeakerCount; ++i) form.m_Speakers[i] = SpeakerPolarRecord{float(i * 45), 40.0 + i};
    Choose(Menu(L"SkinMenu").Items(1));
    ASSERT_STREQ(form.m_szSkin, L"B");
    const wchar_t* images[kSpeakerCount] = {L"VirtualLImage",  L"VirtualRImage",  L"VirtualCImage",
                                            L"VirtualSUBImage", L"VirtualLSImage", L"VirtualRSImage",
                                            L"VirtualLBImage", L"VirtualRBImage"};
    for (int i = 0; i < kSpeakerCount; ++i) {
      EXPECT_DOUBLE_EQ(form.m_Speakers[i].radius, (40.0 + i) * c.factor) << i;
      EXPECT_FLOAT_EQ(form.m_Speakers[i].angle, float(i * 45)) << i;
      POINT expected = PointOnCircle(386, 264, float(i * 45), (40.0 + i) * c.factor);
      TImage* image = form.Image(images[i]);
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->Left.Get(), expected.x) << i;
      EXPECT_EQ(image->Top.Get(), expected.y) << i;
    }
    form_->Free();
    form_ = nullptr;
  }
}

// A skin change places the current preset's sliders on the new skin's travel
// (top 100, 200 pixels) and shows its gains, whatever the skin before showed.
TEST_F(LanguageSkinMenus, ASkinChangeShowsTheCurrentPresetOnTheNewTravel) {
  WriteConfig(L"");
  WriteSkin(L"A");  // travel from 184, 120 pixels
  tmp_.Write(prog_ + L"Skin\\B\\SkinSetting.ini",
             "[EQ]\r\nEQSlider=100,200\r\n[Mic]\r\nMicSlider=150,200\r\nMicProgressLength=100\r\n"
             "[Virtual7ch1]\r\nVirtualCenter=386,264,130\r\n[Main]\r\nBevelLine=0\r\n");
  WriteUserConfig(L"", L"A");
  TAudioMainForm& form = Form();
  EqBandRecord preset = form.m_EQRecord;
  const uint16_t gains[5] = {0x9FF, 0x400, 0x200, 0x400, 0x400};
  std::copy(gains, gains + 5, preset.gain);
  ASSERT_EQ(PackEqRecord(form.m_RegisterShadow, preset, 0x110), 0);
  form.m_iEQPreset = 2;  // chosen; the sliders still show preset 1 on skin A
  Choose(Menu(L"SkinMenu").Items(1));
  ASSERT_STREQ(form.m_szSkin, L"B");
  const struct {
    const wchar_t* band;
    int top;
    const wchar_t* value;
  } bands[] = {{L"EQ60Hz", 100, L"9ff"}, {L"EQ300Hz", 200, L"400"}, {L"EQ1200Hz", 300, L"200"}};
  for (const auto& b : bands) {
    SCOPED_TRACE(testing::ToUtf8(b.band));
    EXPECT_EQ(form.Image((std::wstring(b.band) + L"SliderImage").c_str())->Top.Get(), b.top);
    EXPECT_EQ(form.Label((std::wstring(b.band) + L"ValueLabel").c_str())->Caption.Get(), b.value);
  }
}

}  // namespace
}  // namespace vel::panel
