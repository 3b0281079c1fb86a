// Profiles on a real main window with the emulated device: what a written
// file holds, what a read applies to the window and sends to the device, bad
// profiles, and the Save and Load buttons with their dialogs.
#include "panel/profiles/Profiles.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <thread>
#include <vector>

#include "device/DeviceRecordPacking.h"
#include "device/FilterDriver.h"
#include "panel/AudioMainForm.h"
#include "panel/appearance/SkinTestFiles.h"
#include "panel/equaliser/EqualiserRoad_testing.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/testing/TestSupport.h"
#include "ui/testing/DialogAnswers.h"

namespace vel::panel {
namespace {

using testing_road::Road;
using Lines = std::vector<std::wstring>;

// A profile of the format with every key good.
std::string GoodProfile() {
  return "[EQ]\r\n"
         "S1=0x500,0x400,0x300,0x400,0x9FF,1\r\n"
         "S2=0x9FF,0x200,0x400,0x500,0x600,1\r\n"
         "S3=0x400,0x400,0x400,0x400,0x400,1\r\n"
         "S4=0x200,0x300,0x400,0x500,0x600,1\r\n"
         "[3D]\r\nLeftAlpha=5\r\nLeftBeta=3\r\nRightAlpha=10\r\nRightBeta=3\r\nFBM=0\r\n3DEN=1\r\n"
         "[Effect]\r\nCurrentEffect=4\r\n"
         "[Virtual7ch1]\r\nC=386,160\r\nL=312,190\r\nLS=282,264\r\nLB=312,337\r\nRB=459,337\r\nRS=490,264\r\n"
         "SUB=386,264\r\nR=459,190\r\n7ch1EN=1\r\n"
         "[LED]\r\nLEDON=0\r\nLEDPageMode=1\r\nLEDOff=0\r\nLEDSingleColor=1\r\nLEDEffectMode=2\r\n"
         "LEDBreatheSpeed=128\r\nLEDRainbowSpeed=64\r\nLEDMultiBreatheSpeed=32\r\nLEDBreatheSliderPos=622\r\n"
         "LEDRainbowSliderPos=600\r\nLEDMultiBreatheSliderPos=580\r\nLEDSingleColorRGB=255\r\n"
         "LEDBreatheColorRGB=65280\r\nLEDColor1RGB=1\r\nLEDColor2RGB=2\r\nLEDColor3RGB=3\r\nLEDColor4RGB=4\r\n"
         "LEDColor5RGB=5\r\nLEDColor6RGB=6\r\nLEDColor7RGB=16777215\r\nLEDFastRightSide=1\r\n";
}

// The good profile with one key's line replaced ("Key=value") or removed ("Key=" + nothing found).
std::string WithLine(const std::string& key, const std::string& line) {
  std::string text = GoodProfile();
  const size_t at = text.find("\n" + key + "=");
  if (at == std::string::npos) return text;
  const size_t end = text.find("\r\n", at + 1);
  text.replace(at + 1, end + 2 - (at + 1), line.empty() ? "" : line + "\r\n");
  return text;
}

EqBandRecord Slot(const TAudioMainForm& form, int index) {
  EqBandRecord r{};
  UnpackEqRecord(form.m_RegisterShadow, r, (uint16_t)(0x100 + 16 * index));
  return r;
}

class ProfilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_.AddForeignHidInterfaces();
    hid_ = device_.Add47xx();
    device_.Activate();
    SelectFilterDevice(velemu::kDefaultVendorId, velemu::kDefaultProductId);
    title_ = L"VelProfiles" + std::to_wstring(GetCurrentProcessId());
    const std::wstring config = skintest::MainFormConfig(title_, L"VelProfileTest");
    tmp_.Write(L"prog\\AudioConfig.cfg", testing::ToUtf8(config));
    tmp_.Write(L"prog\\Skin\\Test\\SkinSetting.ini", skintest::MinimalSkinSetting());
    MainFormEnv().exePath = [this] { return tmp_.File(L"prog\\velpanel.exe"); };
    MainFormEnv().vendorLibraryName = L"DLLNX_UsbAudio47xx_x32.dll";  // the stand-in beside the tests
    MainFormEnv().cursorPos = [this] { return cursor_; };
    previous_ = SetMainFormJournal([this](const std::wstring& call) { journal_.push_back(call); });
  }
  void TearDown() override {
    if (form_) form_->Free();
    SetMainFormJournal(previous_);
    ResetMainFormEnv();
    Application->OnMessage = nullptr;
    ForgetFilterDevice();
    EXPECT_EQ(device_.OpenHandleCount(), 0);
  }

  // A window as device detection leaves it with the device ready and Sync on.
  TAudioMainForm* NewForm() {
    form_ = New<TAudioMainForm>(nullptr);
    form_->m_bDeviceReady = 1;
    form_->m_iSync = 1;
    form_->m_wVID = velemu::kDefaultVendorId;
    form_->m_wPID = velemu::kDefaultProductId;
    form_->Component<TTimer>(L"Timer")->Enabled = false;
    form_->m_iEQSliderTop = 100;
    form_->m_iEQSliderRange = 120;
    device_.ClearRecords();
    journal_.clear();
    return form_;
  }
  void FreeForm() {
    form_->Free();
    form_ = nullptr;
  }
  std::string Path(const std::wstring& name) const { return ToSystemCodePage(tmp_.File(name)); }
  bool Journaled(const std::wstring& call) const {
    return std::find(journal_.begin(), journal_.end(), call) != journal_.end();
  }

  velemu::EmulatedDevice device_;
  size_t hid_ = 0;
  testing::TempFolder tmp_;
  testing::ScopedEnvironmentVariable appData_{L"APPDATA", (tmp_.Path() + L"AppData").c_str()};
  testing::ScopedEnvironmentVariable userProfile_{L"USERPROFILE", (tmp_.Path() + L"Home").c_str()};
  testing::MessageBoxRecorder boxes_;
  std::wstring title_;
  POINT cursor_{0, 0};
  std::vector<std::wstring> journal_;
  MainFormJournal previous_;
  TAudioMainForm* form_ = nullptr;
};

// Puts a window into a state where every setting differs from a fresh one.
void SetEverything(TAudioMainForm& f) {
  const uint16_t gains[4][5] = {{0x500, 0x400, 0x300, 0x400, 0x9FF},
                                {0x9FF, 0x200, 0x400, 0x500, 0x600},
                                {0x400, 0x400, 0x400, 0x400, 0x400},
                                {0x200, 0x300, 0x400, 0x500, 0x600}};
  for (int i = 0; i < 4; ++i) {
    std::copy(gains[i], gains[i] + 5, f.m_EQRecord.gain);
    f.StoreEQPreset(i);
  }
  f.m_iEQPreset = 2;
  f.LoadEQPreset(2);
  f.m_iEQEnable = 1;
  f.m_i3DEnable = 1;
  f.m_3DRecord.leftAlpha = 5;
  f.m_iFBM = 0;
  f.m_iCurrentEffect = 4;
  const POINT places[8] = {{312, 190}, {459, 190}, {386, 160}, {386, 264},
                           {282, 264}, {490, 264}, {312, 337}, {459, 337}};
  for (int i = 0; i < 8; ++i) {
    f.FindImageByTag(39 + i)->Left = places[i].x;
    f.FindImageByTag(39 + i)->Top = places[i].y;
  }
  f.m_i7ch1Enable = 1;
  f.m_iLEDOn = 0;
  f.m_iLEDPageMode = 1;
  f.m_bLEDSingleColor = 1;
  f.m_iLEDEffectMode = 2;
  f.m_iLEDBreatheSpeed = 128;
  f.m_iLEDRainbowSpeed = 64;
  f.m_iLEDMultiBreatheSpeed = 32;
  f.m_iLEDBreatheSliderPos = 622;
  f.m_clLEDSingle = 255;
  f.m_clLEDBreathe = 65280;
  for (int i = 0; i < 7; ++i) f.m_clLEDColor[i] = i + 1;
  f.m_clLEDColor[6] = 0xFFFFFF;
  f.m_iLEDFastRightSide = 1;
}

TEST_F(ProfilesTest, AWrittenProfileHoldsEveryKeyInOrderAndSendsOnlyEmptyReports) {
  TAudioMainForm* f = NewForm();
  SetEverything(*f);
  device_.ClearRecords();
  ASSERT_EQ(f->WriteProfile(Path(L"all.ini")), 0);
  // The four presets and the current one are unpacked, each with an empty
  // report only, even with Sync on.
  Lines unpack;
  for (int i = 0; i < 5; ++i) unpack.insert(unpack.end(), {L"open", L"empty", L"close"});
  EXPECT_EQ(Road(device_), unpack);
  EXPECT_EQ(f->m_bSavingProfile, 0);
  EXPECT_EQ(f->m_EQRecord.gain[0], 0x9FF);  // the current preset (S2) again

  const std::string text = testing::ReadFileBytes(tmp_.File(L"all.ini"));
  const std::string expected =
      "[EQ]\r\nS1=0x500,0x400,0x300,0x400,0x9FF,1\r\nS2=0x9FF,0x200,0x400,0x500,0x600,1\r\n"
      "S3=0x400,0x400,0x400,0x400,0x400,1\r\nS4=0x200,0x300,0x400,0x500,0x600,1\r\n"
      "[3D]\r\nLeftAlpha=5\r\nLeftBeta=" + std::to_string(f->m_3DRecord.leftBeta) +
      "\r\nRightAlpha=" + std::to_string(f->m_3DRecord.rightAlpha) +
      "\r\nRightBeta=" + std::to_string(f->m_3DRecord.rightBeta) +
      "\r\nFBM=0\r\n3DEN=1\r\n[Effect]\r\nCurrentEffect=4\r\n"
      "[Virtual7ch1]\r\nC=386,160\r\nL=312,190\r\nLS=282,264\r\nLB=312,337\r\nRB=459,337\r\nRS=490,264\r\n"
      "SUB=386,264\r\nR=459,190\r\n7ch1EN=1\r\n"
      "[LED]\r\nLEDON=0\r\nLEDPageMode=1\r\nLEDOff=0\r\nLEDSingleColor=1\r\nLEDEffectMode=2\r\n"
      "LEDBreatheSpeed=128\r\nLEDRainbowSpeed=64\r\nLEDMultiBreatheSpeed=32\r\nLEDBreatheSliderPos=622\r\n"
      "LEDRainbowSliderPos=0\r\nLEDMultiBreatheSliderPos=0\r\nLEDSingleColorRGB=255\r\nLEDBreatheColorRGB=65280\r\n"
      "LEDColor1RGB=1\r\nLEDColor2RGB=2\r\nLEDColor3RGB=3\r\nLEDColor4RGB=4\r\nLEDColor5RGB=5\r\nLEDColor6RGB=6\r\n"
      "LEDColor7RGB=16777215\r\nLEDFastRightSide=1\r\n";
  EXPECT_EQ(text, expected);
}

TEST_F(ProfilesTest, EverySettingComesBackInAFreshWindowAndOnTheDevice) {
  TAudioMainForm* a = NewForm();
  SetEverything(*a);
  BYTE block[64] = {};
  a->ComputeVirtual71(a->m_Speakers, block);
  a->FilterSetBlock(1, block);
  const std::array<float, 16> sentBlock = device_.FilterBlock();
  ASSERT_GT(sentBlock[0], 0.0f);  // the layout's gains, not an empty block
  EqBandRecord slots[4];
  for (int i = 0; i < 4; ++i) slots[i] = Slot(*a, i);
  POINT places[8];
  for (int i = 0; i < 8; ++i) places[i] = POINT{a->FindImageByTag(39 + i)->Left, a->FindImageByTag(39 + i)->Top};
  ASSERT_EQ(a->WriteProfile(Path(L"round.ini")), 0);
  FreeForm();

  device_.SetRegister(0x18A, 0x00);
  device_.SetRegister(0x100, 0x00);
  TAudioMainForm* b = NewForm();
  const Effect3DRecord record3D = b->m_3DRecord;
  ASSERT_EQ(b->ReadProfile(Path(L"round.ini")), kProfileRead);
  for (int i = 0; i < 4; ++i) {
    const EqBandRecord r = Slot(*b, i);
    EXPECT_TRUE(std::equal(r.gain, r.gain + 5, slots[i].gain)) << "preset " << i + 1;
  }
  EXPECT_EQ(b->m_iEQEnable, 1);
  EXPECT_EQ(b->m_i3DEnable, 1);
  EXPECT_EQ(b->m_iCurrentEffect, 4);
  EXPECT_EQ(b->m_i7ch1Enable, 1);
  EXPECT_EQ(b->m_iLEDOn, 0);
  EXPECT_EQ(b->m_strProfileFile, Path(L"round.ini"));
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(b->FindImageByTag(39 + i)->Left.Get(), places[i].x) << "speaker " << i;
    EXPECT_EQ(b->FindImageByTag(39 + i)->Top.Get(), places[i].y) << "speaker " << i;
  }
  // Only 3D-EN of the [3D] section is read: the record stays.
  EXPECT_EQ(b->m_3DRecord.leftAlpha, record3D.leftAlpha);
  // The window's current preset is S1: its gains are on the device with the
  // equaliser on, 3D-EN on, the effect, and the layout switched on.
  EXPECT_EQ(b->m_EQRecord.gain[4], 0x9FF);
  EXPECT_EQ(device_.Register(0x120), 0x00);
  EXPECT_EQ(device_.Register(0x121), 0x05);
  EXPECT_EQ(device_.Register(0x128), 0xFF);
  EXPECT_EQ(device_.Register(0x129) & 0x8F, 0x09);  // EQ-EN on: not bypassed
  EXPECT_EQ(device_.Register(0x100) & 0x04, 0x04);
  EXPECT_EQ(device_.Register(0x18A) & 0x80, 0x80);
  EXPECT_EQ(device_.FilterEffect(), 3u);
  EXPECT_EQ(device_.FilterBlockSwitch(), 1u);
  EXPECT_EQ(device_.FilterBlock(), sentBlock);
  std::vector<DWORD> codes;
  for (const velemu::ControlRequest& r : device_.ControlRequests()) codes.push_back(r.code);
  EXPECT_THAT(codes, ::testing::ElementsAre(kFilterIoctlSetValue, kFilterIoctlCommand, kFilterIoctlSetBlock));
  // LEDON 0 cleared the GPIO outputs.
  EXPECT_EQ(device_.Gpio(), 0);
  EXPECT_TRUE(Journaled(L"HidQueryOrClearGpio(0)"));
  EXPECT_TRUE(Journaled(L"LoadLEDUI()"));
}

TEST_F(ProfilesTest, ABadKeyIsLoggedAndKeptWhileTheGoodOnesApply) {
  struct Case {
    const char* name;
    std::string text;     // empty: no file at all
    const wchar_t* key;   // the key reported
  };
  const Case cases[] = {
      {"missing file", "", L"not found"},
      {"empty preset", WithLine("S2", "S2="), L"[EQ] S2"},
      {"no preset key", WithLine("S2", ""), L"[EQ] S2"},
      {"letter", WithLine("S2", "S2=x"), L"[EQ] S2"},
      {"gain too big", WithLine("S2", "S2=0x1000,0x400,0x400,0x400,0x400,1"), L"[EQ] S2"},
      {"three fields", WithLine("S2", "S2=0x400,0x400,0x400"), L"[EQ] S2"},
      {"3D value 16", WithLine("LeftAlpha", "LeftAlpha=16"), L"[3D] LeftAlpha"},
      {"effect 6", WithLine("CurrentEffect", "CurrentEffect=6"), L"[Effect] CurrentEffect"},
      {"one speaker field", WithLine("L", "L=312"), L"[Virtual7ch1] L"},
      // A place far off the window would have the layout computed from a
      // point no image can stand on.
      {"speaker far right", WithLine("L", "L=2147483647,190"), L"[Virtual7ch1] L"},
      {"speaker far above", WithLine("L", "L=312,-2147483648"), L"[Virtual7ch1] L"},
      {"speaker just off", WithLine("L", "L=32768,190"), L"[Virtual7ch1] L"},
      {"colour too big", WithLine("LEDColor1RGB", "LEDColor1RGB=0x1000000"), L"[LED] LEDColor1RGB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TAudioMainForm* f = NewForm();
    if (!c.text.empty()) tmp_.Write(L"bad.ini", c.text);
    else DeleteFileW(tmp_.File(L"bad.ini").c_str());
    const EqBandRecord s2 = Slot(*f, 1);
    const int effect = f->m_iCurrentEffect;
    const int leftOfL = f->Image(L"VirtualLImage")->Left;
    testing::LogCapture log;
    int rc = -1;
    EXPECT_NO_THROW(rc = f->ReadProfile(Path(L"bad.ini")));
    EXPECT_TRUE(log.Contains(c.key)) << testing::ToUtf8(log.Text());
    if (c.text.empty()) {
      EXPECT_EQ(rc, kProfileNotFound);
      EXPECT_EQ(f->m_iCurrentEffect, effect);
      EXPECT_TRUE(Road(device_).empty());
      FreeForm();
      continue;
    }
    EXPECT_EQ(rc, kProfileKeysRejected);
    const std::wstring key = c.key;
    // The bad key keeps the window's value ...
    if (key == L"[EQ] S2") {
      EXPECT_TRUE(std::equal(s2.gain, s2.gain + 5, Slot(*f, 1).gain));
    }
    if (key == L"[Effect] CurrentEffect") {
      EXPECT_EQ(f->m_iCurrentEffect, effect);
      EXPECT_TRUE(device_.ControlRequests().empty() || device_.ControlRequests()[0].code != kFilterIoctlSetValue);
    }
    if (key == L"[Virtual7ch1] L") {
      EXPECT_EQ(f->Image(L"VirtualLImage")->Left.Get(), leftOfL);
    }
    // ... and the good ones apply.
    EXPECT_EQ(Slot(*f, 0).gain[4], 0x9FF);
    if (key != L"[Effect] CurrentEffect") {
      EXPECT_EQ(f->m_iCurrentEffect, 4);
    }
    if (key != L"[Virtual7ch1] L") {
      EXPECT_EQ(f->Image(L"VirtualLImage")->Left.Get(), 312);
    }
    if (key == L"[LED] LEDColor1RGB") {
      // What the LED page takes of the profile just read, without a second log line.
      log.Clear();
      const ProfileCheck led = ProfileCheck::Of(f->m_strProfileFile, L"LED", false);
      EXPECT_EQ(led.Number(L"LED", L"LEDColor1RGB"), std::nullopt);
      EXPECT_EQ(led.Number(L"LED", L"LEDColor2RGB"), 2);
      EXPECT_EQ(led.Number(L"Effect", L"CurrentEffect"), std::nullopt);
      EXPECT_EQ(led.Rejected(), std::vector<std::wstring>{L"[LED] LEDColor1RGB"});
      EXPECT_TRUE(log.Lines().empty());
    }
    EXPECT_EQ(f->Image(L"VirtualRImage")->Left.Get(), 459);
    EXPECT_EQ(f->m_i3DEnable, 1);
    EXPECT_EQ(f->m_iLEDOn, 0);
    FreeForm();
  }
  EXPECT_TRUE(boxes_.Boxes().empty());  // reading alone shows nothing
}

TEST_F(ProfilesTest, ReadWhileNotReadySwitchesSyncOffAndSendsOnlyWhatIgnoresSync) {
  TAudioMainForm* f = NewForm();
  f->m_bDeviceReady = 0;
  tmp_.Write(L"p.ini", GoodProfile());
  ASSERT_EQ(f->ReadProfile(Path(L"p.ini")), kProfileRead);
  EXPECT_EQ(f->m_iSync, 0);
  // No preset is written on its own (with Sync on each would be, and the
  // current one after each); only switching the equaliser on, which
  // ignores Sync, sends the current preset once.
  const Lines road = Road(device_);
  EXPECT_EQ(std::count(road.begin(), road.end(), L"select 120"), 1) << testing::ToUtf8(road.size() ? road[0] : L"");
  EXPECT_EQ(device_.Register(0x120), 0x00);
  EXPECT_EQ(device_.Register(0x121), 0x05);
  EXPECT_EQ(device_.Register(0x100) & 0x04, 0x04);
  EXPECT_EQ(Slot(*f, 1).gain[0], 0x9FF);  // every preset is kept in the window
}

TEST_F(ProfilesTest, AnEmptyLEDSwitchLeavesTheSwitchAndTheGpioOutputsAlone) {
  TAudioMainForm* f = NewForm();
  tmp_.Write(L"p.ini", WithLine("LEDON", "LEDON="));
  device_.SetGpio(0x3FF);
  ASSERT_EQ(f->ReadProfile(Path(L"p.ini")), kProfileRead);
  EXPECT_EQ(f->m_iLEDOn, 1);
  EXPECT_EQ(device_.Gpio(), 0x3FF);
  EXPECT_FALSE(Journaled(L"HidQueryOrClearGpio(0)"));
  EXPECT_FALSE(Journaled(L"HidQueryOrClearGpio(1)"));
}

// A last profile with a rejected key, or none at all, is applied for the
// rest and moved aside whole as LastProfile.ini.rejected (the newest
// replacing an older one); the session is written at exit as usual.
TEST_F(ProfilesTest, ARejectedLastProfileIsMovedAsideAndTheSessionStillWritten) {
  const std::wstring folder = tmp_.Path() + L"AppData\\VelProfileTest\\";
  const std::string good = GoodProfile();
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"effect out of range", WithLine("CurrentEffect", "CurrentEffect=9")},
      {"a key the reader never applies", WithLine("LeftAlpha", "LeftAlpha=16")},
      {"empty", ""},
      {"cut off", good.substr(0, good.find("[Virtual7ch1]") + 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    tmp_.Write(L"AppData\\VelProfileTest\\LastProfile.ini", c.bytes);
    testing::LogCapture log;
    TAudioMainForm* f = NewForm();
    EXPECT_TRUE(log.Contains(L"LastProfile.ini.rejected"));
    f->m_iCurrentEffect = 3;
    FreeForm();
    EXPECT_EQ(testing::ReadFileBytes(folder + L"LastProfile.ini.rejected"), c.bytes);
    wchar_t effect[8] = {};
    GetPrivateProfileStringW(L"Effect", L"CurrentEffect", L"", effect, 8, (folder + L"LastProfile.ini").c_str());
    EXPECT_STREQ(effect, L"3");
  }
  // When it cannot be moved aside (a folder holds the name), the user's
  // file is kept and not written over.
  const std::wstring rejected = folder + L"LastProfile.ini.rejected";
  DeleteFileW(rejected.c_str());
  ASSERT_TRUE(CreateDirectoryW(rejected.c_str(), nullptr));
  const std::string bad = WithLine("CurrentEffect", "CurrentEffect=0");
  tmp_.Write(L"AppData\\VelProfileTest\\LastProfile.ini", bad);
  NewForm()->m_iCurrentEffect = 3;
  FreeForm();
  EXPECT_EQ(testing::ReadFileBytes(folder + L"LastProfile.ini"), bad);
  RemoveDirectoryW(rejected.c_str());

  // A good one is written back with this run's settings, and nothing is moved aside.
  tmp_.Write(L"AppData\\VelProfileTest\\LastProfile.ini", GoodProfile());
  TAudioMainForm* f = NewForm();
  EXPECT_EQ(f->m_iCurrentEffect, 4);
  f->m_iCurrentEffect = 3;
  FreeForm();
  wchar_t effect[8] = {};
  GetPrivateProfileStringW(L"Effect", L"CurrentEffect", L"", effect, 8, (folder + L"LastProfile.ini").c_str());
  EXPECT_STREQ(effect, L"3");
  EXPECT_EQ(GetFileAttributesW((folder + L"LastProfile.ini.rejected").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A value with more fields than its reader has room for is read for the
// fields it has room for: the last profile is applied whole and stays.
TEST_F(ProfilesTest, FieldsBeyondAReadersRoomAreNotReadAndTheLastProfileStays) {
  const std::wstring folder = tmp_.Path() + L"AppData\\VelProfileTest\\";
  std::string text = WithLine("S1", "S1=0x500,0x400,0x300,0x400,0x9FF,1,7");
  text.replace(text.find("\nL=312,190"), 10, "\nL=300,180,5");
  tmp_.Write(L"AppData\\VelProfileTest\\LastProfile.ini", text);
  testing::LogCapture log;
  TAudioMainForm* f = NewForm();
  EXPECT_FALSE(log.Contains(L"not applied")) << testing::ToUtf8(log.Text());
  EXPECT_EQ(f->Image(L"VirtualLImage")->Left.Get(), 300);
  EXPECT_EQ(f->Image(L"VirtualLImage")->Top.Get(), 180);
  EXPECT_EQ(Slot(*f, 0).gain[4], 0x9FF);
  EXPECT_EQ(GetFileAttributesW((folder + L"LastProfile.ini.rejected").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesW((folder + L"LastProfile.ini").c_str()), INVALID_FILE_ATTRIBUTES);
}

// Opens `path` as another program that does not share reads with anyone.
HANDLE HoldWithoutSharingReads(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A last profile that is there but cannot be read (another program holds it
// without sharing reads; access denied goes the same way) is not a bad one:
// nothing of it is applied or sent, it stays where it is, and the exit does
// not write over it.
TEST_F(ProfilesTest, AnUnreadableLastProfileIsKeptAndNotWrittenOver) {
  const std::wstring folder = tmp_.Path() + L"AppData\\VelProfileTest\\";
  const std::string text = GoodProfile();
  tmp_.Write(L"AppData\\VelProfileTest\\LastProfile.ini", text);
  HANDLE held = HoldWithoutSharingReads(folder + L"LastProfile.ini");
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  testing::LogCapture log;
  TAudioMainForm* f = NewForm();
  EXPECT_TRUE(log.Contains(L"LastProfile.ini: not read")) << testing::ToUtf8(log.Text());
  EXPECT_FALSE(log.Contains(L"not applied")) << testing::ToUtf8(log.Text());
  EXPECT_NE(f->m_iCurrentEffect, 4);
  EXPECT_NE(GetFileAttributesW((folder + L"LastProfile.ini").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW((folder + L"LastProfile.ini.rejected").c_str()), INVALID_FILE_ATTRIBUTES);
  // Read again: nothing applied, nothing sent.
  EXPECT_EQ(f->ReadProfile(Path(L"AppData\\VelProfileTest\\LastProfile.ini")), kProfileNotRead);
  EXPECT_TRUE(Road(device_).empty());
  EXPECT_TRUE(device_.ControlRequests().empty());
  EXPECT_NE(f->m_iCurrentEffect, 4);
  CloseHandle(held);
  f->m_iCurrentEffect = 3;
  FreeForm();
  EXPECT_EQ(testing::ReadFileBytes(folder + L"LastProfile.ini"), text);
}

// Another program (a scan, a backup, a sync client at log-on) that holds the
// last profile without sharing reads for a moment after the start begins is
// waited for: the profile is read as usual and the exit writes this run's
// settings. One held longer than the wait is not read and not written over.
TEST_F(ProfilesTest, ALastProfileHeldForAMomentIsWaitedFor) {
  const std::wstring folder = tmp_.Path() + L"AppData\\VelProfileTest\\";
  const struct {
    DWORD heldMs;  // after the load begins
    bool read;
  } cases[] = {{200, true}, {2000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heldMs);
    const std::string text = GoodProfile();
    tmp_.Write(L"AppData\\VelProfileTest\\LastProfile.ini", text);
    HANDLE held = HoldWithoutSharingReads(folder + L"LastProfile.ini");
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    std::thread release;
    const MainFormJournal fixtures = SetMainFormJournal([&](const std::wstring& call) {
      if (call.rfind(L"LoadLastProfile(", 0) == 0 && !release.joinable())
        release = std::thread([&] {
          Sleep(c.heldMs);
          CloseHandle(held);
        });
    });
    testing::LogCapture log;
    TAudioMainForm* f = NewForm();
    SetMainFormJournal(fixtures);
    ASSERT_TRUE(release.joinable()) << "no last profile load";
    EXPECT_EQ(f->m_iCurrentEffect == 4, c.read) << testing::ToUtf8(log.Text());
    EXPECT_EQ(log.Contains(L"LastProfile.ini: not read"), !c.read) << testing::ToUtf8(log.Text());
    release.join();
    f->m_iCurrentEffect = 3;
    FreeForm();
    if (c.read) {
      wchar_t effect[8] = {};
      GetPrivateProfileStringW(L"Effect", L"CurrentEffect", L"", effect, 8, (folder + L"LastProfile.ini").c_str());
      EXPECT_STREQ(effect, L"3");
    } else {
      EXPECT_EQ(testing::ReadFileBytes(folder + L"LastProfile.ini"), text);
    }
  }
}

class ProfileDialogTest : public ProfilesTest {
 protected:
  std::wstring Home() const { return tmp_.Path() + L"Home\\VelProfileTest"; }
  std::wstring LastPath() const {
    wchar_t value[300] = {};
    GetPrivateProfileStringW(L"LastINI", L"Path", L"", value, 300, tmp_.File(L"prog\\AudioConfig.cfg").c_str());
    return value;
  }
  void SetUp() override {
    ProfilesTest::SetUp();
    CreateDirectoryW((tmp_.Path() + L"Home").c_str(), nullptr);
  }
  testing::DialogAnswers dialogs_;
};

TEST_F(ProfileDialogTest, SaveAddsTheExtensionOnlyWhenTheNameHasNoneAndKeepsThePath) {
  TAudioMainForm* f = NewForm();
  struct Case {
    std::wstring chosen;
    std::wstring written;
  };
  const Case cases[] = {{tmp_.File(L"mine"), tmp_.File(L"mine.ini")},
                        {tmp_.File(L"x.ini.bak"), tmp_.File(L"x.ini.bak")},
                        {tmp_.File(L"y.INI"), tmp_.File(L"y.INI.ini")}};  // the test is case-sensitive
  for (const Case& c : cases) {
    dialogs_.ChooseFile(c.chosen);
    EXPECT_EQ(f->SaveProfileAs(), kSaveAsDone);
    EXPECT_NE(GetFileAttributesW(c.written.c_str()), INVALID_FILE_ATTRIBUTES) << testing::ToUtf8(c.written);
    EXPECT_EQ(LastPath(), c.written);
  }
  const std::vector<DialogRequest> requests = dialogs_.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].kind, DialogKind::Save);
  EXPECT_EQ(requests[0].initialDir, Home());
  EXPECT_EQ(requests[0].fileName, L"AudioSetting.ini");
  EXPECT_EQ(requests[0].filter, L"INI (*.ini)|*.ini");
  EXPECT_NE(GetFileAttributesW(Home().c_str()), INVALID_FILE_ATTRIBUTES);  // made for the dialog

  dialogs_.Cancel();
  EXPECT_EQ(f->SaveProfileAs(), kSaveAsCancelled);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

TEST_F(ProfileDialogTest, LoadStartsInTheFolderOfTheLastSavedProfile) {
  TAudioMainForm* f = NewForm();
  dialogs_.Cancel();
  EXPECT_EQ(f->OpenProfile(), kOpenCancelled);
  WritePrivateProfileStringW(L"LastINI", L"Path", (tmp_.Path() + L"saved\\p.ini").c_str(),
                             tmp_.File(L"prog\\AudioConfig.cfg").c_str());
  tmp_.Write(L"saved\\p.ini", GoodProfile());
  dialogs_.ChooseFile(tmp_.File(L"saved\\p.ini"));
  EXPECT_EQ(f->OpenProfile(), kOpenDone);
  const std::vector<DialogRequest> requests = dialogs_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].initialDir, Home());
  EXPECT_EQ(requests[1].kind, DialogKind::Open);
  EXPECT_EQ(requests[1].initialDir, tmp_.Path() + L"saved");
  EXPECT_EQ(f->m_iCurrentEffect, 4);
  EXPECT_EQ(LastPath(), tmp_.Path() + L"saved\\p.ini");  // loading does not change it
  EXPECT_TRUE(boxes_.Boxes().empty());

  EXPECT_EQ(FolderOfLastPath(L"C:\\a\\b.ini"), L"C:\\a");
  EXPECT_EQ(FolderOfLastPath(L"b.ini"), L"b.ini");
  EXPECT_EQ(FolderOfLastPath(L"\\b.ini"), L"\\b.ini");
}

TEST_F(ProfileDialogTest, FailuresAreToldAndLeaveFilesAndSettingsAsTheyWere) {
  TAudioMainForm* f = NewForm();
  // A read-only file: the old one stays whole.
  const std::string old = GoodProfile();
  tmp_.Write(L"ro.ini", old);
  SetFileAttributesW(tmp_.File(L"ro.ini").c_str(), FILE_ATTRIBUTE_READONLY);
  dialogs_.ChooseFile(tmp_.File(L"ro.ini"));
  EXPECT_EQ(f->SaveProfileAs(), kSaveAsNotWritten);
  SetFileAttributesW(tmp_.File(L"ro.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(testing::ReadFileBytes(tmp_.File(L"ro.ini")), old);
  EXPECT_EQ(LastPath(), L"");
  ASSERT_EQ(boxes_.Boxes().size(), 1u);
  EXPECT_THAT(boxes_.Boxes()[0].text, ::testing::HasSubstr(L"could not be saved"));
  EXPECT_EQ(boxes_.Boxes()[0].caption, title_);

  // A profile with bad keys: one message names them all; the rest applies.
  const int effect = f->m_iCurrentEffect;
  tmp_.Write(L"bad.ini", WithLine("CurrentEffect", "CurrentEffect=9"));
  WritePrivateProfileStringW(L"EQ", L"S3", L"0x400", tmp_.File(L"bad.ini").c_str());
  WritePrivateProfileStringW(nullptr, nullptr, nullptr, tmp_.File(L"bad.ini").c_str());
  const size_t before = boxes_.Boxes().size();
  dialogs_.ChooseFile(tmp_.File(L"bad.ini"));
  EXPECT_EQ(f->OpenProfile(), kOpenKeysRejected);
  ASSERT_EQ(boxes_.Boxes().size(), before + 1);
  EXPECT_THAT(boxes_.Boxes().back().text, ::testing::HasSubstr(L"[EQ] S3, [Effect] CurrentEffect"));
  EXPECT_EQ(f->m_iCurrentEffect, effect);
  EXPECT_EQ(f->m_i3DEnable, 1);

  // A profile that cannot be read is told as such; nothing of it applies.
  tmp_.Write(L"held.ini", GoodProfile());
  HANDLE held = HoldWithoutSharingReads(tmp_.File(L"held.ini"));
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  dialogs_.ChooseFile(tmp_.File(L"held.ini"));
  EXPECT_EQ(f->OpenProfile(), kOpenNotRead);
  CloseHandle(held);
  ASSERT_EQ(boxes_.Boxes().size(), before + 2);
  EXPECT_THAT(boxes_.Boxes().back().text, ::testing::HasSubstr(L"could not be read"));
  EXPECT_EQ(f->m_iCurrentEffect, effect);

  // Without the device neither button does anything.
  const size_t asked = dialogs_.Requests().size();
  device_.SetHidOpens(hid_, false);
  EXPECT_EQ(f->SaveProfileAs(), kSaveAsNoDevice);
  EXPECT_EQ(f->OpenProfile(), kOpenNoDevice);
  EXPECT_EQ(dialogs_.Requests().size(), asked);
}

TEST_F(ProfileDialogTest, ANameTheSystemCodePageCannotHoldIsRefusedWithAMessage) {
  const std::wstring foreign = tmp_.File(L"\u65E5\u672C\u8A9E\u2603.ini");
  std::string unused;
  if (ToSystemCodePageExactly(foreign, unused)) GTEST_SKIP() << "code page " << GetACP() << " holds every name";
  TAudioMainForm* f = NewForm();
  dialogs_.ChooseFile(foreign);
  EXPECT_EQ(f->SaveProfileAs(), kSaveAsBadName);
  dialogs_.ChooseFile(foreign);
  EXPECT_EQ(f->OpenProfile(), kOpenBadName);
  ASSERT_EQ(boxes_.Boxes().size(), 2u);
  EXPECT_THAT(boxes_.Boxes()[0].text, ::testing::HasSubstr(foreign));
  EXPECT_THAT(boxes_.Boxes()[1].text, ::testing::HasSubstr(foreign));
  // Nothing was written under a mangled name.
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((tmp_.Path() + L"*.ini").c_str(), &found);
  EXPECT_EQ(search, INVALID_HANDLE_VALUE);
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
  EXPECT_EQ(LastPath(), L"");
}

// The road a user takes on a shown window: the Save button, a slider drag
// and an effect button, then the Load button, all as posted mouse messages.
class ProfileButtonsTest : public ProfileDialogTest {
 protected:
  void ShowWindow() {
    TAudioMainForm* f = form_;
    // The test skin has no pictures: the form's design-time visibility, with
    // the controls this road uses placed apart from one another.
    for (size_t i = 0; i < kMainFormComponentCount; ++i)
      if (auto* c = f->Component<TControl>(kMainFormComponents[i].name)) c->Visible = kMainFormComponents[i].visible;
    f->Image(L"EQ60HzBarImage")->SetBounds(40, 100, 10, 140);
    f->Image(L"EQ60HzBarDownImage")->SetBounds(40, 100, 10, 140);
    f->Image(L"EQ60HzSliderImage")->SetBounds(35, 160, 20, 20);  // the middle of its travel: 0x400
    const struct {
      const wchar_t* name;
      RECT place;
    } buttons[] = {{L"Menu1Image", {700, 300, 760, 320}},
                   {L"Menu2Image", {700, 340, 760, 360}},
                   {L"EffectButtonLivingroomImage", {700, 380, 760, 400}}};
    for (const auto& b : buttons) {
      TImage* image = f->Image(b.name);
      image->SetBounds(b.place.left, b.place.top, b.place.right - b.place.left, b.place.bottom - b.place.top);
      image->Visible = true;
      image->BringToFront();
    }
    f->Visible = true;
    Application->ProcessMessages();
  }
  void Post(UINT msg, int x, int y) {
    cursor_ = form_->ClientToScreen(POINT{x, y});
    PostMessageW(form_->Handle, msg, msg == WM_LBUTTONUP ? 0 : MK_LBUTTON, MAKELPARAM(x, y));
    Application->ProcessMessages();
  }
  void Click(int x, int y) {
    Post(WM_LBUTTONDOWN, x, y);
    Post(WM_LBUTTONUP, x, y);
  }
};

TEST_F(ProfileButtonsTest, SaveMoveAndLoadBringTheWindowAndTheDeviceBack) {
  TAudioMainForm* f = NewForm();
  f->m_iCurrentEffect = 2;
  f->m_i7ch1Enable = 1;
  ShowWindow();
  const int leftOfL = f->Image(L"VirtualLImage")->Left;
  BYTE block[64] = {};
  f->ComputeVirtual71(f->m_Speakers, block);
  f->FilterSetBlock(1, block);
  const std::array<float, 16> savedBlock = device_.FilterBlock();

  dialogs_.ChooseFile(tmp_.File(L"road"));
  Click(730, 310);  // Save
  ASSERT_EQ(dialogs_.Requests().size(), 1u);
  ASSERT_NE(GetFileAttributesW(tmp_.File(L"road.ini").c_str()), INVALID_FILE_ATTRIBUTES);

  Post(WM_LBUTTONDOWN, 45, 170);  // the 60 Hz slider to the top
  Post(WM_MOUSEMOVE, 45, 110);
  Post(WM_LBUTTONUP, 45, 110);
  Click(730, 390);  // Living room
  ASSERT_EQ(f->m_EQRecord.gain[0], 0x9FF);
  ASSERT_EQ(device_.Register(0x121), 0x09);
  ASSERT_EQ(f->m_iCurrentEffect, 4);
  ASSERT_EQ(device_.FilterEffect(), 3u);
  f->Image(L"VirtualLImage")->Left = f->Image(L"VirtualLImage")->Left + 30;
  f->FilterSetBlock(0, nullptr);

  dialogs_.ChooseFile(tmp_.File(L"road.ini"));
  Click(730, 350);  // Load
  ASSERT_EQ(dialogs_.Requests().size(), 2u);
  EXPECT_EQ(dialogs_.Requests()[1].initialDir, tmp_.Path().substr(0, tmp_.Path().size() - 1));
  EXPECT_EQ(f->Image(L"EQ60HzSliderImage")->Top.Get(), 160);
  EXPECT_EQ(f->Label(L"EQ60HzValueLabel")->Caption.Get(), L"400");
  EXPECT_EQ(f->m_EQRecord.gain[0], 0x400);
  EXPECT_EQ(device_.Register(0x120), 0x00);
  EXPECT_EQ(device_.Register(0x121), 0x04);
  EXPECT_EQ(f->m_iCurrentEffect, 2);
  EXPECT_EQ(device_.FilterEffect(), 1u);
  EXPECT_EQ(device_.FilterBlockSwitch(), 1u);
  EXPECT_EQ(device_.FilterBlock(), savedBlock);
  EXPECT_EQ(f->Image(L"VirtualLImage")->Left.Get(), leftOfL);
  EXPECT_TRUE(boxes_.Boxes().empty());
}

}  // namespace
}  // namespace vel::panel
