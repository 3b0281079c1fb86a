// What counts as a link for the holds, by reparse tag (Wine gives no file
// the tags of Windows' cloud or deduplicated files, so the decision is driven
// through its function), and files with more than one name against the real
// file system.
#include "support/HeldPath.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/testing/TestSupport.h"

namespace vel {
namespace {

// Only a name surrogate (junction, symbolic link, and the like) leads
// elsewhere. Files and folders of a cloud-synced folder or a deduplicated
// volume carry reparse points of other kinds and are plain.
TEST(CountsAsLink, OnlyNameSurrogatesAreLinks) {
  constexpr DWORD kReparse = FILE_ATTRIBUTE_REPARSE_POINT;
  constexpr DWORD kFolder = FILE_ATTRIBUTE_DIRECTORY;
  struct Case {
    const char* what;
    DWORD attributes;
    DWORD tag;
    DWORD named;
    bool link;
  } cases[] = {
      {"mount point (junction)", kFolder | kReparse, 0xA0000003, kFolder | kReparse, true},
      {"symbolic link", kReparse, 0xA000000C, kReparse, true},
      {"WSL symbolic link", kReparse, 0xA000001D, kReparse, true},
      {"unknown tag with the surrogate bit", kReparse, 0x20001234, kReparse, true},
      {"cloud file", kReparse, 0x9000001A, kReparse, false},
      {"cloud folder", kFolder | kReparse, 0x9000601A, kFolder | kReparse, false},
      {"deduplicated file", kReparse, 0x80000013, kReparse, false},
      {"unknown tag without the surrogate bit", kReparse, 0x00001234, kReparse, false},
      {"plain file", FILE_ATTRIBUTE_ARCHIVE, 0, FILE_ATTRIBUTE_ARCHIVE, false},
      {"plain folder, name not known", kFolder, 0, INVALID_FILE_ATTRIBUTES, false},
      // A platform that opens through a link (Wine) shows it only on the
      // name, without a tag: a link.
      {"opened through, name shows a reparse point", FILE_ATTRIBUTE_ARCHIVE, 0, kReparse, true},
      {"folder opened through, name shows a reparse point", kFolder, 0, kFolder | kReparse, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.link, CountsAsLink(c.attributes, c.tag, c.named));
  }
}

// A file about to be changed is held only as a plain file with one name.
// Held, its name can be neither moved nor replaced, and a write by that name
// still goes through.
TEST(HoldFileWithOneName, HoldsOnlyAPlainFileWithOneName) {
  testing::TempFolder temp;
  const std::wstring plain = temp.Write(L"plain.cfg", "[A]\r\n");
  const std::wstring elsewhere = temp.Write(L"elsewhere.cfg", "[B]\r\n");
  const std::wstring second = temp.File(L"second.cfg");
  ASSERT_TRUE(CreateHardLinkW(second.c_str(), elsewhere.c_str(), nullptr)) << GetLastError();
  struct Case {
    std::wstring path;
    HoldResult result;
  } cases[] = {
      {plain, HoldResult::Held},
      {second, HoldResult::SeveralNames},
      {elsewhere, HoldResult::SeveralNames},
      {temp.Path(), HoldResult::NotPlain},
      {temp.File(L"missing.cfg"), HoldResult::NotPlain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::ToUtf8(c.path));
    HeldPath held;
    EXPECT_EQ(c.result, HoldFileWithOneName(c.path, &held));
    EXPECT_EQ(c.result == HoldResult::Held, held.Handle() != INVALID_HANDLE_VALUE);
  }
  // Reading the file is another matter: the second name is held to be read.
  HeldPath read;
  EXPECT_EQ(HoldResult::Held, HoldPlainFile(second, &read));

  HeldPath held;
  ASSERT_EQ(HoldResult::Held, HoldFileWithOneName(plain, &held, FILE_WRITE_ATTRIBUTES));
  EXPECT_FALSE(MoveFileW(plain.c_str(), temp.File(L"moved.cfg").c_str()));
  EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), GetLastError());
  EXPECT_FALSE(MoveFileExW(elsewhere.c_str(), plain.c_str(), MOVEFILE_REPLACE_EXISTING));
  EXPECT_TRUE(WritePrivateProfileStringW(L"A", L"key", L"value", plain.c_str()));
  EXPECT_EQ("[A]\r\nkey=value\r\n", testing::ReadFileBytes(plain));
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = FILE_ATTRIBUTE_READONLY;
  EXPECT_TRUE(SetFileInformationByHandle(held.Handle(), FileBasicInfo, &basic, sizeof(basic)));
  EXPECT_TRUE(GetFileAttributesW(plain.c_str()) & FILE_ATTRIBUTE_READONLY);
  basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  SetFileInformationByHandle(held.Handle(), FileBasicInfo, &basic, sizeof(basic));
}

}  // namespace
}  // namespace vel
