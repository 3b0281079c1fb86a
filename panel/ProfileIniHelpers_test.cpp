/*
 * Checks SplitFields against a table of values: the returned count, each slot's contents, and that
 * the slot one past capacity, prefilled with "stale", is never written. A 300-character field must
 * be cut to 127 characters. ReadIniString is read from a temporary INI file for a normal value, a
 * value cut to 255 characters, a missing key, section and file, and a 300-character path. Before
 * each missing case "old" is stored, so the clearing can be seen.
 */
#include "panel/ProfileIniHelpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panel/MainFormRules.h"
#include "support/testing/TestSupport.h"

namespace vel::panel {
namespace {

struct SplitCase {
  const wchar_t* value;
  int capacity;
  int count;
  std::vector<std::wstring> fields;  // the first `capacity` slots afterwards
};

TEST(SplitFields, FieldsAreBoundedByTheBufferAndNeverLeftOver) {
  const SplitCase cases[] = {
      {L"", 6, 0, {L"", L"", L"", L"", L"", L""}},
      {L"a.bmp,10,20", 6, 3, {L"a.bmp", L"10", L"20", L"", L"", L""}},
      {L"f,,,100,,3", 6, 6, {L"f", L"", L"", L"100", L"", L"3"}},
      {L"a b, c", 3, 2, {L"a b", L" c", L""}},        // blanks do not split
      {L"x,", 3, 2, {L"x", L"", L""}},                // a trailing comma makes an empty field
      {L"1,2,3,4,5,6,7,8", 6, 6, {L"1", L"2", L"3", L"4", L"5", L"6"}},  // extra fields ignored
      {L"1,2,3", 2, 2, {L"1", L"2"}},
      {L"\"a,b\",c", 3, 2, {L"a,b", L"c", L""}},      // quoted field keeps its comma
      {L"\"say \"\"hi\"\"\",2", 2, 2, {L"say \"hi\"", L"2"}},
  };
  for (const SplitCase& c : cases) {
    // One slot more than capacity serves as the guard for writes past the buffer.
    std::vector<FieldSlot> slots(c.capacity + 1);
    for (auto& s : slots) wcscpy(s, L"stale");  // left from an earlier value
    EXPECT_EQ(SplitFields(c.value, slots.data(), c.capacity), c.count) << testing::ToUtf8(c.value);
    for (int i = 0; i < c.capacity; ++i) EXPECT_EQ(std::wstring(slots[i]), c.fields[i]) << testing::ToUtf8(c.value);
    EXPECT_EQ(std::wstring(slots[c.capacity]), L"stale") << "slot past the buffer written";
  }
}

TEST(SplitFields, LongFieldIsCutTo127Characters) {
  // The first field is 300 characters long and must be cut to kFieldChars - 1 = 127 without
  // disturbing the following field "2".
  std::wstring value = std::wstring(300, L'x') + L",2";
  FieldSlot slots[2];
  EXPECT_EQ(SplitFields(value.c_str(), slots, 2), 2);
  EXPECT_EQ(std::wstring(slots[0]), std::wstring(127, L'x'));
  EXPECT_EQ(std::wstring(slots[1]), L"2");
}

TEST(ReadIniString, ReadsValuesAndGivesEmptyForMissingOnes) {
  testing::TempFolder tmp;
  // Long holds 400 'y', which is more than the 255 characters a value buffer keeps.
  std::wstring file = tmp.Write(L"a.ini", "[S]\r\nK=hello, world\r\nLong=" + std::string(400, 'y') + "\r\n");
  const std::string path = ToSystemCodePage(file);
  wchar_t value[kIniValueChars];
  ReadIniString(path, L"S", L"K", value);
  EXPECT_STREQ(value, L"hello, world");
  ReadIniString(path, L"S", L"Long", value);
  EXPECT_EQ(std::wstring(value), std::wstring(255, L'y'));
  wcscpy(value, L"old");
  ReadIniString(path, L"S", L"Missing", value);
  EXPECT_STREQ(value, L"");
  wcscpy(value, L"old");
  ReadIniString(path, L"Nope", L"K", value);
  EXPECT_STREQ(value, L"");
  wcscpy(value, L"old");
  ReadIniString(ToSystemCodePage(tmp.File(L"none.ini")), L"S", L"K", value);
  EXPECT_STREQ(value, L"");
  // A path the system's 256-character buffer cannot hold reads as no file.
  wcscpy(value, L"old");
  // 300 characters is over the 256-character limit, so the value reads as empty without any file
  // lookup.
  ReadIniString(std::string(300, 'c'), L"S", L"K", value);
  EXPECT_STREQ(value, L"");
}

}  // namespace
}  // namespace vel::panel
