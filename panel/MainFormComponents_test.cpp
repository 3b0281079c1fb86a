/*
 * Checks the form's component table against what the window relies on: names are unique, lookups
 * by Tag return the expected image and label of each pair, bars and backgrounds lie below their
 * sliders in creation order, every event binding names a component whose kind suits its handler,
 * and the timers and tray menu items carry their design-time settings. FindComponentDef,
 * FindDefByTag and CreationIndexOf are the only ways the tests read the table, apart from the
 * direct scans for names and Tags.
 */
#include "panel/MainFormComponents.h"

#include <gtest/gtest.h>

#include <cwchar>
#include <map>
#include <set>
#include <string>

#include "panel/ControlTag.h"

namespace vel::panel {
namespace {

// An absent definition becomes an empty string, so comparing with L"" checks that no component of
// that kind has the Tag; for example Tag 51 gives LEDImage as an image but nothing as a label.
std::wstring NameByTag(ComponentKind kind, int tag) {
  const ComponentDef* d = FindDefByTag(kind, tag);
  return d ? d->name : L"";
}

// insert reports false for a name already seen, and the streamed index shows which entry repeats;
// FindComponentDef matches by name, so a repeat would leave one definition unreachable.
TEST(MainFormComponents, NamesAreUnique) {
  std::set<std::wstring> names;
  for (size_t i = 0; i < kMainFormComponentCount; ++i)
    EXPECT_TRUE(names.insert(kMainFormComponents[i].name).second) << i;
}

// Every image button and its label share a Tag, and the Tag finds exactly that
// pair; the only Tags shared between two images are 0 and 238.
TEST(MainFormComponents, TagsIdentifyTheirControls) {
  // Counts the images per Tag over the whole table; the map starts each new Tag at 0.
  std::map<int, int> imagesPerTag;
  for (size_t i = 0; i < kMainFormComponentCount; ++i)
    if (kMainFormComponents[i].kind == ComponentKind::Image) ++imagesPerTag[kMainFormComponents[i].tag];
  for (auto [tag, count] : imagesPerTag) {
    if (tag != 0 && tag != 238) {
      EXPECT_EQ(count, 1) << "Tag " << tag;
    }
  }
  // operator[] inserts 0 for a Tag that is missing, so a table without Tag 238 fails here with
  // count 0 instead of throwing.
  EXPECT_EQ(imagesPerTag[238], 2);

  struct Pair {
    int tag;
    const wchar_t* image;
    const wchar_t* label;
  } pairs[] = {
      {2, L"Menu1Image", L"Menu1Label"},           {4, L"Menu3Image", L"Menu3Label"},
      {7, L"EQEQENImage", L"EQEQENLabel"},         {12, L"EQS4Image", L"EQS4Label"},
      {20, L"EffectButtonStoneGalleryImage", L"EffectStoneGalleryLabel"},
      {23, L"PageEQImage", L"PageEQLabel"},        {24, L"Page3DImage", L"Page3DLabel"},
      {28, L"SyncImage", L"SyncLabel"},            {29, L"EQ60HzSliderImage", L"EQ60HzValueLabel"},
      {35, L"D3LAlphaSliderImage", L"D3LAlphaValueLabel"},
      {38, L"MicSliderImage", L"MicValueLabel"},   {47, L"VirtualEnableImage", L"VirtualENLabel"},
      {48, L"VirtualResetImage", L"VirtualResetLabel"}, {54, L"DeviceInImage", L"DeviceInLabel"},
      {89, L"MicMonitorImage", L"MicMonitorLabel"}, {228, L"PageLEDImage", L"PageLEDLabel"},
  };
  // The lookup is per kind, so the image and the label that share a Tag are each found without the
  // other getting in the way.
  for (const Pair& p : pairs) {
    EXPECT_EQ(NameByTag(ComponentKind::Image, p.tag), p.image) << p.tag;
    EXPECT_EQ(NameByTag(ComponentKind::Label, p.tag), p.label) << p.tag;
  }
  EXPECT_EQ(NameByTag(ComponentKind::Image, 51), L"LEDImage");
  EXPECT_EQ(NameByTag(ComponentKind::Label, 51), L"");
  EXPECT_EQ(NameByTag(ComponentKind::Shape, 155), L"Color05Shape");
  // Two shapes carry 190: the later one is found.
  EXPECT_EQ(NameByTag(ComponentKind::Shape, 190), L"ColorSelectShape");
  EXPECT_EQ(NameByTag(ComponentKind::Image, 999), L"");
}

// Bars are their slider's Tag + 100, filled parts + 200, and each lies below
// its slider in creation order so a press on the slider finds the slider.
TEST(MainFormComponents, BarsLieBelowTheirSliders) {
  // Each band builds its three names; for example "60Hz" gives EQ60HzSliderImage, EQ60HzBarImage
  // and EQ60HzBarDownImage.
  const wchar_t* bands[] = {L"60Hz", L"300Hz", L"1200Hz", L"3600Hz", L"12000Hz"};
  for (const wchar_t* band : bands) {
    std::wstring slider = std::wstring(L"EQ") + band + L"SliderImage";
    std::wstring bar = std::wstring(L"EQ") + band + L"BarImage";
    std::wstring down = std::wstring(L"EQ") + band + L"BarDownImage";
    const ComponentDef* s = FindComponentDef(slider.c_str());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(FindComponentDef(bar.c_str())->tag, s->tag + kBarTagOffset);
    EXPECT_EQ(FindComponentDef(down.c_str())->tag, s->tag + kBarDownTagOffset);
    EXPECT_LT(CreationIndexOf(bar.c_str()), CreationIndexOf(down.c_str()));
    EXPECT_LT(CreationIndexOf(down.c_str()), CreationIndexOf(slider.c_str()));
    // The EQ background comes before every bar, so it is painted first and never covers one.
    EXPECT_LT(CreationIndexOf(L"Back_EQImage"), CreationIndexOf(bar.c_str()));
  }
  EXPECT_EQ(FindComponentDef(L"MicBarImage")->tag, kTagMicSlider + kBarTagOffset);
  EXPECT_EQ(FindComponentDef(L"MicBarDownImage")->tag, kTagMicSlider + kBarDownTagOffset);
  EXPECT_LT(CreationIndexOf(L"MicBarDownImage"), CreationIndexOf(L"MicSliderImage"));
  // Speakers lie above the field that bounds them; labels above every picture.
  EXPECT_LT(CreationIndexOf(L"VirtualPicImage"), CreationIndexOf(L"VirtualLImage"));
  EXPECT_LT(CreationIndexOf(L"ColorRainbowSliderImage"), CreationIndexOf(L"Menu1Label"));
  // MainFormImage is created first, so it lies below every other control.
  EXPECT_EQ(kMainFormComponents[0].name, std::wstring(L"MainFormImage"));
}

TEST(MainFormComponents, EventBindingsNameExistingComponentsOfTheRightKind) {
  std::map<MainFormHandler, int> count;
  // Bindings to the form itself are counted too, which is how FormMouseDown reaches 5, but they
  // skip the kind checks.
  for (size_t i = 0; i < kMainFormEventCount; ++i) {
    const EventBinding& b = kMainFormEvents[i];
    ++count[b.handler];
    if (!b.component) continue;
    const ComponentDef* d = FindComponentDef(b.component);
    // A bound name with no definition stops the whole test, since the checks below would
    // dereference it.
    ASSERT_NE(d, nullptr) << testing::PrintToString(std::wstring(b.component));
    switch (b.handler) {
      case MainFormHandler::OnImageMouseDown:
      case MainFormHandler::OnImageMouseUp:
        EXPECT_EQ(d->kind, ComponentKind::Image);
        break;
      case MainFormHandler::OnLabelMouseDown:
      case MainFormHandler::OnLabelMouseUp: {
        EXPECT_EQ(d->kind, ComponentKind::Label);
        // A bound label has its image: the label press acts on it.
        EXPECT_NE(FindDefByTag(ComponentKind::Image, d->tag), nullptr) << d->tag;
        break;
      }
      case MainFormHandler::OnLabelPageMouseDown:
        // A page label's Tag has to resolve to a page tab target rather than to an image of the
        // same kind.
        EXPECT_NE(FindPageTabTarget(d->tag), nullptr);
        break;
      case MainFormHandler::OnShapeMouseDown:
        EXPECT_EQ(d->kind, ComponentKind::Shape);
        break;
      default:
        break;
    }
  }
  // These counts fix how many bindings each handler has, so adding or removing a binding means
  // changing them here.
  EXPECT_EQ(count[MainFormHandler::OnImageMouseDown], 38);
  EXPECT_EQ(count[MainFormHandler::OnImageMouseUp], 38);
  EXPECT_EQ(count[MainFormHandler::OnLabelMouseDown], 28);
  EXPECT_EQ(count[MainFormHandler::OnLabelPageMouseDown], 6);
  EXPECT_EQ(count[MainFormHandler::OnShapeMouseDown], 12);
  EXPECT_EQ(count[MainFormHandler::FormMouseDown], 5);
}

TEST(MainFormComponents, TimersAndMenu) {
  // For timers the visible field holds Enabled, so this timer runs from creation and the two beep
  // timers start stopped.
  const ComponentDef* timer = FindComponentDef(L"Timer");
  EXPECT_EQ(timer->interval, 20);
  EXPECT_TRUE(timer->visible);
  EXPECT_EQ(FindComponentDef(L"BeeTimer")->interval, 10);
  EXPECT_FALSE(FindComponentDef(L"BeeTimer")->visible);
  EXPECT_EQ(FindComponentDef(L"BeePlayTimer")->interval, 100);
  EXPECT_FALSE(FindComponentDef(L"BeePlayTimer")->visible);
  // Menu items in the order of the tray menu.
  EXPECT_LT(CreationIndexOf(L"LanguageMenu"), CreationIndexOf(L"SkinMenu"));
  EXPECT_LT(CreationIndexOf(L"SkinMenu"), CreationIndexOf(L"ModeMenu"));
  EXPECT_LT(CreationIndexOf(L"ModeMenu"), CreationIndexOf(L"CloseMenu"));
  // The text field serves both as a menu caption and as a dialog's file name.
  EXPECT_STREQ(FindComponentDef(L"ModeMenu")->text, L"Plugin");
  EXPECT_STREQ(FindComponentDef(L"SaveDialog")->text, L"AudioSetting.ini");
}

}  // namespace
}  // namespace vel::panel
