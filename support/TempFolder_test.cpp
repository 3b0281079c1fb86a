// The tests' temporary folder removes its own tree, also one deeper than
// MAX_PATH, and nothing beside it.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "support/testing/TestSupport.h"

namespace {

bool Exists(const std::wstring& path) {
  return GetFileAttributesW((L"\\\\?\\" + path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(TempFolder, RemovesADeepTreeAndLeavesItsNeighbourAlone) {
  vel::testing::TempFolder neighbour;
  const std::wstring keep = neighbour.Write(L"keep.txt", "kept");
  std::wstring root, deep;
  {
    vel::testing::TempFolder folder;
    root = folder.Path();
    // Drops the last character of Path(), so each appended level brings its own backslash.
    deep = root.substr(0, root.size() - 1);
    // Nests until the path is 40 characters past MAX_PATH, so the removal must handle over-long
    // paths.
    while (deep.size() < MAX_PATH + 40) {
      deep += L"\\a_rather_long_folder_name";
      ASSERT_TRUE(CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr));
    }
    // A read-only file at the deepest level, so the tree is gone only if such files are handled
    // too.
    HANDLE file = CreateFileW((L"\\\\?\\" + deep + L"\\file.txt").c_str(), GENERIC_WRITE, 0, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_READONLY, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    folder.Write(L"sub\\top.txt", "x");
    ASSERT_TRUE(Exists(deep));
  }
  // The folder left scope above, so its removal has already run.
  EXPECT_FALSE(Exists(deep));
  EXPECT_FALSE(Exists(root.substr(0, root.size() - 1)));
  EXPECT_TRUE(Exists(keep));
  EXPECT_EQ(vel::testing::ReadFileBytes(keep), "kept");
}

}  // namespace
