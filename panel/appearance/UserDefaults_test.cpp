// The user's saved language and skin.
#include <gtest/gtest.h>

#include <windows.h>

#include <cwchar>
#include <memory>
#include <string>
#include <vector>

#include "panel/appearance/UserDefaults.h"
#include "support/testing/TestSupport.h"

namespace vel::panel {
namespace {

using testing::ToAnsi;

// APPDATA pointed at a temporary folder for the test's lifetime.
class UserDefaultsTest : public ::testing::Test {
 protected:
  // Only <tmp>\AppData is created, not VelProfiles beneath it, so a test that never calls
  // WriteUserFile runs with no per-user file.
  void SetUp() override {
    std::wstring appData = tmp_.Path() + L"AppData";
    CreateDirectoryW(appData.c_str(), nullptr);
    appData_ = std::make_unique<testing::ScopedEnvironmentVariable>(L"APPDATA", appData.c_str());
  }
  // The scoped variable is released here, before the fixture destroys tmp_.
  void TearDown() override { appData_.reset(); }

  // This relative path is the one UserDefaultsPath(L"VelProfiles") builds under the APPDATA set in
  // SetUp.
  void WriteUserFile(const std::wstring& text) {
    tmp_.Write(L"AppData\\VelProfiles\\AudioConfig.cfg", testing::ToUtf8(text));
  }

  testing::TempFolder tmp_;
  std::unique_ptr<testing::ScopedEnvironmentVariable> appData_;
};

TEST_F(UserDefaultsTest, ReadsBothNamesFromThePerUserFile) {
  EXPECT_EQ(UserDefaultsPath(L"VelProfiles"), ToAnsi(tmp_.Path() + L"AppData\\VelProfiles\\AudioConfig.cfg"));
  WriteUserFile(L"[Language]\r\nDefaultLanguage=English\r\n[Skin]\r\nDefaultSkin=Ember\r\n");
  // Both buffers start non-empty, so the expectations prove the read overwrote them.
  wchar_t language[128] = L"before", skin[128] = L"before";
  ReadUserDefaultsFrom(L"VelProfiles", language, skin);
  EXPECT_STREQ(language, L"English");
  EXPECT_STREQ(skin, L"Ember");

  // A missing key gives an empty name.
  WriteUserFile(L"[Skin]\r\nDefaultSkin=Graphite\r\n");
  // language held "English" before this read; with no [Language] key it must now be empty, not
  // kept.
  ReadUserDefaultsFrom(L"VelProfiles", language, skin);
  EXPECT_STREQ(language, L"");
  EXPECT_STREQ(skin, L"Graphite");
}

TEST_F(UserDefaultsTest, WithoutThePerUserFileNothingChangesAndNothingIsCreated) {
  // "kept" shows that a missing file leaves the buffers untouched.
  wchar_t language[128] = L"kept", skin[128] = L"";
  ReadUserDefaultsFrom(L"VelProfiles", language, skin);
  EXPECT_STREQ(language, L"kept");
  EXPECT_STREQ(skin, L"");
  // Reading must not create the profile folder.
  EXPECT_EQ(GetFileAttributesW((tmp_.Path() + L"AppData\\VelProfiles").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(UserDefaultsTest, LongNamesAreCutToTheirBuffers) {
  WriteUserFile(L"[Language]\r\nDefaultLanguage=" + std::wstring(200, L'L') + L"\r\n");
  // guard sits directly after the 128-character language buffer, so any write past its end would
  // overwrite the '#' marks.
  struct {
    wchar_t language[128];
    wchar_t guard[4];
  } g;
  std::wmemset(g.guard, L'#', 4);
  wchar_t skin[128] = {};
  ReadUserDefaultsFrom(L"VelProfiles", g.language, skin);
  // 200 characters in the file come back as 127 plus the terminator.
  EXPECT_EQ(std::wstring(g.language), std::wstring(127, L'L'));
  for (wchar_t c : g.guard) EXPECT_EQ(c, L'#');
}

}  // namespace
}  // namespace vel::panel
