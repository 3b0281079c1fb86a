// The profile format without a window: value checks, the exact text of a
// value, and the save that replaces the old file only when complete.
#include "panel/profiles/ProfileFile.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "panel/MainFormRules.h"
#include "support/testing/TestSupport.h"

namespace vel::panel {
namespace {

const ProfileKey& KeyOf(const wchar_t* section, const wchar_t* key) {
  for (const ProfileKey& k : ProfileKeys())
    if (std::wstring(k.section) == section && std::wstring(k.key) == key) return k;
  throw std::runtime_error("no such key");
}

TEST(ProfileFormat, ValuesAreWrittenAsTheFileFormatHasThem) {
  const uint16_t flat[5] = {0x400, 0x400, 0x400, 0x400, 0x400};
  EXPECT_EQ(FormatEqPresetValue(flat, 1), L"0x400,0x400,0x400,0x400,0x400,1");
  const uint16_t top[5] = {0x9FF, 0x200, 0xFFF, 0x0, 0x401};
  EXPECT_EQ(FormatEqPresetValue(top, 0), L"0x9FF,0x200,0xFFF,0x0,0x401,0");
  EXPECT_EQ(FormatPlaceValue(312, -4), L"312,-4");
}

TEST(ProfileFormat, EachValueIsCheckedAgainstItsKeysRule) {
  struct Case {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* value;
    bool accepted;
    const wchar_t* why;  // part of the reason when rejected
  };
  const Case cases[] = {
      {L"EQ", L"S1", L"0x400,0x400,0x400,0x400,0x400,1", true, L""},
      {L"EQ", L"S1", L"1024,0,4095,0x9FF,0x200,0", true, L""},
      {L"EQ", L"S1", L"", false, L"empty"},
      {L"EQ", L"S1", L"x", false, L"fields"},
      {L"EQ", L"S1", L"0x400,0x400,0x400", false, L"has 3 fields"},
      // A reader takes the fields it has room for: more are not read.
      {L"EQ", L"S1", L"0x400,0x400,0x400,0x400,0x400,1,7", true, L""},
      {L"EQ", L"S1", L"0x400,0x400,0x400,0x400,0x400,1,x,", true, L""},
      {L"EQ", L"S2", L"0x1000,0x400,0x400,0x400,0x400,1", false, L"outside 0x0..0xFFF"},
      {L"EQ", L"S2", L"-1,0x400,0x400,0x400,0x400,1", false, L"outside"},
      {L"EQ", L"S3", L"0x400,0x400,0x400,0x400,0x400,2", false, L"outside 0..1"},
      {L"EQ", L"S4", L"0x400,0x400,zz,0x400,0x400,1", false, L"'zz' is not a number"},
      {L"3D", L"LeftAlpha", L"15", true, L""},
      {L"3D", L"LeftAlpha", L"16", false, L"outside 0..15"},
      // Numbers that 32 bits cannot hold are out of range, not malformed.
      {L"3D", L"LeftAlpha", L"4294967297", false, L"4294967297 is out of range"},
      {L"3D", L"LeftAlpha", L"-4294967297", false, L"-4294967297 is out of range"},
      {L"LED", L"LEDColor1RGB", L"0xFFFFFFFFFFFF", false, L"0xFFFFFFFFFFFF is out of range"},
      {L"Virtual7ch1", L"C", L"312,99999999999", false, L"99999999999 is out of range"},
      {L"3D", L"LeftAlpha", L"99999999999x", false, L"'99999999999x' is not a number"},
      {L"3D", L"LeftAlpha", L"0xFFFFFFFFFFFFz", false, L"'0xFFFFFFFFFFFFz' is not a number"},
      {L"3D", L"3DEN", L"1", true, L""},
      {L"3D", L"3DEN", L"0x1", true, L""},
      {L"3D", L"FBM", L"2", false, L"outside 0..1"},
      {L"3D", L"3DEN", L"1,0", false, L"'1,0' is not a number"},  // one number, not fields
      {L"Effect", L"CurrentEffect", L"5", true, L""},
      {L"Effect", L"CurrentEffect", L"6", false, L"outside 1..5"},
      {L"Effect", L"CurrentEffect", L"0", false, L"outside 1..5"},
      {L"Virtual7ch1", L"L", L"312,190", true, L""},
      {L"Virtual7ch1", L"L", L"312", false, L"has 1 fields"},
      {L"Virtual7ch1", L"L", L"312,1a", false, L"not a number"},
      {L"Virtual7ch1", L"L", L"312,190,5", true, L""},
      {L"Virtual7ch1", L"L", L"312,190,x", true, L""},
      {L"Virtual7ch1", L"L", L"312,,5", false, L"'' is not a number"},
      {L"Virtual7ch1", L"R", L"32767,-32768", true, L""},
      {L"Virtual7ch1", L"R", L"32768,190", false, L"32768 is outside -32768..32767"},
      {L"Virtual7ch1", L"SUB", L"312,-2147483648", false, L"outside -32768..32767"},
      {L"Virtual7ch1", L"7ch1EN", L"1", true, L""},
      {L"LED", L"LEDEffectMode", L"3", true, L""},
      {L"LED", L"LEDEffectMode", L"4", false, L"outside 0..3"},
      {L"LED", L"LEDBreatheSpeed", L"0", false, L"outside 1..255"},
      {L"LED", L"LEDRainbowSpeed", L"255", true, L""},
      {L"LED", L"LEDColor1RGB", L"16777215", true, L""},
      {L"LED", L"LEDColor1RGB", L"0x1000000", false, L"outside 0x0..0xFFFFFF"},
      {L"LED", L"LEDSingleColorRGB", L"-5", false, L"outside"},
      {L"LED", L"LEDPageMode", L"-7", true, L""},
      {L"LED", L"LEDBreatheSliderPos", L"622", true, L""},
      {L"LED", L"LEDFastRightSide", L"1", true, L""},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> fields;
    int number = -99;
    std::wstring why;
    const bool accepted = CheckProfileValue(KeyOf(c.section, c.key), c.value, fields, number, why);
    const std::string what = testing::ToUtf8(std::wstring(L"[") + c.section + L"] " + c.key + L"=" + c.value);
    EXPECT_EQ(accepted, c.accepted) << what << ": " << testing::ToUtf8(why);
    if (!c.accepted) {
      EXPECT_NE(why.find(c.why), std::wstring::npos) << what << ": " << testing::ToUtf8(why);
    }
  }

  // What an accepted value with more fields gives: the first ones.
  std::vector<std::wstring> fields;
  int number = 0;
  std::wstring why;
  ASSERT_TRUE(CheckProfileValue(KeyOf(L"Virtual7ch1", L"RB"), L"0x10,16,17", fields, number, why));
  EXPECT_EQ(fields, (std::vector<std::wstring>{L"16", L"16"}));
  EXPECT_EQ(number, 16);
  ASSERT_TRUE(CheckProfileValue(KeyOf(L"EQ", L"S2"), L"1,2,3,4,5,0,9", fields, number, why));
  EXPECT_EQ(fields, (std::vector<std::wstring>{L"1", L"2", L"3", L"4", L"5", L"0"}));
}

// The log line of a rejected value keeps its reason whole however long the
// value and the path: the value is cut instead.
TEST(ProfileFormat, ARejectedValuesLineKeepsItsReasonWhole) {
  testing::TempFolder tmp;
  const std::wstring name = std::wstring(100, L'p') + L".ini";
  const std::string tail(200, '9');
  tmp.Write(name, "[EQ]\r\nS1=0x400,0x400,0x400,0x400,0x400,7," + tail + "\r\n");
  testing::LogCapture log;
  ProfileCheck::Of(ToSystemCodePage(tmp.File(name)), L"EQ");
  const std::string text = testing::ToUtf8(log.Text());
  EXPECT_TRUE(log.Contains(L"[EQ] S1 \"0x400,0x400,0x400,0x400,0x400,7,99")) << text;
  EXPECT_TRUE(log.Contains(L"\" not applied: 7 is outside 0..1\n")) << text;
  EXPECT_EQ(text.find(tail), std::string::npos) << text;
}

class ProfileSaveTest : public ::testing::Test {
 protected:
  std::string Path(const std::wstring& name) const { return ToSystemCodePage(tmp_.File(name)); }
  std::wstring Read(const std::wstring& name) const { return testing::FromUtf8(testing::ReadFileBytes(tmp_.File(name))); }
  bool Exists(const std::wstring& name) const { return GetFileAttributesW(tmp_.File(name).c_str()) != INVALID_FILE_ATTRIBUTES; }

  testing::TempFolder tmp_;
  const std::vector<ProfileEntry> entries_ = {{L"EQ", L"S1", L"0x400,0x400,0x400,0x400,0x400,1"},
                                              {L"3D", L"3DEN", L"1"},
                                              {L"Effect", L"CurrentEffect", L"4"}};
};

TEST_F(ProfileSaveTest, ANewFileHoldsTheKeysInOrderAndNoTemporaryFileStays) {
  ASSERT_EQ(SaveProfileEntries(Path(L"p.ini"), entries_), 0);
  EXPECT_EQ(Read(L"p.ini"), L"[EQ]\r\nS1=0x400,0x400,0x400,0x400,0x400,1\r\n[3D]\r\n3DEN=1\r\n[Effect]\r\nCurrentEffect=4\r\n");
  EXPECT_FALSE(Exists(L"p.ini.saving"));
}

TEST_F(ProfileSaveTest, AnOldFileIsReplacedKeyByKeyAndKeepsItsOtherSections) {
  tmp_.Write(L"p.ini", "[Mine]\r\nNote=kept\r\n[Effect]\r\nCurrentEffect=2\r\n");
  ASSERT_EQ(SaveProfileEntries(Path(L"p.ini"), entries_), 0);
  const std::wstring text = Read(L"p.ini");
  EXPECT_NE(text.find(L"Note=kept"), std::wstring::npos) << testing::ToUtf8(text);
  EXPECT_NE(text.find(L"CurrentEffect=4"), std::wstring::npos);
  EXPECT_EQ(text.find(L"CurrentEffect=2"), std::wstring::npos);
  // Saved again at once: the system's profile cache does not hand back the old text.
  const std::vector<ProfileEntry> again = {{L"Effect", L"CurrentEffect", L"5"}};
  ASSERT_EQ(SaveProfileEntries(Path(L"p.ini"), again), 0);
  wchar_t value[16] = {};
  GetPrivateProfileStringW(L"Effect", L"CurrentEffect", L"", value, 16, tmp_.File(L"p.ini").c_str());
  EXPECT_STREQ(value, L"5");
}

TEST_F(ProfileSaveTest, AFailedSaveKeepsTheOldFileWhole) {
  testing::LogCapture log;
  const std::string old = "[Effect]\r\nCurrentEffect=2\r\n";
  tmp_.Write(L"ro.ini", old);
  SetFileAttributesW(tmp_.File(L"ro.ini").c_str(), FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(SaveProfileEntries(Path(L"ro.ini"), entries_), 4);
  SetFileAttributesW(tmp_.File(L"ro.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(testing::ReadFileBytes(tmp_.File(L"ro.ini")), old);
  EXPECT_FALSE(Exists(L"ro.ini.saving"));
  EXPECT_TRUE(log.Contains(L"ro.ini not saved"));

  // A folder that does not exist: nothing is made anywhere.
  EXPECT_EQ(SaveProfileEntries(Path(L"none\\p.ini"), entries_), 2);
  EXPECT_FALSE(Exists(L"none"));
  // A path the profile functions cannot take.
  EXPECT_EQ(SaveProfileEntries(Path(std::wstring(260, L'a')), entries_), 1);
  EXPECT_EQ(SaveProfileEntries("", entries_), 1);
}

}  // namespace
}  // namespace vel::panel
