// The microphone page's operations against the emulated microphone, without
// the main window: both paths (endpoint and mixer), the endpoint held per
// operation, the level meter's capture and bar, and monitoring written to
// the registry of the Wine prefix.
#include "panel/microphone/Microphone.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "panel/microphone/MonitoringRegistry_testing.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/testing/TestSupport.h"

namespace vel::panel {
namespace {

constexpr WORD kVid = 0x1D9C, kPid = 0x47A5;

class FakeControls : public MicrophoneControls {
 public:
  FakeControls() {
    window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  }
  ~FakeControls() override { DestroyWindow(window); }
  void ShowVolume(int percent, int top) override {
    label = std::to_wstring(percent);
    sliderTop = top;
  }
  void ShowToggle(int tag, int state) override { shown[tag] = state; }
  void SetMeterWidth(int w) override { width = w; }
  HWND Window() override { return window; }
  void Pause(DWORD ms) override { paused += ms; }

  HWND window;
  std::wstring label = L"-";
  int sliderTop = -1;
  std::map<int, int> shown;
  int width = -1;
  DWORD paused = 0;
};

class MicrophoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    device_.Add47xx(kVid, kPid);
    device_.Microphone().Add(kVid, kPid);
    device_.Activate();
    ASSERT_NE(controls_.window, nullptr);
  }
  void TearDown() override {
    mic_.StopMicMeter();
    if (endpoint_) endpoint_->Release();
    EXPECT_EQ(emu().LiveComObjects(), 0);
    EXPECT_EQ(emu().OpenWaveIns(), 0);
    EXPECT_EQ(emu().OpenMixers(), 0);
  }
  velemu::EmulatedMicrophone& emu() { return device_.Microphone(); }
  // The buffers the capture handed to the window, in order.
  std::vector<MSG> TakeBuffers() {
    std::vector<MSG> out;
    MSG msg;
    while (PeekMessageW(&msg, controls_.window, MM_WIM_DATA, MM_WIM_DATA, PM_REMOVE)) out.push_back(msg);
    return out;
  }

  velemu::EmulatedDevice device_;
  FakeControls controls_;
  IMMDevice* endpoint_ = nullptr;
  int found = 0, volume = 0, boost = 0, mute = 0, sliderTop = 100, sliderRange = 120;
  int progressLength = 100, level = 0;
  HWAVEIN waveIn = nullptr;
  WAVEFORMATEX format{};
  void* buffers[2] = {};
  WAVEHDR* headers[2] = {};
  WORD vid = kVid, pid = kPid;
  BYTE version = 6;
  Microphone mic_{MicrophoneMembers{endpoint_, found, waveIn, format, buffers, headers, volume, boost, mute,
                                    sliderTop, sliderRange, progressLength, level, vid, pid, version},
                  controls_};
};

TEST_F(MicrophoneTest, VolumeThroughTheEndpoint) {
  emu().SetVolumeSteps(50, 101);
  EXPECT_EQ(mic_.ReadMicVolume(), 0);
  EXPECT_EQ(volume, 50);
  EXPECT_EQ(controls_.label, L"50");
  EXPECT_EQ(controls_.sliderTop, 160);  // the middle of the travel
  EXPECT_EQ(endpoint_, nullptr) << "released after the operation";
  EXPECT_EQ(found, 1);

  struct Case {
    int percent, result;
    float scalar;
  } cases[] = {{100, 0, 1.0f}, {0, 0, 0.0f}, {37, 0, 0.37f}, {101, 3, 0.37f}, {-1, 3, 0.37f}};
  for (const Case& c : cases) {
    EXPECT_EQ(mic_.SetMicVolume(c.percent), c.result) << c.percent;
    EXPECT_NEAR(emu().VolumeScalar(), c.scalar, 1e-6) << c.percent;
  }
  EXPECT_EQ(mic_.ReadMicVolume(), 0);
  EXPECT_EQ(volume, 37);
  EXPECT_EQ(controls_.sliderTop, 100 + 120 - 37 * 120 / 100);
}

TEST_F(MicrophoneTest, NoEndpointChangesNothingOnScreen) {
  vid = 0x1D9C;
  pid = 0x47A6;  // another device's IDs
  found = 1;
  EXPECT_EQ(mic_.ReadMicVolume(), 1);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(mic_.ReadMicBoostMute(), 1);
  EXPECT_EQ(mic_.SetMicMute(1), 1);
  EXPECT_EQ(mic_.SetMicBoost(1), 1);
  EXPECT_EQ(mic_.SetMicVolume(50), 1);
  EXPECT_EQ(controls_.label, L"-");
  EXPECT_TRUE(controls_.shown.empty());
}

TEST_F(MicrophoneTest, BoostAndMuteThroughTheEndpoint) {
  emu().SetAutoGain(TRUE);
  emu().SetMute(TRUE);
  EXPECT_EQ(mic_.ReadMicBoostMute(), 0);
  EXPECT_EQ(boost, 1);
  EXPECT_EQ(mute, 1);
  EXPECT_EQ(controls_.shown[21], 1);
  EXPECT_EQ(controls_.shown[22], 1);
  EXPECT_EQ(mic_.SetMicBoost(0), 0);
  EXPECT_FALSE(emu().AutoGain());
  EXPECT_EQ(mic_.SetMicMute(0), 0);
  EXPECT_FALSE(emu().Mute());
  EXPECT_EQ(endpoint_, nullptr);

  // Without the gain control the boost read fails and the endpoint stays
  // held: the next operation uses it without a new search.
  emu().SetGainSubunit(false);
  EXPECT_EQ(mic_.ReadMicBoostMute(), 2);
  ASSERT_NE(endpoint_, nullptr);
  IMMDevice* held = endpoint_;
  EXPECT_EQ(mic_.SetMicBoost(1), 2);
  EXPECT_EQ(endpoint_, held);
  EXPECT_EQ(mic_.SetMicMute(1), 0);
  EXPECT_EQ(endpoint_, nullptr);
}

TEST_F(MicrophoneTest, MuteIsTriedThreeTimes) {
  struct Case {
    int failures, result, writes;
    BOOL muted;
  } cases[] = {{0, 0, 1, TRUE}, {2, 0, 3, TRUE}, {3, 2, 3, FALSE}};
  for (const Case& c : cases) {
    emu().SetMute(FALSE);
    emu().FailMuteWrites(c.failures);
    const int before = emu().MuteWrites();
    EXPECT_EQ(mic_.SetMicMute(1), c.result) << c.failures;
    EXPECT_EQ(emu().MuteWrites() - before, c.writes) << c.failures;
    EXPECT_EQ(emu().Mute(), c.muted) << c.failures;
  }
  EXPECT_NE(endpoint_, nullptr) << "held after the failure";
}

TEST_F(MicrophoneTest, MixerPathBeforeVista) {
  version = 4;
  EXPECT_EQ(mic_.SetMicVolume(100), 0);
  EXPECT_EQ(emu().MixerVolume(), 65535u);
  EXPECT_EQ(mic_.SetMicVolume(50), 0);
  EXPECT_EQ(emu().MixerVolume(), 32767u);
  emu().SetMixerRange(0, 65535);
  emu().SetMixerVolume(16384);
  EXPECT_EQ(mic_.ReadMicVolume(), 0);
  EXPECT_EQ(volume, 25);
  EXPECT_EQ(controls_.label, L"25");

  EXPECT_EQ(mic_.SetMicBoost(1), 0);
  EXPECT_EQ(emu().MixerSelect(), 1u);
  EXPECT_EQ(mic_.SetMicMute(1), 0);
  EXPECT_EQ(emu().MixerMute(), 1u);
  boost = mute = 0;
  EXPECT_EQ(mic_.ReadMicBoostMute(), 0);
  EXPECT_EQ(boost, 1);
  EXPECT_EQ(mute, 1);

  // A volume control without a range reads as a failure, nothing shown.
  emu().SetMixerRange(100, 100);
  controls_.label = L"-";
  EXPECT_EQ(mic_.ReadMicVolume(), 1);
  EXPECT_EQ(controls_.label, L"-");
  EXPECT_EQ(emu().LiveComObjects(), 0) << "the mixer path makes no endpoint objects but the name lookup's";
}

TEST_F(MicrophoneTest, MeterBarWidths) {
  struct Case {
    int level, length, width;
  } cases[] = {{0, 100, 0}, {1, 100, 10}, {2, 100, 14}, {50, 100, 98}, {100, 100, 98},
               {23, 100, 98}, {22, 100, 94}, {5, 9, -1}, {0, 9, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(Microphone::MeterBarWidth(c.level, c.length), c.width) << c.level << " of " << c.length;
}

TEST_F(MicrophoneTest, MeterMeasuresTheCapturedBuffers) {
  ASSERT_EQ(mic_.StartMicMeter(), 0);
  ASSERT_NE(waveIn, nullptr);
  EXPECT_EQ(format.nSamplesPerSec, 8000u);
  EXPECT_EQ(format.wBitsPerSample, 8);
  EXPECT_EQ(emu().QueuedBuffers(), 2);
  EXPECT_EQ(mic_.StartMicMeter(), 0);  // a second start leaves the one capture
  EXPECT_EQ(emu().OpenWaveIns(), 1);

  struct Case {
    int deviation, level, width;
  } cases[] = {{32, 50, 98}, {64, 100, 98}, {0, 0, 0}, {2, 3, 18}, {127, 198, 98}};
  for (const Case& c : cases) {
    emu().SetLevel(c.deviation);
    ASSERT_TRUE(emu().DeliverBuffer());
    auto buffers = TakeBuffers();
    ASSERT_EQ(buffers.size(), 1u);
    EXPECT_TRUE(mic_.OnWaveInData(buffers[0].wParam, buffers[0].lParam));
    EXPECT_EQ(level, c.level) << c.deviation;
    EXPECT_EQ(controls_.width, c.width) << c.deviation;
    EXPECT_EQ(emu().QueuedBuffers(), 2) << "the buffer goes back to the capture";
  }
  mic_.StopMicMeter();
  EXPECT_EQ(waveIn, nullptr);
  EXPECT_EQ(headers[0], nullptr);
  EXPECT_EQ(buffers[1], nullptr);
}

TEST_F(MicrophoneTest, BuffersOfAStoppedCaptureAreIgnored) {
  ASSERT_EQ(mic_.StartMicMeter(), 0);
  emu().SetLevel(40);
  ASSERT_TRUE(emu().DeliverBuffer());
  mic_.StopMicMeter();  // the reset hands back the other one as well
  auto stale = TakeBuffers();
  ASSERT_EQ(stale.size(), 2u);
  ASSERT_EQ(mic_.StartMicMeter(), 0);  // a new capture, possibly at the same addresses
  controls_.width = -1;
  for (const MSG& m : stale) EXPECT_FALSE(mic_.OnWaveInData(m.wParam, m.lParam));
  EXPECT_EQ(controls_.width, -1);
  EXPECT_EQ(emu().QueuedBuffers(), 2);
  EXPECT_FALSE(mic_.OnWaveInData(0, 0));
}

TEST_F(MicrophoneTest, MeterThatDoesNotOpen) {
  emu().FailWaveInOpen(true);
  EXPECT_EQ(mic_.StartMicMeter(), 1);
  EXPECT_EQ(waveIn, nullptr);
  EXPECT_EQ(headers[0], nullptr);
  mic_.StopMicMeter();
}

TEST_F(MicrophoneTest, ResetClearsTheSwitchesAndTheBar) {
  boost = mute = 1;
  controls_.width = 50;
  mic_.ResetMicState();
  EXPECT_EQ(boost, 0);
  EXPECT_EQ(mute, 0);
  EXPECT_EQ(controls_.width, 0);
}

// On the platform's functions under Wine there is no capture device of the
// 47xx: nothing is found, and the meter either runs on Wine's default
// recording device or reports that it does not open.
TEST(MicrophoneOnThePlatform, NothingFoundAndTheMeterEndsCleanly) {
  FakeControls controls;
  IMMDevice* endpoint = nullptr;
  int found = 1, volume = 0, boost = 0, mute = 0, top = 0, range = 100, length = 100, level = 0;
  HWAVEIN waveIn = nullptr;
  WAVEFORMATEX format{};
  void* buffers[2] = {};
  WAVEHDR* headers[2] = {};
  WORD vid = kVid, pid = kPid;
  BYTE version = 6;
  Microphone mic(MicrophoneMembers{endpoint, found, waveIn, format, buffers, headers, volume, boost, mute,
                                   top, range, length, level, vid, pid, version},
                 controls);
  CoInitialize(nullptr);
  EXPECT_EQ(mic.ReadMicVolume(), 1);
  EXPECT_EQ(found, 0);
  int started = mic.StartMicMeter();
  EXPECT_TRUE(started == 0 || started == 1) << started;
  mic.StopMicMeter();
  EXPECT_EQ(waveIn, nullptr);
  EXPECT_EQ(headers[0], nullptr);
  CoUninitialize();
}

// Monitoring values in the endpoint properties that the tests plant in the
// prefix's registry.
using testing_monitoring::PlantedEndpoints;

TEST(MicrophoneMonitoring, WritesEveryEndpointOfTheDevice) {
  struct Row {
    const wchar_t* endpoint;
    const wchar_t* identification;
    bool listens;
  } rows[] = {
      {L"{0.0.1.00000000}.{a1}", L"{1}.USB\\VID_1D9C&PID_47A5&MI_00\\7&1C4E2D00&0&0000", true},
      {L"{0.0.1.00000000}.{a2}", L"{1}.usb\\vid_1d9c&pid_47a5&mi_00\\7&2b&0&0000", true},
      {L"{0.0.1.00000000}.{a3}", L"{1}.USB\\VID_1D9C&PID_47A5", true},  // the IDs end with the text
      {L"{0.0.1.00000000}.{b1}", L"{1}.USB\\VID_1D9C&PID_47A6&MI_00\\7&3&0&0000", false},
      // A device's ID that begins with this one's is another device.
      {L"{0.0.1.00000000}.{b2}", L"{1}.USB\\VID_1D9C&PID_47A50&MI_00\\7&4&0&0000", false},
      {L"{0.0.1.00000000}.{b3}", L"{1}.USB\\VID_1D9CA&PID_47A5&MI_00\\7&5&0&0000", false},
      {L"{0.0.1.00000000}.{b4}", L"VID_1D9C&PID_47A5", false},  // not after the start of the text
  };
  PlantedEndpoints planted;
  for (const Row& r : rows) planted.Plant(r.endpoint, r.identification);
  for (bool on : {true, false}) {
    SetListenToDevice(on, kVid, kPid);
    for (const Row& r : rows)
      EXPECT_EQ(PlantedEndpoints::Listen(r.endpoint), r.listens ? (on ? 0xFFFF : 0) : -1)
          << testing::ToUtf8(r.identification) << (on ? " on" : " off");
  }
}

// The list of the walk below: the real enumeration of its key, but asked
// at most a few times; after that it answers that the list has ended, so a
// walk that would not stop at a failure still ends, and fails the test.
struct BoundedList {
  static constexpr int kMostAsked = 8;
  static inline int asked = 0;
  static LSTATUS WINAPI Enumerate(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved,
                                  LPWSTR className, LPDWORD classLength, PFILETIME written) {
    if (++asked > kMostAsked) return ERROR_NO_MORE_ITEMS;
    return RegEnumKeyExW(key, index, name, nameLength, reserved, className, classLength, written);
  }
};

// A list whose enumeration fails (its key deleted while it is walked) ends
// the walk at the first failure.
TEST(MicrophoneMonitoring, AListThatCannotBeEnumeratedEndsTheWalk) {
  const std::wstring name = L"Software\\VelTest Capture " + std::to_wstring(GetCurrentProcessId());
  HKEY list = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &list, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, name.c_str()), ERROR_SUCCESS);
  wchar_t sub[64];
  DWORD length = 64;
  const LONG failure = RegEnumKeyExW(list, 0, sub, &length, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(failure, ERROR_SUCCESS);
  ASSERT_NE(failure, ERROR_MORE_DATA);
  ASSERT_NE(failure, ERROR_NO_MORE_ITEMS);

  BoundedList::asked = 0;
  SetListenOnEndpoints(list, true, kVid, kPid, BoundedList::Enumerate);
  EXPECT_EQ(BoundedList::asked, 1);
  RegCloseKey(list);
}

// Writes every value but the first monitoring value; records the names tried.
struct RefuseFirst {
  static inline std::vector<std::wstring> tried;
  static LSTATUS WINAPI Set(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size) {
    tried.push_back(name);
    if (std::wstring(name) == testing_monitoring::kListenValue1) return ERROR_ACCESS_DENIED;
    return RegSetValueExW(key, name, reserved, type, data, size);
  }
};

// Both values are tried: a first one that cannot be written does not keep
// the second from being set, and the failure is answered.
TEST(MicrophoneMonitoring, BothValuesAreTriedWhenOneFails) {
  PlantedEndpoints planted;
  const std::wstring endpoint = L"{0.0.1.00000000}.{c1}";
  planted.Plant(endpoint, L"{1}.USB\\VID_1D9C&PID_47A5&MI_00\\7&6&0&0000");
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, PlantedEndpoints::PropertiesKey(endpoint).c_str(), 0,
                          KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_WOW64_64KEY, &key),
            ERROR_SUCCESS);
  RefuseFirst::tried.clear();
  EXPECT_EQ(WriteListenValues(key, true, RefuseFirst::Set), ERROR_ACCESS_DENIED);
  RegCloseKey(key);
  EXPECT_EQ(RefuseFirst::tried, (std::vector<std::wstring>{testing_monitoring::kListenValue1, testing_monitoring::kListenValue4}));
  EXPECT_EQ(PlantedEndpoints::ListenWord(endpoint, testing_monitoring::kListenValue1), -1);
  EXPECT_EQ(PlantedEndpoints::ListenWord(endpoint, testing_monitoring::kListenValue4), 0xFFFF);
}

}  // namespace
}  // namespace vel::panel
