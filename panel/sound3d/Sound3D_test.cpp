// The 3D page's operations and their register writes against the emulated
// 47xx device, without a window.
#include "panel/sound3d/Sound3D.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "device/DeviceRecordPacking.h"
#include "panel/equaliser/EqualiserRoad_testing.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/testing/TestSupport.h"
#include "ui/SysUtils.h"

namespace vel::panel {
namespace {

using namespace testing_road;

const Lines kClose = {L"close"};

TEST(Sound3DValues, SliderTopAndValueConvert) {
  const struct {
    int top, range, value;
  } fromTop[] = {
      {105, 120, 15}, {225, 120, 0}, {145, 120, 10}, {150, 120, 10}, {201, 120, 3},
      // Another travel: the values stay within one nibble.
      {225, 60, 0},   // 15 - 30
      {165, 60, 0},   {150, 60, 4},
      {100, 60, 15},  // above the top of the travel: 16
      {225, 240, 8},
  };
  for (const auto& c : fromTop) {
    std::optional<int> v = D3ValueFromSliderTop(c.top, c.range);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v, c.value) << "top " << c.top << " range " << c.range;
  }
  EXPECT_FALSE(D3ValueFromSliderTop(150, 0).has_value());
  EXPECT_FALSE(D3ValueFromSliderTop(150, -120).has_value());

  const struct {
    int value, range, top;
  } fromValue[] = {{3, 120, 201}, {15, 120, 105}, {0, 120, 225}, {10, 120, 145}, {0, 60, 165}, {7, 60, 137}};
  for (const auto& c : fromValue) EXPECT_EQ(D3SliderTopFromValue(c.value, c.range), c.top) << c.value;
  // At 120 every value comes back from its Top.
  for (int v = 0; v <= 15; ++v) EXPECT_EQ(D3ValueFromSliderTop(D3SliderTopFromValue(v, 120), 120), v);

  for (auto [in, out] : std::vector<std::pair<long long, int>>{{-3, 0}, {0, 0}, {9, 9}, {15, 15}, {16, 15}, {300, 15}})
    EXPECT_EQ(Clamp3DValue(in), out) << in;
}

// The window's sliders, labels, FBM switch and link pictures.
class FakeControls : public Sound3DControls {
 public:
  bool SliderTop(int tag, int& top) override {
    auto it = tops.find(tag);
    if (it == tops.end()) return false;
    top = it->second;
    return true;
  }
  void SetSliderTop(int tag, int top) override {
    tops[tag] = top;
    moved.push_back(tag);
  }
  void ShowValueText(int tag, const std::wstring& text) override { labels.emplace_back(tag, text); }
  void ShowFBMState(int state) override { fbmShown.push_back(state); }
  void LoadLinkPicture(int tag, int mode) override {
    if (failPictures) throw EFOpenError(L"Cannot open file \"D3AlphaDep.png\"");
    pictures.emplace_back(tag, mode);
  }

  std::map<int, int> tops{{34, 145}, {35, 145}, {36, 145}, {37, 145}};
  std::vector<int> moved;
  std::vector<std::pair<int, std::wstring>> labels;
  std::vector<int> fbmShown;
  std::vector<std::pair<int, int>> pictures;
  bool failPictures = false;
};

class Sound3DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_.AddForeignHidInterfaces();
    hid_ = device_.Add47xx();
    device_.Activate();
    DeviceDefaultBlock defaults;
    ASSERT_EQ(LoadDeviceDefaults(defaults, shadow_), 0);
    ASSERT_EQ(page_.Init3D(), 0);
    device_.ClearRecords();
  }
  void TearDown() override { EXPECT_EQ(device_.OpenHandleCount(), 0); }

  Lines TakeRoad() {
    Lines road = Road(device_);
    device_.ClearRecords();
    return road;
  }
  Effect3DRecord Shadowed() const {
    Effect3DRecord r{};
    Unpack3DRecord(shadow_, r);
    return r;
  }

  velemu::EmulatedDevice device_;
  size_t hid_ = 0;
  Effect3DRecord record_{};
  DeviceRegisterShadow shadow_{};
  int fbm_ = 0, enable3D_ = 1, range_ = 120, sync_ = 1;
  WORD vid_ = velemu::kDefaultVendorId, pid_ = velemu::kDefaultProductId;
  FakeControls controls_;
  Sound3D page_{Sound3DMembers{record_, shadow_, fbm_, enable3D_, range_, sync_, vid_, pid_}, controls_};
};

TEST_F(Sound3DTest, InitTakesTheRecordFromTheShadow) {
  EXPECT_EQ(fbm_, 1);
  EXPECT_EQ(enable3D_, 0);
  EXPECT_EQ(record_.fbm, 1u);
  EXPECT_EQ(record_.leftAlpha, 10);
  EXPECT_EQ(record_.leftBeta, 3);
  EXPECT_EQ(record_.rightAlpha, 10);
  EXPECT_EQ(record_.rightBeta, 3);
  shadow_[0xE7] = 0x5C;
  shadow_[0xA1] &= 0xBF;  // FBM off
  ASSERT_EQ(page_.Init3D(), 0);
  EXPECT_EQ(record_.leftAlpha, 5);
  EXPECT_EQ(record_.leftBeta, 12);
  EXPECT_EQ(record_.fbm, 0u);
  EXPECT_EQ(fbm_, 1);  // the switch starts on whatever the image says
  EXPECT_TRUE(device_.Transcript().empty());
}

TEST_F(Sound3DTest, FBMChangesOnlyBitZeroWhateverTheSync) {
  sync_ = 0;
  device_.SetRegister(0x18A, 0xC1);
  const uint8_t otherA1Bits = shadow_[0xA1] & 0xBF;
  ASSERT_EQ(page_.SetFBM(0), 0);
  EXPECT_EQ(TakeRoad(), Seq({kOpen, Read(0x18A, 0xC1), Write(0x18A, 0xC0), kEnd}));
  EXPECT_EQ(record_.fbm, 0u);
  EXPECT_EQ(shadow_[0xA1], otherA1Bits);  // bit 6 cleared, the rest kept
  ASSERT_EQ(page_.SetFBM(1), 0);
  EXPECT_EQ(device_.Register(0x18A), 0xC1);
  EXPECT_EQ(Shadowed().fbm, 1u);
}

TEST_F(Sound3DTest, ThreeDOnSetsBitSixAndWritesTheRecord) {
  device_.SetRegister(0x18A, 0x80);  // 3D-EN on, FBM off on the chip
  record_.leftAlpha = 12;
  record_.rightBeta = 7;
  ASSERT_EQ(page_.Set3DOn(1), 0);
  EXPECT_EQ(TakeRoad(), Seq({kOpen, Read(0x18A, 0x80), Write(0x18A, 0xC0), Read(0x18A, 0xC0), Write(0x18A, 0xC1),
                             Write(0x18B, 0xC3), Write(0x18C, 0xA7), kEnd}));
  ASSERT_EQ(page_.Set3DOn(0), 0);
  EXPECT_EQ(TakeRoad(), Seq({kOpen, Read(0x18A, 0xC1), Write(0x18A, 0x81), kEnd}));
  // Not gated by Sync either.
  sync_ = 0;
  ASSERT_EQ(page_.Set3DOn(1), 0);
  EXPECT_EQ(device_.Register(0x18A), 0xC1);
}

// With Sync on a slider move writes the FBM bit and both channels; with Sync
// off it changes the record and the shadow and sends only the empty report.
TEST_F(Sound3DTest, SliderWritesFollowTheirSyncArgument) {
  device_.SetRegister(0x18A, 0xC0);
  controls_.tops[34] = 105;  // left beta 15
  controls_.tops[35] = 225;  // left alpha 0
  ASSERT_EQ(page_.WriteLeft3D(1), 0);
  EXPECT_EQ(TakeRoad(), Seq({kOpen, Read(0x18A, 0xC0), Write(0x18A, 0xC1), Write(0x18B, 0x0F), Write(0x18C, 0xA3), kEnd}));
  EXPECT_EQ(Shadowed().leftBeta, 15);

  controls_.tops[36] = 201;  // right beta 3
  controls_.tops[37] = 185;  // right alpha 5
  ASSERT_EQ(page_.WriteRight3D(0), 0);
  EXPECT_EQ(TakeRoad(), Seq({kOpen, kEnd}));
  EXPECT_EQ(record_.rightAlpha, 5);
  EXPECT_EQ(record_.rightBeta, 3);
  EXPECT_EQ(Shadowed().rightAlpha, 5);
  EXPECT_EQ(device_.Register(0x18C), 0xA3);  // untouched
  // An FBM click still reaches the register.
  ASSERT_EQ(page_.SetFBM(0), 0);
  EXPECT_EQ(device_.Register(0x18A), 0xC0);

  // Without a device the record and the shadow still follow the sliders.
  device_.SetHidOpens(hid_, false);
  controls_.tops[35] = 105;
  EXPECT_EQ(page_.WriteLeft3D(1), 1);
  EXPECT_EQ(record_.leftAlpha, 15);
  EXPECT_EQ(Shadowed().leftAlpha, 15);
}

TEST_F(Sound3DTest, SkinWithoutTravelKeepsTheValuesAndSaysWhy) {
  for (int range : {0, -40}) {
    range_ = range;
    controls_.tops[35] = 105;
    testing::LogCapture log;
    ASSERT_EQ(page_.WriteLeft3D(1), 0);
    EXPECT_EQ(record_.leftAlpha, 10);
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_TRUE(log.Contains(L"3D sliders have no travel"));
    // The labels show the record; the sliders stay where they are.
    controls_.labels.clear();
    controls_.moved.clear();
    page_.Show3DSliders();
    EXPECT_TRUE(controls_.moved.empty());
    ASSERT_EQ(controls_.labels.size(), 4u);
    EXPECT_EQ(controls_.labels[2], std::make_pair(35, std::wstring(L"10")));
  }
}

// A record from outside that the shadow refuses does not stop the FBM
// switch before its register write.
TEST_F(Sound3DTest, RefusedRecordStillWritesFBM) {
  record_.leftAlpha = 20;
  device_.SetRegister(0x18A, 0x41);
  testing::LogCapture log;
  EXPECT_EQ(page_.SetFBM(0), 1);
  EXPECT_EQ(device_.Register(0x18A), 0x40);
  EXPECT_EQ(TakeRoad(), Seq({kOpen, Read(0x18A, 0x41), Write(0x18A, 0x40), kEnd}));
  EXPECT_TRUE(log.Contains(L"FBM written all the same"));
  EXPECT_EQ(page_.Set3DOn(1), 0);
}

TEST_F(Sound3DTest, FailingReportEndsWithItsCodeAndTheHandleClosed) {
  // Reports of a Sync write of one side: 1/2 read of 0x18A, 3/4 its write,
  // 5/6 0x18B, 7/8 0x18C, 9 the empty report.
  const struct {
    int failing, code;
  } sideCases[] = {{1, 2}, {2, 2}, {3, 3}, {4, 3}, {5, 4}, {6, 4}, {7, 5}, {8, 5}, {9, 7}};
  for (const auto& c : sideCases) {
    device_.FailReport(c.failing);
    EXPECT_EQ(page_.WriteLeft3D(1), c.code) << c.failing;
    EXPECT_EQ(device_.OpenHandleCount(), 0) << c.failing;
    device_.FailReport(0);
  }
  // 3D on: 1-4 the bit, 5-12 the record, 13 the empty report; off: 1-4, 5.
  const struct {
    int value, failing, code;
  } onCases[] = {{1, 2, 2}, {1, 3, 3}, {1, 5, 4}, {1, 12, 4}, {1, 13, 7}, {0, 1, 5}, {0, 4, 6}, {0, 5, 7}};
  for (const auto& c : onCases) {
    device_.FailReport(c.failing);
    EXPECT_EQ(page_.Set3DOn(c.value), c.code) << c.value << "/" << c.failing;
    EXPECT_EQ(device_.OpenHandleCount(), 0);
    device_.FailReport(0);
  }
  const struct {
    int failing, code;
  } fbmCases[] = {{2, 3}, {3, 4}, {5, 5}};
  for (const auto& c : fbmCases) {
    device_.FailReport(c.failing);
    EXPECT_EQ(page_.SetFBM(1), c.code) << c.failing;
    EXPECT_EQ(device_.OpenHandleCount(), 0);
    device_.FailReport(0);
  }
  device_.FailReport(3);
  EXPECT_EQ(page_.Reset3D(), 3);
  device_.FailReport(0);

  device_.SetHidOpens(hid_, false);
  device_.ClearRecords();
  EXPECT_EQ(page_.WriteRight3D(1), 1);
  EXPECT_EQ(page_.Set3DOn(1), 1);
  EXPECT_EQ(page_.SetFBM(1), 2);
  EXPECT_EQ(page_.Reset3D(), 2);
  EXPECT_TRUE(Road(device_).empty());
}

// The reset puts record, switch and sliders back; the record reaches the
// device only while Sync is on, and the link modes stay.
TEST_F(Sound3DTest, ResetWithSyncOnAndOff) {
  record_ = Effect3DRecord{1, 0, 1, 2, 3, 4};
  fbm_ = 0;
  device_.SetRegister(0x18A, 0xC0);
  ASSERT_EQ(page_.Reset3D(), 0);
  EXPECT_EQ(TakeRoad(), Seq({kOpen, Read(0x18A, 0xC0), Write(0x18A, 0xC1), Write(0x18B, 0xA3), Write(0x18C, 0xA3), kClose}));
  EXPECT_EQ(record_.leftAlpha, 10);
  EXPECT_EQ(record_.flagA, 0u);
  EXPECT_EQ(fbm_, 1);
  EXPECT_EQ(controls_.fbmShown, std::vector<int>{1});
  EXPECT_EQ(controls_.tops[34], 201);  // beta 3
  EXPECT_EQ(controls_.tops[35], 145);  // alpha 10
  EXPECT_EQ(controls_.tops[36], 201);
  EXPECT_EQ(controls_.tops[37], 145);
  using Label = std::pair<int, std::wstring>;
  EXPECT_EQ(controls_.labels, (std::vector<Label>{{34, L"3"}, {36, L"3"}, {35, L"10"}, {37, L"10"}}));

  sync_ = 0;
  device_.SetRegister(0x18B, 0x11);
  ASSERT_EQ(page_.Reset3D(), 0);
  EXPECT_EQ(TakeRoad(), Seq({kOpen, kClose}));
  EXPECT_EQ(device_.Register(0x18B), 0x11);
}

TEST_F(Sound3DTest, PartnerSliderFollowsTheLinkMode) {
  const struct {
    const wchar_t* dragged;
    int alphaMode, betaMode, top;
    int partner, partnerTop;  // partner -1: nothing moves
  } cases[] = {
      {L"D3LAlphaSliderImage", 1, 0, 150, 37, 150},  {L"D3LAlphaSliderImage", 2, 1, 150, 37, 180},
      {L"D3RAlphaSliderImage", 2, 0, 105, 35, 225},  {L"D3LBetaSliderImage", 2, 1, 190, 36, 190},
      {L"D3RBetaSliderImage", 0, 2, 200, 34, 130},   {L"D3LAlphaSliderImage", 0, 1, 150, -1, 0},
      {L"D3LAlphaSliderImage", -1, 1, 150, -1, 0},   {L"D3LBetaSliderImage", 1, -1, 150, -1, 0},
      {L"EQ60HzSliderImage", 1, 1, 150, -1, 0},
  };
  for (const auto& c : cases) {
    controls_.moved.clear();
    page_.Move3DSlider(c.dragged, c.alphaMode, c.betaMode, c.top);
    if (c.partner < 0) {
      EXPECT_TRUE(controls_.moved.empty()) << testing::ToUtf8(c.dragged);
    } else {
      EXPECT_EQ(controls_.moved, std::vector<int>{c.partner}) << testing::ToUtf8(c.dragged);
      EXPECT_EQ(controls_.tops[c.partner], c.partnerTop) << testing::ToUtf8(c.dragged);
    }
  }
}

TEST_F(Sound3DTest, LinkPictureCyclesAndTheModeChangesOnlyWithItsPicture) {
  int mode = -1;
  for (int expected : {0, 1, 2, 0, 1}) {
    page_.Cycle3DPicture(14, mode);
    EXPECT_EQ(mode, expected);
  }
  using Shown = std::pair<int, int>;
  EXPECT_EQ(controls_.pictures, (std::vector<Shown>{{14, 0}, {14, 1}, {14, 2}, {14, 0}, {14, 1}}));
  EXPECT_STREQ(D3LinkPictureKey(14, 1), L"D3AlphaDepImage");
  EXPECT_STREQ(D3LinkPictureKey(15, 2), L"D3BetaInvImage");
  EXPECT_STREQ(D3LinkPictureKey(15, 0), L"D3BetaIndepImage");

  // A picture that does not load: the error passes on, the mode stays, so
  // the sliders never follow a mode the screen does not show.
  controls_.failPictures = true;
  EXPECT_THROW(page_.Cycle3DPicture(14, mode), EFOpenError);
  EXPECT_EQ(mode, 1);
}

}  // namespace
}  // namespace vel::panel
