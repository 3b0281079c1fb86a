/*
 * Tests ShowPageControls, which shows or hides each picture and label control of the skin form for
 * one page. The fixture fills zeroed picture and text record tables, sets a SkinViewState, calls
 * ShowPageControls on the fixture's form and reads each control's visibility back. The cases cover
 * several rules: records tied to one page against page 0, which shows on every page; two-state
 * controls whose record follows the state; the bee check box; the LED page mode; and the label
 * text rules. The last test checks that the page tables name real controls and label keys.
 */
#include "panel/appearance/PageVisibility.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>

#include "panel/appearance/SkinFormFixture.h"
#include "panel/appearance/SkinSettings.h"
#include "support/testing/TestSupport.h"

namespace vel::panel {
namespace {

class ShowPageTest : public ::testing::Test {
 protected:
  // Zeroing both tables leaves every picture file and every label text empty. Only the records a
  // test fills can therefore make a control visible.
  void SetUp() override {
    std::memset(images_, 0, sizeof(images_));
    std::memset(texts_, 0, sizeof(texts_));
  }
  // Marks a picture record as present by giving it a nonempty file name, and assigns it the page
  // it belongs to.
  void Picture(int record, int page) {
    wcscpy(images_[record].file, L"x.bmp");
    images_[record].page = page;
  }
  // LabelRecordIndex maps the key to its slot in texts_, and the text and page are written into
  // that record.
  void Text(const wchar_t* key, const wchar_t* text, int page) {
    LabelTextRecord& r = texts_[LabelRecordIndex(key)];
    wcscpy(r.text, text);
    r.page = page;
  }
  // bee defaults to 0, which the bee test shows always hides BeeCheckBox.
  void Show(int page, int bee = 0) { ShowPageControls(form_.Form(), images_, texts_, state_, page, bee); }
  bool Visible(const wchar_t* name) { return form_.Visible(name); }

  skintest::SkinControlsForm form_;
  SkinImageRecord images_[kSkinImageRecordCount];
  LabelTextRecord texts_[kLabelTextRecordCount];
  // Default-constructed, so currentPage starts at 1 and alphaPicture at -1 unless a test changes
  // them.
  SkinViewState state_;
};

// Each case shows a page whose own background must appear while another page's background stays
// hidden. The records and label given page 0 must appear on every page, and the page-5 pictures
// must appear only on page 5. D3AlphaImage follows record 71 because the default alphaPicture of
// -1 selects the Indep picture.
TEST_F(ShowPageTest, EachControlOnItsPage) {
  Picture(1, 0);    // CloseImage: every page
  Picture(24, 1);   // Back_EQImage
  Picture(90, 2);   // Back_EffectImage
  Picture(120, 3);  // Back_MicImage
  Picture(136, 4);  // Back_Virtual7p1Image
  Picture(55, 0);   // EQ60HzBarDownImage of section page 0: every page
  Picture(60, 5);   // Back_3DImage
  Picture(71, 5);   // D3AlphaIndepImage, the picture of link mode -1
  Text(L"LabelMicBoost", L"Boost", 3);
  Text(L"LabelPageEQ", L"EQ", 0);
  struct {
    int page;
    const wchar_t* shown;
    const wchar_t* hidden;
  } cases[] = {
      {1, L"Back_EQImage", L"Back_MicImage"},    {2, L"Back_EffectImage", L"Back_EQImage"},
      {3, L"Back_MicImage", L"Back_EQImage"},    {4, L"Back_Virtual7p1Image", L"Back_MicImage"},
      {5, L"Back_3DImage", L"Back_EQImage"},     {6, L"CloseImage", L"Back_Virtual7p1Image"},
  };
  // The page-6 case checks that nothing of the virtual page leaks onto it while CloseImage still
  // shows.
  for (const auto& c : cases) {
    Show(c.page);
    SCOPED_TRACE(c.page);
    EXPECT_TRUE(Visible(c.shown));
    EXPECT_FALSE(Visible(c.hidden));
    EXPECT_TRUE(Visible(L"CloseImage"));
    EXPECT_TRUE(Visible(L"EQ60HzBarDownImage"));
    EXPECT_EQ(Visible(L"Back_3DImage"), c.page == 5);
    EXPECT_EQ(Visible(L"D3AlphaImage"), c.page == 5);
    EXPECT_EQ(Visible(L"MicBoostLabel"), c.page == 3);
    EXPECT_TRUE(Visible(L"PageEQLabel"));
    EXPECT_FALSE(Visible(L"LogoImage"));  // no picture
  }
}

// With eqEnable 0 the control uses its off record 25, whose page 1 is not the shown page 3, so it
// hides. With eqEnable 1 it switches to record 26 with page 0 and shows.
TEST_F(ShowPageTest, TwoStateControlFollowsItsStateRecord) {
  Picture(25, 1);  // EQEQENImage off picture: equaliser page
  Picture(26, 0);  // on picture: every page
  state_.eqEnable = 0;
  Show(3);
  EXPECT_FALSE(Visible(L"EQEQENImage"));
  state_.eqEnable = 1;
  Show(3);
  EXPECT_TRUE(Visible(L"EQEQENImage"));
  // The tabs are tested on their normal picture whatever the page.
  Picture(158, 0);
  state_.currentPage = 1;
  // Although currentPage 1 would select PageEQImage, its visibility is checked against record
  // 158's page 0, so it shows.
  Show(1);
  EXPECT_TRUE(Visible(L"PageEQImage"));
  // Device pictures by readiness.
  Picture(20, 0);
  Picture(23, 0);
  // Records 20 and 23 both have page 0, yet with deviceReady 1 neither device control shows; with
  // deviceReady 0 both do.
  state_.deviceReady = 1;
  Show(1);
  EXPECT_FALSE(Visible(L"DeviceInImage"));
  EXPECT_FALSE(Visible(L"DeviceOutImage"));
  state_.deviceReady = 0;
  Show(1);
  EXPECT_TRUE(Visible(L"DeviceInImage"));
  EXPECT_TRUE(Visible(L"DeviceOutImage"));
}

// The check box shows only for page 4 together with bee exactly 1; bee 2 hides it just as 0 does.
TEST_F(ShowPageTest, BeeCheckBoxOnlyOnTheVirtualPageWithBee) {
  const struct {
    int page, bee;
    bool shown;
  } cases[] = {{4, 1, true}, {4, 0, false}, {4, 2, false}, {1, 1, false}, {6, 1, false}};
  for (const auto& c : cases) {
    Show(c.page, c.bee);
    EXPECT_EQ(Visible(L"BeeCheckBox"), c.shown) << c.page << " bee " << c.bee;
  }
}

// Mode 1 on page 6 shows the LED page's own controls and the swatches. Mode 0 on page 6 hides them
// as on any other page. The page-1 picture shows whenever the LED page's own controls do not, and
// the page-0 picture always shows. ColorPaletteImage has no picture record filled, so it stays
// hidden.
TEST_F(ShowPageTest, LEDControlsDependOnThePageMode) {
  Picture(168, 6);  // ColorPulsatingCheckImage on the LED page
  Picture(170, 1);  // ColorBreatheCheckImage with page 1
  Picture(172, 0);  // ColorRainbowCheckImage with page 0
  Text(L"ColorSlowLabel", L"Slow", 6);
  const struct {
    int page, mode;
    bool ownPage, swatches;
  } cases[] = {{6, 1, true, true}, {6, 0, false, false}, {1, 1, false, false}, {3, 1, false, false}};
  for (const auto& c : cases) {
    state_.ledPageMode = c.mode;
    Show(c.page);
    SCOPED_TRACE(std::to_string(c.page) + " mode " + std::to_string(c.mode));
    EXPECT_EQ(Visible(L"ColorPulsatingCheckImage"), c.ownPage);
    EXPECT_EQ(Visible(L"ColorSlowLabel"), c.ownPage);
    EXPECT_EQ(Visible(L"ColorBreatheCheckImage"), !c.ownPage);  // tested against page 1 otherwise
    EXPECT_TRUE(Visible(L"ColorRainbowCheckImage"));
    for (const wchar_t* swatch : kSwatchNames) EXPECT_EQ(Visible(swatch), c.swatches);
    EXPECT_FALSE(Visible(L"ColorPaletteImage"));
  }
}

TEST_F(ShowPageTest, LabelRules) {
  Text(L"LabelPageLED", L"LED", 0);
  // Label page 0 shows on any page, here page 2.
  Show(2);
  EXPECT_TRUE(Visible(L"PageLEDLabel"));
  Text(L"LabelPageLED", L"LED", 6);
  Show(6);
  EXPECT_FALSE(Visible(L"PageLEDLabel"));  // tested against no page
  Text(L"LabelActive", L"Active", 0);
  Text(L"LabelUnactive", L"(null)", 0);
  // The Active text is visible while the device is ready. With deviceReady 0 the label hides while
  // LabelUnactive holds "(null)".
  state_.deviceReady = 1;
  Show(1);
  EXPECT_TRUE(Visible(L"DeviceActiveLabel"));
  state_.deviceReady = 0;
  Show(1);
  EXPECT_FALSE(Visible(L"DeviceActiveLabel"));
}

// Every entry of the page label, LED label and LED image tables must name a component
// FindComponentDef knows, and every label key must have a record index of 0 or more.
TEST(PageTables, NameControlsOfTheMainWindow) {
  for (size_t i = 0; i < kPageLabelCount; ++i) {
    EXPECT_NE(FindComponentDef(kPageLabels[i].label), nullptr) << testing::ToUtf8(kPageLabels[i].label);
    EXPECT_GE(LabelRecordIndex(kPageLabels[i].key), 0) << testing::ToUtf8(kPageLabels[i].key);
  }
  for (size_t i = 0; i < kLEDPageLabelCount; ++i) {
    EXPECT_NE(FindComponentDef(kLEDPageLabels[i].label), nullptr) << testing::ToUtf8(kLEDPageLabels[i].label);
    EXPECT_GE(LabelRecordIndex(kLEDPageLabels[i].key), 0);
  }
  for (size_t i = 0; i < kLEDPageImageCount; ++i)
    EXPECT_NE(FindComponentDef(kLEDPageImages[i].control), nullptr) << testing::ToUtf8(kLEDPageImages[i].control);
}

}  // namespace
}  // namespace vel::panel
