// The one rule for the language and skin in use, over real folder trees.
#include "panel/appearance/FolderMenus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/FolderListing.h"
#include "support/testing/TestSupport.h"

namespace vel::panel {
namespace {

TEST(ChosenFolder, TheStoredNameWhenListedElseTheFirstFolder) {
  // Folders listed by name without regard to case; resolution folders hold no Language.ini of their own.
  testing::TempFolder tmp;
  for (const wchar_t* name : {L"Language\\English\\Language.ini", L"Language\\deutsch\\Language.ini",
                              L"Language\\1366x768\\English\\Language.ini",
                              L"Language\\1366x768\\Espanol\\Language.ini"})
    tmp.Write(name, "[Main]\r\n");
  tmp.Write(L"Language\\Alpha.txt", "not a folder");
  const std::wstring top = tmp.Path() + L"Language\\";

  EXPECT_EQ(ListSubFolders(top), (std::vector<std::wstring>{L"1366x768", L"deutsch", L"English"}));
  EXPECT_EQ(ChosenFolder({top}, L"", L"Language.ini"), L"deutsch");
  EXPECT_EQ(ChosenFolder({top + L"1366x768\\"}, L"", L"Language.ini"), L"English");
  EXPECT_EQ(ChosenFolder({top + L"960x540\\"}, L"", L"Language.ini"), L"");
  // A listed name stands, in any of the trees; one listed nowhere does not.
  EXPECT_EQ(ChosenFolder({top + L"1366x768\\", top}, L"deutsch", L"Language.ini"), L"deutsch");
  EXPECT_EQ(ChosenFolder({top + L"1366x768\\", top}, L"Klingon", L"Language.ini"), L"English");
  // Without the file anywhere: the first folder listed.
  EXPECT_EQ(ChosenFolder({top}, L"", L"SkinSetting.ini"), L"1366x768");

  testing::LogCapture log;
  wchar_t language[128] = {};
  UseChosenFolder({top}, L"Language.ini", L"language", language);
  EXPECT_STREQ(language, L"deutsch");
  EXPECT_TRUE(log.Contains(L"language: no user choice, using deutsch"));

  wchar_t gone[128] = L"Klingon";
  UseChosenFolder({top}, L"Language.ini", L"language", gone);
  EXPECT_STREQ(gone, L"deutsch");
  EXPECT_TRUE(log.Contains(L"language \"Klingon\" is not listed, using deutsch"));

  // No folder at all: still no language, and a log line says so.
  wchar_t none[128] = {};
  UseChosenFolder({tmp.Path() + L"NoLanguages\\"}, L"Language.ini", L"language", none);
  EXPECT_STREQ(none, L"");
  EXPECT_TRUE(log.Contains(L"no language folder found"));
}

// The skin and the language take their first folder from one listing: names
// that sort differently character by character ("a-c" before "ab") and by the
// user's collation (which passes over the hyphen) still give both the same
// first folder.
TEST(ChosenFolder, SkinAndLanguageListFoldersAlike) {
  testing::TempFolder tmp;
  for (const wchar_t* name : {L"a-c", L"ab", L"B_x", L"b"}) {
    tmp.Write(std::wstring(L"Skin\\") + name + L"\\SkinSetting.ini", "[Main]\r\n");
    tmp.Write(std::wstring(L"Language\\") + name + L"\\Language.ini", "[Main]\r\n");
  }
  const std::vector<std::wstring> listed = ListSubFolders(tmp.Path() + L"Skin\\");
  ASSERT_EQ(listed.size(), 4u);
  EXPECT_EQ(listed.front(), L"ab");  // where a character-by-character order would put "a-c"
  EXPECT_EQ(ChosenFolder({tmp.Path() + L"Skin\\"}, L"", L"SkinSetting.ini"), listed.front());
  EXPECT_EQ(ChosenFolder({tmp.Path() + L"Language\\"}, L"", L"Language.ini"), listed.front());
}

}  // namespace
}  // namespace vel::panel
