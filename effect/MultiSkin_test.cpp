// The skin: GUI.ini read into its table (lenient numbers, flags, item rules,
// encodings, missing file and keys) and applied to a window's images.
#include "effect/MultiSkin.h"

#include <gtest/gtest.h>

#include "effect/EffectTestFiles.h"
#include "support/testing/TestSupport.h"
#include "ui/Application.h"

namespace vel::effect {
namespace {

// One entry's expected fields, in the order the cases list them.
struct Expected {
  std::wstring file;
  int x, y, w, h, mode;
  bool hasX, hasY, hasW, hasH;
};

// Numbers and flags are compared as vectors, so a failing case reports all of them at once.
void ExpectEntry(const _IMAGE_ATTRIBUTES& e, const Expected& x) {
  EXPECT_EQ(e.strFileName, x.file);
  EXPECT_EQ((std::vector<int>{e.x, e.y, e.w, e.h, e.mode}), (std::vector<int>{x.x, x.y, x.w, x.h, x.mode}));
  EXPECT_EQ((std::vector<bool>{e.bHasX, e.bHasY, e.bHasW, e.bHasH}),
            (std::vector<bool>{x.hasX, x.hasY, x.hasW, x.hasH}));
}

TEST(MultiSkin, ReadsEachValueIntoItsEntry) {
  // For "a.bmp, -5,12px,x,," x is -5 after the leading blank, y stops at "p" and gives 12, "x"
  // gives w 0 with its flag set, and the empty h and mode items leave both untouched.
  struct Case {
    std::wstring value;  // of EffectMusicUpImage; empty: the key is left out
    Expected entry;
  } cases[] = {
      {L"a.bmp", {L"a.bmp", 0, 0, 0, 0, 0, false, false, false, false}},
      {L"a.bmp,5,6", {L"a.bmp", 5, 6, 0, 0, 0, true, true, false, false}},
      {L",30,40", {L"", 30, 40, 0, 0, 0, true, true, false, false}},
      {L"a.bmp,1,2,3,4,2", {L"a.bmp", 1, 2, 3, 4, 2, true, true, true, true}},
      {L"a.bmp,1,2,3,4,0,99", {L"a.bmp", 1, 2, 3, 4, 0, true, true, true, true}},  // seventh item ignored
      {L"a.bmp, -5,12px,x,,", {L"a.bmp", -5, 12, 0, 0, 0, true, true, true, false}},  // lenient numbers
      {L"\"b,c.png\",7", {L"b,c.png", 7, 0, 0, 0, 0, true, false, false, false}},
      {L"", {L"", 0, 0, 0, 0, 0, false, false, false, false}},  // missing key
  };
  // Each case writes its own GUI.ini in a fresh folder and reads it with a fresh skin, so no entry
  // carries over from an earlier case.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::ToUtf8(c.value));
    testing::TempFolder tmp;
    // MainFormImage is always present, to show that reading the entry under test leaves its
    // neighbour intact.
    std::wstring ini = L"[Image]\r\nMainFormImage=main.bmp\r\n";
    if (!c.value.empty()) ini += L"EffectMusicUpImage=" + c.value + L"\r\n";
    tmp.Write(L"Skin\\GUI.ini", testfiles::Text(ini));
    CMultiSkin skin;
    skin.SetBaseFolder(tmp.Path());
    // No separator is set, so the folder carries its own trailing backslash.
    skin.LoadSkin(L"Skin\\", L"GUI.ini");
    ExpectEntry(skin.Entry(ImageEntry::EffectMusicUpImage), c.entry);
    EXPECT_EQ(skin.Entry(ImageEntry::MainFormImage).strFileName, L"main.bmp");
    EXPECT_EQ(skin.ImageFolder(), L"Skin\\");
  }
}

// The file is written as UTF-16; the non-ASCII file name must come through unchanged in both the
// entry and PicturePath.
TEST(MultiSkin, FileEncodingsAndAMissingFile) {
  testing::TempFolder tmp;
  tmp.Write(L"Wide\\GUI.ini", testfiles::Utf16(L"[Image]\r\nCloseUpImage=Schlie\u00dfen.png,342,6\r\n"));
  CMultiSkin skin;
  skin.SetBaseFolder(tmp.Path());
  skin.LoadSkin(L"Wide\\", L"GUI.ini");
  ExpectEntry(skin.Entry(ImageEntry::CloseUpImage), {L"Schlie\u00dfen.png", 342, 6, 0, 0, 0, true, true, false, false});
  // The base folder, then "Wide\\", then the file, with nothing between them since the separator
  // stays unset.
  EXPECT_EQ(skin.PicturePath(skin.Entry(ImageEntry::CloseUpImage)), tmp.Path() + L"Wide\\Schlie\u00dfen.png");

  // A skin file that is not there changes nothing.
  skin.LoadSkin(L"Missing\\", L"GUI.ini");
  // Both the kept folder and the earlier table survive the load whose file is absent.
  EXPECT_EQ(skin.ImageFolder(), L"Wide\\");
  EXPECT_EQ(skin.Entry(ImageEntry::CloseUpImage).strFileName, L"Schlie\u00dfen.png");
}

// Entries applied to the images of a real window.
class SkinOnFormTest : public ::testing::Test {
 protected:
  // Each image starts at 3,4, is 74 by 70 and has AutoSize on; the pictures have distinct sizes,
  // so a control's width shows which picture it holds.
  void SetUp() override {
    form_ = New<TForm>(nullptr);
    form_->BorderStyle = bsNone;
    for (TImage*& image : images_) {
      image = new TImage(form_);
      image->Parent = form_;
      image->SetBounds(3, 4, 74, 70);
      image->AutoSize = true;
    }
    tmp_.Write(L"Image\\bg.png", testfiles::Png(375, 150));
    tmp_.Write(L"Image\\up.png", testfiles::Png(30, 20));
    tmp_.Write(L"Image\\down.png", testfiles::Png(32, 22));
  }
  void TearDown() override {
    for (TImage* image : images_) image->OnMouseDown = image->OnMouseUp = nullptr, image->OnClick = nullptr,
                                  image->OnMouseEnter = image->OnMouseLeave = nullptr;
    form_->Free();
  }
  // Rewrites GUI.ini and loads it into the shared skin_ with the form set, so the controls it
  // creates get this form as parent.
  CMultiSkin& Load(const std::wstring& ini) {
    tmp_.Write(L"Image\\GUI.ini", testfiles::Text(L"[Image]\r\n" + ini));
    skin_.SetBaseFolder(tmp_.Path());
    skin_.SetForm(form_);
    skin_.LoadSkin(L"Image\\", L"GUI.ini");
    return skin_;
  }
  RECT Bounds(TImage* image) const { return image->BoundsRect(); }

  testing::TempFolder tmp_;
  testing::MessageBoxRecorder boxes_;
  TForm* form_ = nullptr;
  TImage* images_[3] = {};
  CMultiSkin skin_;
};

// Only a file name: x and y stay 0 and, with neither w nor h flagged, AutoSize takes bg.png's
// size, giving bounds 0,0,375,150.
TEST_F(SkinOnFormTest, BackgroundWithOnlyAFileNameSitsAtTheCornerInItsPictureSize) {
  CMultiSkin& skin = Load(L"MainFormImage=bg.png\r\n");
  skin.ApplyImageAttributes(images_[0], skin.Entry(ImageEntry::MainFormImage));
  const RECT r = Bounds(images_[0]);
  EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{0, 0, 375, 150}));
  EXPECT_TRUE(images_[0]->Visible.Get());
  // With w and h given the image keeps its size; with no file it hides.
  images_[1]->AutoSize = false;
  CMultiSkin& fixed = Load(L"MainFormImage=up.png,9,8,1,1\r\nCloseUpImage=,5,6\r\n");
  fixed.ApplyImageAttributes(images_[1], fixed.Entry(ImageEntry::MainFormImage));
  EXPECT_FALSE(images_[1]->AutoSize.Get());
  // w and h are 1 here, yet the width stays at 74, because only their flags are used.
  EXPECT_EQ(images_[1]->Width.Get(), 74);
  EXPECT_EQ(images_[1]->Left.Get(), 9);
  fixed.ApplyImageAttributes(images_[2], fixed.Entry(ImageEntry::CloseUpImage));
  EXPECT_FALSE(images_[2]->Visible.Get());
  // The hidden image is still moved to x 5.
  EXPECT_EQ(images_[2]->Left.Get(), 5);
}

TEST_F(SkinOnFormTest, CheckBoxIsPlacedByItsUpEntryAndHiddenWithoutBothPictures) {
  // NonDown's 99,99 is never used for placement, and MusicUp names no file, so the music box must
  // end up hidden.
  CMultiSkin& skin = Load(
      L"EffectNonUpImage=up.png,14,56\r\nEffectNonDownImage=down.png,99,99\r\n"
      L"EffectMusicUpImage=,104,56\r\nEffectMusicDownImage=down.png\r\n");
  CImageCheckBox* none = nullptr;
  CImageCheckBox* music = nullptr;
  skin.CreateImageCheckBox(none, images_[0], skin.Entry(ImageEntry::EffectNonUpImage),
                           skin.Entry(ImageEntry::EffectNonDownImage));
  skin.CreateImageCheckBox(music, images_[1], skin.Entry(ImageEntry::EffectMusicUpImage),
                           skin.Entry(ImageEntry::EffectMusicDownImage));
  EXPECT_TRUE(images_[0]->Visible.Get());
  // The position comes from the up entry, 14,56.
  EXPECT_EQ(Bounds(images_[0]).left, 14);
  EXPECT_EQ(Bounds(images_[0]).top, 56);
  EXPECT_EQ(images_[0]->Width.Get(), 30);  // the unchecked picture
  EXPECT_FALSE(images_[1]->Visible.Get());
  // Hidden, yet still placed at its up entry's x.
  EXPECT_EQ(Bounds(images_[1]).left, 104);
  // Shown state changes and visibility by mode.
  none->SetChecked(true);
  // Checking shows the down picture, which is 32 wide; the down entry has no w and h, so the box
  // sizes itself to its picture.
  EXPECT_EQ(images_[0]->Width.Get(), 32);
  // The created boxes are owned by whoever asked for them, here the test.
  delete none;
  delete music;
}

TEST_F(SkinOnFormTest, VisibilityByMode) {
  struct Case {
    std::wstring value;
    bool hideOthers;
    bool visibleBefore;
    bool visibleAfter;
  } cases[] = {
      {L"up.png,0,0,,,2", false, true, true},    // another mode: left as it is
      {L"up.png,0,0,,,2", true, true, false},    // ... or hidden
      {L"up.png,0,0,,,0", true, false, true},    // every mode
      {L"up.png,0,0,,,3", true, false, true},    // the mode shown (3)
      {L",0,0", false, true, false},              // no picture
  };
  // Visibility is forced to visibleBefore for each case, so a control left as it was can be told
  // apart from one that changed.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::ToUtf8(c.value));
    CMultiSkin& skin = Load(L"CloseUpImage=" + c.value + L"\r\n");
    images_[0]->Visible = c.visibleBefore;
    // Mode 3 is used only for the case whose value ends in 3; every other case asks for mode 0.
    const int mode = c.value.back() == L'3' ? 3 : 0;
    // In the first case, entry mode 2 against mode 0 with hideOthers false matches no rule, so the
    // image stays visible; the case with no picture is hidden even without hideOthers.
    skin.SetVisibleForMode(images_[0], mode, skin.Entry(ImageEntry::CloseUpImage), c.hideOthers);
    EXPECT_EQ(images_[0]->Visible.Get(), c.visibleAfter);
  }
}

}  // namespace
}  // namespace vel::effect
