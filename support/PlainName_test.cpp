// The rule for names that a configuration joins to a folder: a file name is
// one part, a folder name one or more parts separated by backslashes, and no
// part may lead out of the folder.
#include "support/PlainName.h"

#include <gtest/gtest.h>

#include "support/testing/TestSupport.h"

namespace vel {
namespace {

TEST(PlainName, Table) {
  struct Case {
    const wchar_t* name;
    bool file;    // as a file name
    bool folder;  // as a folder name
  } cases[] = {
      {L"setup.ico", true, true},
      {L"NRX Audio", true, true},
      {L".hidden", true, true},
      {L"a..b", true, true},
      {L"..name", true, true},
      {L"Vendor\\Product", false, true},
      {L"A\\B\\C", false, true},
      {L"", false, false},
      {L".", false, false},
      {L"..", false, false},
      {L"...", false, false},
      {L" ", false, false},
      {L".. ", false, false},
      {L"Vendor\\. \\Product", false, false},
      {L"a b", true, true},
      {L" a.", true, true},
      {L"..\\evil.ico", false, false},
      {L"..\\Private", false, false},
      {L"Skin\\..\\..\\Private", false, false},
      {L"Skin\\.", false, false},
      {L"\\Private", false, false},
      {L"Private\\", false, false},
      {L"A\\\\B", false, false},
      {L"a/b", false, false},
      {L"../evil.ico", false, false},
      {L"C:evil.ico", false, false},
      {L"C:\\Windows", false, false},
      {L"\\\\server\\share", false, false},
      {L"file.ico:stream", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::ToUtf8(c.name));
    EXPECT_EQ(c.file, IsPlainName(c.name, NameParts::One));
    EXPECT_EQ(c.folder, IsPlainName(c.name, NameParts::Several));
  }
}

TEST(PlainName, EmptyOnlyWhereNotRequired) {
  EXPECT_TRUE(IsPlainName(L"", NameParts::One, false));
  EXPECT_TRUE(IsPlainName(L"", NameParts::Several, false));
  EXPECT_FALSE(IsPlainName(L"", NameParts::One, true));
  EXPECT_FALSE(IsPlainName(L"", NameParts::Several));
  // Not required is not a licence for anything else.
  EXPECT_FALSE(IsPlainName(L"..", NameParts::One, false));
  EXPECT_FALSE(IsPlainName(L"A\\..", NameParts::Several, false));
}

}  // namespace
}  // namespace vel
