// The main window's device detection against the emulated 47xx device: the
// start-up outcomes, the sends after a ready detection, and arrivals and
// removals sent to the real window as WM_DEVICECHANGE.
#include <windows.h>
#include <dbt.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "device/FilterDriver.h"
#include "panel/AudioMainForm.h"
#include "panel/PanelWindow_testing.h"
#include "panel/appearance/SkinTestFiles.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/DeviceApi.h"
#include "support/testing/TestSupport.h"

namespace vel::panel {
namespace {

using ::testing::ElementsAre;
using Bytes = std::vector<uint8_t>;

constexpr WORD kVid = 0xF47C, kPid = 0x47C1;  // the sample package's device
const GUID kHidClass = testing_window::kHidInterfaceClass;
const GUID kAudioClass = testing_window::kAudioInterfaceClass;
// As a removal names the device's HID interface.
const wchar_t kRemovedPath[] =
    L"\\\\?\\HID#VID_F47C&PID_47C1&MI_03#7&2F3C4A10&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}";

// The colours the two indicators' labels take in their up and down states.
constexpr TColor kInUp = 0x000101, kInDown = 0x000102, kOutUp = 0x000201, kOutDown = 0x000202;

class DetectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int serial = 0;
    title_ = L"VelDetectTest" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++serial);
    device_.AddForeignHidInterfaces();
    hid_ = device_.Add47xx(kVid, kPid);
    device_.Activate();
    WriteConfig();
    MainFormEnv().vendorLibraryName = L"no-such-vendor-library.dll";
    previous_ = SetMainFormJournal([this](const std::wstring& call) { journal_.push_back(call); });
  }
  void TearDown() override {
    if (form_) form_->Free();
    SetMainFormJournal(previous_);
    ResetMainFormEnv();
    Application->OnMessage = nullptr;
    vel::ForgetFilterDevice();
    EXPECT_EQ(device_.OpenHandleCount(), 0);
    EXPECT_EQ(device_.OpenListCount(), 0);
    device_.Deactivate();
  }

  // The test's configuration with the sample package's accepted-ID list.
  void WriteConfig() {
    std::string ids(4096, '\0');
    std::string sample = testing::ToUtf8(testing::BinFolder() + L"AudioConfig.cfg");
    DWORD n = GetPrivateProfileSectionA("USB_VID_PID", ids.data(), (DWORD)ids.size(), sample.c_str());
    ids.resize(n);
    std::string lines;
    for (char ch : ids) lines += ch ? std::string(1, ch) : std::string("\r\n");
    ASSERT_FALSE(lines.empty());
    std::string text = "[Install]\r\nInstallAppTitle=" + testing::ToUtf8(title_) +
                       "\r\nInstallFolderName=VelDetectProfiles\r\nInstallIconFileName=missing.ico\r\n"
                       "[Skin]\r\nSkinFolderName=Skin\r\nRegionCut=0\r\n[Simple]\r\nEnable=0\r\n"
                       "[Language]\r\nLanguageFolderName=Language\r\n[Version]\r\nOldVersion=0\r\nDefaultIni=0\r\n"
                       "[USB_VID_PID]\r\n" + lines;
    tmp_.Write(L"AudioConfig.cfg", text);
    tmp_.Write(L"Skin\\Test\\SkinSetting.ini", skintest::MinimalSkinSetting());
    MainFormEnv().exePath = [this] { return tmp_.File(L"velpanel.exe"); };
  }

  TAudioMainForm* NewForm() {
    form_ = New<TAudioMainForm>(nullptr);
    // Distinct texts and indicator colours, to see which record is shown.
    std::wcscpy(form_->TextRecord(L"LabelActive").text, L"active");
    std::wcscpy(form_->TextRecord(L"LabelUnDriver").text, L"no driver");
    std::wcscpy(form_->TextRecord(L"LabelUnactive").text, L"not found");
    LabelTextRecord& in = form_->TextRecord(L"DeviceInLabel");
    in.colorUp = kInUp;
    in.colorDown = kInDown;
    LabelTextRecord& out = form_->TextRecord(L"DeviceOutLabel");
    out.colorUp = kOutUp;
    out.colorDown = kOutDown;
    return form_;
  }
  std::wstring Shown() const { return form_->Label(L"DeviceActiveLabel")->Caption; }
  TColor InColour() const { return form_->Label(L"DeviceInLabel")->Font->Color; }
  TColor OutColour() const { return form_->Label(L"DeviceOutLabel")->Font->Color; }
  // The journal without the page timers' calls, which run whenever the
  // window processes its pending messages.
  std::vector<std::wstring> Calls() const {
    std::vector<std::wstring> calls;
    for (const std::wstring& c : journal_)
      if (c.rfind(L"Handler(", 0) != 0) calls.push_back(c);
    return calls;
  }
  bool Journaled(const std::wstring& call) const {
    return std::find(journal_.begin(), journal_.end(), call) != journal_.end();
  }
  int Count(const std::wstring& call) const { return (int)std::count(journal_.begin(), journal_.end(), call); }

  // WM_DEVICECHANGE with a device-interface broadcast, as the system sends
  // it to the window.
  void SendDeviceChange(WPARAM event, const GUID& classGuid, const std::wstring& path) {
    testing_window::SendDeviceChange(form_->Handle, event, classGuid, path);
  }
  void SendArrival() { SendDeviceChange(DBT_DEVICEARRIVAL, kAudioClass, L"\\\\?\\SWD#MMDEVAPI#{0.0.1.00000000}"); }
  void SendRemoval(const std::wstring& path = kRemovedPath, const GUID& guid = kHidClass) {
    SendDeviceChange(DBT_DEVICEREMOVECOMPLETE, guid, path);
  }

  // Every request to a filter control device: code and input bytes.
  std::vector<std::pair<DWORD, Bytes>> Requests() const {
    std::vector<std::pair<DWORD, Bytes>> out;
    for (const auto& r : device_.ControlRequests()) out.emplace_back(r.code, r.input);
    return out;
  }
  static Bytes Report(std::initializer_list<uint8_t> head) {
    Bytes r(9, 0);
    std::copy(head.begin(), head.end(), r.begin());
    return r;
  }

  velemu::EmulatedDevice device_;
  size_t hid_ = 0;
  testing::TempFolder tmp_;
  testing::MessageBoxRecorder boxes_;
  std::wstring title_;
  std::vector<std::wstring> journal_;
  TAudioMainForm* form_ = nullptr;
  MainFormJournal previous_;
};

const std::pair<DWORD, Bytes> kGetState{kFilterIoctlGetState, {1, 0, 0, 0, 0, 0, 0, 0}};
const std::pair<DWORD, Bytes> kSetBlockOff{kFilterIoctlSetBlock, Bytes(72, 0)};
const std::pair<DWORD, Bytes> kGetValue{kFilterIoctlGetValue, {1, 0, 0, 0, 0, 0, 0, 0}};
const std::pair<DWORD, Bytes> kCommand1{kFilterIoctlCommand, {1, 0, 0, 0}};

// ---- Start-up ----

struct OutcomeCase {
  const char* name;
  bool plugged, hidOpens, filterOpens;
  const wchar_t* shown;
  int ready;
  WORD vid, pid;
  bool held;
};

TEST_F(DetectionTest, StartupOutcomes) {
  const OutcomeCase cases[] = {
      {"ready", true, true, true, L"active", 1, kVid, kPid, true},
      {"HID interface does not open", true, false, true, L"not found", 0, kVid, kPid, false},
      {"filter driver missing", true, true, false, L"no driver", 0, kVid, kPid, true},
      {"no device", false, true, true, L"not found", 0, 0, 0, false},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.plugged) device_.Unplug();
    device_.SetHidOpens(hid_, c.hidOpens);
    device_.SetFilterOpens(c.filterOpens);
    device_.ClearRecords();
    NewForm();
    EXPECT_EQ(form_->m_bDeviceReady, c.ready);
    EXPECT_EQ(form_->m_iSync, c.ready);
    EXPECT_EQ(form_->m_wVID, c.vid);
    EXPECT_EQ(form_->m_wPID, c.pid);
    EXPECT_EQ(form_->m_hHidDevice != nullptr, c.held);
    EXPECT_EQ(device_.OpenHandleCount(), c.held ? 1 : 0);  // only the kept handle stays open
    // The constructor's sends: the filter driver is asked only when ready,
    // the command of its step 25 goes out in every case (and fails unless
    // the control device opens).
    std::vector<std::pair<DWORD, Bytes>> sent = Requests();
    if (c.ready) {
      // The start-up block (the speakers as the skin placed them) and the
      // default layout's block, both switched off.
      ASSERT_EQ(sent.size(), 5u);
      EXPECT_EQ(sent[0], kGetState);
      EXPECT_EQ(sent[2], kGetValue);
      EXPECT_EQ(sent[4], kCommand1);
      for (int i : {1, 3}) {
        EXPECT_EQ(sent[i].first, kFilterIoctlSetBlock);
        ASSERT_EQ(sent[i].second.size(), 72u);
        EXPECT_TRUE(std::all_of(sent[i].second.begin(), sent[i].second.begin() + 8, [](uint8_t b) { return b == 0; }));
      }
      EXPECT_NE(sent[1].second, sent[3].second);
    } else {
      EXPECT_TRUE(sent.empty() || (sent.size() == 1 && sent[0] == kCommand1));
    }
    EXPECT_TRUE(device_.OutputReports().empty());  // no HID report at start-up
    // The display, with the records filled in: run the detection again.
    if (form_->m_hHidDevice) vel::CloseDeviceHandle(form_->m_hHidDevice);
    form_->m_hHidDevice = nullptr;
    form_->StartupDeviceDetection();
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(InColour(), c.ready ? kInUp : kInDown);
    EXPECT_EQ(OutColour(), c.ready ? kOutUp : kOutDown);
    form_->Free();
    form_ = nullptr;
    vel::ForgetFilterDevice();
    device_.Plug();
  }
}

// ---- Arrivals ----

// No device at start-up; plugged in, the arrival detects it and sends the
// GPIO query (LED switch on), the switched-off virtual 7.1 block and the
// queries, and starts the LED worker at the first ready arrival only.
TEST_F(DetectionTest, ArrivalDetectsThePluggedDeviceAndSendsItsStartValues) {
  device_.Unplug();
  NewForm();
  ASSERT_EQ(form_->m_bDeviceReady, 0);
  ASSERT_EQ(Shown(), L"");  // the records were filled after the constructor
  device_.Plug();
  device_.SetGpio(0x3FF);
  device_.ClearRecords();
  journal_.clear();
  SendArrival();
  EXPECT_EQ(form_->m_bDeviceReady, 1);
  EXPECT_EQ(form_->m_iSync, 1);
  EXPECT_EQ(form_->m_wVID, kVid);
  EXPECT_EQ(form_->m_wPID, kPid);
  EXPECT_EQ(Shown(), L"active");
  EXPECT_EQ(InColour(), kInUp);
  EXPECT_EQ(OutColour(), kOutUp);
  EXPECT_EQ(form_->m_hHidDevice, nullptr);  // an arrival keeps no handle
  EXPECT_EQ(device_.OpenHandleCount(), 0);
  // Exactly what reached the device: the GPIO read and the empty report ...
  EXPECT_THAT(device_.OutputReports(), ElementsAre(Report({0, 0x60, 0, 0, 0x30}), Report({})));
  EXPECT_EQ(device_.Gpio(), 0x3FF);  // only read
  // ... and the filter driver's state query, block and value query.
  EXPECT_THAT(Requests(), ElementsAre(kGetState, kSetBlockOff, kGetValue));
  EXPECT_EQ(device_.FilterBlockSwitch(), 0u);
  EXPECT_EQ(form_->m_iArrivalCount, 1);
  EXPECT_EQ(Count(L"InitMultiColorLED()"), 1);
  EXPECT_TRUE(Journaled(L"SetMicMute(0)"));
  EXPECT_TRUE(Journaled(L"SetMicMonitor(0)"));
  EXPECT_TRUE(Journaled(L"ShowPage(1)"));
  EXPECT_EQ(form_->Image(L"MicProgressImage")->Width.Get(), 0);
  EXPECT_TRUE(device_.ProtocolErrors().empty());

  // The next arrival detects again and sends again; the LED worker is not
  // started twice.
  device_.ClearRecords();
  SendArrival();
  EXPECT_EQ(form_->m_iArrivalCount, 2);
  EXPECT_EQ(Count(L"InitMultiColorLED()"), 1);
  EXPECT_THAT(Requests(), ElementsAre(kGetState, kSetBlockOff, kGetValue));
}

TEST_F(DetectionTest, ArrivalWithTheLedSwitchOffClearsTheOutputBits) {
  device_.Unplug();
  NewForm();
  form_->m_iLEDOn = 0;
  device_.Plug();
  device_.SetGpio(0x3FF);
  device_.ClearRecords();
  SendArrival();
  ASSERT_EQ(form_->m_bDeviceReady, 1);
  ASSERT_EQ(device_.OutputReports().size(), 2u);
  EXPECT_EQ(device_.OutputReports()[0][4], 0x3C);  // GPIO write
  EXPECT_EQ(device_.OutputReports()[1], Report({}));
  EXPECT_EQ(device_.Gpio(), 0);
  EXPECT_THAT(Requests(), ElementsAre(kGetState, kSetBlockOff, kGetValue));
}

TEST_F(DetectionTest, ArrivalOutcomesWithoutReadyDeviceSendNothing) {
  struct Case {
    const char* name;
    bool plugged, hidOpens, filterOpens;
    const wchar_t* shown;
  } cases[] = {
      {"still no device", false, true, true, L""},  // the search finds nothing: nothing changes
      {"HID interface does not open", true, false, true, L"not found"},
      {"filter driver missing", true, true, false, L"no driver"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_.Unplug();
    NewForm();
    if (c.plugged) device_.Plug();
    device_.SetHidOpens(hid_, c.hidOpens);
    device_.SetFilterOpens(c.filterOpens);
    device_.ClearRecords();
    journal_.clear();
    SendArrival();
    EXPECT_EQ(form_->m_bDeviceReady, 0);
    EXPECT_EQ(form_->m_iSync, 0);
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_TRUE(device_.OutputReports().empty());
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(form_->m_iArrivalCount, 0);
    EXPECT_FALSE(Journaled(L"InitMultiColorLED()"));
    EXPECT_TRUE(Journaled(L"SetMicMute(0)"));  // the microphone steps run on every arrival
    EXPECT_EQ(device_.OpenHandleCount(), 0);
    form_->Free();
    form_ = nullptr;
    vel::ForgetFilterDevice();
    device_.SetHidOpens(hid_, true);
    device_.SetFilterOpens(true);
    device_.Plug();
  }
}

// The device found at start-up is held: an arrival (of any device) only runs
// the microphone steps.
TEST_F(DetectionTest, ArrivalWhileTheDeviceIsHeldOnlyRefreshesTheMicrophone) {
  NewForm();
  ASSERT_NE(form_->m_hHidDevice, nullptr);
  // On Windows version code 6 the meter needs the endpoint, which this
  // emulated device (without a microphone) does not have: looked up again at
  // each arrival.
  form_->m_byWindowsVersion = 6;
  journal_.clear();
  SendArrival();
  SendArrival();
  EXPECT_EQ(Count(L"FindCaptureEndpoint(62588,18369)"), 2);
  EXPECT_FALSE(Journaled(L"StartMicMeter()"));
  EXPECT_EQ(form_->m_bEndpointFound, 0);
  // On the other versions the meter starts without it, once.
  form_->m_byWindowsVersion = 10;
  device_.ClearRecords();
  journal_.clear();
  SendArrival();
  EXPECT_TRUE(device_.OutputReports().empty());
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(device_.CreateFileCount(), 0);
  EXPECT_EQ(form_->m_iArrivalCount, 0);
  EXPECT_THAT(Calls(), ElementsAre(L"WMDeviceChange(32768)", L"FindCaptureEndpoint(62588,18369)", L"StartMicMeter()",
                                    L"RefreshMic()", L"StopMicMeter()", L"SetMicMute(0)", L"SetMicMonitor(0)",
                                    L"ShowPage(1)"));
  EXPECT_EQ(form_->m_bEndpointFound, 1);
  // Once found, the endpoint is not looked up again.
  journal_.clear();
  SendArrival();
  EXPECT_THAT(Calls(), ElementsAre(L"WMDeviceChange(32768)", L"SetMicMute(0)", L"SetMicMonitor(0)", L"ShowPage(1)"));
}

// ---- Removals ----

TEST_F(DetectionTest, RemovalOfTheHeldDeviceShowsItGoneAndReleasesItsHandles) {
  NewForm();
  ASSERT_EQ(form_->m_bDeviceReady, 1);
  form_->m_iEQEnable = form_->m_i3DEnable = form_->m_i7ch1Enable = form_->m_iMicMute = 1;
  form_->m_iCurrentEffect = 3;
  form_->m_iArrivalCount = 2;
  form_->m_bEndpointFound = 1;
  form_->m_hLEDThread = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // stands for the worker's handle
  HANDLE ledThread = form_->m_hLEDThread;
  HANDLE ledEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  g_hLEDEvent = ledEvent;
  device_.ClearRecords();
  journal_.clear();
  SendRemoval();
  EXPECT_EQ(Shown(), L"not found");
  EXPECT_EQ(InColour(), kInDown);
  EXPECT_EQ(OutColour(), kOutDown);
  EXPECT_EQ(form_->m_bDeviceReady, 0);
  EXPECT_EQ(form_->m_iSync, 0);
  EXPECT_EQ(form_->m_bEndpointFound, 0);
  // The default feature pictures: the switches show off, effect 1.
  EXPECT_EQ(form_->m_iEQEnable, 0);
  EXPECT_EQ(form_->m_i3DEnable, 0);
  EXPECT_EQ(form_->m_i7ch1Enable, 0);
  EXPECT_EQ(form_->m_iMicMute, 0);
  EXPECT_EQ(form_->m_iCurrentEffect, 1);
  EXPECT_TRUE(Journaled(L"ShowEffectButtons(1)"));
  EXPECT_TRUE(Journaled(L"ShowPage(1)"));
  // Handles released, IDs kept, nothing sent.
  EXPECT_EQ(form_->m_hHidDevice, nullptr);
  EXPECT_EQ(device_.OpenHandleCount(), 0);
  EXPECT_EQ(form_->m_hLEDThread, nullptr);
  DWORD flags = 0;
  EXPECT_FALSE(GetHandleInformation(ledThread, &flags));
  EXPECT_EQ(g_hLEDEvent, nullptr);
  EXPECT_TRUE(GetHandleInformation(ledEvent, &flags));  // the worker may still wait on it
  CloseHandle(ledEvent);
  EXPECT_EQ(form_->m_iArrivalCount, 0);
  EXPECT_EQ(form_->m_wVID, kVid);
  EXPECT_EQ(form_->m_wPID, kPid);
  EXPECT_TRUE(device_.OutputReports().empty());
  EXPECT_TRUE(Requests().empty());
  EXPECT_EQ(device_.CreateFileCount(), 0);

  // Plugged in again: the next arrival detects it and starts the LED worker again.
  journal_.clear();
  SendArrival();
  EXPECT_EQ(form_->m_bDeviceReady, 1);
  EXPECT_EQ(Count(L"InitMultiColorLED()"), 1);
}

TEST_F(DetectionTest, RemovalsThatDoNotNameTheDeviceChangeNothing) {
  NewForm();
  ASSERT_EQ(form_->m_bDeviceReady, 1);
  // Detected again to show the record; the window keeps the new handle.
  vel::CloseDeviceHandle(form_->m_hHidDevice);
  form_->m_hHidDevice = nullptr;
  form_->StartupDeviceDetection();
  HANDLE held = form_->m_hHidDevice;
  ASSERT_NE(held, nullptr);
  form_->m_iEQEnable = 1;
  struct Case {
    const char* name;
    std::wstring path;
    GUID guid;
  } cases[] = {
      {"another product", L"\\\\?\\HID#VID_F47C&PID_47C2&MI_03#7&1&0&0000#{4d1e55b2-f16f-11cf-88cb-001111000030}", kHidClass},
      {"another interface class", kRemovedPath, kAudioClass},
      {"lower-case ID markers", L"\\\\?\\hid#vid_f47c&pid_47c1&mi_03#7&2f3c4a10&0&0000", kHidClass},
      {"no IDs", L"\\\\?\\HID#{00001124-0000-1000-8000-00805f9b34fb}_LOCALMFG&0002#8&1&0", kHidClass},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    device_.ClearRecords();
    SendRemoval(c.path, c.guid);
    EXPECT_EQ(form_->m_bDeviceReady, 1);
    EXPECT_EQ(form_->m_iSync, 1);
    EXPECT_EQ(form_->m_iEQEnable, 1);
    EXPECT_EQ(Shown(), L"active");
    EXPECT_EQ(form_->m_hHidDevice, held);
    EXPECT_EQ(device_.CreateFileCount(), 0);
  }
  // A message without its broadcast is passed on only.
  SendMessageW(form_->Handle, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0);
  EXPECT_EQ(form_->m_bDeviceReady, 1);
  EXPECT_EQ(device_.OpenHandleCount(), 1);
}

// With no device found (IDs 0 and 0) a removal of an interface whose path
// carries no IDs does not reset the user's switches.
TEST_F(DetectionTest, RemovalWithoutIdsDoesNotResetTheSwitchesWhenNoDeviceWasFound) {
  device_.Unplug();
  NewForm();
  ASSERT_EQ(form_->m_wVID, 0);
  form_->m_iEQEnable = form_->m_i7ch1Enable = 1;
  journal_.clear();
  SendRemoval(L"\\\\?\\hid#vid_1d9c&pid_47a5&mi_03#7&1&0&0000");
  SendRemoval(L"\\\\?\\HID#{00001124-0000-1000-8000-00805f9b34fb}_LOCALMFG&0002#8&1&0");
  EXPECT_EQ(form_->m_iEQEnable, 1);
  EXPECT_EQ(form_->m_i7ch1Enable, 1);
  EXPECT_FALSE(Journaled(L"ShowEffectButtons(1)"));
}

// A device detected by an arrival is shown gone on its removal; no handle is
// held, and the arrival count keeps its value.
TEST_F(DetectionTest, RemovalOfADeviceDetectedByAnArrival) {
  device_.Unplug();
  NewForm();
  device_.Plug();
  SendArrival();
  ASSERT_EQ(form_->m_bDeviceReady, 1);
  device_.Unplug();
  device_.ClearRecords();
  SendRemoval();
  EXPECT_EQ(form_->m_bDeviceReady, 0);
  EXPECT_EQ(form_->m_iSync, 0);
  EXPECT_EQ(Shown(), L"not found");
  EXPECT_EQ(form_->m_iArrivalCount, 1);
  EXPECT_TRUE(device_.OutputReports().empty());
  EXPECT_TRUE(Requests().empty());
  // Back again: detected, but the LED worker is not started a second time.
  device_.Plug();
  journal_.clear();
  SendArrival();
  EXPECT_EQ(form_->m_bDeviceReady, 1);
  EXPECT_EQ(form_->m_iArrivalCount, 2);
  EXPECT_FALSE(Journaled(L"InitMultiColorLED()"));
}

// ---- The page shown after an arrival ----

// The window on the sample package and its Graphite skin, whose microphone
// switches have pictures, with the device and its microphone.
class ArrivalPageTest : public testing_window::MainWindowTest {
 protected:
  void SetUp() override {
    device_.AddForeignHidInterfaces();
    device_.Add47xx(kVid, kPid);
    device_.Microphone().Add(kVid, kPid);
    device_.Activate();
    MainFormEnv().vendorLibraryName = L"no-such-vendor-library.dll";
    ASSERT_NO_FATAL_FAILURE(StartWindow());
    testing_window::DressMainWindow(*form_, L"Graphite");
  }
  void TearDown() override { EndWindow(); }
  std::map<std::wstring, bool> Visibility() const {
    std::map<std::wstring, bool> shown;
    for (int i = 0; i < form_->ComponentCount; ++i)
      if (auto* c = dynamic_cast<TControl*>(form_->Components[i])) shown[c->Name] = c->Visible.Get();
    return shown;
  }
};

// An arrival redraws the microphone's switches; the page shown stays as it
// was, whichever way the arrival goes.
TEST_F(ArrivalPageTest, AnArrivalLeavesTheShownPageAsItWas) {
  ASSERT_EQ(form_->m_iCurrentPage, kPageEQ);
  const struct {
    const char* name;
    std::function<void()> before;
  } cases[] = {
      {"another device arrives while the device is held", [] {}},
      {"an arrival after a removal finds no device",
       [&] {
         device_.Unplug();
         testing_window::SendDeviceChange(form_->Handle, DBT_DEVICEREMOVECOMPLETE, kHidClass, kRemovedPath);
       }},
      {"the device comes back", [&] { device_.Plug(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.before();
    testing_window::SendDeviceChange(form_->Handle, DBT_DEVICEARRIVAL, kAudioClass,
                                     L"\\\\?\\SWD#MMDEVAPI#{0.0.1.00000000}");
    for (const wchar_t* name : {L"MicMuteImage", L"MicMonitorImage", L"MicBoostImage", L"MicSliderImage"})
      EXPECT_FALSE(form_->Image(name)->Visible.Get()) << testing::ToUtf8(name);
    EXPECT_TRUE(form_->Image(L"EQ60HzSliderImage")->Visible.Get());
    // Showing the page again changes nothing.
    const std::map<std::wstring, bool> after = Visibility();
    form_->ShowPage(form_->m_iCurrentPage);
    std::string changed;
    for (const auto& [name, shown] : Visibility())
      if (after.at(name) != shown) changed += testing::ToUtf8(name) + " ";
    EXPECT_EQ(changed, "");
  }
  EXPECT_EQ(form_->m_bDeviceReady, 1);
}

}  // namespace
}  // namespace vel::panel
