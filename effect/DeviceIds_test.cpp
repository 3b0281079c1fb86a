/*
 * Checks the device-ID readers case by case from tables of inputs and expected results. The
 * outputs are filled beforehand with 1 or "old", so a function that leaves them untouched instead
 * of clearing them fails. The DeviceGroupContains cases load named fixtures from a temporary
 * folder into a fresh manager. Where a case lists log lines, the lines captured during that one
 * call must equal them.
 */
#include "effect/DeviceIds.h"

#include <gtest/gtest.h>

#include "effect/EffectTestFiles.h"
#include "support/testing/TestSupport.h"

namespace vel::effect {
namespace {

TEST(DeviceIds, ParseDeviceVidPid) {
  struct Case {
    std::wstring id;
    WORD vid, pid;
  } cases[] = {
      {L"USB\\VID_1D9C&PID_47A5&REV_0100&MI_00", 0x1D9C, 0x47A5},
      {L"usb\\vid_1d9c&pid_47a5&rev_0100&mi_00", 0x1D9C, 0x47A5},
      {L"USB\\PID_47A5&VEN_1D9C", 0, 0},          // no "VID_"
      {L"HID\\PID_47A5&VID_1D9C", 0x1D9C, 0x47A5},  // "PID_" before "VID_"
      {L"USB\\VID_ 1D9C&PID_-1", 0x1D9C, 0xFFFF},  // blanks and a sign
      {L"USB\\VID_12345&PID_0x20", 0x2345, 0},     // low 16 bits; digits up to the "x"
      {L"USB\\VID_F47C", 0xF47C, 0},
  };
  for (const Case& c : cases) {
    // 1 is not a valid result for these inputs, so the "no VID_" row proves that both outputs are
    // set to 0.
    WORD vid = 1, pid = 1;
    ParseDeviceVidPid(c.id, vid, pid);
    EXPECT_EQ(vid, c.vid) << testing::ToUtf8(c.id);
    EXPECT_EQ(pid, c.pid) << testing::ToUtf8(c.id);
  }
}

TEST(DeviceIds, ExtractVidPidText) {
  struct Case {
    std::wstring id, vidText, pidText;
  } cases[] = {
      {L"USB\\VID_1D9C&PID_47XX&REV_0100&MI_00", L"1D9C", L"47XX"},
      {L"usb\\vid_1d9c&pid_47xx", L"1D9C", L"47XX"},
      {L"USB\\VID_1D9C&PID_4", L"1D9C", L"4"},
      {L"USB\\VID_1D", L"1D", L""},
      {L"USB\\PID_47XX", L"", L""},
  };
  for (const Case& c : cases) {
    // "old" shows that both texts are cleared before any early return.
    std::wstring vidText = L"old", pidText = L"old";
    ExtractVidPidText(c.id, vidText, pidText);
    EXPECT_EQ(vidText, c.vidText) << testing::ToUtf8(c.id);
    EXPECT_EQ(pidText, c.pidText) << testing::ToUtf8(c.id);
  }
}

TEST(DeviceIds, DeviceGroupContains) {
  struct Case {
    const wchar_t* fixture;
    WORD vid, pid;
    bool contains;
    // The log is compared only for rows that show the exact pattern text and the device texts
    // after the "X" copy.
    std::vector<std::wstring> log;  // empty: not checked
  } cases[] = {
      {L"UsbMi00", 0x1D9C, 0x4700, true,
       {L"USB\\VID_1D9C&PID_47XX&REV_0100&MI_00", L"\n",
        L"!!!!! szVID = 1D9C, szPID = 47XX, szDeviceVid = 1D9C, szDevicePid = 47XX\n"}},
      {L"UsbMi00", 0x1D9C, 0x47FF, true, {}},
      {L"UsbMi00", 0x1D9C, 0x4800, false,
       {L"USB\\VID_1D9C&PID_47XX&REV_0100&MI_00", L"\n",
        L"!!!!! szVID = 1D9C, szPID = 47XX, szDeviceVid = 1D9C, szDevicePid = 48XX\n"}},
      {L"UsbMi00", 0x1D9D, 0x4700, false, {}},
      {L"UsbLower", 0x1D9C, 0x47A5, true,
       {L"USB\\VID_1D9C&PID_47XX&REV_0100&MI_00", L"\n",
        L"!!!!! szVID = 1D9C, szPID = 47XX, szDeviceVid = 1D9C, szDevicePid = 47XX\n"}},
      {L"Hid4701", 0x1D9C, 0x4701, true, {}},
      {L"Hid4701", 0x1D9C, 0x4702, false, {}},
      {L"CutPid", 0x1D9C, 0x4700, false,
       {L"USB\\VID_1D9C&PID_4", L"\n", L"!!!!! szVID = 1D9C, szPID = 4, szDeviceVid = 1D9C, szDevicePid = 4700\n"}},
  };
  testing::TempFolder tmp;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::ToUtf8(c.fixture) + " " + std::to_string(c.pid));
    // Each case gets its own manager, so patterns from earlier fixtures never add up.
    CDeviceIdMgr manager;
    ASSERT_TRUE(testfiles::LoadFixtures(manager, tmp, {c.fixture}));
    // The capture starts just before the call, so it holds only that call's lines.
    testing::LogCapture log;
    EXPECT_EQ(DeviceGroupContains(manager, c.vid, c.pid), c.contains);
    if (!c.log.empty()) {
      EXPECT_EQ(log.Lines(), c.log);
    }
  }
  // Every pattern is tried until one covers the device; none: false.
  CDeviceIdMgr two;
  ASSERT_TRUE(testfiles::LoadFixtures(two, tmp, {L"Hid4701", L"UsbMi00"}));
  // The Hid4701 rows accept only 0x4701, and UsbMi00 accepts 0x47A5, so this passes only if the
  // loop moves on past a pattern that does not cover the device.
  EXPECT_TRUE(DeviceGroupContains(two, 0x1D9C, 0x47A5));
  EXPECT_TRUE(DeviceGroupContains(two, 0x1D9C, 0x4701));
  CDeviceIdMgr empty;
  testing::LogCapture log;
  EXPECT_FALSE(DeviceGroupContains(empty, 0x1D9C, 0x47A5));
  // With no patterns the loop body never runs, so nothing is logged and the result is false.
  EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
}  // namespace vel::effect
