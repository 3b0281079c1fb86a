// Reading device IDs out of hardware IDs and device paths, the search for the
// first accepted device, and which removal broadcasts concern the device.
#include "panel/DeviceDetection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "panel/PanelWindow_testing.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/testing/TestSupport.h"

namespace vel::panel {
namespace {

struct VidPidCase {
  const wchar_t* text;
  WORD vid, pid;
};

TEST(ParseVidPid, ReadsTheIdsOfHardwareIdsAndDevicePaths) {
  const VidPidCase cases[] = {
      // Hardware IDs and device paths as the system writes them.
      {L"USB\\VID_1D9C&PID_47A5&REV_0100&MI_00", 0x1D9C, 0x47A5},
      {L"USB\\VID_F47C&PID_47C1&REV_0100&MI_00", 0xF47C, 0x47C1},
      {L"\\\\?\\HID#VID_F47C&PID_47C1&MI_03#7&2f3c4a10&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}", 0xF47C, 0x47C1},
      {L"\\\\?\\USB#Vid_046d&Pid_c52b#5&1a2b3c&0&2#{a5dcbf10-6530-11d2-901f-00c04fb951ed}", 0x046D, 0xC52B},
      {L"USB\\VID_f47c&PID_47c1", 0xF47C, 0x47C1},  // lower-case digits are hexadecimal too
      {L"USB\\VID_F47C&Pid_47C1", 0xF47C, 0x47C1},  // the markers are looked up one by one
      // Lower-case markers are not read.
      {L"\\\\?\\hid#vid_f47c&pid_47c1&mi_03#7&2f3c4a10&0&0000", 0, 0},
      {L"USB\\VID_F47C&pid_47c1", 0xF47C, 0},
      // No vendor marker: neither ID is read.
      {L"HID\\PID_47C1", 0, 0},
      {L"ROOT\\WINE\\0000", 0, 0},
      {L"", 0, 0},
      // Malformed digits: parsing stops at the first non-digit; blanks, a
      // sign and a "0x" prefix are taken as the number's own.
      {L"USB\\VID_12G4&PID_ZZZZ", 0x12, 0},
      {L"USB\\VID_ 1F&PID_0x1F", 0x1F, 0x1F},
      {L"USB\\VID_-001&PID_+7FF", 0xFFFF, 0x7FF},
      {L"USB\\VID_12345&PID_ABCDEF", 0x1234, 0xABCD},  // four characters only
      // Fewer than four characters left after a marker: what is there.
      {L"USB\\PID_47&VID_F4", 0xF4, 0x47},
      {L"USB\\VID_", 0, 0},
  };
  for (const VidPidCase& c : cases) {
    WORD vid = 0xAAAA, pid = 0xBBBB;
    ParseVidPid(c.text, &vid, &pid);
    EXPECT_EQ(vid, c.vid) << testing::ToUtf8(c.text);
    EXPECT_EQ(pid, c.pid) << testing::ToUtf8(c.text);
  }
  WORD vid = 1, pid = 1;
  ParseVidPid(nullptr, &vid, &pid);
  EXPECT_EQ(vid, 0);
  EXPECT_EQ(pid, 0);
}

TEST(DeviceIdBuffer, LongTextsAreCutToTheBuffer) {
  EXPECT_EQ(ThroughDeviceIdBuffer(L"USB\\VID_F47C"), L"USB\\VID_F47C");
  EXPECT_EQ(ThroughDeviceIdBuffer(std::wstring(255, L'a')).size(), 255u);
  EXPECT_EQ(ThroughDeviceIdBuffer(std::wstring(4000, L'a')).size(), 255u);
}

using Broadcast = testing_window::DeviceInterfaceBroadcast;

const GUID kHidClass = testing_window::kHidInterfaceClass;
const GUID kUsbDeviceClass = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
const wchar_t kDevicePath[] = L"\\\\?\\HID#VID_F47C&PID_47C1&MI_03#7&2f3c4a10&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

TEST(RemovalBroadcast, OnlyTheDevicesHidInterfaceConcernsIt) {
  EXPECT_EQ(InterfaceClassText(kHidClass), kHidInterfaceClassText);
  struct Case {
    GUID guid;
    std::wstring path;
    WORD vid, pid;
    bool concerns;
  } cases[] = {
      {kHidClass, kDevicePath, 0xF47C, 0x47C1, true},
      {kHidClass, kDevicePath, 0xF47C, 0x47C2, false},          // another product
      {kUsbDeviceClass, kDevicePath, 0xF47C, 0x47C1, false},    // another interface class
      {kHidClass, L"\\\\?\\hid#vid_f47c&pid_47c1&mi_03#7&2f3c4a10&0&0000", 0xF47C, 0x47C1, false},
      // A path without readable IDs never stands for the device, also while
      // the window has found none (IDs 0 and 0).
      {kHidClass, L"\\\\?\\HID#{00001124-0000-1000-8000-00805f9b34fb}_VID&0002046d_PID&b00c", 0, 0, false},
      {kHidClass, L"", 0, 0, false},
  };
  for (const Case& c : cases) {
    Broadcast b(c.guid, c.path);
    EXPECT_EQ(RemovalConcernsDevice(b.Header(), c.vid, c.pid), c.concerns) << testing::ToUtf8(c.path);
  }
  EXPECT_FALSE(RemovalConcernsDevice(nullptr, 0, 0));
  DEV_BROADCAST_HDR volume{sizeof(DEV_BROADCAST_HDR), DBT_DEVTYP_VOLUME, 0};
  EXPECT_FALSE(RemovalConcernsDevice(&volume, 0, 0));
}

TEST(RemovalBroadcast, PathIsReadWithinTheBroadcastAndItsBuffer) {
  // The IDs lie beyond the 255 characters the buffer holds: not read.
  Broadcast longPath(kHidClass, L"\\\\?\\HID#" + std::wstring(300, L'x') + L"VID_F47C&PID_47C1");
  EXPECT_EQ(BroadcastDevicePath(longPath.Header()).size(), 255u);
  EXPECT_FALSE(RemovalConcernsDevice(longPath.Header(), 0xF47C, 0x47C1));
  // A name without its terminator ends with the broadcast.
  Broadcast unterminated(kHidClass, L"VID_F47C&PID_47C1");
  auto* b = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(unterminated.bytes.data());
  b->dbcc_size -= sizeof(wchar_t) * 3;  // "C1" and the terminator fall outside
  EXPECT_EQ(BroadcastDevicePath(unterminated.Header()), L"VID_F47C&PID_47");
}

// The search takes the sample package's accepted-ID list.
class AcceptedDeviceSearch : public ::testing::Test {
 protected:
  void SetUp() override { device_.AddForeignHidInterfaces(); }
  std::wstring Config() const { return testing::BinFolder() + L"AudioConfig.cfg"; }
  velemu::EmulatedDevice device_;
};

TEST_F(AcceptedDeviceSearch, FindsTheSampleDeviceOnly) {
  device_.Add47xx(velemu::kDefaultVendorId, velemu::kDefaultProductId);  // not in the sample list
  device_.Activate();
  std::wstring found = L"stale";
  EXPECT_EQ(SearchAcceptedDevice(Config(), &found), 0);
  EXPECT_EQ(found, L"");

  device_.Add47xx(0xF47C, 0x47C1);
  EXPECT_EQ(SearchAcceptedDevice(Config(), &found), 1);
  EXPECT_EQ(found, L"USB\\VID_F47C&PID_47C1&REV_0100&MI_00");

  // Without the list nothing is accepted; a failed device list finds nothing.
  EXPECT_EQ(SearchAcceptedDevice(testing::BinFolder() + L"no-such.cfg", &found), 0);
  device_.FailDeviceList(true);
  EXPECT_EQ(SearchAcceptedDevice(Config(), &found), 0);
  EXPECT_EQ(device_.OpenListCount(), 0);
}

}  // namespace
}  // namespace vel::panel
