// The one rule for the language and skin the window starts with, over real
// folder trees.
#include "panel/appearance/FolderChoice.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <string>
#include <vector>

#include "support/FolderListing.h"
#include "support/testing/TestSupport.h"

namespace vel::panel {
namespace {

TEST(ChosenFolder, TheStoredNameWhenItHoldsItsFileElseTheFirstFolder) {
  // Folders listed by name without regard to case; resolution folders hold no Language.ini of their own.
  testing::TempFolder tmp;
  for (const wchar_t* name : {L"Language\\English\\Language.ini", L"Language\\deutsch\\Language.ini",
                              L"Language\\1366x768\\English\\Language.ini",
                              L"Language\\1366x768\\Espanol\\Language.ini",
                              L"Language\\Klingon\\readme.txt"})
    tmp.Write(name, "[Main]\r\n");
  tmp.Write(L"Language\\Alpha.txt", "not a folder");
  const std::wstring top = tmp.Path() + L"Language\\";
  const std::wstring res = top + L"1366x768\\";

  EXPECT_EQ(ListSubFolders(top), (std::vector<std::wstring>{L"1366x768", L"deutsch", L"English", L"Klingon"}));
  struct Row {
    std::vector<std::wstring> trees;
    const wchar_t* stored;
    const wchar_t* fileName;
    const wchar_t* chosen;
  } rows[] = {
      // No stored name: the first folder holding the file, trees in order.
      {{top}, L"", L"Language.ini", L"deutsch"},
      {{res}, L"", L"Language.ini", L"English"},
      {{top + L"960x540\\"}, L"", L"Language.ini", L""},
      // A stored name that holds its file stands, in any of the trees.
      {{res, top}, L"deutsch", L"Language.ini", L"deutsch"},
      // One listed nowhere does not.
      {{res, top}, L"Vulcan", L"Language.ini", L"English"},
      // A stored folder that holds no file of its own counts as not listed.
      {{res, top}, L"Klingon", L"Language.ini", L"English"},
      // Names are compared without regard to case; the listed spelling is kept.
      {{res, top}, L"DEUTSCH", L"Language.ini", L"deutsch"},
      {{res, top}, L"espanol", L"Language.ini", L"Espanol"},
      // Without the file anywhere: the first folder listed.
      {{top}, L"", L"SkinSetting.ini", L"1366x768"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(ChosenFolder(row.trees, row.stored, row.fileName), row.chosen)
        << "stored \"" << testing::ToUtf8(row.stored) << "\" in " << testing::ToUtf8(row.trees.front());

  // What the window keeps, with the line that says why.
  testing::LogCapture log;
  const struct {
    const wchar_t* stored;
    const wchar_t* kept;
    const wchar_t* line;
  } uses[] = {
      {L"", L"deutsch", L"language: no user choice, using deutsch"},
      {L"Vulcan", L"deutsch", L"language \"Vulcan\" is not listed, using deutsch"},
      {L"Klingon", L"deutsch", L"language \"Klingon\" holds no Language.ini, using deutsch"},
      {L"ENGLISH", L"English", L"language \"ENGLISH\" is listed as English"},
  };
  for (const auto& use : uses) {
    wchar_t language[128] = {};
    wcscpy(language, use.stored);
    UseChosenFolder({top}, L"Language.ini", L"language", language);
    EXPECT_STREQ(language, use.kept);
    EXPECT_TRUE(log.Contains(use.line)) << testing::ToUtf8(use.line);
  }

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
