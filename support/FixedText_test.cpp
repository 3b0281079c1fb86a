// Text in fixed buffers, and the one test of a file.
#include "support/FixedText.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "support/FolderListing.h"
#include "support/IniValues.h"
#include "support/testing/TestSupport.h"

namespace vel {
namespace {

TEST(ThroughBuffer, KeepsAtMostSizeMinusOneCharacters) {
  std::wstring thirtyOne(31, L'a');
  EXPECT_EQ(ThroughBuffer(thirtyOne, 32), thirtyOne);
  EXPECT_EQ(ThroughBuffer(thirtyOne + L"bc", 32), thirtyOne);
  EXPECT_EQ(ThroughBuffer(L"", 32), L"");
}

// The buffer holds the text cut before its last character, ends it and is
// clear behind it; the result says whether the whole text fitted.
TEST(CopyBounded, CutsEndsAndClearsTheRest) {
  const struct {
    const char* name;
    std::wstring text;
    const wchar_t* kept;
    bool whole;
  } cases[] = {
      {"short", L"ab", L"ab", true},
      {"exactly fits", L"abcde", L"abcde", true},
      {"one too many", L"abcdef", L"abcde", false},
      {"empty", L"", L"", true},
      {"NUL inside", std::wstring(L"ab\0cd", 5), L"ab", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    wchar_t buffer[6];
    std::wmemset(buffer, L'#', 6);
    EXPECT_EQ(CopyBounded(buffer, c.text), c.whole);
    EXPECT_STREQ(buffer, c.kept);
    for (size_t i = std::wcslen(c.kept); i < 6; ++i) EXPECT_EQ(buffer[i], L'\0') << i;
  }
  wchar_t untouched = L'#';
  EXPECT_FALSE(CopyBounded(&untouched, 0, L"a"));
  EXPECT_EQ(untouched, L'#');
}

TEST(CheckFileExists, FilesOnlyNotFolders) {
  testing::TempFolder tmp;
  tmp.Write(L"a\\b.ini", "x");
  EXPECT_EQ(CheckFileExists(ToSystemCodePage(tmp.File(L"a\\b.ini"))), 1);
  EXPECT_EQ(CheckFileExists(ToSystemCodePage(tmp.File(L"a"))), 0);
  EXPECT_EQ(CheckFileExists(ToSystemCodePage(tmp.File(L"a\\missing.ini"))), 0);
  EXPECT_EQ(CheckFileExists(""), 0);
  EXPECT_TRUE(IsPlainFile(tmp.File(L"a\\b.ini")));
  EXPECT_FALSE(IsPlainFile(tmp.File(L"a")));
}

}  // namespace
}  // namespace vel
