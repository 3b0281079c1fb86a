// Device-ID groups as the installer writes them, read back the way the other
// programs read them (CDeviceIdMgr) and value by value. HKEY_LOCAL_MACHINE is
// redirected to a private key for each test.
#include "setup/DeviceIdGroups.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>

#include "setup/SetupTestPackage.h"

namespace vel::setup {
namespace {

using testing::DeviceIdFixture;
using testing::DeviceIdFixtureCode;
using testing::DeviceIdFixturePattern;
using testing::ReadGroupValues;

const wchar_t* const kGroup = L"NRX USB DeviceId Group";

std::wstring Joined(const wchar_t* fixture) {
  return DeviceIdFixturePattern(fixture) + L"," + DeviceIdFixtureCode(fixture);
}

class DeviceIdGroups : public ::testing::Test {
 protected:
  testing::LocalMachineRedirect hklm;
  testing::TempFolder temp;

  std::wstring Config(const std::string& sections) { return temp.Write(L"AudioConfig.cfg", sections); }

  void WriteEarlierValues(std::initializer_list<const wchar_t*> names) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(L"SOFTWARE\\") + kGroup).c_str(), 0,
                                             nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    const std::wstring data = Joined(L"UsbMi03");
    for (const wchar_t* name : names)
      RegSetValueExW(key, name, 0, REG_SZ, (const BYTE*)data.c_str(), DWORD((data.size() + 1) * 2));
    RegCloseKey(key);
  }
};

TEST_F(DeviceIdGroups, AcceptedEntriesInIdOrderWithoutSpaces) {
  // Written in the reverse of ID order, one with blanks around its comma,
  // one that fails its code check and one listed twice.
  const std::string usb = "[USB_VID_PID]\r\n"
                          "a=" + testing::ToUtf8(Joined(L"UsbMi03")) + "\r\n"
                          "b=" + testing::ToUtf8(DeviceIdFixturePattern(L"UsbMi00") + L" , " +
                                                  DeviceIdFixtureCode(L"UsbMi00")) + "\r\n"
                          "c=" + testing::ToUtf8(DeviceIdFixture(L"WrongKey")) + "\r\n"
                          "d=" + testing::ToUtf8(Joined(L"Usb4711")) + "\r\n"
                          "e=" + testing::ToUtf8(Joined(L"Usb4711")) + "\r\n";
  CDeviceIdMgr manager(DeviceIdMatchPolicy::Installer);
  testing::LogCapture log;
  EXPECT_EQ(0, RegisterDeviceIdGroupFrom(manager, Config(usb), L"USB_VID_PID", kGroup));
  EXPECT_EQ(L"", log.Text());

  const testing::GroupValues values = ReadGroupValues(kGroup);
  const std::vector<std::wstring> want = {Joined(L"Usb4711"), Joined(L"Usb4711"), Joined(L"UsbMi00"),
                                          Joined(L"UsbMi03")};
  EXPECT_EQ(want, values.numbered);
  EXPECT_EQ(4u, values.names.size());

  // A reader of the group accepts exactly these.
  CDeviceIdMgr reader;
  EXPECT_EQ(0, reader.GetDeviceIdGroupFromRegistry(kGroup));
  EXPECT_EQ(4u, reader.GetEntryCount());
}

TEST_F(DeviceIdGroups, ShorterListRemovesTheStaleNumbersOnly) {
  WriteEarlierValues({L"1", L"2", L"3", L"4", L"5", L"7", L"Note"});
  const std::string usb = "[USB_VID_PID]\r\n1=" + testing::ToUtf8(Joined(L"UsbMi00")) + "\r\n2=" +
                          testing::ToUtf8(Joined(L"Usb4711")) + "\r\n3=" + testing::ToUtf8(Joined(L"UsbMi03")) +
                          "\r\n";
  CDeviceIdMgr manager(DeviceIdMatchPolicy::Installer);
  EXPECT_EQ(0, RegisterDeviceIdGroupFrom(manager, Config(usb), L"USB_VID_PID", kGroup));

  const testing::GroupValues values = ReadGroupValues(kGroup);
  EXPECT_EQ(3u, values.numbered.size());
  // "4" and "5" followed the new list without a gap and are gone; "7" (after
  // the gap) and other names are not the group's numbers and stay.
  std::vector<std::wstring> names = values.names;
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::wstring>{L"1", L"2", L"3", L"7", L"Note"}), names);
  CDeviceIdMgr reader;
  EXPECT_EQ(0, reader.GetDeviceIdGroupFromRegistry(kGroup));
  EXPECT_EQ(3u, reader.GetEntryCount());
}

TEST_F(DeviceIdGroups, ListWithoutAcceptedEntryLeavesTheGroup) {
  WriteEarlierValues({L"1", L"2"});
  testing::LogCapture log;
  const std::string usb = "[USB_VID_PID]\r\n1=" + testing::ToUtf8(DeviceIdFixture(L"WrongKey")) + "\r\n";
  CDeviceIdMgr manager(DeviceIdMatchPolicy::Installer);
  EXPECT_EQ(0, RegisterDeviceIdGroupFrom(manager, Config(usb), L"USB_VID_PID", kGroup));
  EXPECT_EQ(2u, ReadGroupValues(kGroup).numbered.size());
  EXPECT_TRUE(log.Contains(L"no accepted entry"));
}

TEST_F(DeviceIdGroups, SectionThatDoesNotLoadWritesNothingAndSaysWhy) {
  struct Case {
    const char* config;  // null: no file
    int openResult;
  } cases[] = {
      {nullptr, 1},
      {"[HID_VID_PID]\r\n1=x,y\r\n", 2},
      {"[USB_VID_PID]\r\n", 3},
      {"[USB_VID_PID]\r\n1=USB\\VID_1D9C,\r\n", 4},
  };
  for (const Case& c : cases) {
    testing::LogCapture log;
    const std::wstring file = c.config ? Config(c.config) : temp.File(L"missing.cfg");
    CDeviceIdMgr manager(DeviceIdMatchPolicy::Installer);
    EXPECT_EQ(1, RegisterDeviceIdGroupFrom(manager, file, L"USB_VID_PID", kGroup)) << c.openResult;
    EXPECT_FALSE(ReadGroupValues(kGroup).exists);
    EXPECT_TRUE(log.Contains(L"[USB_VID_PID]")) << c.openResult;
    EXPECT_TRUE(log.Contains(L"(Open = " + std::to_wstring(c.openResult) + L")")) << log.Text();
  }
}

}  // namespace
}  // namespace vel::setup
