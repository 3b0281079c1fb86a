/*
 * Tests the start-up rules through their injected inputs: a recording file test and real files
 * through CheckFileExists for the resolution folder, a table of platform cases, fake version calls
 * that accept only the plain record or nothing, the three registered names, and edge cases of
 * number and folder reading.
 */
#include "panel/MainFormRules.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/testing/TestSupport.h"

namespace vel::panel {
namespace {

TEST(ResolutionFolder, FallsBackToTopLevelWhenSkinHasNoSettingsThere) {
  std::vector<std::string> asked;
  // Only the skin's top-level settings exist, so any resolution folder must be dropped.
  auto onlyTopLevel = [&](const std::string& path) {
    asked.push_back(path);
    return path == "C:\\P\\Skin\\Blue\\SkinSetting.ini" ? 1 : 0;
  };
  EXPECT_EQ(ChooseResolutionFolder(1920 * 1200, "C:\\P\\", L"Skin", L"Blue", onlyTopLevel), L"");
  // One path is asked: the resolution folder's, never the top level's.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0], "C:\\P\\Skin\\1920x1080\\Blue\\SkinSetting.ini");

  auto both = [](const std::string&) { return 1; };
  // When every file exists, the folder chosen for a 1920x1200 area is kept as it is, with its
  // trailing backslash.
  EXPECT_EQ(ChooseResolutionFolder(1920 * 1200, "C:\\P\\", L"Skin", L"Blue", both), L"1920x1080\\");
  // A small screen has no resolution folder to lose.
  EXPECT_EQ(ChooseResolutionFolder(800 * 600, "C:\\P\\", L"Skin", L"Blue", onlyTopLevel), L"");
}

TEST(ResolutionFolder, RealFilesThroughCheckFileExists) {
  testing::TempFolder tmp;
  // Blue exists only at the top level and Red only under 1366x768.
  tmp.Write(L"Skin\\Blue\\SkinSetting.ini", "[Main]\r\n");
  tmp.Write(L"Skin\\1366x768\\Red\\SkinSetting.ini", "[Main]\r\n");
  std::string exeDir = ToSystemCodePage(tmp.Path());
  EXPECT_EQ(ChooseResolutionFolder(1920 * 1080, exeDir, L"Skin", L"Blue", CheckFileExists), L"");
  // The expected result shows a 1920x1080 area choosing the 1366x768 folder, which Red has.
  EXPECT_EQ(ChooseResolutionFolder(1920 * 1080, exeDir, L"Skin", L"Red", CheckFileExists), L"1366x768\\");
}

TEST(WindowsVersionCode, Table) {
  struct Case {
    DWORD platform, major, minor;
    BYTE code;
  } cases[] = {
      {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 1}, {VER_PLATFORM_WIN32_WINDOWS, 4, 90, 3},
      {VER_PLATFORM_WIN32_WINDOWS, 4, 0, 0},  {VER_PLATFORM_WIN32_NT, 5, 0, 2},
      {VER_PLATFORM_WIN32_NT, 5, 1, 4},       {VER_PLATFORM_WIN32_NT, 5, 2, 0},
      {VER_PLATFORM_WIN32_NT, 4, 0, 0},       {VER_PLATFORM_WIN32_NT, 6, 0, 6},
      {VER_PLATFORM_WIN32_NT, 6, 3, 6},       {VER_PLATFORM_WIN32_NT, 10, 0, 6},
      {VER_PLATFORM_WIN32s, 5, 1, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VersionCodeFor(c.platform, c.major, c.minor), c.code) << c.platform << " " << c.major << "." << c.minor;
}

TEST(WindowsVersionCode, RetriesWithPlainRecordThenGivesUp) {
  std::vector<DWORD> sizes;
  auto plainOnly = [&](OSVERSIONINFOW* info) -> BOOL {
    sizes.push_back(info->dwOSVersionInfoSize);
    // Any size but 276, sizeof(OSVERSIONINFOW), fails, which forces the retry with the plain
    // record.
    if (info->dwOSVersionInfoSize != 276) return FALSE;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->dwMajorVersion = 5;
    info->dwMinorVersion = 1;
    return TRUE;
  };
  EXPECT_EQ(GetWindowsVersionCode(plainOnly), 4);
  // The sizes show the order: the extended record first, then the plain one.
  EXPECT_EQ(sizes, (std::vector<DWORD>{284, 276}));

  sizes.clear();
  auto never = [&](OSVERSIONINFOW* info) -> BOOL {
    sizes.push_back(info->dwOSVersionInfoSize);
    return FALSE;
  };
  EXPECT_EQ(GetWindowsVersionCode(never), 0);
  // After two failed calls it gives up and returns 0, with no third try.
  EXPECT_EQ(sizes.size(), 2u);
  // The real system answers; Wine reports an NT version.
  EXPECT_NE(GetWindowsVersionCode(), 0);
}

TEST(RegisteredMessages, SameIdsAsRegisteringByName) {
  PanelMessageIds ids = RegisterPanelMessages();
  EXPECT_EQ(ids.appExit, RegisterWindowMessageW(L"WM_NRX47xxAPP_EXIT"));
  EXPECT_EQ(ids.effectExit, RegisterWindowMessageW(L"WM_AUDIO_EFFECT_EXIT"));
  EXPECT_EQ(ids.exitResume, RegisterWindowMessageW(L"WM_APP_EXIT_RESUME"));
  // RegisterWindowMessageW ids start at 0xC000, so a real registration cannot return 0, the
  // struct's default.
  EXPECT_GE(ids.appExit, 0xC000u);
  EXPECT_NE(ids.appExit, ids.exitResume);
}

TEST(LenientInt, LeadingDigitsOnly) {
  struct Case {
    const wchar_t* text;
    int value;
  } cases[] = {{L"1", 1}, {L"  42abc", 42}, {L"-7", -7}, {L"+3", 3}, {L"", 0}, {L"x1", 0},
               {L"0x10", 0}, {L"99999999999", 2147483647}, {L"-99999999999", -2147483647 - 1}};
  // "0x10" reads 0 because reading stops at the x, and the two long digit runs end at INT_MAX and
  // INT_MIN.
  for (const Case& c : cases) EXPECT_EQ(LenientInt(c.text), c.value) << testing::ToUtf8(c.text);
}

TEST(ExeFolderOf, KeepsTrailingBackslash) {
  EXPECT_EQ(ExeFolderOf(L"C:\\Program Files\\NRX\\velpanel.exe"), "C:\\Program Files\\NRX\\");
  // A bare file name has no separator, so the folder is empty.
  EXPECT_EQ(ExeFolderOf(L"velpanel.exe"), "");
}

}  // namespace
}  // namespace vel::panel
