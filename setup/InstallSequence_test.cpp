// The install sequence over the emulated device and the sequence's seams:
// which steps run, their log lines, progress values, boxes, beeps and the
// outcome; and the filter driver step against the (redirected) registry and a
// private system folder.
#include "setup/InstallSequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "setup/InstallUtilities.h"
#include "setup/SetupTestPackage.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/DeviceIdMgr.h"
#include "support/testing/DeviceIdFixtures.h"
#include "support/testing/TestSupport.h"

namespace vel::setup {
namespace {

using testing::ToUtf8;

// The device setups Plug can make. DriverActive already has a filter attached, which blocks the
// install. NoDriver is a device without it. DriverComesInStep9 gains the filter during step 9's
// sleep.
enum class Device { None, DriverActive, NoDriver, DriverComesInStep9 };

// The steps after the filter driver's are scripted here, each answering
// its entry of `results` (0 when it has none): the real service step
// registers a service (fresh prefixes only, InstallSteps_test.cpp), and the
// package steps have tests of their own (PackageSteps.h).
class ScriptedSequence : public InstallSequence {
 public:
  using InstallSequence::InstallSequence;
  // Scripted result per step, keyed by the step's log label (e.g. "STEP8.1"). A step without an
  // entry succeeds.
  std::map<std::string, InstallErrorCode> results;
  // Makes step 3 throw, to exercise how the sequence handles an exception it does not expect.
  bool throwInStep3 = false;
  InstallErrorCode Install_Service() override { return Result("STEP2"); }
  InstallErrorCode Install_Application() override {
    if (throwInStep3) throw std::runtime_error("disk gone");
    return Result("STEP3");
  }
  InstallErrorCode Install_Uninstaller() override { return Result("STEP4"); }
  InstallErrorCode Install_SupportFiles() override { return Result("STEP5"); }
  InstallErrorCode Install_UserManual() override { return Result("STEP6"); }
  InstallErrorCode Install_PluginFolder() override { return Result("STEP7"); }
  InstallErrorCode Install_EffectApplication() override { return Result("STEP8"); }
  InstallErrorCode Install_SoundEffectApplication() override { return Result("STEP8.1"); }
  InstallErrorCode Install_KB3033929() override { return Result("STEP10"); }

 private:
  // Returns the scripted code for the label, or 0 when none is set.
  InstallErrorCode Result(const std::string& step) const {
    auto found = results.find(step);
    return found == results.end() ? 0 : found->second;
  }
};

class InstallSequenceTest : public ::testing::Test {
 protected:
  // Gives every test a loaded payload image, a private system folder, and a device id list holding
  // one fixture id. With Plug(None), only foreign HID interfaces are present.
  void SetUp() override {
    setupImage = LoadLibraryExW((testing::BinFolder() + L"velsetup.exe").c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(setupImage, nullptr);
    // The drivers subfolder must exist for the driver file to be written. The "driver file not
    // written" case points the system folder at a missing path to make that write fail.
    system.Write(L"drivers\\readme.txt", "");
    config.NativeSystemFolder = system.Path();
    config.InstallFolderFullPath = L"C:\\Program Files\\NRX\\";
    config.APPFileName = L"velpanel";
    ids.Write(L"AudioConfig.cfg", "[USB_VID_PID]\r\n1=" + ToUtf8(testing::DeviceIdFixture(L"UsbMi00")) + "\r\n");
    ASSERT_EQ(kDeviceIdOpenOk, usbIds.Open(ids.File(L"AudioConfig.cfg"), L"USB_VID_PID"));
    Plug(device, Device::None);
  }
  void TearDown() override { FreeLibrary(setupImage); }

  InstallInputs Inputs() {
    InstallInputs in;
    in.config = &config;
    in.usbIds = &usbIds;
    in.plugin = true;
    // A value of 1 enables the update step (STEP10). The table shows that 0 and 2 both skip it.
    in.installWindowsKB = 1;
    // Warning 0 is the box for an active filter driver. Warning 1 is the prefix of every failure
    // box, followed by "(Code = 0x%08X)". Warning 2 is the box for a device present without the
    // driver.
    in.warning[0] = L"Remove the old driver first.";
    in.warning[1] = L"Setup failed. ";
    in.warning[2] = L"Plug the device in again.";
    in.payloads = setupImage;
    return in;
  }
  InstallSeams Seams() {
    InstallSeams s;
    // Records the service name and control code, and answers 2 to every call.
    s.controlService = [this](const std::wstring& name, DWORD control) {
      serviceCalls.push_back(ToUtf8(name) + " " + std::to_string(control));
      return 2;
    };
    s.broadcastExit = [this] { ++broadcasts; };
    s.beep = [this](DWORD f, DWORD d) { beeps.push_back(std::to_string(f) + "/" + std::to_string(d)); };
    // When the case calls for it, each sleep attaches the filter device to the current emulator.
    // The device probe that follows the sleep then finds the driver.
    s.sleep = [this](DWORD ms) {
      sleeps.push_back(ms);
      if (attachInSleep) current->AddFilterDevice(0x1D9C, 0x47A5);
    };
    s.progress = [this](int p) { progress.push_back(p); };
    return s;
  }
  // Always adds foreign HID interfaces, which the sequence must pass over. The 47xx device is
  // added unless kind is None, with its driver active only for DriverActive.
  void Plug(velemu::EmulatedDevice& to, Device kind) {
    current = &to;
    to.AddForeignHidInterfaces();
    attachInSleep = false;
    if (kind == Device::None) return;
    to.Add47xx(0x1D9C, 0x47A5, kind == Device::DriverActive);
    attachInSleep = kind == Device::DriverComesInStep9;
  }
  // Keeps only the step header lines and cuts out the label. It starts at offset 14, just after
  // "===== Install ", and runs to the next space. For example, "===== Install STEP8.1 ..." gives
  // "STEP8.1".
  std::vector<std::string> StepLines(const testing::LogCapture& log) {
    std::vector<std::string> out;
    for (const std::wstring& line : log.Lines())
      if (line.rfind(L"===== Install STEP", 0) == 0) out.push_back(ToUtf8(line.substr(14, line.find(L' ', 14) - 14)));
    return out;
  }

  HMODULE setupImage = nullptr;
  testing::LocalMachineRedirect hklm;
  testing::TempFolder system;
  testing::TempFolder ids;
  installer::AudioConfigInfo config;
  CDeviceIdMgr usbIds{DeviceIdMatchPolicy::Installer};
  velemu::EmulatedDevice device;
  // Points at the emulator of the latest Plug call, so the sleep seam attaches to the running
  // case's device rather than the fixture's.
  velemu::EmulatedDevice* current = &device;
  bool attachInSleep = false;
  std::vector<std::string> serviceCalls;
  int broadcasts = 0;
  std::vector<std::string> beeps;
  std::vector<DWORD> sleeps;
  std::vector<int> progress;
};

using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

// Each case runs the whole sequence once on a fresh emulator and checks step order, progress,
// boxes, beeps and the outcome.
TEST_F(InstallSequenceTest, RunsTheStepsInOrderAndStopsAtTheFirstFailure) {
  const Strings all = {"STEP1", "STEP2", "STEP3", "STEP4", "STEP5", "STEP6", "STEP7", "STEP8", "STEP8.1", "STEP9", "STEP10"};
  const Strings noPlugins = {"STEP1", "STEP2", "STEP3", "STEP4", "STEP5", "STEP6", "STEP9", "STEP10"};
  const char* failed1 = "Setup failed. (Code = 0x80000001)";
  const char* failed2 = "Setup failed. (Code = 0x80000002)";
  using Results = std::map<std::string, InstallErrorCode>;
  // Returns the prefix of all steps through the named one: upTo("STEP4") gives STEP1 to STEP4. The
  // step must be in `all`.
  auto upTo = [&all](const char* step) { return Strings(all.begin(), std::find(all.begin(), all.end(), step) + 1); };
  // Progress comes only from the sequence and the real filter step, since the scripted steps
  // report none. 100 appears only when STEP10 runs and succeeds. A beep is expected only on a
  // successful outcome.
  struct Case {
    const char* what;
    Device device;
    bool plugin = true;
    int windowsKB = 1;
    bool driverPayload = true;
    bool systemFolder = true;
    Results results;  // of the scripted steps
    Strings steps;
    Ints progress;
    Strings boxes;
    int beeps;
    DWORD outcome;
  } cases[] = {
      {"full run", Device::None, true, 1, true, true, {}, all, {1, 10, 20, 100}, {}, 1, 0},
      {"no plug-ins", Device::None, false, 1, true, true, {}, noPlugins, {1, 10, 20, 100}, {}, 1, 0},
      {"no update package", Device::None, true, 0, true, true, {},
       Strings(all.begin(), all.end() - 1), {1, 10, 20}, {}, 1, 0},
      {"update package value 2", Device::None, true, 2, true, true, {},
       Strings(all.begin(), all.end() - 1), {1, 10, 20}, {}, 1, 0},
      {"a filter driver is active", Device::DriverActive, true, 1, true, true, {}, {}, {},
       {"Remove the old driver first."}, 0, install_outcome::kDriverActive},
      {"no driver resource", Device::None, true, 1, false, true, {}, {"STEP1"}, {1, 10}, {failed1}, 0, 0x80000001},
      {"driver file not written", Device::None, true, 1, true, false, {}, {"STEP1"}, {1, 10}, {failed1}, 0, 0x80000001},
      {"device present, driver not attached", Device::NoDriver, true, 1, true, true, {}, all, {1, 10, 20, 100},
       {"Plug the device in again."}, 1, 0},
      {"driver attached by the restart", Device::DriverComesInStep9, true, 1, true, true, {}, all, {1, 10, 20, 100},
       {}, 1, 0},
  };
  std::vector<Case> table(std::begin(cases), std::end(cases));
  // Every service step failure code yields the same box and outcome, 0x80000002.
  for (InstallErrorCode code : {0x80000201u, 0x80000202u, 0x80000203u, 0x80000204u})
    table.push_back({"service step fails", Device::None, true, 1, true, true, {{"STEP2", code}}, {"STEP1", "STEP2"},
                     {1, 10, 20}, {failed2}, 0, 0x80000002});
  // Each later step stops the sequence with its own box code; the manuals
  // step cannot stop it.
  const struct {
    const char* step;
    InstallErrorCode result, box;
  } later[] = {{"STEP3", 0x80000302, 0x80000003}, {"STEP4", 0x80000402, 0x80000004},
               {"STEP5", 0x80000501, 0x80000005}, {"STEP7", 0x80000001, 0x80000007},
               {"STEP8", 0x80000302, 0x80000008}, {"STEP8.1", 0x80000301, 0x80000008},
               {"STEP10", 0x80000601, 0x80000006}};
  for (const auto& l : later) {
    char box[64];
    // Produces the expected box text, e.g. "Setup failed. (Code = 0x80000004)" for STEP4.
    snprintf(box, sizeof(box), "Setup failed. (Code = 0x%08X)", static_cast<unsigned>(l.box));
    table.push_back({l.step, Device::None, true, 1, true, true, {{l.step, l.result}}, upTo(l.step), {1, 10, 20},
                     {box}, 0, l.box});
  }
  // A manuals failure is ignored: every step still runs, and there is no box, the outcome is 0,
  // and one beep sounds.
  table.push_back({"manuals fail", Device::None, true, 1, true, true, {{"STEP6", 0x80000001}}, all, {1, 10, 20, 100},
                   {}, 1, 0});

  for (const Case& c : table) {
    // The trace adds the scripted result code, because the four service cases share one name.
    SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.results.empty() ? 0 : c.results.begin()->second));
    velemu::EmulatedDevice device;
    Plug(device, c.device);
    device.Activate();
    // The seam lambdas push into fixture members, so those members are cleared before every case.
    serviceCalls.clear(), progress.clear(), beeps.clear(), sleeps.clear(), broadcasts = 0;
    // A missing subfolder makes writing the driver file fail, which stops the run at STEP1.
    config.NativeSystemFolder = c.systemFolder ? system.Path() : system.Path() + L"missing\\";
    InstallInputs in = Inputs();
    in.plugin = c.plugin;
    in.installWindowsKB = c.windowsKB;
    // kernel32 carries no driver resource, so the filter step finds no payload.
    in.payloads = c.driverPayload ? setupImage : GetModuleHandleW(L"kernel32.dll");
    ScriptedSequence sequence(in, Seams());
    sequence.results = c.results;
    testing::LogCapture log;
    testing::MessageBoxRecorder recorder;

    EXPECT_EQ(c.outcome, sequence.Install());

    EXPECT_TRUE(log.Contains(L"==> TMainForm::Install\n"));
    EXPECT_EQ(c.steps, StepLines(log));
    EXPECT_EQ(c.progress, progress);
    Strings boxes;
    for (const MessageBoxRequest& box : recorder.Boxes()) {
      boxes.push_back(ToUtf8(box.text));
      EXPECT_EQ(L"Install", box.caption);
      EXPECT_EQ(static_cast<UINT>(MB_OK), box.type);
    }
    EXPECT_EQ(c.boxes, boxes);
    // StopText is empty on success. Otherwise it is the last box shown, which is warning 0 when a
    // driver is already active.
    EXPECT_EQ(c.outcome == 0 ? "" : (c.boxes.empty() ? "" : c.boxes.back()), ToUtf8(sequence.StopText()));
    EXPECT_EQ(Strings(c.beeps, "500/100"), beeps);
    // Step 0 always: the panel is asked to close, the service started,
    // told of the setup and stopped.
    EXPECT_EQ((Strings{"Quorlane 0", "Quorlane 128", "Quorlane 1"}), serviceCalls);
    EXPECT_EQ(1, broadcasts);
    const bool step9 = std::find(c.steps.begin(), c.steps.end(), "STEP9") != c.steps.end();
    // Step 9 sleeps exactly once, for 1000 ms, and only when it runs.
    EXPECT_EQ(step9 ? std::vector<DWORD>{1000} : std::vector<DWORD>{}, sleeps);
    // Whatever the outcome, the sequence has closed every device handle and device list it opened.
    EXPECT_EQ(0, device.OpenHandleCount());
    EXPECT_EQ(0, device.OpenListCount());
  }
}

// The sequence removes Kelvad from the audio interface's lower filters and keeps the others in
// their order.
TEST_F(InstallSequenceTest, StepZeroTakesOurFilterOffAndRestartsTheDevice) {
  device.Add47xx(0x1D9C, 0x47A5, false);
  const size_t audio = device.FindNode(L"USB\\VID_1D9C&PID_47A5&REV_0100&MI_00");
  device.SetLowerFilters(audio, {L"Kelvad", L"OtherFlt"});
  device.Activate();
  testing::MessageBoxRecorder recorder;
  ScriptedSequence sequence(Inputs(), Seams());
  EXPECT_EQ(0u, sequence.Install());
  std::vector<std::wstring> filters;
  EXPECT_TRUE(device.LowerFilters(audio, &filters));
  EXPECT_EQ(std::vector<std::wstring>{L"OtherFlt"}, filters);
  EXPECT_EQ(2, device.Restarts(audio));  // step 0 and STEP9
}

// An exception thrown by a step yields kUnexpectedError and a log line with its message. The stop
// text is warning 1 with no code, and there is no beep.
TEST_F(InstallSequenceTest, AnUnexpectedErrorEndsTheSequenceAsAFailure) {
  device.Activate();
  testing::LogCapture log;
  ScriptedSequence sequence(Inputs(), Seams());
  sequence.throwInStep3 = true;
  EXPECT_EQ(install_outcome::kUnexpectedError, sequence.Install());
  EXPECT_TRUE(log.Contains(L"unexpected error: disk gone")) << ToUtf8(log.Text());
  EXPECT_EQ(L"Setup failed. ", sequence.StopText());
  EXPECT_TRUE(beeps.empty());
}

// HKEY_LOCAL_MACHINE stands for a key that no longer exists: the driver's
// service key cannot be created, nothing else is tried.
TEST_F(InstallSequenceTest, NoDriverKeyStopsTheSequenceAtProgressOne) {
  // The override key is created and then deleted, so HKEY_LOCAL_MACHINE resolves to a dead key and
  // creating the driver's service key fails.
  device.Activate();
  const std::wstring path = L"Software\\VelSetupTests\\gone" + std::to_wstring(GetCurrentProcessId());
  HKEY gone = nullptr;
  ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                           &gone, nullptr));
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, gone);
  RegCloseKey(gone);
  RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
  testing::MessageBoxRecorder recorder;
  ScriptedSequence sequence(Inputs(), Seams());
  // Run alone, the step returns kDriverKeyNotCreated before reporting any progress. Through
  // Install, the same failure becomes box kBoxFilterDriver after the sequence's opening value of
  // 1.
  EXPECT_EQ(install_code::kDriverKeyNotCreated, sequence.Install_FilterDriver());
  EXPECT_TRUE(progress.empty());
  EXPECT_EQ(install_code::kBoxFilterDriver, sequence.Install());
  // The override is undone before the checks below, so a failing ASSERT cannot leave
  // HKEY_LOCAL_MACHINE redirected for later tests.
  RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
  EXPECT_EQ(Ints{1}, progress);
  ASSERT_EQ(1u, recorder.Boxes().size());
  EXPECT_EQ(L"Setup failed. (Code = 0x80000001)", recorder.Boxes()[0].text);
  // The step stopped at the key, so no driver file was written.
  EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(system.File(L"drivers\\Kelvad.sys").c_str()));
}

// The filter driver step: the service key with its four values, and the x86
// driver resource as the driver file; a second run writes both again.
TEST_F(InstallSequenceTest, FilterDriverStepWritesTheServiceKeyAndTheDriverFile) {
  const std::wstring driver = system.File(L"drivers\\Kelvad.sys");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    // The second run first plants a different driver file and wrong Start and ImagePath values.
    // The step must overwrite all of them.
    if (run == 1) {
      system.Write(L"drivers\\Kelvad.sys", "an older driver, somewhat longer than the new one would be? no");
      HKEY key = nullptr;
      ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\Kelvad", 0,
                                             KEY_SET_VALUE, &key));
      DWORD two = 2;
      RegSetValueExW(key, L"Start", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4);
      // Writes a REG_SZ of 4 bytes, 'x' plus its null in UTF-16, so the run checks that the step
      // restores both the type and the value.
      RegSetValueExW(key, L"ImagePath", 0, REG_SZ, reinterpret_cast<const BYTE*>(L"x"), 4);
      RegCloseKey(key);
    }
    progress.clear();
    InstallSequence sequence(Inputs(), Seams());
    EXPECT_EQ(0u, sequence.Install_FilterDriver());
    // The filter step on its own reports only 10 and 20.
    EXPECT_EQ((Ints{10, 20}), progress);

    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Services\\Kelvad", 0, KEY_READ, &key));
    struct Dword {
      const wchar_t* name;
      DWORD value;
    } dwords[] = {{L"ErrorControl", 1}, {L"Start", 3}, {L"Type", 1}};
    for (const Dword& d : dwords) {
      DWORD type = 0, value = 0, size = sizeof(value);
      EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, d.name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size));
      EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type) << ToUtf8(d.name);
      EXPECT_EQ(d.value, value) << ToUtf8(d.name);
    }
    wchar_t image[64] = {};
    DWORD type = 0, size = sizeof(image);
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExW(key, L"ImagePath", nullptr, &type, reinterpret_cast<BYTE*>(image), &size));
    EXPECT_EQ(static_cast<DWORD>(REG_EXPAND_SZ), type);
    EXPECT_EQ(std::wstring(L"System32\\DRIVERS\\Kelvad.sys"), image);
    // 27 characters plus the null, at 2 bytes each, makes 56 bytes.
    EXPECT_EQ(sizeof(L"System32\\DRIVERS\\Kelvad.sys"), size);  // with its terminating null
    RegCloseKey(key);

    // The written driver must match the built Kelvad.sys byte for byte on both runs.
    EXPECT_TRUE(testing::ReadFileBytes(driver) == testing::ReadFileBytes(testing::BinFolder() + L"Kelvad.sys"));
  }
}

} // namespace
} // namespace vel::setup
