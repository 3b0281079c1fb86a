/*
 * Exercises CDeviceIdMgr against configuration files written to a temporary folder and against
 * registry groups created under HKEY_LOCAL_MACHINE\SOFTWARE. ConfigText builds the 8-bit file
 * text. TestGroup owns one uniquely named group: it writes the group's values, changes its access
 * list and deletes it in its destructor. The tests compare the manager's raw entries and its
 * ordered table with pairs built from the shared fixtures.
 */
#include "support/DeviceIdMgr.h"
#include "support/testing/DeviceIdFixtures.h"
#include "support/testing/TestSupport.h"

#include <windows.h>
#include <sddl.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using vel::testing::DeviceIdFixture;
using vel::testing::DeviceIdFixtureCode;
using vel::testing::DeviceIdFixturePattern;
using vel::testing::TempFolder;

namespace {

using Pairs = std::vector<std::pair<std::wstring, std::wstring>>;

// Copies the multimap into a vector, so the comparison checks both the contents and their order,
// repeated patterns included.
Pairs TableOf(const CDeviceIdMgr& mgr) {
  return Pairs(mgr.GetIdTable().begin(), mgr.GetIdTable().end());
}

// The fixture's pattern and code, the pair an accepted entry is expected to add.
std::pair<std::wstring, std::wstring> PairOf(const wchar_t* fixture) {
  return {DeviceIdFixturePattern(fixture), DeviceIdFixtureCode(fixture)};
}

// 8-bit configuration text with a [USB_VID_PID] section of the given lines.
std::string ConfigText(const std::vector<std::wstring>& lines, const char* section = "USB_VID_PID") {
  // An [Install] section comes first and a [HID_VID_PID] section follows, so the tested section is
  // neither the first nor the last in the file.
  std::string text = "[Install]\r\nInstallFolderName=Vel\r\n[";
  text += section;
  text += "]\r\n";
  for (const std::wstring& line : lines) {
    // Each code unit is cut to one byte, so only plain ASCII lines come through unchanged.
    for (wchar_t c : line) text.push_back(static_cast<char>(c));
    text += "\r\n";
  }
  return text + "[HID_VID_PID]\r\nId1=" + vel::testing::ToUtf8(DeviceIdFixture(L"Hid4701")) + "\r\n";
}

// A device-ID group of its own under HKEY_LOCAL_MACHINE\SOFTWARE, removed afterwards.
class TestGroup {
 public:
  TestGroup() {
    // The process ID plus a counter keeps group names apart between test processes and between the
    // groups of one run. A leftover key of the same name is deleted first.
    static int counter = 0;
    name_ = L"VelTest DeviceId Group " + std::to_wstring(GetCurrentProcessId()) + L"." +
            std::to_wstring(++counter);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, DeviceIdGroupKeyPath(name_).c_str());
  }
  ~TestGroup() {
    // An access list granting full key access to everyone is put back first, so a test that locked
    // the key down does not block the delete.
    SetDacl(L"D:(A;;KA;;;WD)");
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, DeviceIdGroupKeyPath(name_).c_str());
  }
  const std::wstring& Name() const { return name_; }

  bool Exists() const {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, DeviceIdGroupKeyPath(name_).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
      return false;
    RegCloseKey(key);
    return true;
  }

  // Writes one value as the installer does: REG_SZ with its terminating zero.
  void Set(const std::wstring& valueName, const std::wstring& text, bool withTerminator = true) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, DeviceIdGroupKeyPath(name_).c_str(), 0, nullptr,
                              REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Without the terminator the stored size covers only the characters, which is how the reader's
    // zero scan is tested.
    const DWORD bytes = static_cast<DWORD>((text.size() + (withTerminator ? 1 : 0)) * sizeof(wchar_t));
    EXPECT_EQ(RegSetValueExW(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), bytes),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  // Replaces the key's access list (SDDL); the owner may always change it back.
  bool SetDacl(const wchar_t* sddl) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, DeviceIdGroupKeyPath(name_).c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS)
      return false;
    PSECURITY_DESCRIPTOR sd = nullptr;
    bool ok = ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, &sd, nullptr) &&
              RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, sd) == ERROR_SUCCESS;
    if (sd) LocalFree(sd);
    RegCloseKey(key);
    return ok;
  }

  // Returns the open result for the given access, so a test can confirm the access list is in
  // force before relying on it.
  LONG OpenResult(REGSAM access) const {
    HKEY key = nullptr;
    LONG r = RegOpenKeyExW(HKEY_LOCAL_MACHINE, DeviceIdGroupKeyPath(name_).c_str(), 0, access, &key);
    if (r == ERROR_SUCCESS) RegCloseKey(key);
    return r;
  }

 private:
  std::wstring name_;
};

} // namespace

TEST(CDeviceIdMgr, OpenKeepsFileOrderAndSortsTheTableByPattern) {
  TempFolder dir;
  const std::wstring file = dir.Write(L"AudioConfig.cfg", ConfigText({
      L"Id1=" + DeviceIdFixture(L"UsbMi03"),
      L"Id2=" + DeviceIdFixturePattern(L"Usb4711") + L"," + DeviceIdFixtureCode(L"UsbMi00"),  // bad code
      L"Id3=no comma at all",
      L"Id4=   " + DeviceIdFixturePattern(L"UsbMi00") + L" , " + DeviceIdFixtureCode(L"UsbMi00") + L"  ",
      L"Id1=" + DeviceIdFixture(L"Usb4711"),  // repeated name: the first value again
      L"Id5=" + DeviceIdFixture(L"UsbMi00"),
      L"Id6=" + DeviceIdFixture(L"UsbLower"),
  }));
  CDeviceIdMgr mgr;
  ASSERT_EQ(mgr.Open(file, L"USB_VID_PID"), kDeviceIdOpenOk);
  // All seven texts are kept in file order, the rejected ones included.
  ASSERT_EQ(mgr.GetEntries().size(), 7u);
  EXPECT_EQ(mgr.GetEntries()[0], DeviceIdFixture(L"UsbMi03"));
  EXPECT_EQ(mgr.GetEntries()[2], L"no comma at all");
  EXPECT_EQ(mgr.GetEntries()[4], DeviceIdFixture(L"UsbMi03"));
  EXPECT_EQ(mgr.GetEntries()[6], DeviceIdFixture(L"UsbLower"));
  // Ascending UTF-16 code units ("U" before "u"); equal patterns both kept.
  EXPECT_EQ(TableOf(mgr), (Pairs{PairOf(L"UsbMi00"), PairOf(L"UsbMi00"), PairOf(L"UsbMi03"), PairOf(L"UsbMi03"),
                                 PairOf(L"UsbLower")}));
  // Five of seven are accepted: the entries with a bad code and with no comma are dropped.
  EXPECT_EQ(mgr.GetEntryCount(), 5u);

  // A second Open on the same manager replaces the table with the other section's single entry.
  ASSERT_EQ(mgr.Open(file, L"HID_VID_PID"), kDeviceIdOpenOk);
  EXPECT_EQ(TableOf(mgr), (Pairs{PairOf(L"Hid4701")}));
}

TEST(CDeviceIdMgr, OpenResultCodes) {
  TempFolder dir;
  const std::wstring mi00 = DeviceIdFixture(L"UsbMi00");
  // Each case gives the expected result and the table left afterwards. A section whose entries all
  // fail their check still returns Ok, because only an empty side counts as an error.
  struct Case {
    const char* name;
    std::string text;
    const wchar_t* section;
    int result;
    Pairs table;
  } cases[] = {
      {"every entry fails its check", ConfigText({L"a=" + DeviceIdFixture(L"WrongKey"), L"b=x"}), L"USB_VID_PID",
       kDeviceIdOpenOk, {}},
      {"no such section", ConfigText({L"a=" + mi00}), L"HID", kDeviceIdOpenNoSection, {}},
      {"section names are case-sensitive", ConfigText({L"a=" + mi00}), L"usb_vid_pid", kDeviceIdOpenNoSection, {}},
      {"section without keys", ConfigText({L"; none", L"novalue"}), L"USB_VID_PID", kDeviceIdOpenNoKeys, {}},
      {"nothing after a comma stops the parse",
       ConfigText({L"a=" + mi00, L"b=" + DeviceIdFixturePattern(L"UsbMi03") + L",  ", L"c=" + DeviceIdFixture(L"UsbMi03")}),
       L"USB_VID_PID", kDeviceIdOpenEmptySide, {PairOf(L"UsbMi00")}},
      {"nothing before a comma stops the parse",
       ConfigText({L"a=" + mi00, L"b= ," + DeviceIdFixtureCode(L"UsbMi03"), L"c=" + DeviceIdFixture(L"UsbMi03")}),
       L"USB_VID_PID", kDeviceIdOpenEmptySide, {PairOf(L"UsbMi00")}},
      {"an empty value is an entry with empty sides", ConfigText({L"a="}), L"USB_VID_PID", kDeviceIdOpenOk, {}},
  };
  // Each case starts from a loaded one-entry table. The expected table therefore shows what each
  // result leaves behind: nothing for the early failures, and only the entries before the failing
  // one for an empty side.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDeviceIdMgr mgr;
    ASSERT_EQ(mgr.Open(dir.Write(L"a.cfg", ConfigText({L"x=" + DeviceIdFixture(L"Usb4711")})), L"USB_VID_PID"),
              kDeviceIdOpenOk);  // an earlier table that every later load replaces
    EXPECT_EQ(mgr.Open(dir.Write(L"b.cfg", c.text), c.section), c.result);
    EXPECT_EQ(TableOf(mgr), c.table);
  }
}

TEST(CDeviceIdMgr, FailedFileLoadKeepsTheEarlierTable) {
  TempFolder dir;
  CDeviceIdMgr mgr;
  ASSERT_EQ(mgr.Open(dir.Write(L"AudioConfig.cfg", ConfigText({L"a=" + DeviceIdFixture(L"UsbMi00")})), L"USB_VID_PID"),
            kDeviceIdOpenOk);
  // A missing file fails before anything is cleared, so the earlier single pair is still there.
  EXPECT_EQ(mgr.Open(dir.File(L"missing.cfg"), L"USB_VID_PID"), kDeviceIdOpenFileFailed);
  EXPECT_EQ(TableOf(mgr), (Pairs{PairOf(L"UsbMi00")}));
  // Text that does not decode is a failed load too.
  EXPECT_EQ(mgr.Open(dir.Write(L"bad.cfg", "\xEF\xBB\xBF[USB_VID_PID]\na=\xC3"), L"USB_VID_PID"),
            kDeviceIdOpenFileFailed);
  // The undecodable file also failed before clearing, so the count is still 1.
  EXPECT_EQ(mgr.GetEntryCount(), 1u);
  // Clear empties both the table and the raw entries.
  mgr.Clear();
  EXPECT_EQ(mgr.GetEntryCount(), 0u);
  EXPECT_TRUE(mgr.GetEntries().empty());
}

TEST(CDeviceIdMgr, OpenReadsAUtf16ConfigurationWithItsMark) {
  const std::wstring text = L"[USB_VID_PID]\r\nVidPid1=" + DeviceIdFixture(L"UsbMi00") + L"\r\n";
  // The text is written as little-endian UTF-16 after the FF FE byte-order mark, with the low byte
  // of each unit first.
  std::string bytes = "\xFF\xFE";
  for (wchar_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  TempFolder dir;
  CDeviceIdMgr mgr;
  ASSERT_EQ(mgr.Open(dir.Write(L"AudioConfig.cfg", bytes), L"USB_VID_PID"), kDeviceIdOpenOk);
  EXPECT_EQ(TableOf(mgr), (Pairs{PairOf(L"UsbMi00")}));
}

TEST(CDeviceIdMgr, MatchersOfThePanelAndTheInstaller) {
  using P = DeviceIdMatchPolicy;
  struct Case {
    const char* name;
    const wchar_t* fixture;
    P policy;
    std::wstring candidate;
    int match;
  } cases[] = {
      {"exact", L"UsbMi00", P::Panel, L"USB\\VID_1D9C&PID_47XX&REV_0100&MI_00", 1},
      {"X stands for any character", L"UsbMi00", P::Panel, L"USB\\VID_1D9C&PID_4711&REV_0100&MI_00", 1},
      {"lower-case candidate", L"UsbMi00", P::Panel, L"usb\\vid_1d9c&pid_47a1&rev_0100&mi_00", 1},
      {"other interface", L"UsbMi00", P::Panel, L"USB\\VID_1D9C&PID_4711&REV_0100&MI_03", 0},
      {"one character longer", L"UsbMi00", P::Panel, L"USB\\VID_1D9C&PID_4711&REV_0100&MI_000", 0},
      {"one character shorter", L"UsbMi00", P::Panel, L"USB\\VID_1D9C&PID_4711&REV_0100&MI_0", 0},
      {"fixed digits", L"Usb4711", P::Panel, L"USB\\VID_1D9C&PID_4712&REV_0100&MI_00", 0},
      {"lower-case x is a wildcard in the panel", L"UsbLowerX", P::Panel, L"USB\\VID_1D9C&PID_47AB&REV_0100&MI_00", 1},
      {"lower-case pattern in the panel", L"UsbLower", P::Panel, L"USB\\VID_1D9C&PID_47AB&REV_0100&MI_00", 1},
      {"installer: upper-case pattern", L"UsbMi03", P::Installer, L"usb\\vid_1d9c&pid_4701&rev_0100&mi_03", 1},
      {"installer: lower-case x is no wildcard", L"UsbLowerX", P::Installer, L"USB\\VID_1D9C&PID_47AB&REV_0100&MI_00",
       0},
      {"installer: lower-case x against a literal x", L"UsbLowerX", P::Installer,
       L"USB\\VID_1D9C&PID_47xx&REV_0100&MI_00", 0},
      {"installer: lower-case pattern never matches", L"UsbLower", P::Installer,
       L"usb\\vid_1d9c&pid_47xx&rev_0100&mi_00", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDeviceIdMgr mgr(c.policy);
    CDeviceIdMgr::IdTable table;
    // Parsing the fixture alone must yield exactly one pair. An expected 0 below then comes from
    // the matcher and not from a rejected entry.
    ASSERT_EQ(CDeviceIdMgr::ParseDeviceIdEntries({DeviceIdFixture(c.fixture)}, table), 0);
    ASSERT_EQ(table.size(), 1u);
    TempFolder dir;
    ASSERT_EQ(mgr.Open(dir.Write(L"AudioConfig.cfg", ConfigText({L"a=" + DeviceIdFixture(c.fixture)})), L"USB_VID_PID"),
              kDeviceIdOpenOk);
    // A named copy is passed and compared afterwards, since MatchDeviceId takes its argument by
    // value and upper-cases it.
    const std::wstring candidate = c.candidate;
    EXPECT_EQ(mgr.MatchDeviceId(candidate), c.match);
    EXPECT_EQ(candidate, c.candidate) << "the caller's text is not changed";
  }

  // A manager with no loaded table matches nothing.
  CDeviceIdMgr empty;
  EXPECT_EQ(empty.MatchDeviceId(L"USB\\VID_1D9C&PID_4711&REV_0100&MI_00"), 0);
}

TEST(CDeviceIdMgr, AnyAcceptedPatternOfTheTableMatches) {
  TempFolder dir;
  CDeviceIdMgr mgr;
  // The HID fixture sits in the USB section: the section name does not limit which kind of ID a
  // pattern can match.
  ASSERT_EQ(mgr.Open(dir.Write(L"AudioConfig.cfg", ConfigText({L"a=" + DeviceIdFixture(L"Hid4701"),
                                                              L"b=" + DeviceIdFixture(L"Usb4711"),
                                                              L"c=" + DeviceIdFixture(L"UsbMi03")})),
                     L"USB_VID_PID"),
            kDeviceIdOpenOk);
  EXPECT_EQ(mgr.MatchDeviceId(L"USB\\VID_1D9C&PID_4711&REV_0100&MI_00"), 1);
  EXPECT_EQ(mgr.MatchDeviceId(L"USB\\VID_1D9C&PID_4799&REV_0100&MI_03"), 1);
  EXPECT_EQ(mgr.MatchDeviceId(L"hid\\vid_1d9c&pid_4701"), 1);
  // This ID has the same length as the accepted patterns, but none of them matches it.
  EXPECT_EQ(mgr.MatchDeviceId(L"USB\\VID_1D9C&PID_4799&REV_0100&MI_00"), 0);
}

TEST(CDeviceIdMgr, RegistryGroupIsReadUpToTheFirstMissingNumber) {
  TestGroup group;
  group.Set(L"1", DeviceIdFixture(L"UsbMi03"));
  group.Set(L"2", L" " + DeviceIdFixturePattern(L"UsbMi00") + L" , " + DeviceIdFixtureCode(L"UsbMi00"));
  group.Set(L"3", DeviceIdFixture(L"WrongKey"));                       // read, then dropped by the check
  // Stored without its terminating zero, it must still be read at full length.
  group.Set(L"4", DeviceIdFixture(L"UsbMi00"), /*withTerminator=*/false);
  // Value "5" is missing, so reading stops after "4".
  group.Set(L"6", DeviceIdFixture(L"Usb4711"));                        // after the gap: not read
  group.Set(L"01", DeviceIdFixture(L"Usb4711"));                       // other names: not read

  CDeviceIdMgr mgr;
  // The failed file load leaves the manager usable: the registry read that follows clears and
  // fills it on its own.
  ASSERT_EQ(mgr.Open(L"does-not-matter", L"USB_VID_PID"), kDeviceIdOpenFileFailed);
  ASSERT_EQ(mgr.GetDeviceIdGroupFromRegistry(group.Name()), kDeviceIdGroupOk);
  // Four raw texts, from "1" to "4", the rejected one included.
  ASSERT_EQ(mgr.GetEntries().size(), 4u);
  EXPECT_EQ(mgr.GetEntries()[3], DeviceIdFixture(L"UsbMi00"));
  // Three pairs: the trimmed "2" and the unterminated "4" give equal pairs, and "3" is dropped.
  EXPECT_EQ(TableOf(mgr), (Pairs{PairOf(L"UsbMi00"), PairOf(L"UsbMi00"), PairOf(L"UsbMi03")}));
  EXPECT_EQ(mgr.MatchDeviceId(L"USB\\VID_1D9C&PID_4711&REV_0100&MI_00"), 1);
}

TEST(CDeviceIdMgr, RegistryGroupEdgeCases) {
  {
    SCOPED_TRACE("a value too long for the 2,048-byte buffer ends the group");
    TestGroup group;
    group.Set(L"1", DeviceIdFixture(L"Short"));
    // Too long for the buffer, so the query fails and value "3" is never read. The result is still
    // Ok, with value "1" only.
    group.Set(L"2", DeviceIdFixture(L"Long1015"));
    group.Set(L"3", DeviceIdFixture(L"UsbMi00"));
    CDeviceIdMgr mgr;
    EXPECT_EQ(mgr.GetDeviceIdGroupFromRegistry(group.Name()), kDeviceIdGroupOk);
    EXPECT_EQ(TableOf(mgr), (Pairs{PairOf(L"Short")}));
  }
  {
    SCOPED_TRACE("an entry with an empty side fails the group");
    TestGroup group;
    group.Set(L"1", DeviceIdFixture(L"UsbMi00"));
    // Nothing follows the comma, which is an empty side. The group fails with only the pair from
    // "1" kept, and "3" is never read.
    group.Set(L"2", DeviceIdFixturePattern(L"UsbMi03") + L",");
    group.Set(L"3", DeviceIdFixture(L"UsbMi03"));
    CDeviceIdMgr mgr;
    EXPECT_EQ(mgr.GetDeviceIdGroupFromRegistry(group.Name()), kDeviceIdGroupFailed);
    EXPECT_EQ(TableOf(mgr), (Pairs{PairOf(L"UsbMi00")}));
  }
  {
    SCOPED_TRACE("a group without the value 1 is read as empty");
    TestGroup group;
    // Without "1" the first query fails at once, so the group reads as empty.
    group.Set(L"2", DeviceIdFixture(L"UsbMi00"));
    CDeviceIdMgr mgr;
    EXPECT_EQ(mgr.GetDeviceIdGroupFromRegistry(group.Name()), kDeviceIdGroupOk);
    EXPECT_EQ(mgr.GetEntryCount(), 0u);
  }
}

TEST(CDeviceIdMgr, MissingRegistryGroupIsCreatedEmptyAndReportsFailure) {
  TestGroup group;
  TempFolder dir;
  CDeviceIdMgr mgr;
  ASSERT_EQ(mgr.Open(dir.Write(L"AudioConfig.cfg", ConfigText({L"a=" + DeviceIdFixture(L"UsbMi00")})), L"USB_VID_PID"),
            kDeviceIdOpenOk);
  // Confirms the group is absent before the call, so the call itself creates it.
  ASSERT_FALSE(group.Exists());
  EXPECT_EQ(mgr.GetDeviceIdGroupFromRegistry(group.Name()), kDeviceIdGroupFailed);
  EXPECT_TRUE(group.Exists());
  // The table from the earlier Open was cleared even though the call failed.
  EXPECT_EQ(mgr.GetEntryCount(), 0u);
  EXPECT_EQ(mgr.GetDeviceIdGroupFromRegistry(group.Name()), kDeviceIdGroupOk) << "now an empty group";
}

// A group that only allows reading is still read; one that cannot be opened
// at all fails with an empty table.
TEST(CDeviceIdMgr, RegistryGroupNeedsOnlyReadAccess) {
  TestGroup group;
  group.Set(L"1", DeviceIdFixture(L"UsbMi00"));
  // Everyone gets read access only, so an all-access open is denied.
  ASSERT_TRUE(group.SetDacl(L"D:(A;;KR;;;WD)"));
  ASSERT_EQ(group.OpenResult(KEY_ALL_ACCESS), ERROR_ACCESS_DENIED) << "the platform enforces the key's access list";
  CDeviceIdMgr mgr;
  // The manager asks only for read access, so it still reads the group.
  EXPECT_EQ(mgr.GetDeviceIdGroupFromRegistry(group.Name()), kDeviceIdGroupOk);
  EXPECT_EQ(TableOf(mgr), (Pairs{PairOf(L"UsbMi00")}));

  // An empty access list denies every access, reading included.
  ASSERT_TRUE(group.SetDacl(L"D:"));
  ASSERT_EQ(group.OpenResult(KEY_READ), ERROR_ACCESS_DENIED);
  EXPECT_EQ(mgr.GetDeviceIdGroupFromRegistry(group.Name()), kDeviceIdGroupFailed);
  EXPECT_EQ(mgr.GetEntryCount(), 0u);
  // The failed open still leaves the raw entries and the table emptied.
  EXPECT_TRUE(mgr.GetEntries().empty());
}
