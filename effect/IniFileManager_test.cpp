/*
 * Checks CIniFileManager against real behaviour. A table of split cases compares both the returned
 * count and the stored items, and a temporary INI file covers writing, reading, the
 * 1,023-character cut, missing keys and files, and the file test.
 */
#include "effect/IniFileManager.h"

#include <gtest/gtest.h>

#include "effect/EffectTestFiles.h"
#include "support/testing/TestSupport.h"

namespace {

using Items = std::vector<std::wstring>;

TEST(IniFileManager, SplitsAtEveryComma) {
  struct Case {
    std::wstring text;
    int count;
    Items stored;  // with room for three items
  } cases[] = {
      {L"", 0, {}},
      {L"a", 1, {L"a"}},
      {L",,", 3, {L"", L"", L""}},
      {L"a,", 2, {L"a", L""}},
      {L" a , b", 2, {L" a ", L" b"}},
      {L"\"x,y\",z", 2, {L"x,y", L"z"}},
      {L"\"say \"\"hi\"\"\"", 1, {L"say \"hi\""}},
      {L"1,2,3,4,5", 5, {L"1", L"2", L"3"}},
  };
  CIniFileManager ini;
  for (const Case& c : cases) {
    std::wstring items[3];
    EXPECT_EQ(ini.Split(c.text, items, 3), c.count) << vel::testing::ToUtf8(c.text);
    // Only min(count, 3) slots were written, so the comparison covers just those; for "1,2,3,4,5"
    // that is 3 of the 5 items.
    Items stored(items, items + std::min(c.count, 3));
    EXPECT_EQ(stored, c.stored) << vel::testing::ToUtf8(c.text);
  }
}

TEST(IniFileManager, ReadsUpTo1023CharactersAndWritesThroughTheProfileFunctions) {
  vel::testing::TempFolder tmp;
  const std::wstring file = tmp.File(L"a.ini");
  CIniFileManager ini;
  EXPECT_EQ(ini.FileExist(file), 0);
  EXPECT_EQ(ini.WriteString(file, L"S", L"Exact", std::wstring(1023, L'e')), 0);
  EXPECT_EQ(ini.WriteString(file, L"S", L"Long", std::wstring(1500, L'l')), 0);
  EXPECT_EQ(ini.FileExist(file), 1);
  EXPECT_EQ(ini.FileExist(tmp.Path()), 0);  // a folder is no file
  std::wstring value = L"kept";
  EXPECT_EQ(ini.ReadString(value, file, L"S", L"Exact"), 0);
  EXPECT_EQ(value, std::wstring(1023, L'e'));
  // The 1,500-character value was written whole but comes back cut to 1,023 characters.
  EXPECT_EQ(ini.ReadString(value, file, L"S", L"Long"), 0);
  EXPECT_EQ(value, std::wstring(1023, L'l'));
  // Reset so the failing reads below can show that they leave `value` untouched.
  value = L"kept";
  EXPECT_EQ(ini.ReadString(value, file, L"S", L"Missing"), 1);
  EXPECT_EQ(ini.ReadString(value, tmp.File(L"none.ini"), L"S", L"Exact"), 1);
  EXPECT_EQ(value, L"kept");
  // A path through folders that do not exist makes the write fail, which gives 1.
  EXPECT_EQ(ini.WriteString(tmp.File(L"no\\such\\folder.ini"), L"S", L"K", L"v"), 1);
}

}  // namespace
