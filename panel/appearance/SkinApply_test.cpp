#include "panel/appearance/SkinApply.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>

#include "panel/MainFormComponents.h"
#include "panel/appearance/SkinFormFixture.h"
#include "panel/appearance/SkinTestFiles.h"
#include "support/testing/TestSupport.h"
#include "ui/SysUtils.h"

namespace vel::panel {
namespace {

using skintest::SkinControlsForm;

// Every control the skin tables name exists on the main window as a picture.
TEST(SkinTables, NameImagesOfTheMainWindow) {
  auto check = [](const SkinControlRecord* list, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      const ComponentDef* def = FindComponentDef(list[i].control);
      ASSERT_NE(def, nullptr) << testing::ToUtf8(list[i].control);
      EXPECT_EQ(def->kind, ComponentKind::Image) << testing::ToUtf8(list[i].control);
      if (list[i].record == kTwoState) {
        EXPECT_NE(FindTwoStateControl(list[i].control), nullptr);
      }
    }
  };
  check(kFrameControls, kFrameControlCount);
  check(kEQControls, kEQControlCount);
  check(k3DControlsBeforeLinks, k3DControlsBeforeLinksCount);
  check(k3DControlsAfterLinks, k3DControlsAfterLinksCount);
  check(kEffectControls, kEffectControlCount);
  check(kMicControls, kMicControlCount);
  check(kVirtualControls, kVirtualControlCount);
  for (size_t i = 0; i < kTwoStateControlCount; ++i)
    EXPECT_NE(FindComponentDef(kTwoStateControls[i].control), nullptr);
}

class SkinApplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One picture per record number: p<n>.bmp, 3 + n % 7 pixels wide.
    for (int n = 0; n < kSkinImageRecordCount; ++n) {
      std::wstring name = L"p" + std::to_wstring(n) + L".bmp";
      std::memset(&records_[n], 0, sizeof(SkinImageRecord));
      if (n == 19 || (n >= 110 && n <= 119) || (n >= 183 && n <= 185)) continue;
      wcscpy(records_[n].file, name.c_str());
      tmp_.Write(name, skintest::SolidBmp(3 + n % 7, 2, RGB(n, 0, 0)));
    }
  }
  // The record number whose picture a control shows (by its pixel colour).
  int Shown(const wchar_t* name) {
    TImage* image = form_.Get<TImage>(name);
    if (!image || !image->Picture->Graphic()) return -1;
    return GetRValue(image->Picture->Graphic()->PixelColor(0, 0));
  }
  void Apply() { ApplySkinImages(form_.Form(), records_, state_, tmp_.Path()); }

  testing::TempFolder tmp_;
  SkinControlsForm form_;
  SkinImageRecord records_[kSkinImageRecordCount];
  SkinViewState state_;
};

TEST_F(SkinApplyTest, TwoStateControlsFollowTheWindowState) {
  state_.currentEffect = 3;
  state_.eqPreset = 2;
  state_.ledOn = 1;
  state_.micMute = 1;
  Apply();
  EXPECT_EQ(Shown(L"EffectButtonBathroomImage"), 100);
  EXPECT_EQ(Shown(L"EffectButtonNonImage"), 91);
  EXPECT_EQ(Shown(L"EffectPicImage"), 107);
  EXPECT_EQ(state_.currentEffect, 3);
  EXPECT_EQ(Shown(L"EQS2Image"), 34);
  EXPECT_EQ(Shown(L"EQS1Image"), 31);
  EXPECT_EQ(Shown(L"LEDImage"), 14);
  EXPECT_EQ(Shown(L"MicMuteImage"), 124);
  EXPECT_EQ(Shown(L"MicBoostImage"), 121);
  EXPECT_EQ(Shown(L"D3AlphaImage"), 71);  // link mode -1: the Indep picture
  EXPECT_EQ(Shown(L"D3BetaImage"), 74);
  EXPECT_EQ(Shown(L"PageEQImage"), 159);
  EXPECT_EQ(Shown(L"PageMicImage"), 162);
  EXPECT_EQ(Shown(L"MainLeftImage"), 15);
  EXPECT_EQ(Shown(L"VirtualSUBImage"), 157);
  // The pressed pictures are not applied here.
  EXPECT_EQ(Shown(L"CloseImage"), 1);
  // The level bar starts empty.
  EXPECT_TRUE(records_[127].hasWidth);
  EXPECT_EQ(form_.Get(L"MicProgressImage")->Width.Get(), 0);
}

TEST_F(SkinApplyTest, PageTabsAndTheLeftPicture) {
  state_.currentPage = 3;
  Apply();
  EXPECT_EQ(Shown(L"MainLeftImage"), 17);
  EXPECT_TRUE(form_.Visible(L"MainLeftImage"));
  state_.currentPage = 6;  // the LED page has no left picture
  Apply();
  EXPECT_EQ(Shown(L"PageLEDImage"), 167);
  EXPECT_EQ(Shown(L"PageMicImage"), 162);
  EXPECT_FALSE(form_.Visible(L"MainLeftImage"));
  state_.currentPage = 5;  // no tab selected, MainLeftImage as it was
  Apply();
  EXPECT_EQ(Shown(L"PageLEDImage"), 166);
  EXPECT_EQ(Shown(L"PageEQImage"), 158);
  EXPECT_FALSE(form_.Visible(L"MainLeftImage"));
  EXPECT_EQ(Shown(L"MainLeftImage"), 17);
}

TEST_F(SkinApplyTest, LinkModesChooseThePictureAndStayUnchanged) {
  const int alpha[] = {71, 70, 72};
  const int beta[] = {74, 73, 75};
  for (int mode = 0; mode < 3; ++mode) {
    state_.alphaPicture = mode;
    state_.betaPicture = mode;
    Apply();
    EXPECT_EQ(Shown(L"D3AlphaImage"), alpha[mode]);
    EXPECT_EQ(Shown(L"D3BetaImage"), beta[mode]);
    EXPECT_EQ(state_.alphaPicture, mode);
  }
}

TEST_F(SkinApplyTest, OneRecordPositionSizeAndVisibility) {
  TImage* image = form_.Get<TImage>(L"LogoImage");
  image->SetBounds(1, 2, 50, 60);
  SkinImageRecord r{};
  wcscpy(r.file, L"p5.bmp");  // 8 x 2
  ApplyImageRecordTo(r, image, tmp_.Path());
  EXPECT_TRUE(image->Visible.Get());
  EXPECT_TRUE(image->AutoSize.Get());
  EXPECT_EQ(image->Width.Get(), 8);
  EXPECT_EQ(image->Height.Get(), 2);
  EXPECT_EQ(image->Left.Get(), 1);

  r.width = 30;
  r.hasWidth = true;
  ApplyImageRecordTo(r, image, tmp_.Path());
  EXPECT_FALSE(image->AutoSize.Get());
  EXPECT_EQ(image->Width.Get(), 30);
  EXPECT_EQ(image->Height.Get(), 2);

  SkinImageRecord none{};
  none.left = 77;
  none.hasLeft = true;
  ApplyImageRecordTo(none, image, tmp_.Path());
  EXPECT_FALSE(image->Visible.Get());
  EXPECT_EQ(image->Left.Get(), 77);
  EXPECT_EQ(GetRValue(image->Picture->Graphic()->PixelColor(0, 0)), 5);  // old picture kept

  SkinImageRecord missing{};
  wcscpy(missing.file, L"nope.bmp");
  EXPECT_THROW(ApplyImageRecordTo(missing, image, tmp_.Path()), EFOpenError);
  wcscpy(missing.file, L"p5.xyz");
  tmp_.Write(L"p5.xyz", "x");
  EXPECT_THROW(ApplyImageRecordTo(missing, image, tmp_.Path()), EInvalidGraphic);
}

TEST_F(SkinApplyTest, AMissingPictureStopsTheApplication) {
  wcscpy(records_[24].file, L"gone.bmp");  // Back_EQImage
  EXPECT_THROW(Apply(), EFOpenError);
  EXPECT_EQ(Shown(L"LogoImage"), 12);     // before it: applied
  EXPECT_EQ(Shown(L"EQResetImage"), -1);  // after it: not reached
}

TEST(FontScale, FactorsAndRounding) {
  struct Case {
    int ppi;
    BYTE version;
    int size;
    int expected;
  } cases[] = {
      {96, 6, 9, 9},   {96, 4, 9, 8},    // Windows 7 / XP at 96: 9 and 8.1
      {120, 4, 10, 7}, {120, 6, 10, 8},  // XP at 120: 7.2
      {144, 4, 10, 7}, {144, 6, 12, 8},  // 6.664 and 7.9968
      {96, 6, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScaledFontSize(c.size, FontScaleFactor(c.ppi, c.version)), c.expected)
        << c.ppi << " dpi, version " << (int)c.version << ", size " << c.size;
  EXPECT_EQ(ScaledFontSize(15, 0.9), 14);  // 13.5: to the even neighbour
  EXPECT_EQ(ScaledFontSize(5, 0.9), 4);    // 4.5
  EXPECT_DOUBLE_EQ(FontScaleFactor(110, 6), 0.8);  // between the rows: the nearest
}

TEST(LabelLook, RecordGlobalsAndNull) {
  skintest::SkinControlsForm form;
  TLabel* label = form.Get<TLabel>(L"EQS1Label");
  LabelTextRecord r{};
  wcscpy(r.text, L"Music");
  r.colorUp = 0x123456;
  r.hasColorUp = 1;
  r.fontSize = 10;
  r.hasFontSize = 1;
  r.left = 5;
  r.hasLeft = 1;
  GlobalLabelLook global;
  global.colorUp = 0x111111;
  global.colorDown = 0x222222;
  global.font = L"Tahoma";
  global.fontSize = 8;
  ApplyLabelTextRecordTo(r, label, 1, global, 0.72);
  EXPECT_TRUE(label->Visible.Get());
  EXPECT_EQ(label->Caption.Get(), L"Music");
  EXPECT_EQ(label->Font->Color.Get(), 0x123456);
  EXPECT_EQ(label->Font->Name.Get(), L"Tahoma");
  EXPECT_EQ(label->Font->Size.Get(), 7);
  EXPECT_EQ(label->Left.Get(), 5);
  // The global down colour went into the record, its flag still clear.
  EXPECT_EQ(r.colorDown, 0x222222);
  EXPECT_FALSE(r.hasColorDown);
  EXPECT_EQ(r.colorUp, 0x123456);
  ApplyLabelTextRecordTo(r, label, 0, global, 1.0);
  EXPECT_EQ(label->Font->Color.Get(), 0x222222);

  wcscpy(r.text, L"(null)");
  ApplyLabelTextRecordTo(r, label, 1, global, 1.0);
  EXPECT_FALSE(label->Visible.Get());
  EXPECT_EQ(label->Caption.Get(), L"Music");
}

// A label applied a record ends as one that fitted itself at each change of
// text and font and then took the record's bounds: in every alignment, with
// and without bounds in the record.
TEST(LabelLook, FitsToTheRecordsTextAndFontBeforeItsBounds) {
  const struct {
    TAlignment alignment;
    bool wordWrap;
    bool bounds;
  } cases[] = {{taLeftJustify, false, false}, {taRightJustify, false, false}, {taCenter, false, false},
               {taLeftJustify, true, false},  {taRightJustify, false, true},  {taLeftJustify, false, true}};
  TForm* form = New<TForm>(nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.alignment) * 10 + c.wordWrap + 100 * c.bounds);
    auto make = [&] {
      auto* label = new TLabel(form);
      label->Parent = form;
      label->SetBounds(40, 10, 60, 17);
      label->WordWrap = c.wordWrap;
      label->Alignment = c.alignment;
      label->Caption = L"x";
      return label;
    };
    LabelTextRecord r{};
    wcscpy(r.text, L"A much longer caption");
    r.fontSize = 14;
    r.hasFontSize = 1;
    r.colorUp = 0x0000FF;
    r.hasColorUp = 1;
    wcscpy(r.font, L"Arial");
    r.hasFont = 1;
    if (c.bounds) {
      r.top = 30, r.hasTop = 1;
      r.width = 90, r.hasWidth = 1;
    }
    TLabel* applied = make();
    ApplyLabelTextRecordTo(r, applied, 1, GlobalLabelLook{}, 1.0);

    TLabel* stepwise = make();
    stepwise->Caption = L"A much longer caption";
    stepwise->Font->Color = 0x0000FF;
    stepwise->Font->Name = L"Arial";
    stepwise->Font->Size = 14;
    if (c.bounds) {
      stepwise->Top = 30;
      stepwise->Width = 90;
    }
    EXPECT_EQ(applied->Left.Get(), stepwise->Left.Get());
    EXPECT_EQ(applied->Top.Get(), stepwise->Top.Get());
    EXPECT_EQ(applied->Width.Get(), stepwise->Width.Get());
    EXPECT_EQ(applied->Height.Get(), stepwise->Height.Get());
    EXPECT_GT(applied->Height.Get(), 17) << "not fitted to the larger font";
    EXPECT_FALSE(applied->Loading());
  }
  form->Free();
}

}  // namespace
}  // namespace vel::panel
