/*
 * Pins the Tag rules and tables to fixed expected sets by sweeping every Tag from 0 to 500. The
 * sweep catches both a missing row and an extra one, so any change to a Tag rule or table row in
 * that range must be mirrored in the sets here.
 */
#include "panel/ControlTag.h"

#include <gtest/gtest.h>

#include <set>

namespace vel::panel {
namespace {

// The Tags whose press works without a device; every other Tag warns.
TEST(ControlTag, PressesThatWorkWithoutDevice) {
  // Tags 0 and 1 fail the Tag > 1 test, and 4 (About) is excluded only from the device check. 14,
  // 15, 28, 29, 49 and 50 are excluded from the label lookup, which the device check builds on.
  const std::set<int> free = {0, 1, 4, 14, 15, 28, 29, 49, 50};
  for (int tag = 0; tag <= 500; ++tag) EXPECT_EQ(PressNeedsDevice(tag), !free.count(tag)) << tag;
  // About looks up its label although it needs no device.
  EXPECT_TRUE(PressFindsLabel(4));
  // Sync skips the label lookup on press but not on release, so the two rules differ at this Tag.
  EXPECT_FALSE(PressFindsLabel(28));
  EXPECT_TRUE(ReleaseFindsLabel(28));
  EXPECT_FALSE(ReleaseFindsLabel(29));
}

TEST(ControlTag, ToggleTable) {
  const std::set<int> switches = {7, 8, 13, 21, 22, 28, 47, 49, 50, 51, 52, 53, 54, 55, 89};
  // The check count == 1 demands exact membership: a row added for an unlisted Tag fails here.
  for (int tag = 0; tag <= 500; ++tag) EXPECT_EQ(FindToggleEntry(tag) != nullptr, switches.count(tag) == 1) << tag;
  EXPECT_STREQ(FindToggleEntry(8)->colorRecord, L"LableEQ3DEnable");
  EXPECT_EQ(FindToggleEntry(28)->upPicture, nullptr);
  EXPECT_EQ(FindToggleEntry(51)->colorRecord, nullptr);
  EXPECT_STREQ(FindToggleEntry(55)->downPicture, L"DeviceUnActiveDownImage");
}

TEST(ControlTag, PageTabs) {
  EXPECT_EQ(TabOfPageTabTag(228), kTabLED);
  EXPECT_EQ(PageTabTagOfTab(kTab3D), kTagPage3D);
  struct Case {
    int tag, page, tab;
  } cases[] = {{23, kPageEQ, 1}, {24, kPage3D, 2}, {25, kPageEffect, 3},
               {26, kPageMic, 4}, {27, kPageVirtual7p1, 5}, {228, kPageLED, 206}};
  for (const Case& c : cases) {
    const PageTabTarget* t = FindPageTabTarget(c.tag);
    ASSERT_NE(t, nullptr) << c.tag;
    EXPECT_EQ(t->page, c.page);
    EXPECT_EQ(t->tab, c.tab);
    // Every target's tab must equal its Tag minus 22, tying the table to TabOfPageTabTag.
    EXPECT_EQ(t->tab, TabOfPageTabTag(c.tag));
  }
  // 22 is the base itself, not a page-tab Tag.
  EXPECT_EQ(FindPageTabTarget(22), nullptr);
  // The 3D tab has no pictures; the LED tab has no left picture.
  for (const PageTabEntry& e : kPageTabs) EXPECT_NE(e.tab, kTab3D);
  // Index 4 is the LED tab, the last row of kPageTabs.
  EXPECT_EQ(kPageTabs[4].leftPicture, nullptr);
}

TEST(ControlTag, VirtualButtonsClearTheOthersInOrder) {
  struct Case {
    int tag;
    int order[3];
  } cases[] = {{49, {50, 52, 53}}, {50, {49, 52, 53}}, {52, {53, 49, 50}}, {53, {52, 49, 50}}};
  for (const Case& c : cases) {
    const int* order = VirtualButtonClearOrder(c.tag);
    ASSERT_NE(order, nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(order[i], c.order[i]) << c.tag;
  }
  EXPECT_EQ(VirtualButtonClearOrder(51), nullptr);
}

}  // namespace
}  // namespace vel::panel
