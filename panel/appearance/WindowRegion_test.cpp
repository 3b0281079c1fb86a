/*
 * Checks CheckRegionData against a table of well-formed and malformed region files built by
 * skintest::RegionFile. It then runs LoadWindowRegionFile on a real borderless form that has a
 * background image. A good file sets the window's region and size from the bound rectangle and its
 * client area from the picture. A refused file is logged and keeps the earlier shape, and a
 * missing file raises EFOpenError without touching the window.
 */
#include "panel/appearance/WindowRegion.h"

#include <gtest/gtest.h>

#include "panel/MainFormRules.h"
#include "panel/appearance/SkinTestFiles.h"
#include "support/testing/TestSupport.h"
#include "ui/SysUtils.h"

namespace vel::panel {
namespace {

using skintest::RegionFile;

TEST(RegionFile, Checks) {
  const RECT bound{0, 0, 640, 480};
  // Two rectangles give a count of 2, so the file is 32 + 2 * 16 = 64 bytes and the rectangle part
  // size is 32.
  const std::vector<RECT> two{{0, 0, 640, 240}, {10, 240, 630, 480}};
  const struct {
    std::string bytes;
    bool good;
    const char* why;
  } cases[] = {
      {RegionFile(bound, two), true, "good"},
      {RegionFile(bound, two).substr(0, 20), false, "shorter than the header"},
      {RegionFile(bound, two, 40), false, "header size"},
      {RegionFile(bound, two, 32, 2), false, "type"},
      {RegionFile(bound, two, 32, 1, 3), false, "more rectangles than data"},
      {RegionFile(bound, two, 32, 1, 0x10000001), false, "huge count"},
      {RegionFile(bound, {}), false, "no rectangles"},
      {RegionFile(RECT{0, 0, 0, 480}, two), false, "empty width"},
      {RegionFile(RECT{0, 0, 100000, 480}, two), false, "absurd width"},
      {RegionFile(RECT{50, 0, 10, 480}, two), false, "left beyond right"},
  };
  for (const auto& c : cases) {
    RegionFileInfo info;
    std::wstring why;
    // Each case streams its label, so a failure names the row that broke.
    EXPECT_EQ(CheckRegionData(c.bytes, info, why), c.good) << c.why;
    if (c.good) {
      EXPECT_EQ(info.bound.right, 640);
      EXPECT_EQ(info.rectangles, 2u);
    } else {
      // Every rejection must also fill `why`, since LoadWindowRegionFile logs it.
      EXPECT_FALSE(why.empty()) << c.why;
    }
  }
}

class RegionWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    form_ = New<TForm>(nullptr);
    form_->BorderStyle = bsNone;
    // The 300 by 200 starting size differs from every size the files set, so a changed or kept
    // size is visible.
    form_->SetBounds(0, 0, 300, 200);
    background_ = new TImage(form_);
    background_->Parent = form_;
    background_->AutoSize = true;
    // 600 by 450 differs from the 640 by 480 bound, so the test can tell the window size (from the
    // region file) apart from the client size (from the picture).
    tmp_.Write(L"bg.bmp", skintest::SolidBmp(600, 450, RGB(1, 2, 3)));
  }
  void TearDown() override { form_->Free(); }
  std::string Path(const wchar_t* name) { return ToSystemCodePage(tmp_.File(name)); }
  // Bounding box of the window's current region, or an all-zero RECT when GetWindowRgn reports
  // ERROR because the window has no region.
  RECT RegionBox() {
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    int kind = GetWindowRgn(form_->Handle, rgn);
    RECT box{};
    if (kind != ERROR) GetRgnBox(rgn, &box);
    DeleteObject(rgn);
    return box;
  }
  testing::TempFolder tmp_;
  TForm* form_ = nullptr;
  TImage* background_ = nullptr;
};

TEST_F(RegionWindowTest, GoodFileShapesTheWindowThenTheClientTakesTheBackground) {
  tmp_.Write(L"MainForm_Frame.rgn", RegionFile(RECT{0, 0, 640, 480}, {{0, 0, 640, 240}, {10, 240, 630, 480}}));
  // The picture is loaded before the region file, so LoadWindowRegionFile also fits the client
  // area to it.
  background_->Picture->LoadFromFile(tmp_.File(L"bg.bmp"));
  LoadWindowRegionFile(*form_, Path(L"MainForm_Frame.rgn"), background_);
  RECT box = RegionBox();
  EXPECT_EQ(box.right, 640);
  EXPECT_EQ(box.bottom, 480);
  EXPECT_EQ(form_->ClientWidth.Get(), 600);
  EXPECT_EQ(form_->ClientHeight.Get(), 450);
}

TEST_F(RegionWindowTest, BadFileLeavesTheShapeAndIsLogged) {
  tmp_.Write(L"good.rgn", RegionFile(RECT{0, 0, 640, 480}, {{0, 0, 640, 480}}));
  // Establishes a 640-wide shape to compare against; the background has no picture yet.
  LoadWindowRegionFile(*form_, Path(L"good.rgn"), background_);  // no picture: client size kept
  const int width = form_->Width.Get();
  EXPECT_EQ(width, 640);
  // The header counts 7 rectangles but the file holds one, so the check refuses it and the 900 by
  // 700 bound is never used.
  tmp_.Write(L"bad.rgn", RegionFile(RECT{0, 0, 900, 700}, {{0, 0, 900, 700}}, 32, 1, 7));
  testing::LogCapture log;
  LoadWindowRegionFile(*form_, Path(L"bad.rgn"), background_);
  EXPECT_TRUE(log.Contains(L"refused"));
  EXPECT_EQ(form_->Width.Get(), 640);
  EXPECT_EQ(RegionBox().right, 640);
  // A missing file raises before anything changes.
  EXPECT_THROW(LoadWindowRegionFile(*form_, Path(L"none.rgn"), background_), EFOpenError);
  // The region from good.rgn is still in place after the exception.
  EXPECT_EQ(RegionBox().right, 640);
}

}  // namespace
}  // namespace vel::panel
