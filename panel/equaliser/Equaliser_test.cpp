// The equaliser's operations and their register writes against the emulated
// 47xx device, without a window.
#include "panel/equaliser/Equaliser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "panel/equaliser/EqualiserRoad_testing.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/testing/TestSupport.h"
#include "ui/SysUtils.h"

namespace vel::panel {
namespace {

using ::testing::ElementsAre;
using namespace testing_road;

// The window's members and controls the equaliser works on.
class FakeControls : public EqualiserControls {
 public:
  bool BandSliderTop(int band, int& top) override {
    top = sliderTop[band];
    return true;
  }
  void ShowBand(int band, int top, const std::wstring& text) override {
    sliderTop[band] = top;
    label[band] = text;
  }
  void ShowEQEnableState(int state) override { shownEnable.push_back(state); }
  void Set3DOn(int on) override { set3DOn.push_back(on); }

  int sliderTop[5] = {};
  std::wstring label[5];
  std::vector<int> shownEnable;
  std::vector<int> set3DOn;
};

class EqualiserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_.AddForeignHidInterfaces();
    hid_ = device_.Add47xx();
    device_.Activate();
    ASSERT_EQ(eq_.InitEQ(), 0);
    device_.ClearRecords();
  }
  void TearDown() override { EXPECT_EQ(device_.OpenHandleCount(), 0); }

  // Places band b's slider `offset` pixels below the top of its travel.
  void PlaceSlider(int band, int offset) { controls_.sliderTop[band] = sliderTop_ + offset; }
  Lines TakeRoad() {
    Lines road = Road(device_);
    device_.ClearRecords();
    return road;
  }

  velemu::EmulatedDevice device_;
  size_t hid_ = 0;
  EqBandRecord record_{};
  DeviceRegisterShadow shadow_{};
  DeviceDefaultBlock defaults_;
  int preset_ = 1, eqEnable_ = 0, enable3D_ = 0, sync_ = 1, deviceReady_ = 1, defaultIni_ = 0, saving_ = 0;
  int sliderTop_ = 100, sliderRange_ = 150;
  WORD vid_ = velemu::kDefaultVendorId, pid_ = velemu::kDefaultProductId;
  wchar_t profileFolder_[128] = L"VelEqTest";
  FakeControls controls_;
  Equaliser eq_{EqualiserMembers{record_, shadow_, defaults_, preset_, eqEnable_, enable3D_, sync_, deviceReady_,
                                 defaultIni_, saving_, sliderTop_, sliderRange_, vid_, pid_, profileFolder_},
                controls_};
};

// The road of one slider move with Sync on: open, EQ-EN re-sent on its own
// handle, the band's two registers, the empty report, close.
TEST_F(EqualiserTest, BandWriteWithSyncSendsEnableThenBothRegisters) {
  device_.SetRegister(0x129, 0x34);
  PlaceSlider(0, 0);  // top: 0x9FF
  ASSERT_EQ(eq_.WriteEQBand(29, 1), 0);
  EXPECT_EQ(record_.gain[0], 0x9FF);
  EXPECT_EQ(TakeRoad(), Seq({kOpen, kOpen, Read(0x129, 0x34), Write(0x129, 0xB4), kEnd,  // EQ-EN off: bypass bit
                             Write(0x120, 0xFF), Write(0x121, 0x09), kEnd}));
  EXPECT_EQ(device_.Register(0x120), 0xFF);
  EXPECT_EQ(device_.Register(0x121), 0x09);

  // The other bands write 0 into bits 4-7 of their high register.
  device_.SetRegister(0x127, 0xF0);
  PlaceSlider(3, 150);  // bottom: 0x200
  eqEnable_ = 1;
  ASSERT_EQ(eq_.WriteEQBand(32, 1), 0);
  EXPECT_EQ(record_.gain[3], 0x200);
  EXPECT_EQ(record_.flagA, 0u);
  EXPECT_EQ(device_.Register(0x126), 0x00);
  EXPECT_EQ(device_.Register(0x127), 0x02);
  EXPECT_EQ(device_.Register(0x129) & 0x80, 0);  // EQ-EN on clears the bypass bit
}

// The 12000 Hz band shares 0x129 with the four flags: they stay.
TEST_F(EqualiserTest, HighestBandKeepsTheFlagBitsOfItsRegister) {
  device_.SetRegister(0x129, 0x5F);
  eqEnable_ = 1;
  PlaceSlider(4, 75);  // middle: 0x400
  ASSERT_EQ(eq_.WriteEQBand(33, 1), 0);
  EXPECT_EQ(TakeRoad(), Seq({kOpen, kOpen, Read(0x129, 0x5F), Write(0x129, 0x5F), kEnd, Write(0x128, 0x00),
                             Read(0x129, 0x5F), Write(0x129, 0x54), kEnd}));
}

// With Sync off a move changes the record and still ends the sequence, but
// writes no register.
TEST_F(EqualiserTest, SyncOffSendsOnlyTheEmptyReport) {
  PlaceSlider(1, 0);
  ASSERT_EQ(eq_.WriteEQBand(30, 0), 0);
  EXPECT_EQ(record_.gain[1], 0x9FF);
  EXPECT_EQ(TakeRoad(), Seq({kOpen, kEnd}));
  // The same for the operations that follow the Sync member.
  sync_ = 0;
  eq_.SetEQEnable(1);
  eq_.SetEQ3DEnable(1);
  eq_.LoadEQPreset(2);
  EXPECT_EQ(TakeRoad(), Seq({kOpen, kEnd, kOpen, kEnd, kOpen, kEnd}));
  // SetEQOn writes whatever the Sync state.
  eq_.SetEQOn(0);
  EXPECT_EQ(TakeRoad(), Seq({kOpen, Read(0x100, 0), Write(0x100, 0), kEnd}));
}

TEST_F(EqualiserTest, OnlyBandTagsReachTheRegisters) {
  for (int tag : {28, 34, 0, 129, 229}) EXPECT_EQ(eq_.WriteEQBand(tag, 1), -1) << tag;
  EXPECT_TRUE(device_.Transcript().empty());
  EXPECT_EQ(record_.gain[0], 1024);
}

TEST_F(EqualiserTest, NoSliderTravelKeepsTheGainAndNeverDivides) {
  sliderRange_ = 0;
  record_.gain[2] = 0x555;
  PlaceSlider(2, 40);
  testing::LogCapture log;
  EXPECT_EQ(eq_.WriteEQBand(31, 1), 0);
  EXPECT_EQ(record_.gain[2], 0x555);
  EXPECT_EQ(device_.Register(0x124), 0x55);
  EXPECT_TRUE(log.Contains(L"no travel"));
  ASSERT_EQ(eq_.ShowEQPreset(0), 0);
  EXPECT_EQ(controls_.sliderTop[2], sliderTop_);
}

// A failing n-th report ends the band write with its code, the handle closed.
TEST_F(EqualiserTest, FailingReportEndsWithItsCodeAndTheHandleClosed) {
  eqEnable_ = 1;
  PlaceSlider(4, 0);
  // Reports of a Sync write of band 33: 1-5 the enable re-send (select, read,
  // select, data, empty), 6/7 the low byte, 8/9 the read of 0x129, 10/11 the
  // high nibble, 12 the empty report.
  const struct {
    int failing;
    int code;
  } cases[] = {{6, 2}, {7, 2}, {8, 3}, {9, 3}, {10, 4}, {11, 4}, {12, 5}, {2, 0}};
  for (const auto& c : cases) {
    device_.FailReport(c.failing);
    EXPECT_EQ(eq_.WriteEQBand(33, 1), c.code) << c.failing;
    EXPECT_EQ(device_.OpenHandleCount(), 0) << c.failing;
    device_.FailReport(0);
  }
  device_.SetHidOpens(hid_, false);
  device_.ClearRecords();
  EXPECT_EQ(eq_.WriteEQBand(29, 1), 1);
  EXPECT_EQ(eq_.SetEQOn(1), 1);
  EXPECT_EQ(eq_.LoadEQPreset(1), 1);
  EXPECT_TRUE(Road(device_).empty());
}

TEST_F(EqualiserTest, EnableAndOnBits) {
  device_.SetRegister(0x129, 0x80);
  device_.SetRegister(0x100, 0x41);
  device_.SetRegister(0x18A, 0x01);
  // EQ-EN on clears bit 7 of 0x129; EQ on sets bit 2 of 0x100 and sends the record.
  EXPECT_EQ(eq_.SetEQEnable(1), 0);
  EXPECT_EQ(device_.Register(0x129), 0x00);
  device_.ClearRecords();
  EXPECT_EQ(eq_.SetEQOn(1), 0);
  EXPECT_EQ(device_.Register(0x100), 0x45);
  EXPECT_EQ(TakeRoad(), Seq({kOpen, Read(0x100, 0x41), Write(0x100, 0x45), Write(0x120, 0), Write(0x121, 4),
                             Write(0x122, 0), Write(0x123, 4), Write(0x124, 0), Write(0x125, 4), Write(0x126, 0),
                             Write(0x127, 4), Write(0x128, 0), Write(0x129, 0x64), kEnd}));
  // And off again.
  EXPECT_EQ(eq_.SetEQEnable(0), 0);
  EXPECT_EQ(device_.Register(0x129) & 0x80, 0x80);
  EXPECT_EQ(eq_.SetEQOn(0), 0);
  EXPECT_EQ(device_.Register(0x100), 0x41);
  // 3D-EN: bit 7 of 0x18A, the other bits kept.
  EXPECT_EQ(eq_.SetEQ3DEnable(1), 0);
  EXPECT_EQ(device_.Register(0x18A), 0x81);
  EXPECT_EQ(eq_.SetEQ3DEnable(0), 0);
  EXPECT_EQ(device_.Register(0x18A), 0x01);
  // SetEQOn's codes for each failing report (for on: 1/2 the read, 3/4 the write).
  const struct {
    int value, failing, code;
  } cases[] = {{1, 2, 2}, {1, 4, 3}, {1, 5, 4}, {1, 24, 4}, {1, 25, 8}, {0, 1, 5}, {0, 3, 6}, {0, 5, 8}};
  for (const auto& c : cases) {
    device_.FailReport(c.failing);
    EXPECT_EQ(eq_.SetEQOn(c.value), c.code) << c.value << "/" << c.failing;
    device_.FailReport(0);
  }
}

// Editing S1, visiting S2 and coming back shows S1 as edited; the sliders,
// bars and labels follow each preset.
TEST_F(EqualiserTest, PresetsKeepTheirEditsAndShowThem) {
  PlaceSlider(0, 0);
  eq_.WriteEQBand(29, 1);
  eq_.StoreEQPreset(0);
  ASSERT_EQ(eq_.RefreshEQ(0), 0);
  EXPECT_EQ(controls_.label[0], L"9ff");
  EXPECT_EQ(controls_.sliderTop[0], 100);

  ASSERT_EQ(eq_.LoadEQPreset(2), 0);
  eq_.RefreshEQ(1);
  EXPECT_EQ(record_.gain[0], 1024);
  EXPECT_EQ(controls_.label[0], L"400");
  EXPECT_EQ(controls_.sliderTop[0], 175);
  EXPECT_EQ(controls_.label[4], L"400");

  device_.ClearRecords();
  ASSERT_EQ(eq_.LoadEQPreset(1), 0);
  EXPECT_EQ(TakeRoad(), Seq({kOpen, Write(0x120, 0xFF), Write(0x121, 0x09), Write(0x122, 0), Write(0x123, 4),
                             Write(0x124, 0), Write(0x125, 4), Write(0x126, 0), Write(0x127, 4), Write(0x128, 0),
                             Write(0x129, 0xE4), kEnd}));
  eq_.RefreshEQ(0);
  EXPECT_EQ(controls_.label[0], L"9ff");
  EXPECT_EQ(controls_.sliderTop[0], 100);
  EXPECT_THAT(controls_.shownEnable, ElementsAre(0, 0, 0));

  // While a profile is being saved the record is not written.
  saving_ = 1;
  device_.ClearRecords();
  eq_.LoadEQPreset(1);
  EXPECT_EQ(TakeRoad(), Seq({kOpen, kEnd}));
  EXPECT_EQ(eq_.LoadEQPreset(5), 1);
  EXPECT_EQ(eq_.ShowEQPreset(4), 1);
}

TEST_F(EqualiserTest, ProfileValueSetsItsPresetAndRewritesTheCurrentOne) {
  ASSERT_EQ(eq_.ApplyEQPresetFields({L"0x9FF", L"0x400", L"0x400", L"0x400", L"0x200", L"1"}, 2, 0), 0);
  EXPECT_EQ(eqEnable_, 1);
  EqBandRecord s3{};
  UnpackEqPresetSlot(shadow_, s3, 2);
  EXPECT_EQ(s3.gain[0], 0x9FF);
  EXPECT_EQ(s3.gain[4], 0x200);
  // The current preset (S1) is shown and its record written last.
  EXPECT_EQ(record_.gain[0], 1024);
  EXPECT_EQ(controls_.label[0], L"400");
  EXPECT_EQ(device_.Register(0x120), 0x00);
  EXPECT_EQ(device_.Register(0x129) & 0x80, 0);

  // Rejected values change nothing and send nothing.
  const DeviceRegisterShadow before = shadow_;
  device_.ClearRecords();
  testing::LogCapture log;
  EXPECT_EQ(eq_.ApplyEQPresetFields({L"0x400", L"0x400", L"0x400", L"0x400", L"0x400"}, 1, 0), 1);
  EXPECT_EQ(eq_.ApplyEQPresetFields({L"0x400", L"0x1400", L"0x400", L"0x400", L"0x400", L"0"}, 1, 0), 1);
  EXPECT_THROW(eq_.ApplyEQPresetFields({L"0x400", L"x", L"0x400", L"0x400", L"0x400", L"0"}, 1, 0), EConvertError);
  EXPECT_EQ(shadow_, before);
  EXPECT_EQ(eqEnable_, 1);
  EXPECT_TRUE(device_.Transcript().empty());
  EXPECT_TRUE(log.Contains(L"EQ preset S2 not applied: has 5 of 6 fields"));
}

// ---- Reset ----

class EqualiserResetTest : public EqualiserTest {
 protected:
  void SetUp() override {
    EqualiserTest::SetUp();
    GetEnvironmentVariableW(L"APPDATA", savedAppData_, 300);
    SetEnvironmentVariableW(L"APPDATA", tmp_.Path().substr(0, tmp_.Path().size() - 1).c_str());
  }
  void TearDown() override {
    SetEnvironmentVariableW(L"APPDATA", savedAppData_);
    EqualiserTest::TearDown();
  }
  void WriteDefaultProfile(const std::string& text) {
    static int serial = 0;  // a fresh folder each time: the system caches profile files
    std::wstring folder = L"VelEqTest" + std::to_wstring(++serial);
    wcscpy(profileFolder_, folder.c_str());
    tmp_.Write(folder + L"\\DefaultProfile.ini", text);
  }
  void EditAllPresets() {
    for (int i = 0; i < 4; ++i) {
      record_.gain[2] = static_cast<uint16_t>(0x600 + i);
      eq_.StoreEQPreset(i);
    }
  }
  uint16_t SlotGain(int index, int band) {
    EqBandRecord r{};
    UnpackEqPresetSlot(shadow_, r, index);
    return r.gain[band];
  }

  testing::TempFolder tmp_;
  wchar_t savedAppData_[300] = {};
};

TEST_F(EqualiserResetTest, WithoutDefaultProfileTheCurrentPresetGoesFlatOthersStay) {
  EditAllPresets();
  preset_ = 2;
  record_.gain[2] = 0x700;
  for (int b = 0; b < 5; ++b) PlaceSlider(b, 0);
  device_.SetRegister(0x129, 0x00);
  ASSERT_EQ(eq_.ResetEQ(), 0);
  EXPECT_EQ(SlotGain(1, 2), 1024);
  EXPECT_EQ(SlotGain(0, 2), 0x600);
  EXPECT_EQ(SlotGain(2, 2), 0x602);
  EXPECT_EQ(SlotGain(3, 2), 0x603);
  EXPECT_EQ(controls_.sliderTop[2], 175);  // placed in the middle before the band writes read them
  // Outer open; five band writes, each its own road; the record on the outer
  // handle without an empty report; 3D-EN on its own handle; close.
  // EQ-EN is off: each band write first sets the bypass bit of 0x129.
  Lines expected = kOpen;
  for (int b = 0; b < 5; ++b) {
    Lines one = Seq({kOpen, kOpen, Read(0x129, b == 0 ? 0x00 : 0x80), Write(0x129, 0x80), kEnd,
                     Write(0x120 + 2 * b, 0)});
    if (b == 4) one = Seq({one, Read(0x129, 0x80), Write(0x129, 0x84)});
    else one = Seq({one, Write(0x121 + 2 * b, 4)});
    expected = Seq({expected, one, kEnd});
  }
  expected = Seq({expected, Write(0x120, 0), Write(0x121, 4), Write(0x122, 0), Write(0x123, 4), Write(0x124, 0),
                  Write(0x125, 4), Write(0x126, 0), Write(0x127, 4), Write(0x128, 0), Write(0x129, 0xE4), kOpen,
                  Read(0x18A, 0), Write(0x18A, 0), kEnd, {L"close"}});
  EXPECT_EQ(TakeRoad(), expected);
}

TEST_F(EqualiserResetTest, FromTheDefaultProfile) {
  defaultIni_ = 1;
  preset_ = 3;
  WriteDefaultProfile("[EQ]\r\nS3=0x9FF,0x400,0x300,0x400,0x500,1\r\n");
  ASSERT_EQ(eq_.ResetEQ(), 0);
  EXPECT_EQ(SlotGain(2, 0), 0x9FF);
  EXPECT_EQ(SlotGain(2, 2), 0x300);
  EXPECT_EQ(eqEnable_, 1);
  EXPECT_EQ(SlotGain(2, 4), 0x500);
  EXPECT_EQ(controls_.label[0], L"9ff");
  EXPECT_EQ(controls_.label[4], L"500");
  EXPECT_THAT(controls_.set3DOn, ElementsAre(0));
  EXPECT_EQ(device_.Register(0x100) & 0x04, 0x04);  // SetEQOn(1)
  // The band writes re-read the sliders the reset has just placed: a gain
  // between two slider positions goes out as the gain of its position.
  EXPECT_EQ(record_.gain[0], 0x9FF);
  EXPECT_EQ(record_.gain[4], 0x4F5);
  EXPECT_EQ(device_.Register(0x120), 0xFF);
  EXPECT_EQ(device_.Register(0x128), 0xF5);
  EXPECT_EQ(device_.Register(0x129), 0x64);  // flags B, C; EQ-EN on: bypass bit clear
}

// A missing or malformed default profile falls back to the built-in record
// instead of ending the reset (and with it the window's exit sequence).
TEST_F(EqualiserResetTest, MissingOrMalformedDefaultProfileFallsBackToTheBuiltInRecord) {
  defaultIni_ = 1;
  const char* profiles[] = {nullptr, "[EQ]\r\nS1=\r\n", "[EQ]\r\nS1=0x400,0x400\r\n",
                            "[EQ]\r\nS1=0x400,0x400,0x400,0x400,0x2000,1\r\n", "[EQ]\r\nS1=0x400,zz,0x400,0x400,0x400,1\r\n"};
  for (const char* text : profiles) {
    if (text) WriteDefaultProfile(text);
    else wcscpy(profileFolder_, L"NoSuchProfileFolder");
    EditAllPresets();
    record_.gain[0] = 0x777;
    testing::LogCapture log;
    EXPECT_EQ(eq_.ResetEQ(), 0) << (text ? text : "missing");
    EXPECT_EQ(SlotGain(0, 2), 1024) << (text ? text : "missing");
    EXPECT_EQ(SlotGain(1, 2), 0x601);
    EXPECT_EQ(record_.gain[0], 1024);
    EXPECT_TRUE(log.Contains(L"built-in equaliser defaults used")) << (text ? text : "missing");
  }
}

// The reset takes the default profile's value by the rule a profile read
// has: an EQ-EN other than 0 or 1 (which would write the EQ-on bit off while
// the bypass bit says on) is logged, EQ-EN keeps its setting and the preset
// takes the built-in record as for any value that is not usable.
TEST_F(EqualiserResetTest, AnEqEnableOtherThanZeroOrOneIsNotTaken) {
  defaultIni_ = 1;
  eqEnable_ = 1;
  WriteDefaultProfile("[EQ]\r\nS1=0x400,0x400,0x400,0x400,0x400,7\r\n");
  testing::LogCapture log;
  EXPECT_EQ(eq_.ResetEQ(), 0);
  EXPECT_EQ(eqEnable_, 1);
  EXPECT_TRUE(log.Contains(L"[EQ] S1 \"0x400,0x400,0x400,0x400,0x400,7\" not usable (7 is outside 0..1)"))
      << testing::ToUtf8(log.Text());
  EXPECT_EQ(SlotGain(0, 0), 1024);
  EXPECT_EQ(device_.Register(0x100) & 0x04, 0x04);  // EQ on
  EXPECT_EQ(device_.Register(0x129) & 0x80, 0x00);  // and not bypassed
}

// A reset while the device is not ready switches Sync off before anything is
// written (default-profile path only).
TEST_F(EqualiserResetTest, NotReadySwitchesSyncOffFirst) {
  defaultIni_ = 1;
  deviceReady_ = 0;
  WriteDefaultProfile("[EQ]\r\nS1=0x9FF,0x400,0x400,0x400,0x400,0\r\n");
  ASSERT_EQ(eq_.ResetEQ(), 0);
  EXPECT_EQ(sync_, 0);
  EXPECT_EQ(SlotGain(0, 0), 0x9FF);
  EXPECT_EQ(device_.Register(0x120), 0x00);  // the gain was not written
  for (const std::wstring& line : Road(device_))
    EXPECT_TRUE(line == L"open" || line == L"close" || line == L"empty" || line == L"select 100" ||
                line.rfind(L"read", 0) == 0 || line == L"data 0")
        << testing::ToUtf8(line);  // only SetEQOn(0) touches a register
}

TEST_F(EqualiserResetTest, ResetCodes) {
  preset_ = 5;
  EXPECT_EQ(eq_.ResetEQ(), 2);
  preset_ = 1;
  device_.SetHidOpens(hid_, false);
  EXPECT_EQ(eq_.ResetEQ(), 3);
  device_.SetHidOpens(hid_, true);
  DeviceDefaultBlock empty;
  defaults_ = empty;
  EXPECT_EQ(eq_.ResetEQ(), 1);
}

}  // namespace
}  // namespace vel::panel
