/*
 * Runs the installer's sequence. Install wraps RunSteps so that any exception ends the run as
 * kUnexpectedError. RunSteps first clears the ground: it closes the panel, cycles the service, and
 * takes the earlier filter off the devices before restarting them. It stops if the filter's
 * control device still opens, then runs the steps in order and stops at the first failure through
 * StepFailed. Side effects beyond files, registry and devices go through InstallSeams, whose empty
 * members are filled once in the constructor.
 */
#include "setup/InstallSequence.h"

#include <cwchar>
#include <exception>

#include "setup/DeviceRestart.h"
#include "setup/SetupMainForm.h"
#include "support/DeviceApi.h"
#include "support/DeviceIdMgr.h"
#include "support/DeviceSearch.h"
#include "support/HardwareIdNumbers.h"
#include "support/LogSink.h"
#include "support/MessageBoxSeam.h"
#include "support/Pause.h"
#include "support/RegisteredMessages.h"
#include "support/ServiceControl.h"

namespace vel::setup {
namespace {

// Gives the service's dwCurrentState, or 0 when the manager or the service cannot be opened or the
// status query fails; every opened handle is closed.
DWORD QueryServiceState(const std::wstring& name) {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (!manager) return 0;
  DWORD state = 0;
  if (SC_HANDLE service = OpenServiceW(manager, name.c_str(), SERVICE_QUERY_STATUS)) {
    SERVICE_STATUS status{};
    if (QueryServiceStatus(service, &status)) state = status.dwCurrentState;
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
  return state;
}

} // namespace

void InstallSeams::FillDefaults(HWND window) {
  if (!controlService)
    controlService = [](const std::wstring& service, DWORD control) {
      return installer::ControlTheService(service, control);
    };
  if (!serviceState) serviceState = QueryServiceState;
  if (!broadcastExit) broadcastExit = [] { BroadcastRegisteredMessage(kMsgAppExitName); };
  if (!beep) beep = [](DWORD frequency, DWORD duration) { ::Beep(frequency, duration); };
  if (!sleep) sleep = [](DWORD ms) { vel::PrescribedPause(ms); };
  // The lambda keeps its own copy of `window`, so posts go to the window known at construction.
  if (!progress)
    progress = [window](int percent) { PostMessageW(window, WM_INSTALL_PROGRESS, static_cast<WPARAM>(percent), 0); };
}

InstallSequence::InstallSequence(InstallInputs inputs, InstallSeams seams)
    : inputs_(std::move(inputs)), seams_(std::move(seams)) {
  // Defaults are filled once here, so every seam call in RunSteps can be made without a null
  // check.
  seams_.FillDefaults(inputs_.window);
}

void InstallSequence::ShowBox(const std::wstring& text) {
  ShowMessageBox(inputs_.window, text, kInstallBoxCaption, MB_OK);
}

// Appends the code to the failure text: 0x80000002 adds (Code = 0x80000002), which is 19
// characters. It then shows the box and keeps the same text as StopText.
DWORD InstallSequence::StepFailed(DWORD boxCode) {
  wchar_t code[32];
  swprintf(code, 32, L"(Code = 0x%08X)", static_cast<unsigned>(boxCode));
  failure_ += code;
  ShowBox(failure_);
  stopText_ = failure_;
  return boxCode;
}

std::wstring InstallSequence::ProbeName() const {
  std::wstring found;
  // No manager, no present accepted device, or an empty found ID each give "", which RunSteps
  // treats as nothing to probe.
  if (!inputs_.usbIds ||
      !SearchDevicePresent(&kHidClassGuid, kHidHardwareIdTemplate, *inputs_.usbIds, &found) || found.empty())
    return L"";
  wchar_t name[64];
  // %.4X prints at least four uppercase hex digits: an ID with VID_1D9C and PID_47A5 gives
  // \\.\Class#Pellusk&1D9C&47A5.
  swprintf(name, 64, L"\\\\.\\Class#Pellusk&%.4X&%.4X", HexNumberAfter(found, L"VID_"), HexNumberAfter(found, L"PID_"));
  return name;
}

bool InstallSequence::ProbeOpens(const std::wstring& name) const {
  DeviceHandle probe(OpenDevicePath(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, 0));
  return static_cast<bool>(probe);
}

DWORD InstallSequence::Install() {
  // Cleared first, so a run that completes reports "" even if this object ran before.
  stopText_.clear();
  try {
    return RunSteps();
  } catch (const std::exception& e) {
    LogFormatN(512, L"***** Install stopped by an unexpected error: %hs *****\n", e.what());
  } catch (...) {
    LogText(L"***** Install stopped by an unexpected error *****\n");
  }
  stopText_ = inputs_.warning[1];
  return install_outcome::kUnexpectedError;
}

DWORD InstallSequence::RunSteps() {
  using namespace install_code;
  LogFormatN(256, L"==> %s\n", L"TMainForm::Install");

  // Step 0: the control panel closes, the service hears of the setup and
  // stops, an earlier filter attachment goes. Nothing here is checked.
  seams_.broadcastExit();
  // Controls 0, 128 and 1 are sent in this order, and their results are not looked at.
  seams_.controlService(kServiceName, 0);
  seams_.controlService(kServiceName, 128);
  seams_.controlService(kServiceName, 1);
  // When no manager was given, an empty one is passed, so both device calls always receive a
  // manager.
  const CDeviceIdMgr empty(DeviceIdMatchPolicy::Installer);
  const CDeviceIdMgr& usbIds = inputs_.usbIds ? *inputs_.usbIds : empty;
  RemoveFilterAndRestart(&kHidClassGuid, kHidHardwareIdTemplate, usbIds, kFilterDriverName);

  // A filter driver still active on the device would keep its files in use.
  const std::wstring probe = ProbeName();
  // An absent device, or a probe that does not open, lets the install go on.
  if (!probe.empty() && ProbeOpens(probe)) {
    ShowBox(inputs_.warning[0]);
    stopText_ = inputs_.warning[0];
    return install_outcome::kDriverActive;
  }

  PostProgress(1);
  LogText(L"===== Install STEP1 =====\n");
  // Cut to 236 characters, so that with the 19-character code suffix from StepFailed the box text
  // stays within 255.
  failure_ = inputs_.warning[1].substr(0, 255 - 19);
  if (Install_FilterDriver() != kSuccess) return StepFailed(kBoxFilterDriver);

  LogText(L"===== Install STEP2 =====\n");
  if (Install_Service() != kSuccess) return StepFailed(kBoxService);
  LogText(L"===== Install STEP3 =====\n");
  if (Install_Application() != kSuccess) return StepFailed(kBoxApplication);
  LogText(L"===== Install STEP4 =====\n");
  if (Install_Uninstaller() != kSuccess) return StepFailed(kBoxUninstaller);
  LogText(L"===== Install STEP5 =====\n");
  if (Install_SupportFiles() != kSuccess) return StepFailed(kBoxSupportFiles);
  LogText(L"===== Install STEP6 =====\n");
  // The manual step's result is ignored: its failure never stops the sequence.
  Install_UserManual();

  if (inputs_.plugin) {
    LogText(L"===== Install STEP7 =====\n");
    if (Install_PluginFolder() != kSuccess) return StepFailed(kBoxPluginFolder);
    LogText(L"===== Install STEP8 =====\n");
    if (Install_EffectApplication() != kSuccess) return StepFailed(kBoxPluginProgram);
    LogText(L"===== Install STEP8.1 =====\n");
    // Both plugin programs report the same box code.
    if (Install_SoundEffectApplication() != kSuccess) return StepFailed(kBoxPluginProgram);
  }

  // STEP9: the device comes back with the new driver below it.
  LogText(L"===== Install STEP9 =====\n");
  // Waits through the sleep seam, which tests can replace, before the devices restart.
  seams_.sleep(1000);
  RestartMatchingDevices(&kHidClassGuid, kHidHardwareIdTemplate, usbIds);
  const std::wstring restarted = ProbeName();
  // If the probe does not open after the restart, only a warning box is shown; the outcome stays
  // kCompleted.
  if (!restarted.empty() && !ProbeOpens(restarted)) ShowBox(inputs_.warning[2]);

  // Only the value 1 runs the update step; any other value finishes without posting progress 100.
  if (inputs_.installWindowsKB != 1) {
    seams_.beep(500, 100);
    return install_outcome::kCompleted;
  }
  LogText(L"===== Install STEP10 =====\n");
  if (Install_KB3033929() != kSuccess) return StepFailed(kBoxWindowsUpdate);
  PostProgress(100);
  seams_.beep(500, 100);
  return install_outcome::kCompleted;
}

} // namespace vel::setup
