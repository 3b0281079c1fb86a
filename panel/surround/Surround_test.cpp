// The virtual 7.1 page without a window: geometry, the block, the default
// layouts, the held buttons and the bee demonstration over a small stand-in
// for the window's images and the filter driver.
#include "panel/surround/Surround.h"
#include "panel/surround/SpeakerPlace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <vector>

#include "support/testing/TestSupport.h"

// Points compare and print in the global namespace, where POINT lives.
inline bool operator==(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }
inline std::ostream& operator<<(std::ostream& o, POINT p) { return o << "(" << p.x << ", " << p.y << ")"; }

namespace vel::panel {
namespace {

enum { L_, R_, C_, SUB_, LS_, RS_, LB_, RB_ };

struct Sent {
  int enable;
  std::array<float, 16> values;
};

class FakeControls : public SurroundControls {
 public:
  bool ImagePosition(int image, POINT& position) override {
    position = at[image];
    return true;
  }
  void MoveImage(int image, POINT position) override {
    at[image] = position;
    ++moves;
  }
  void ShowEnableState(int state) override { shownEnable = state; }
  void ShowBee(bool shown) override { beeShown = shown; }
  bool BeeRunning() override { return beeRunning; }
  void PlayBeeSound(bool play) override { playing = play; }
  void RunBeeTimers(bool run) override { timers = run; }
  int SendBlock(int enable, const BYTE* block) override {
    Sent s{enable, {}};
    for (int i = 0; i < 16; ++i) s.values[i] = BlockValue(block, i);
    sent.push_back(s);
    return sendResult;
  }

  POINT at[kSpeakerCount + 1] = {};
  int moves = 0;
  int shownEnable = -1;
  bool beeShown = false, beeRunning = false, playing = false, timers = false;
  std::vector<Sent> sent;
  int sendResult = 0;
};

class SurroundTest : public ::testing::Test {
 protected:
  Surround Page() {
    return Surround(SurroundMembers{speakers, saved, bee, cx, cy, r, enable, clockwise, counterclockwise, narrow,
                                    enlarge, oldVersion, defaultIni, ready, folder.c_str()},
                    controls);
  }
  // The speakers' places.
  void Place(std::initializer_list<POINT> places) {
    int i = 0;
    for (POINT p : places) controls.at[i++] = p;
  }
  std::array<float, 16> Compute() {
    BYTE block[kVirtual71BlockBytes] = {};
    Page().ComputeVirtual71(speakers, block);
    std::array<float, 16> v;
    for (int i = 0; i < 16; ++i) v[i] = BlockValue(block, i);
    return v;
  }

  FakeControls controls;
  SpeakerPolarRecord speakers[kSpeakerCount] = {}, saved[kSpeakerCount] = {}, bee{};
  int cx = 300, cy = 200, r = 100, enable = 0;
  int clockwise = 0, counterclockwise = 0, narrow = 0, enlarge = 0;
  int oldVersion = 0, defaultIni = 0, ready = 1;
  std::wstring folder = L"VelSurroundProfiles";
};

TEST(SurroundGeometry, BuiltInLayoutAroundTheCentre) {
  POINT layout[kSpeakerCount];
  BuiltInLayout(300, 200, 100, layout);
  EXPECT_DOUBLE_EQ(BuiltInRadius(100), 80.0);
  EXPECT_DOUBLE_EQ(BuiltInRadius(131), 104.0);  // the half is taken whole first
  EXPECT_EQ(layout[C_], (POINT{300, 120}));
  EXPECT_EQ(layout[RS_], (POINT{380, 200}));
  EXPECT_EQ(layout[R_], (POINT{356, 143}));  // 356.57 and 143.43, truncated
  EXPECT_EQ(layout[L_], (POINT{243, 143}));
  EXPECT_EQ(layout[LS_], (POINT{220, 200}));
  EXPECT_EQ(layout[LB_], (POINT{243, 256}));
  EXPECT_EQ(layout[RB_], (POINT{356, 256}));
  EXPECT_EQ(layout[SUB_], (POINT{300, 200}));
}

TEST(SurroundGeometry, GainFallsOneDecibelPerTwoAndAHalfPixels) {
  const struct {
    double radius;
    float gain;
  } cases[] = {{90, 1.0f}, {45, 7.943282f}, {0, 63.095734f}, {92.5, 0.891251f}, {180, 0.01584893f}};
  for (const auto& c : cases) EXPECT_NEAR(SpeakerGain(c.radius), c.gain, c.gain * 1e-5) << c.radius;
}

TEST(SurroundGeometry, AnglesAroundTheCentre) {
  const struct {
    int x, y;
    float angle;
  } cases[] = {{350, 200, 0.0f},           // right
               {300, 150, 1.5707964f},     // above
               {250, 200, 3.14159f},       // left
               {300, 250, 4.7123837f},     // below
               {350, 150, 0.7853982f},     // above right
               {250, 150, 2.3561919f},     // above left
               {250, 250, 3.9269883f},     // below left
               {350, 250, 5.4977818f}};    // below right
  for (const auto& c : cases) EXPECT_NEAR(SpeakerAngle(c.x, c.y, 300, 200), c.angle, 1e-5) << c.x << "," << c.y;
}

// Places at the ends of the int range keep their direction, and a point
// beyond a window's 16-bit coordinates is held at their end instead of
// wrapping to the other side (a control's Left + Width must not overflow).
TEST(SurroundGeometry, ExtremePlacesKeepTheirDirection) {
  const struct {
    int x, y, cx, cy;
    float angle;
  } cases[] = {{0, INT_MIN, 0, 1, 1.5707964f},   // far above
               {0, INT_MAX, 0, -1, 4.7123837f},  // far below
               {INT_MIN, 0, 1, 0, 3.14159f},     // far left
               {INT_MAX, 0, -1, 0, 0.0f}};       // far right
  for (const auto& c : cases)
    EXPECT_NEAR(SpeakerAngle(c.x, c.y, c.cx, c.cy), c.angle, 1e-5) << c.x << "," << c.y;
  EXPECT_EQ(PointOnCircle(0, 0, 0.0f, 1e12), (POINT{32767, 0}));
  EXPECT_EQ(PointOnCircle(0, 0, 0.0f, -1e12), (POINT{-32768, 0}));
  EXPECT_EQ(PointOnCircle(0, 0, 1.5707964f, 40000), (POINT{0, -32768}));
  EXPECT_EQ(PointOnCircle(32000, 0, 0.0f, 800), (POINT{32767, 0}));
  EXPECT_EQ(PointOnCircle(0, 0, 0.0f, std::nan("")), (POINT{-32768, -32768}));
  EXPECT_EQ(PointOnCircle(100, 100, 0.0f, 50.9), (POINT{150, 100}));
}

TEST_F(SurroundTest, BlockHoldsGainsThenAnglesInSpeakerOrder) {
  Place({{210, 200}, {300, 155}, {300, 200}, {390, 200}, {300, 290}, {300, 110}, {345, 200}, {255, 200}});
  std::array<float, 16> v = Compute();
  EXPECT_NEAR(v[L_], 1.0f, 1e-5);           // 90 to the left
  EXPECT_NEAR(v[R_], 7.943282f, 1e-4);      // 45 above
  EXPECT_NEAR(v[8 + L_], 3.14159f, 1e-6);
  EXPECT_NEAR(v[8 + R_], 1.5707964f, 1e-6);
  EXPECT_NEAR(v[8 + SUB_], 0.0f, 1e-6);
  EXPECT_NEAR(v[8 + LS_], 4.7123837f, 1e-5);
  EXPECT_DOUBLE_EQ(speakers[L_].radius, 90.0);
  EXPECT_FLOAT_EQ(speakers[R_].angle, v[8 + R_]);
}

// A speaker on the centre keeps what it always got: silent and without
// angle when the centre lies on the diagonal (cx = cy), full gain otherwise.
// A speaker at (cy, cx) off the centre is computed like any other.
TEST_F(SurroundTest, CentreTestBothWays) {
  Place({{300, 200}, {200, 300}});
  std::array<float, 16> v = Compute();
  EXPECT_NEAR(v[L_], 63.095734f, 1e-3);  // on the centre, cx != cy
  EXPECT_EQ(v[8 + L_], 0.0f);
  EXPECT_DOUBLE_EQ(speakers[L_].radius, 0.0);
  EXPECT_NEAR(v[R_], SpeakerGain(SpeakerRadius(200, 300, 300, 200)), 1e-6);  // not zeroed
  EXPECT_NEAR(v[8 + R_], SpeakerAngle(200, 300, 300, 200), 1e-6);
  EXPECT_GT(speakers[R_].radius, 141.0);

  cx = cy = 250;
  Place({{250, 250}, {260, 250}});
  v = Compute();
  EXPECT_EQ(v[L_], 0.0f);
  EXPECT_EQ(v[8 + L_], 0.0f);
  EXPECT_DOUBLE_EQ(speakers[L_].radius, 0.0);
  EXPECT_NEAR(v[R_], SpeakerGain(10), 1e-5);
}

TEST_F(SurroundTest, OldVersionNudgesTheOneSpot) {
  controls.at[C_] = POINT{664, 355};
  Compute();
  EXPECT_EQ(controls.at[C_], (POINT{664, 355}));
  oldVersion = 1;
  std::array<float, 16> v = Compute();
  EXPECT_EQ(controls.at[C_], (POINT{665, 356}));
  EXPECT_NEAR(v[C_], SpeakerGain(SpeakerRadius(665, 356, cx, cy)), 1e-6);
}

TEST_F(SurroundTest, PlaceOnCirclePlacesThenSteps) {
  float angle = 0;
  Page().PlaceOnCircle(RS_, angle, 80, kStepForward);
  EXPECT_EQ(controls.at[RS_], (POINT{380, 200}));
  EXPECT_FLOAT_EQ(angle, float(0.017453277777777776));
  Page().PlaceOnCircle(RS_, angle, 80, kStepBack);
  EXPECT_EQ(controls.at[RS_], (POINT{379, 198}));  // shows the angle reached before
  EXPECT_NEAR(angle, 0.0f, 1e-7);
  const float back = angle;
  Page().PlaceOnCircle(RS_, angle, 80, kStepNone);
  EXPECT_EQ(angle, back);
}

TEST_F(SurroundTest, NarrowAndEnlargeStopAtTheirLimits) {
  for (SpeakerPolarRecord& s : speakers) s = SpeakerPolarRecord{1.0f, 50};
  speakers[LB_].radius = 9.5;
  Page().NarrowSpeakers();
  EXPECT_EQ(controls.moves, 0);
  EXPECT_DOUBLE_EQ(speakers[L_].radius, 50);

  speakers[LB_].radius = 111;
  Page().EnlargeSpeakers();
  EXPECT_EQ(controls.moves, 0);
  speakers[LB_].radius = 110;
  Page().EnlargeSpeakers();
  EXPECT_DOUBLE_EQ(speakers[LB_].radius, 111);
  EXPECT_DOUBLE_EQ(speakers[L_].radius, 51);
  EXPECT_EQ(controls.at[L_], PointOnCircle(cx, cy, 1.0f, 51));
}

// The subwoofer of the built-in layout sits on the centre: narrowing still
// works and it does not drift off the centre.
TEST_F(SurroundTest, SpeakerOnTheCentreStaysOutOfTheScaling) {
  POINT layout[kSpeakerCount];
  BuiltInLayout(cx, cy, r, layout);
  for (int i = 0; i < kSpeakerCount; ++i) controls.at[i] = layout[i];
  Compute();
  ASSERT_DOUBLE_EQ(speakers[SUB_].radius, 0);
  const double rs = speakers[RS_].radius;
  Page().NarrowSpeakers();
  EXPECT_DOUBLE_EQ(speakers[RS_].radius, rs - 1);
  for (int i = 0; i < 5; ++i) Page().EnlargeSpeakers();
  EXPECT_DOUBLE_EQ(speakers[RS_].radius, rs + 4);
  EXPECT_DOUBLE_EQ(speakers[SUB_].radius, 0);
  EXPECT_EQ(controls.at[SUB_], (POINT{cx, cy}));
}

TEST_F(SurroundTest, HeldButtonsActOnlyWhileTheDeviceIsReady) {
  for (int i = 0; i < kSpeakerCount; ++i) speakers[i] = SpeakerPolarRecord{float(i), 60};
  clockwise = 1;
  ready = 0;
  Page().TimerTick();
  EXPECT_EQ(controls.moves, 0);
  EXPECT_TRUE(controls.sent.empty());

  ready = 1;
  Page().TimerTick();
  EXPECT_FLOAT_EQ(speakers[0].angle, float(kSpeakerStep));
  ASSERT_EQ(controls.sent.size(), 1u);
  // Sent from the images' new places, not from the stepped records.
  EXPECT_NEAR(controls.sent[0].values[8 + 2], SpeakerAngle(controls.at[2].x, controls.at[2].y, cx, cy), 1e-6);

  // Counterclockwise subtracts the step; the first held button in order wins.
  clockwise = 0;
  counterclockwise = enlarge = 1;
  Page().TimerTick();
  EXPECT_NEAR(speakers[0].angle, 0.0f, 1e-7);
  EXPECT_DOUBLE_EQ(speakers[0].radius, 60);

  // Nothing held: nothing sent.
  counterclockwise = enlarge = 0;
  Page().TimerTick();
  EXPECT_EQ(controls.sent.size(), 2u);
  // The bee demonstration owns the speakers while it runs.
  narrow = 1;
  controls.beeRunning = true;
  Page().TimerTick();
  EXPECT_EQ(controls.sent.size(), 2u);
}

TEST_F(SurroundTest, SendReportsFailure) {
  BYTE block[kVirtual71BlockBytes] = {};
  enable = 1;
  EXPECT_EQ(Page().SendVirtual71(block), 0);
  EXPECT_EQ(controls.sent.back().enable, 1);
  controls.sendResult = 2;
  EXPECT_EQ(Page().SendVirtual71(block), 1);
  EXPECT_EQ(Page().LoadVirtual71Defaults(), 1);
  EXPECT_EQ(Page().ResetVirtual71(), 0);
}

// The one speaker rule of the profiles and the default layout: the first
// two fields, each converted strictly, within the 16-bit coordinates.
TEST(SpeakerPlace, TheFirstTwoFieldsConvertStrictlyWithinTheWindowsCoordinates) {
  std::wstring why;
  EXPECT_EQ(SpeakerPlaceOf(L"0x10,42", why), (POINT{16, 42}));
  EXPECT_EQ(SpeakerPlaceOf(L"-32768,32767", why), (POINT{-32768, 32767}));
  EXPECT_EQ(SpeakerPlaceOf(L"312,190,5", why), (POINT{312, 190}));  // a third field is not read
  EXPECT_EQ(SpeakerPlaceOf(L"312,190,x", why), (POINT{312, 190}));
  const struct {
    const wchar_t* value;
    const wchar_t* why;
  } refused[] = {{L"", L"empty"},
                 {L"12", L"has 1 fields, not 2"},
                 {L"12,x", L"'x' is not a number"},
                 {L",5", L"'' is not a number"},
                 {L"12,5x", L"'5x' is not a number"},
                 {L"32768,0", L"32768 is outside -32768..32767"},
                 {L"0,-2147483648", L"-2147483648 is outside -32768..32767"}};
  for (const auto& c : refused) {
    why.clear();
    EXPECT_EQ(SpeakerPlaceOf(c.value, why), std::nullopt) << testing::ToUtf8(c.value);
    EXPECT_EQ(why, c.why) << testing::ToUtf8(c.value);
  }
}

// ---- Default layouts ----

class SurroundDefaultsTest : public SurroundTest {
 protected:
  void SetUp() override {
    wchar_t old[512] = {};
    hadAppData_ = GetEnvironmentVariableW(L"APPDATA", old, 512) > 0;
    oldAppData_ = old;
    const std::wstring appData = tmp_.Path().substr(0, tmp_.Path().size() - 1);
    SetEnvironmentVariableW(L"APPDATA", appData.c_str());
  }
  void TearDown() override { SetEnvironmentVariableW(L"APPDATA", hadAppData_ ? oldAppData_.c_str() : nullptr); }
  // A fresh profile folder each time: the system keeps profile files it has read.
  void WriteProfile(const std::string& speakersSection) {
    tmp_.Write(NextFolder() + L"\\DefaultProfile.ini", "[EQ]\r\nS1=0x400\r\n[Virtual7ch1]\r\n" + speakersSection);
  }
  std::wstring NextFolder() {
    folder = L"VelSurroundProfiles" + std::to_wstring(++folders_);
    return folder;
  }
  POINT BuiltIn(int i) {
    POINT layout[kSpeakerCount];
    BuiltInLayout(cx, cy, r, layout);
    return layout[i];
  }

  testing::TempFolder tmp_;
  int folders_ = 0;
  bool hadAppData_ = false;
  std::wstring oldAppData_;
};

TEST_F(SurroundDefaultsTest, BuiltInLayoutIsComputedIntoTheSpeakersAndSent) {
  enable = 1;
  EXPECT_EQ(Page().LoadVirtual71Defaults(), 0);
  for (int i = 0; i < kSpeakerCount; ++i) EXPECT_EQ(controls.at[i], BuiltIn(i)) << i;
  ASSERT_EQ(controls.sent.size(), 1u);
  EXPECT_EQ(controls.sent[0].enable, 1);
  EXPECT_NEAR(controls.sent[0].values[RS_], SpeakerGain(80), 1e-5);
  EXPECT_NEAR(controls.sent[0].values[SUB_], 63.095734f, 1e-3);
  EXPECT_DOUBLE_EQ(speakers[RS_].radius, 80);
  EXPECT_EQ(controls.shownEnable, -1);  // the switch is left as it is
}

TEST_F(SurroundDefaultsTest, DefaultProfileLayout) {
  defaultIni = 1;
  enable = 1;
  // A third field is not read, as when a profile is read.
  WriteProfile("L=1,2\r\nR=3,4\r\nC=5,6\r\nSUB=300,200\r\nLS=9,10\r\nRS=11,12\r\nLB=13,14,15\r\nRB=0x10,16\r\n");
  Page().LoadVirtual71Defaults();
  EXPECT_EQ(controls.at[L_], (POINT{1, 2}));
  EXPECT_EQ(controls.at[LB_], (POINT{13, 14}));
  EXPECT_EQ(controls.at[SUB_], (POINT{300, 200}));
  EXPECT_EQ(controls.at[RB_], (POINT{16, 16}));
  EXPECT_EQ(controls.shownEnable, 1);
  EXPECT_NEAR(controls.sent.back().values[8 + L_], SpeakerAngle(1, 2, cx, cy), 1e-6);
}

// A default profile that is missing or has one unusable speaker value gives
// the built-in layout and says why; nothing is thrown.
TEST_F(SurroundDefaultsTest, UnusableDefaultProfileFallsBackToTheBuiltInLayout) {
  defaultIni = 1;
  const std::string good = "L=1,2\r\nR=3,4\r\nC=5,6\r\nSUB=7,8\r\nLS=9,10\r\nRS=11,12\r\nLB=13,14\r\n";
  const struct {
    const char* name;
    std::string section;  // empty: no file
    const wchar_t* logged;
  } cases[] = {{"missing file", "", L"DefaultProfile.ini not found; built-in speaker layout used"},
               {"missing key", good, L"[Virtual7ch1] RB \"\" not usable"},
               {"one field", good + "RB=15\r\n", L"[Virtual7ch1] RB \"15\" not usable (has 1 fields, not 2)"},
               {"not a number", good + "RB=15,x\r\n", L"[Virtual7ch1] RB \"15,x\" not usable"},
               {"empty field", good + "RB=,16\r\n", L"built-in speaker layout used"},
               {"far off the field", good + "RB=15,-2147483648\r\n", L"[Virtual7ch1] RB \"15,-2147483648\" not usable"},
               {"just off the field", good + "RB=-32769,16\r\n", L"[Virtual7ch1] RB \"-32769,16\" not usable"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.section.empty()) NextFolder();
    else WriteProfile(c.section);
    for (POINT& p : controls.at) p = POINT{-1, -1};
    testing::LogCapture log;
    EXPECT_NO_THROW(Page().LoadVirtual71Defaults());
    EXPECT_TRUE(log.Contains(c.logged)) << testing::ToUtf8(log.Text());
    for (int i = 0; i < kSpeakerCount; ++i) EXPECT_EQ(controls.at[i], BuiltIn(i)) << i;
  }

  // A default profile that is there but cannot be read says so.
  WriteProfile(good + "RB=15,16\r\n");
  HANDLE held = CreateFileW(tmp_.File(folder + L"\\DefaultProfile.ini").c_str(), GENERIC_READ,
                            FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  for (POINT& p : controls.at) p = POINT{-1, -1};
  testing::LogCapture log;
  Page().LoadVirtual71Defaults();
  CloseHandle(held);
  EXPECT_TRUE(log.Contains(L"DefaultProfile.ini not read (error 32); built-in speaker layout used"))
      << testing::ToUtf8(log.Text());
  for (int i = 0; i < kSpeakerCount; ++i) EXPECT_EQ(controls.at[i], BuiltIn(i)) << i;
}

// ---- The bee demonstration ----

TEST_F(SurroundTest, BeeStacksTheSpeakersCirclesThemAndGivesThemBack) {
  POINT layout[kSpeakerCount];
  BuiltInLayout(cx, cy, r, layout);
  for (int i = 0; i < kSpeakerCount; ++i) controls.at[i] = layout[i];
  Compute();
  SpeakerPolarRecord before[kSpeakerCount];
  std::copy(std::begin(speakers), std::end(speakers), before);

  controls.beeRunning = true;
  Page().BeeToggled(true);
  EXPECT_TRUE(controls.beeShown);
  EXPECT_TRUE(controls.playing);
  EXPECT_TRUE(controls.timers);
  EXPECT_TRUE(controls.sent.empty());  // nothing sent on the switch
  EXPECT_EQ(controls.at[kBeeImage], (POINT{380, 200}));
  for (int i = 0; i < kSpeakerCount; ++i) {
    EXPECT_EQ(controls.at[i], controls.at[kBeeImage]) << i;
    EXPECT_DOUBLE_EQ(saved[i].radius, before[i].radius);
    EXPECT_DOUBLE_EQ(speakers[i].radius, 80);
  }
  // A profile written now keeps the layout of before the demonstration.
  for (int i = 0; i < kSpeakerCount; ++i) EXPECT_EQ(Page().ProfilePosition(i), PointOnCircle(cx, cy, before[i].angle, before[i].radius)) << i;
  EXPECT_EQ(Page().ProfilePosition(RS_), layout[RS_]);

  // Each tick: bee and speakers one degree on together (clockwise on
  // screen), sent while the device is ready.
  for (int tick = 0; tick < 90; ++tick) Page().BeeTick();
  EXPECT_EQ(controls.sent.size(), 90u);
  // A quarter turn: below the centre.
  EXPECT_NEAR(controls.at[kBeeImage].x, cx, 1);
  EXPECT_NEAR(controls.at[kBeeImage].y, cy + 80, 1);
  for (int i = 0; i < kSpeakerCount; ++i) EXPECT_EQ(controls.at[i], controls.at[kBeeImage]) << i;
  EXPECT_NEAR(controls.sent.back().values[0], SpeakerGain(SpeakerRadius(controls.at[0].x, controls.at[0].y, cx, cy)),
              1e-5);
  ready = 0;
  Page().BeeTick();
  EXPECT_EQ(controls.sent.size(), 90u);

  controls.beeRunning = false;
  Page().BeeToggled(false);
  EXPECT_FALSE(controls.beeShown);
  EXPECT_FALSE(controls.playing);
  EXPECT_FALSE(controls.timers);
  for (int i = 0; i < kSpeakerCount; ++i) EXPECT_EQ(controls.at[i], PointOnCircle(cx, cy, before[i].angle, before[i].radius)) << i;
  EXPECT_EQ(controls.at[RS_], layout[RS_]);
  EXPECT_EQ(controls.sent.size(), 90u);  // nothing until the next change
}

}  // namespace
}  // namespace vel::panel
