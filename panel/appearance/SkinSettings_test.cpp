/*
 * Tests the skin loader from the parse of one image value up to the read of a whole skin file. The
 * ImageValues table sends single values through the same field split the loader uses. SkinKeys
 * checks the picture numbering of kSkinKeys. SkinFileTest writes a skin tree under a temporary
 * folder and calls ReadSkinSettings on it, with and without a resolution folder and with the old
 * layout on and off.
 */
#include "panel/appearance/SkinSettings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cwchar>
#include <set>

#include "panel/MainFormComponents.h"
#include "panel/MainFormRules.h"
#include "support/testing/TestSupport.h"
#include "ui/SysUtils.h"

namespace vel::panel {
namespace {

// Splits at most six fields and parses them into a zeroed record, so any has-flag set afterwards
// was set by ParseImageRecord.
SkinImageRecord Parse(const wchar_t* value, int sectionPage, int oldVersion) {
  FieldSlot fields[6];
  int count = SplitFields(value, fields, 6);
  SkinImageRecord r{};
  ParseImageRecord(r, fields, count, sectionPage, oldVersion);
  return r;
}

struct ImageCase {
  const wchar_t* value;
  int sectionPage, oldVersion;
  const wchar_t* file;
  int left, top, width, height, page;
  bool hasLeft, hasTop, hasWidth, hasHeight;
};

TEST(ParseImageRecord, ImageValues) {
  // Second row: the old layout in page section 1 gives 10+392=402 and 20+104=124. "f,12px,x" reads
  // 12 and 0 yet sets both flags, since only an empty field clears a flag. In the last row
  // 99999999999 clamps to INT_MAX, and INT_MAX+392 stays INT_MAX.
  const ImageCase cases[] = {
      {L"a.bmp,10,20", 1, 0, L"a.bmp", 10, 20, 0, 0, 1, true, true, false, false},
      {L"a.bmp,10,20", 1, 1, L"a.bmp", 402, 124, 0, 0, 1, true, true, false, false},  // page section: shifted
      {L"a.bmp,10,20", 0, 1, L"a.bmp", 10, 20, 0, 0, 0, true, true, false, false},    // Main: kept
      {L"a.bmp,5,6,,,1", 0, 1, L"a.bmp", 5, 6, 0, 0, 1, true, true, false, false},    // page 0 section, page 1 value
      {L"f,,,100,,3", 1, 1, L"f", 0, 0, 100, 0, 3, false, false, true, false},
      {L"f,12px,x", 2, 0, L"f", 12, 0, 0, 0, 2, true, true, false, false},
      {L"CloseUp.bmp", 0, 0, L"CloseUp.bmp", 0, 0, 0, 0, 0, false, false, false, false},
      {L"", 4, 0, L"", 0, 0, 0, 0, 4, false, false, false, false},  // missing key: the section's page
      {L"f,-7,+8,3,4,6", 0, 0, L"f", -7, 8, 3, 4, 6, true, true, true, true},
      // Overflow: clamped, and the shift cannot wrap.
      {L"f,99999999999,2147483647", 1, 1, L"f", INT_MAX, INT_MAX, 0, 0, 1, true, true, false, false},
  };
  for (const ImageCase& c : cases) {
    SkinImageRecord r = Parse(c.value, c.sectionPage, c.oldVersion);
    SCOPED_TRACE(testing::ToUtf8(c.value) + " section page " + std::to_string(c.sectionPage) + " old " +
                 std::to_string(c.oldVersion));
    EXPECT_STREQ(r.file, c.file);
    EXPECT_EQ(r.hasLeft, c.hasLeft);
    EXPECT_EQ(r.hasTop, c.hasTop);
    EXPECT_EQ(r.hasWidth, c.hasWidth);
    EXPECT_EQ(r.hasHeight, c.hasHeight);
    // Numbers are compared only under a set flag; the tests do not pin the value behind a clear
    // flag.
    if (c.hasLeft) {
      EXPECT_EQ(r.left, c.left);
    }
    if (c.hasTop) {
      EXPECT_EQ(r.top, c.top);
    }
    if (c.hasWidth) {
      EXPECT_EQ(r.width, c.width);
    }
    if (c.hasHeight) {
      EXPECT_EQ(r.height, c.height);
    }
    EXPECT_EQ(r.page, c.page);
  }
}

TEST(ParseImageRecord, LongFileNameIsCutToTheRecord) {
  // 100 letters plus ".png" pass 63 characters, so the cut drops the whole extension; left still
  // reads 1, so the cut touches only the file field.
  std::wstring value = std::wstring(100, L'n') + L".png,1";
  SkinImageRecord r = Parse(value.c_str(), 0, 0);
  EXPECT_EQ(std::wstring(r.file), std::wstring(63, L'n'));
  EXPECT_EQ(r.left, 1);
}

// Every record from 0 to 190 but the unused and key-less ones is filled by
// exactly one key.
TEST(SkinKeys, EveryRecordHasOneKey) {
  std::set<int> filled;
  for (size_t i = 0; i < kSkinKeyCount; ++i) {
    const SkinKeyDef& k = kSkinKeys[i];
    if (k.kind != SkinKeyKind::Image) continue;
    EXPECT_TRUE(filled.insert(k.record).second) << testing::ToUtf8(k.key);
  }
  // The numbers 0..190 are 191; taking away 19, 110..119 and 183..185 (14 in all) leaves 177, and
  // insert fails on any number given twice.
  EXPECT_EQ(filled.size(), 177u);
  for (int n : {19, 183, 184, 185, 110, 119}) EXPECT_EQ(filled.count(n), 0u) << n;
  // Each swatch name must also be found by FindComponentDef.
  for (const wchar_t* swatch : kSwatchNames) EXPECT_NE(FindComponentDef(swatch), nullptr);
}

TEST(SwatchShape, Codes) {
  EXPECT_EQ(SwatchShapeForCode(1), stCircle);
  EXPECT_EQ(SwatchShapeForCode(2), stEllipse);
  EXPECT_EQ(SwatchShapeForCode(3), stRectangle);
  EXPECT_EQ(SwatchShapeForCode(4), stRoundRect);
  EXPECT_EQ(SwatchShapeForCode(5), stRoundSquare);
  EXPECT_EQ(SwatchShapeForCode(6), stSquare);
  EXPECT_EQ(SwatchShapeForCode(9), stCircle);
  EXPECT_EQ(SwatchShapeForCode(0), stCircle);
}

// A skin tree in a temp folder: Skin\<res>\S\SkinSetting.ini and
// Skin\S\SkinSetting.ini.
class SkinFileTest : public ::testing::Test {
 protected:
  std::string Exe() const { return ToSystemCodePage(tmp_.Path()); }
  SkinSettingFiles Files(const std::wstring& res) const { return SkinSettingPaths(Exe(), L"Skin", res, L"S"); }
  void WriteRes(const std::string& text) { tmp_.Write(L"Skin\\1366x768\\S\\SkinSetting.ini", text); }
  void WriteTop(const std::string& text) { tmp_.Write(L"Skin\\S\\SkinSetting.ini", text); }
  // Holds EQSlider, MicSlider, MicProgressLength and VirtualCenter; each test adds BevelLine
  // itself because its value differs from test to test.
  static std::string Required() {
    return "[EQ]\r\nEQSlider=184,120\r\n[Mic]\r\nMicSlider=150,200\r\nMicProgressLength=90\r\n"
           "[Virtual7ch1]\r\nVirtualCenter=100,50,80\r\n";
  }
  testing::TempFolder tmp_;
};

TEST_F(SkinFileTest, SpecialKeysAndTheOldLayout) {
  WriteTop(Required() + "[Main]\r\nBevelLine=2\r\nCloseImageUp=c.bmp\r\n[3D]\r\nBack_3DImage=b.png,1,2\r\n");
  // With Files(L"") both paths are Skin\S\SkinSetting.ini, so the one written file serves every
  // key. Old layout: EQ top 184+104=288, mic top 150+104=254, centre 100+392=492 and 50+104=154,
  // with the radius left unshifted at 80.
  SkinSettingsData d = ReadSkinSettings(Files(L""), 1, 55);
  EXPECT_EQ(d.eqSliderTop, 288);
  EXPECT_EQ(d.eqSliderRange, 120);
  // No key of its own: the 3D range repeats the EQSlider range, 120.
  EXPECT_EQ(d.d3SliderRange, 120);
  EXPECT_EQ(d.micSliderTop, 254);
  EXPECT_EQ(d.micSliderRange, 200);
  EXPECT_EQ(d.micProgressLength, 90);
  EXPECT_EQ(d.virtualCenterX, 492);
  EXPECT_EQ(d.virtualCenterY, 154);
  EXPECT_EQ(d.virtualRadius, 80);
  EXPECT_EQ(d.oldVirtualRadius, 55);
  EXPECT_TRUE(d.bevelLinesVisible);
  EXPECT_STREQ(d.image[1].file, L"c.bmp");
  EXPECT_FALSE(d.image[1].hasLeft);
  EXPECT_EQ(d.image[1].page, 0);
  // Back_3DImage sits on page 5, so its left 1 gets the shift to 393, while CloseImageUp on page 0
  // gets none.
  EXPECT_EQ(d.image[60].left, 393);
  EXPECT_EQ(d.image[60].page, 5);
  EXPECT_EQ(d.image[150].page, 4);  // missing VirtualCImage: the section's page
  EXPECT_EQ(d.image[150].file[0], L'\0');
  EXPECT_EQ(d.ledPageMode, 0);       // missing: 0
  // No key of the table names the LED colours, so they keep the values the load starts from.
  EXPECT_EQ(d.ledColor[1], 0xFFFF00);
  EXPECT_EQ(d.ledSingle, 0x0000FF);
  // Same file, new layout.
  d = ReadSkinSettings(Files(L""), 0, 0);
  EXPECT_EQ(d.eqSliderTop, 184);
  EXPECT_EQ(d.virtualCenterX, 100);
  EXPECT_EQ(d.image[60].left, 1);
}

struct FailCase {
  const char* keys;  // replaces the required keys' section text
  const char* why;
};

TEST_F(SkinFileTest, MalformedSpecialKeysFailTheLoad) {
  // Each case rewrites the file with only an EQ section, so EQSlider, the first special key in
  // table order, is where the read stops and what the log names.
  const FailCase cases[] = {
      {"[EQ]\r\nEQSlider=\r\n", "empty EQSlider"},
      {"[EQ]\r\nEQSlider=184\r\n", "EQSlider without range (no fields of an earlier key reused)"},
      {"[EQ]\r\nEQSlider=18x,120\r\n", "letters"},
      {"[EQ]\r\nEQSlider=99999999999,1\r\n", "too large"},
  };
  for (const FailCase& c : cases) {
    WriteTop(c.keys);
    testing::LogCapture log;
    EXPECT_THROW(ReadSkinSettings(Files(L""), 0, 0), EConvertError) << c.why;
    EXPECT_TRUE(log.Contains(L"skin not loaded: [EQ] EQSlider")) << c.why;
  }
  // A skin folder without its file fails at the first special key.
  EXPECT_THROW(ReadSkinSettings(SkinSettingPaths(Exe(), L"Skin", L"", L"Missing"), 0, 0), EConvertError);
  // The later keys too.
  WriteTop(Required() + "[Main]\r\nBevelLine=\r\n");
  // An empty BevelLine fails like the slider keys; BevelLine=0 in the next two files lets the read
  // get past it to the LED keys.
  EXPECT_THROW(ReadSkinSettings(Files(L""), 0, 0), EConvertError);
  WriteTop(Required() + "[Main]\r\nBevelLine=0\r\n[LED]\r\nLEDPageMode=one\r\n");
  EXPECT_THROW(ReadSkinSettings(Files(L""), 0, 0), EConvertError);
  WriteTop(Required() + "[Main]\r\nBevelLine=0\r\n[LED]\r\nColor03Shape=1,2,3\r\n");
  // Color03Shape with three of its five fields fails the load instead of leaving the swatch unset.
  EXPECT_THROW(ReadSkinSettings(Files(L""), 0, 0), EConvertError);
}

TEST_F(SkinFileTest, SwatchesAndLEDKeysComeFromTheSkinFolderFile) {
  const std::string led =
      "[LED]\r\nLEDPageMode=1\r\nLEDFastRightSide=1\r\nColor02Shape=10,20,16,16,9\r\nColorSingleShape=1,2,3,4,3\r\n"
      "ColorBreatheBarImage=bar.png,5,6\r\n";
  // Only in the resolution folder: the LED picture is read, the page mode,
  // fast side and swatches are not.
  WriteRes(Required() + "[Main]\r\nBevelLine=0\r\n" + led);
  // The skin-folder file is not written yet in this test, and the read still succeeds: the page
  // mode and fast side read 0 and no swatch is given.
  SkinSettingsData d = ReadSkinSettings(Files(L"1366x768\\"), 0, 0);
  EXPECT_EQ(d.ledPageMode, 0);
  EXPECT_EQ(d.ledFastRightSide, 0);
  EXPECT_FALSE(d.swatch[1].given);
  EXPECT_STREQ(d.image[175].file, L"bar.png");
  EXPECT_EQ(d.image[175].page, 6);

  // In the skin folder's own file they are.
  WriteTop(led);
  // The top file now holds only the LED text; the required keys still come from the resolution
  // file.
  d = ReadSkinSettings(Files(L"1366x768\\"), 0, 0);
  EXPECT_EQ(d.ledPageMode, 1);
  EXPECT_EQ(d.ledFastRightSide, 1);
  ASSERT_TRUE(d.swatch[1].given);
  EXPECT_EQ(d.swatch[1].left, 10);
  EXPECT_EQ(d.swatch[1].top, 20);
  EXPECT_EQ(d.swatch[1].width, 16);
  // Shape code 9 falls back to a circle, while code 3 of ColorSingleShape (swatch 7) gives a
  // rectangle; Color01Shape is absent, so swatch 0 stays not given.
  EXPECT_EQ(d.swatch[1].shape, stCircle);
  EXPECT_EQ(d.swatch[7].shape, stRectangle);
  EXPECT_FALSE(d.swatch[0].given);
  // Swatches take no old-layout shift.
  d = ReadSkinSettings(Files(L"1366x768\\"), 1, 0);
  EXPECT_EQ(d.swatch[1].left, 10);
}

}  // namespace
}  // namespace vel::panel
