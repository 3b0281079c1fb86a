// Device search against the emulated device, and once through the platform's
// own SetupAPI with a device node planted in the Wine prefix.
#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <vector>

#include "standins/emudevice/EmulatedDevice.h"
#include "support/DeviceApi.h"
#include "support/DeviceIdMgr.h"
#include "support/DeviceSearch.h"
#include "support/testing/DeviceIdFixtures.h"
#include "support/testing/PlantedDeviceNode.h"
#include "support/testing/TestSupport.h"

namespace vel {
namespace {

// The walk covers every present device of all classes, so this class GUID and kHidClass only reach
// the platform call and do not change which nodes are seen.
const GUID kAudioInterfaces = {0x6994AD04, 0x93EF, 0x11D0,
                               {0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
const GUID kHidClass = {0x745A17A0, 0x74D3, 0x11D0,
                        {0xB6, 0xFE, 0x00, 0xA0, 0xC9, 0x0F, 0x57, 0xDA}};
// Both templates are 36 characters long, so only a device whose first hardware ID also has 36
// characters is offered to a matcher.
const std::wstring kAudioTemplate = L"USB\\VID_1D9C&PID_47XX&REV_0100&MI_00";
const std::wstring kHidTemplate = L"USB\\VID_1D9C&PID_47XX&REV_0100&MI_03";

// Accepts IDs matching one pattern ("X" any character), without regard to case.
HardwareIdMatcher PatternMatcher(std::wstring pattern, std::vector<std::wstring>* asked = nullptr) {
  // The lambda captures the pattern by value and records every ID it is offered before it decides,
  // so a test can see exactly which IDs the search passed on.
  return [pattern, asked](std::wstring id) {
    if (asked) asked->push_back(id);
    // The search already drops IDs of another length; this check keeps the matcher correct when it
    // is used on its own.
    if (id.size() != pattern.size()) return false;
    for (size_t i = 0; i < id.size(); ++i) {
      // The pattern is upper-cased before it is compared with 'X', so a lower-case 'x' is also a
      // wildcard. For example, "PID_47XX" accepts "PID_47a5" because the ID side is upper-cased
      // too.
      wchar_t p = static_cast<wchar_t>(std::towupper(pattern[i]));
      if (p != L'X' && p != std::towupper(id[i])) return false;
    }
    return true;
  };
}

// A manager loaded from a configuration file's USB_VID_PID section holding
// the accepted audio (MI_00) and HID (MI_03) patterns of the 47xx family.
class LoadedManager {
 public:
  // The default policy is Panel. The text is a section header plus two keys, with CRLF line ends
  // and the fixture patterns converted to UTF-8. Open must return 0 and the manager must hold
  // exactly these 2 entries.
  explicit LoadedManager(DeviceIdMatchPolicy policy = DeviceIdMatchPolicy::Panel) : mgr_(policy) {
    std::string text = "[USB_VID_PID]\r\n";
    text += "Audio=" + testing::ToUtf8(testing::DeviceIdFixture(L"UsbMi00")) + "\r\n";
    text += "Hid=" + testing::ToUtf8(testing::DeviceIdFixture(L"UsbMi03")) + "\r\n";
    EXPECT_EQ(mgr_.Open(folder_.Write(L"AudioConfig.cfg", text), L"USB_VID_PID"), 0);
    EXPECT_EQ(mgr_.GetEntryCount(), 2u);
  }
  const CDeviceIdMgr& Get() const { return mgr_; }

 private:
  // This member is declared before mgr_, so the temporary folder holding the configuration file is
  // built first and destroyed last.
  testing::TempFolder folder_;
  CDeviceIdMgr mgr_;
};

class DeviceSearch : public ::testing::Test {
 protected:
  // Activating the emulated device routes CurrentDeviceApi() to it, so every search in these tests
  // sees only the nodes the test adds.
  void SetUp() override { device_.Activate(); }
  // This check requires every device list a search opened to have been destroyed, including on the
  // not-found and early-return paths.
  void TearDown() override { EXPECT_EQ(device_.OpenListCount(), 0); }
  velemu::EmulatedDevice device_;
  LoadedManager ids_;
};

// The foreign HID interfaces come first and 47B1 comes before 47A5. The search stops at the first
// accepted device, so `found` gets the 47B1 ID rather than the last one.
TEST_F(DeviceSearch, FindsTheFirstAcceptedDeviceInEnumerationOrder) {
  device_.AddForeignHidInterfaces();
  device_.Add47xx(0x1D9C, 0x47B1);
  device_.Add47xx(0x1D9C, 0x47A5);
  std::wstring found = L"untouched";
  EXPECT_EQ(SearchDevicePresent(&kAudioInterfaces, kAudioTemplate, ids_.Get(), &found), 1);
  EXPECT_EQ(found, L"USB\\VID_1D9C&PID_47B1&REV_0100&MI_00");
  // The installer's search: the HID interface node, its own matcher, no found argument.
  LoadedManager installerIds(DeviceIdMatchPolicy::Installer);
  EXPECT_EQ(SearchDevicePresent(&kHidClass, kHidTemplate, installerIds.Get(), nullptr), 1);
}

// Trace: the first node's first ID has 37 characters, so it is skipped and its matching second ID
// is never read. The empty node has no ID. The 845E ID has 36 characters, so it is offered and
// refused. The last ID has 30 characters. Hence `asked` holds only 845E.
TEST_F(DeviceSearch, OnlyTheFirstHardwareIdOfTheTemplatesLengthIsTried) {
  // 37 characters first; the second ID would match but is never looked at.
  device_.AddDeviceNode({L"USB\\VID_1D9C&PID_47A55&REV_0100&MI_00",
                         L"USB\\VID_1D9C&PID_47A5&REV_0100&MI_00"});
  device_.AddDeviceNode({}); // no hardware IDs at all
  device_.AddDeviceNode({L"USB\\VID_845E&PID_0002&REV_0100&MI_00"});
  device_.AddDeviceNode({L"USB\\VID_1D9C&PID_47A5&REV_0100"});
  std::vector<std::wstring> asked;
  std::wstring found = L"untouched";
  EXPECT_EQ(SearchDevicePresent(&kAudioInterfaces, kAudioTemplate,
                                PatternMatcher(kAudioTemplate, &asked), &found),
            0);
  EXPECT_EQ(found, L"untouched");
  EXPECT_EQ(asked, std::vector<std::wstring>{L"USB\\VID_845E&PID_0002&REV_0100&MI_00"});

  // The manager says no to all of them too.
  EXPECT_EQ(SearchDevicePresent(&kAudioInterfaces, kAudioTemplate, ids_.Get(), &found), 0);

  // This lower-case ID has the template's length and the manager accepts it. `found` receives the
  // text exactly as the platform reports it, not a normalised form.
  device_.AddDeviceNode({L"usb\\vid_1d9c&pid_47a5&rev_0100&mi_00"});
  EXPECT_EQ(SearchDevicePresent(&kAudioInterfaces, kAudioTemplate, ids_.Get(), &found), 1);
  EXPECT_EQ(found, L"usb\\vid_1d9c&pid_47a5&rev_0100&mi_00"); // the platform's letter case
}

TEST_F(DeviceSearch, NoDeviceListMeansNotFound) {
  device_.Add47xx();
  // When the device list cannot be obtained, the result is 0 and `found` is not written.
  device_.FailDeviceList(true);
  std::wstring found = L"untouched";
  EXPECT_EQ(SearchDevicePresent(&kAudioInterfaces, kAudioTemplate, ids_.Get(), &found), 0);
  EXPECT_EQ(found, L"untouched");
  device_.FailDeviceList(false);
  // With the device unplugged nothing is present, so the result is 0. Plugging it back in makes
  // the same search return 1.
  device_.Unplug();
  EXPECT_EQ(SearchDevicePresent(&kAudioInterfaces, kAudioTemplate, PatternMatcher(kAudioTemplate),
                                &found),
            0);
  device_.Plug();
  EXPECT_EQ(SearchDevicePresent(&kAudioInterfaces, kAudioTemplate, PatternMatcher(kAudioTemplate),
                                &found),
            1);
}

TEST_F(DeviceSearch, RegistryPropertyTextIsTerminatedMultiText) {
  // The first node's hardware IDs form a multi-string. The second node has none, which gives the
  // null result checked below.
  device_.AddDeviceNode({L"A\\ONE", L"B\\TWO"});
  device_.AddDeviceNode({});
  HDEVINFO list = CurrentDeviceApi().SetupDiGetClassDevsW(nullptr, nullptr, nullptr,
                                                          DIGCF_PRESENT | DIGCF_ALLCLASSES);
  ASSERT_NE(list, INVALID_HANDLE_VALUE);
  // The brace initialiser sets cbSize, the first member, which the enumeration call needs before
  // it fills the rest.
  SP_DEVINFO_DATA node{sizeof(SP_DEVINFO_DATA)};
  ASSERT_TRUE(CurrentDeviceApi().SetupDiEnumDeviceInfo(list, 0, &node));
  DWORD type = 0;
  // The buffer is held in DevicePropertyText, so it is released with free() when the test ends.
  DevicePropertyText ids(GetDeviceRegistryPropertyString(list, &node, SPDRP_HARDWAREID, &type));
  ASSERT_TRUE(ids);
  EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
  EXPECT_EQ(std::wstring(ids.get()), L"A\\ONE");
  // Layout: "A\ONE" fills characters 0 to 4 and its NUL is 5. "B\TWO" fills 6 to 10 and its NUL is
  // 11. The extra NUL at 12 ends the list.
  EXPECT_EQ(std::wstring(ids.get() + 6), L"B\\TWO");
  EXPECT_EQ(ids.get()[12], L'\0');
  // A property the node lacks gives nullptr, so there is no buffer to release here.
  EXPECT_EQ(GetDeviceRegistryPropertyString(list, &node, SPDRP_FRIENDLYNAME, &type), nullptr);
  ASSERT_TRUE(CurrentDeviceApi().SetupDiEnumDeviceInfo(list, 1, &node));
  EXPECT_EQ(GetDeviceRegistryPropertyString(list, &node, SPDRP_HARDWAREID, nullptr), nullptr);
  CurrentDeviceApi().SetupDiDestroyDeviceInfoList(list);
}

// Activation nests. Destroying the inner device restores the outer table, and destroying the outer
// one restores the real table.
TEST(DeviceApiTable, TheRealTableIsCurrentUnlessAnEmulatedDeviceIsActive) {
  EXPECT_EQ(CurrentDeviceApi().CreateFileW, RealDeviceApi().CreateFileW);
  EXPECT_EQ(RealDeviceApi().SetupDiGetClassDevsW, &::SetupDiGetClassDevsW);
  {
    velemu::EmulatedDevice outer;
    outer.Activate();
    EXPECT_EQ(CurrentDeviceApi().CreateFileW, velemu::EmulatedDevice::Table().CreateFileW);
    {
      velemu::EmulatedDevice inner;
      inner.Add47xx();
      inner.Activate();
      EXPECT_EQ(SearchDevicePresent(&kAudioInterfaces, kAudioTemplate,
                                    PatternMatcher(kAudioTemplate), nullptr),
                1);
    }
    // Back to the outer device, which has none.
    EXPECT_EQ(CurrentDeviceApi().CreateFileW, velemu::EmulatedDevice::Table().CreateFileW);
    // The outer emulated device has no nodes, so 0 shows the search is back on the outer table and
    // not on the real SetupAPI.
    EXPECT_EQ(SearchDevicePresent(&kAudioInterfaces, kAudioTemplate,
                                  PatternMatcher(kAudioTemplate), nullptr),
              0);
  }
  EXPECT_EQ(CurrentDeviceApi().CreateFileW, RealDeviceApi().CreateFileW);
}

} // namespace
} // namespace vel

namespace vel {
namespace {

TEST(DeviceSearchOnThePlatform, APlantedDeviceNodeIsFound) {
  // The fixture-free test selects the real table explicitly so the search goes through the
  // platform's own SetupAPI.
  SetCurrentDeviceApi(RealDeviceApi());
  LoadedManager ids;
  // Nodes left by an earlier run are removed first so the opening search can expect 0.
  testing::PlantedDeviceNode::RemoveLeftovers(L"VELTESTAUDIO");
  const std::wstring id = L"USB\\VID_1D9C&PID_47A5&REV_0100&MI_00";
  std::wstring found;
  EXPECT_EQ(SearchDevicePresent(&kAudioInterfaces, kAudioTemplate, ids.Get(),
                                &found),
            0);
  {
    // The node's first hardware ID is the 36-character one that the manager accepts. It is removed
    // again when `node` leaves this scope.
    testing::PlantedDeviceNode node(L"VELTESTAUDIO", {id, L"USB\\VID_1D9C&PID_47A5&MI_00"});
    ASSERT_TRUE(node.Registered()) << node.Error();
    EXPECT_EQ(SearchDevicePresent(&kAudioInterfaces, kAudioTemplate,
                                  ids.Get(), &found),
              1);
    EXPECT_EQ(found, id);
  }
  // `found` is cleared so the final check shows the last, failed search did not write to it.
  found.clear();
  EXPECT_EQ(SearchDevicePresent(&kAudioInterfaces, kAudioTemplate, ids.Get(),
                                &found),
            0);
  EXPECT_EQ(found, L"");
}

} // namespace
} // namespace vel
