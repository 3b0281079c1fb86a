// The user's saved language and skin, and the language used without one.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "panel/appearance/SkinFolders.h"
#include "panel/appearance/UserDefaults.h"
#include "support/FolderListing.h"
#include "support/testing/TestSupport.h"

namespace vel::panel {
namespace {

using testing::ToAnsi;

// APPDATA pointed at a temporary folder for the test's lifetime.
class UserDefaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::wstring appData = tmp_.Path() + L"AppData";
    CreateDirectoryW(appData.c_str(), nullptr);
    appData_ = std::make_unique<testing::ScopedEnvironmentVariable>(L"APPDATA", appData.c_str());
  }
  void TearDown() override { appData_.reset(); }

  void WriteUserFile(const std::wstring& text) {
    tmp_.Write(L"AppData\\VelProfiles\\AudioConfig.cfg", testing::ToUtf8(text));
  }

  testing::TempFolder tmp_;
  std::unique_ptr<testing::ScopedEnvironmentVariable> appData_;
};

TEST_F(UserDefaultsTest, ReadsBothNamesFromThePerUserFile) {
  EXPECT_EQ(UserDefaultsPath(L"VelProfiles"), ToAnsi(tmp_.Path() + L"AppData\\VelProfiles\\AudioConfig.cfg"));
  WriteUserFile(L"[Language]\r\nDefaultLanguage=English\r\n[Skin]\r\nDefaultSkin=Ember\r\n");
  wchar_t language[128] = L"before", skin[128] = L"before";
  ReadUserDefaultsFrom(L"VelProfiles", language, skin);
  EXPECT_STREQ(language, L"English");
  EXPECT_STREQ(skin, L"Ember");

  // A missing key gives an empty name.
  WriteUserFile(L"[Skin]\r\nDefaultSkin=Graphite\r\n");
  ReadUserDefaultsFrom(L"VelProfiles", language, skin);
  EXPECT_STREQ(language, L"");
  EXPECT_STREQ(skin, L"Graphite");
}

TEST_F(UserDefaultsTest, WithoutThePerUserFileNothingChangesAndNothingIsCreated) {
  wchar_t language[128] = L"kept", skin[128] = L"";
  ReadUserDefaultsFrom(L"VelProfiles", language, skin);
  EXPECT_STREQ(language, L"kept");
  EXPECT_STREQ(skin, L"");
  EXPECT_EQ(GetFileAttributesW((tmp_.Path() + L"AppData\\VelProfiles").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(UserDefaultsTest, LongNamesAreCutToTheirBuffers) {
  WriteUserFile(L"[Language]\r\nDefaultLanguage=" + std::wstring(200, L'L') + L"\r\n");
  struct {
    wchar_t language[128];
    wchar_t guard[4];
  } g;
  std::wmemset(g.guard, L'#', 4);
  wchar_t skin[128] = {};
  ReadUserDefaultsFrom(L"VelProfiles", g.language, skin);
  EXPECT_EQ(std::wstring(g.language), std::wstring(127, L'L'));
  for (wchar_t c : g.guard) EXPECT_EQ(c, L'#');
}

TEST_F(UserDefaultsTest, FirstListedLanguageFolderWhenNoneIsChosen) {
  // Folders listed by name without regard to case; resolution folders hold no Language.ini of their own.
  for (const wchar_t* name : {L"Prog\\Language\\English\\Language.ini", L"Prog\\Language\\deutsch\\Language.ini",
                              L"Prog\\Language\\1366x768\\English\\Language.ini",
                              L"Prog\\Language\\1366x768\\Espanol\\Language.ini"})
    tmp_.Write(name, "[Main]\r\n");
  tmp_.Write(L"Prog\\Language\\Alpha.txt", "not a folder");
  const std::string exeDir = ToAnsi(tmp_.Path() + L"Prog\\");

  EXPECT_EQ(ListSubFolders(tmp_.Path() + L"Prog\\Language\\"),
            (std::vector<std::wstring>{L"1366x768", L"deutsch", L"English"}));
  EXPECT_EQ(FirstLanguageFolder(exeDir, L"Language", L""), L"deutsch");
  EXPECT_EQ(FirstLanguageFolder(exeDir, L"Language", L"1366x768\\"), L"English");
  EXPECT_EQ(FirstLanguageFolder(exeDir, L"Language", L"960x540\\"), L"");

  testing::LogCapture log;
  wchar_t language[128] = {};
  EXPECT_TRUE(UseFirstLanguageWhenNoneChosen(exeDir, L"Language", L"", language));
  EXPECT_STREQ(language, L"deutsch");
  EXPECT_TRUE(log.Contains(L"using the first language folder: deutsch"));

  // A chosen language stays, listed or not.
  wchar_t chosen[128] = L"Klingon";
  EXPECT_FALSE(UseFirstLanguageWhenNoneChosen(exeDir, L"Language", L"", chosen));
  EXPECT_STREQ(chosen, L"Klingon");

  // No folder at all: still no language, and a log line says so.
  wchar_t none[128] = {};
  EXPECT_FALSE(UseFirstLanguageWhenNoneChosen(exeDir, L"NoLanguages", L"", none));
  EXPECT_STREQ(none, L"");
  EXPECT_TRUE(log.Contains(L"no language folder found"));
}

// The skin and the language fallbacks take their first folder from one
// listing: names that sort differently character by character ("a-c" before
// "ab") and by the user's collation (which passes over the hyphen) still
// give both the same first folder.
TEST_F(UserDefaultsTest, SkinAndLanguageFallbacksListFoldersAlike) {
  for (const wchar_t* name : {L"a-c", L"ab", L"B_x", L"b"}) {
    tmp_.Write(std::wstring(L"Prog\\Skin\\") + name + L"\\SkinSetting.ini", "[Main]\r\n");
    tmp_.Write(std::wstring(L"Prog\\Language\\") + name + L"\\Language.ini", "[Main]\r\n");
  }
  const std::string exeDir = ToAnsi(tmp_.Path() + L"Prog\\");
  const std::vector<std::wstring> listed = ListSubFolders(tmp_.Path() + L"Prog\\Skin\\");
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(listed.front(), L"ab");  // where a character-by-character order would put "a-c"
  EXPECT_EQ(FirstSkinFolder(exeDir, L"Skin", L""), listed.front());
  EXPECT_EQ(FirstLanguageFolder(exeDir, L"Language", L""), listed.front());
}

}  // namespace
}  // namespace vel::panel
