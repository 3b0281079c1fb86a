/*
 * Checks the folder chosen on each side of the three area thresholds, plus a 3840 x 2160 screen
 * and an area of zero.
 */
#include "support/ScreenClass.h"

#include <gtest/gtest.h>

#include <string>

namespace vel {
namespace {

TEST(ScreenClass, ResolutionFolderAtTheAreaBoundaries) {
  struct Case {
    long long area;
    const wchar_t* folder;
  } cases[] = {
      {2073601, L"1920x1080\\"}, {2073600, L"1366x768\\"},  // exactly 1920 x 1080
      {1049089, L"1366x768\\"},  {1049088, L"960x540\\"},   // exactly 1366 x 768
      {518401, L"960x540\\"},    {518400, L""},             // exactly 960 x 540
      {3840LL * 2160, L"1920x1080\\"}, {0, L""},
  };
  // The area goes into each failure message, so a failing case names itself.
  for (const Case& c : cases) EXPECT_EQ(std::wstring(ResolutionFolderForArea(c.area)), c.folder) << c.area;
}

}  // namespace
}  // namespace vel
