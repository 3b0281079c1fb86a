// The family code and service pack from RtlGetVersion, through fake versions
// of the function, and once through the real one.
#include "setup/WindowsVersion.h"

#include <gtest/gtest.h>

namespace vel::setup {
namespace {

// State shared between each test and the fake: what the fake reports, the status it returns, and
// the record size the caller passed in.
OSVERSIONINFOEXW g_reported;
LONG g_status = 0;
DWORD g_sizeSeen = 0;
// On a non-zero status the record is left untouched, as on a real failure.
LONG WINAPI FakeRtlGetVersion(OSVERSIONINFOEXW* info) {
  g_sizeSeen = info->dwOSVersionInfoSize;
  if (g_status) return g_status;
  *info = g_reported;
  return 0;
}

TEST(WindowsVersion, FamilyCodesAndServicePack) {
  struct Case {
    DWORD major, minor;
    WORD servicePack;
    int family;
  } cases[] = {
      {4, 0, 6, 0}, {4, 90, 0, 0}, {5, 0, 4, 2}, {5, 1, 3, 2}, {5, 2, 2, 2}, {6, 0, 2, 3}, {6, 1, 1, 4},
      {6, 2, 0, 5}, {6, 3, 0, 5}, {6, 4, 0, -1}, {10, 0, 0, 6}, {10, 5, 0, 6}, {3, 51, 0, -1}, {11, 0, 0, -1},
  };
  for (const Case& c : cases) {
    g_status = 0;
    // Cleared on every pass so that fields from the previous case cannot leak into this one.
    g_reported = {};
    g_reported.dwMajorVersion = c.major;
    g_reported.dwMinorVersion = c.minor;
    g_reported.wServicePackMajor = c.servicePack;
    // 99 is outside every code, so a match proves both outputs were written.
    int family = 99, sp = 99;
    EXPECT_EQ(0, GetWindowsVersionWith(FakeRtlGetVersion, &family, &sp));
    // The size field must be set to the full extended record before the call.
    EXPECT_EQ(284u, g_sizeSeen);
    EXPECT_EQ(c.family, family) << c.major << "." << c.minor;
    EXPECT_EQ(c.servicePack, sp);
  }
}

TEST(WindowsVersion, FailuresLeaveTheOutputsAndNullOutputsAreSkipped) {
  // These values must survive both failures: 1 without a function, 2 on a non-zero status.
  int family = 2, sp = 0;
  EXPECT_EQ(1, GetWindowsVersionWith(nullptr, &family, &sp));
  g_status = (LONG)0xC0000001;
  EXPECT_EQ(2, GetWindowsVersionWith(FakeRtlGetVersion, &family, &sp));
  EXPECT_EQ(2, family);
  EXPECT_EQ(0, sp);

  g_status = 0;
  g_reported = {};
  g_reported.dwMajorVersion = 6;
  g_reported.dwMinorVersion = 1;
  g_reported.wServicePackMajor = 1;
  // Each output may be null on its own; the other is still filled, here from version 6.1 with
  // service pack 1.
  EXPECT_EQ(0, GetWindowsVersionWith(FakeRtlGetVersion, nullptr, &sp));
  EXPECT_EQ(1, sp);
  EXPECT_EQ(0, GetWindowsVersionWith(FakeRtlGetVersion, &family, nullptr));
  EXPECT_EQ(4, family);

  // The system's own answer is one of the known families.
  family = 99;
  // The real system must report a family this code knows, not -1.
  EXPECT_EQ(0, GetWindowsVersion(&family, nullptr));
  EXPECT_GE(family, 0);
}

}  // namespace
}  // namespace vel::setup
