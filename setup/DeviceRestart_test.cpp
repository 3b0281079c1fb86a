// Taking our filter off the devices' lower-filter lists and restarting the
// devices, over the emulated 47xx device's nodes.
#include "setup/DeviceRestart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup/InstallSequence.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/DeviceApi.h"
#include "support/DeviceIdMgr.h"
#include "support/testing/DeviceIdFixtures.h"
#include "support/testing/TestSupport.h"

namespace vel::setup {
namespace {

using Filters = std::vector<std::wstring>;

// The installer's USB manager over a small configuration: 1D9C:47xx and
// 1D9C:4711 audio interfaces (…&MI_00).
struct UsbIds {
  testing::TempFolder folder;
  CDeviceIdMgr manager{DeviceIdMatchPolicy::Installer};
  UsbIds() {
    folder.Write(L"AudioConfig.cfg", "[USB_VID_PID]\r\n1=" + testing::ToUtf8(testing::DeviceIdFixture(L"UsbMi00")) +
                                         "\r\n2=" + testing::ToUtf8(testing::DeviceIdFixture(L"Usb4711")) + "\r\n");
    EXPECT_EQ(kDeviceIdOpenOk, manager.Open(folder.File(L"AudioConfig.cfg"), L"USB_VID_PID"));
  }
};

class DeviceRestartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device.AddForeignHidInterfaces();
    device.Add47xx(0x1D9C, 0x47A5, false);
    audio = device.FindNode(L"USB\\VID_1D9C&PID_47A5&REV_0100&MI_00");
    ASSERT_NE(audio, velemu::EmulatedDevice::kNoNode);
    device.Activate();
  }
  void TearDown() override {
    EXPECT_EQ(0, device.OpenListCount());
    EXPECT_TRUE(device.ProtocolErrors().empty()) << testing::ToUtf8(device.ProtocolErrors().front());
  }
  int Remove() { return RemoveLowerFilter(&kHidClassGuid, kHidHardwareIdTemplate, ids.manager, L"Kelvad"); }

  UsbIds ids;
  velemu::EmulatedDevice device;
  size_t audio = 0;
};

TEST_F(DeviceRestartTest, OnlyAFirstFilterOfOursIsTakenOffAndOthersStay) {
  struct Case {
    const char* what;
    Filters before;
    bool kept;      // the property is still there
    Filters after;
  } cases[] = {
      {"ours first, another after it", {L"Kelvad", L"OtherFlt"}, true, {L"OtherFlt"}},
      {"ours alone, other letter case", {L"KELVAD"}, false, {}},
      {"ours twice around another", {L"kelvad", L"OtherFlt", L"Kelvad"}, true, {L"OtherFlt"}},
      {"ours second", {L"OtherFlt", L"Kelvad"}, true, {L"OtherFlt", L"Kelvad"}},
      {"only another", {L"OtherFlt"}, true, {L"OtherFlt"}},
      {"a longer name", {L"KelvadX"}, true, {L"KelvadX"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    device.SetLowerFilters(audio, c.before);
    EXPECT_EQ(0, Remove());
    Filters after;
    EXPECT_EQ(c.kept, device.LowerFilters(audio, &after));
    EXPECT_EQ(c.after, after);
  }
}

TEST_F(DeviceRestartTest, AbsentNodesLoseTheFilterButOnlyPresentOnesRestart) {
  // A second device, unplugged, whose node matches as well; and nodes whose
  // first ID is one character too short or too long.
  size_t absent = device.AddDeviceNode({L"USB\\VID_1D9C&PID_4711&REV_0100&MI_00"});
  device.SetNodePresent(absent, false);
  size_t shorter = device.AddDeviceNode({L"USB\\VID_1D9C&PID_47A5&REV_0100&MI_0"});
  size_t longer = device.AddDeviceNode({L"USB\\VID_1D9C&PID_47A5&REV_0100&MI_000", L"USB\\VID_1D9C&PID_47A5&REV_0100&MI_00"});
  for (size_t node : {audio, absent, shorter, longer}) device.SetLowerFilters(node, {L"Kelvad"});

  RemoveFilterAndRestart(&kHidClassGuid, kHidHardwareIdTemplate, ids.manager, L"Kelvad");

  EXPECT_FALSE(device.LowerFilters(audio, nullptr));
  EXPECT_FALSE(device.LowerFilters(absent, nullptr));
  EXPECT_TRUE(device.LowerFilters(shorter, nullptr));
  EXPECT_TRUE(device.LowerFilters(longer, nullptr));
  EXPECT_EQ(1, device.Restarts(audio));
  EXPECT_FALSE(device.Disabled(audio));
  for (size_t node : {absent, shorter, longer}) EXPECT_EQ(0, device.Restarts(node));
  // The HID interface node (…&MI_03) is not accepted by the audio patterns.
  EXPECT_EQ(0, device.Restarts(device.FindNode(L"USB\\VID_1D9C&PID_47A5&REV_0100&MI_03")));

  // Matching present devices restart also when no filter was found.
  EXPECT_EQ(0, RestartMatchingDevices(&kHidClassGuid, kHidHardwareIdTemplate, ids.manager));
  EXPECT_EQ(2, device.Restarts(audio));
}

TEST_F(DeviceRestartTest, RestartReportsARebootRequest) {
  HDEVINFO list = CurrentDeviceApi().SetupDiGetClassDevsW(&kHidClassGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES);
  ASSERT_NE(list, INVALID_HANDLE_VALUE);
  SP_DEVINFO_DATA data{};
  data.cbSize = sizeof(data);
  for (DWORD i = 0; CurrentDeviceApi().SetupDiEnumDeviceInfo(list, i, &data); ++i) {
    if (data.DevInst == audio + 1) break;
  }
  ASSERT_EQ(data.DevInst, audio + 1);
  EXPECT_TRUE(RestartDevice(list, &data));
  device.SetRestartNeedsReboot(audio, true);
  EXPECT_FALSE(RestartDevice(list, &data));
  EXPECT_EQ(2, device.Restarts(audio));  // restarted all the same

  device.SetLowerFilters(audio, {L"kelvad", L"x"});
  EXPECT_TRUE(DevicePropertyEquals(list, &data, L"KELVAD", SPDRP_LOWERFILTERS));
  EXPECT_FALSE(DevicePropertyEquals(list, &data, L"x", SPDRP_LOWERFILTERS));
  EXPECT_FALSE(DevicePropertyEquals(list, &data, L"Kelvad", SPDRP_UPPERFILTERS));  // no such property
  CurrentDeviceApi().SetupDiDestroyDeviceInfoList(list);
}

// The filter list is read once to see whose filter comes first and once to
// keep the others' filters: when either read fails, nothing is deleted.
TEST_F(DeviceRestartTest, FilterListThatCannotBeReadIsLeftAlone) {
  for (int failingCall = 1; failingCall <= 4; ++failingCall) {
    SCOPED_TRACE(failingCall);
    device.SetLowerFilters(audio, {L"Kelvad", L"OtherFlt"});
    device.FailPropertyRead(SPDRP_LOWERFILTERS, failingCall);
    testing::LogCapture log;
    EXPECT_EQ(0, Remove());
    device.FailPropertyRead(SPDRP_LOWERFILTERS, 0);
    Filters after;
    EXPECT_TRUE(device.LowerFilters(audio, &after));
    EXPECT_EQ((Filters{L"Kelvad", L"OtherFlt"}), after);
    if (failingCall > 2) {  // the first read passed: ours was seen and kept
      EXPECT_TRUE(log.Contains(L"***** lower filters of USB\\VID_1D9C&PID_47A5&REV_0100&MI_00 not read (21): left as they are *****\n"))
          << testing::ToUtf8(log.Text());
    }
  }
}

// The filter list changes under the step between its two reads into a value
// that is no list: it is left as it is, and the log names the type it found.
BOOL(WINAPI* g_readProperty)(HDEVINFO, PSP_DEVINFO_DATA, DWORD, PDWORD, PBYTE, DWORD, PDWORD) = nullptr;
int g_filterReads = 0;
BOOL WINAPI ReadFiltersAsTextTheSecondTime(HDEVINFO devices, PSP_DEVINFO_DATA device, DWORD property, PDWORD type,
                                           PBYTE buffer, DWORD size, PDWORD required) {
  const BOOL ok = g_readProperty(devices, device, property, type, buffer, size, required);
  if (property == SPDRP_LOWERFILTERS && ++g_filterReads == 4 && ok && type) {
    *type = REG_SZ;
    SetLastError(ERROR_NOT_READY);  // what a stale error would show
  }
  return ok;
}

TEST_F(DeviceRestartTest, FilterListOfAnotherTypeIsLeftAloneAndItsTypeLogged) {
  device.SetLowerFilters(audio, {L"Kelvad", L"OtherFlt"});
  const DeviceApi emulated = CurrentDeviceApi();
  DeviceApi api = emulated;
  g_readProperty = api.SetupDiGetDeviceRegistryPropertyW;
  g_filterReads = 0;
  api.SetupDiGetDeviceRegistryPropertyW = ReadFiltersAsTextTheSecondTime;
  SetCurrentDeviceApi(api);
  testing::LogCapture log;
  EXPECT_EQ(0, Remove());
  SetCurrentDeviceApi(emulated);
  EXPECT_EQ(4, g_filterReads);
  Filters after;
  EXPECT_TRUE(device.LowerFilters(audio, &after));
  EXPECT_EQ((Filters{L"Kelvad", L"OtherFlt"}), after);
  EXPECT_TRUE(log.Contains(L"***** lower filters of USB\\VID_1D9C&PID_47A5&REV_0100&MI_00 are of type 1, not a "
                           L"list: left as they are *****\n"))
      << testing::ToUtf8(log.Text());
}

TEST_F(DeviceRestartTest, NoDeviceListNoChange) {
  device.SetLowerFilters(audio, {L"Kelvad"});
  device.FailDeviceList(true);
  EXPECT_EQ(1, Remove());
  EXPECT_EQ(1, RestartMatchingDevices(&kHidClassGuid, kHidHardwareIdTemplate, ids.manager));
  RemoveFilterAndRestart(&kHidClassGuid, kHidHardwareIdTemplate, ids.manager, L"Kelvad");
  EXPECT_TRUE(device.LowerFilters(audio, nullptr));
  EXPECT_EQ(0, device.Restarts(audio));
}

} // namespace
} // namespace vel::setup
