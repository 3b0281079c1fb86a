#pragma once
// The install sequence that the wizard hands to its install thread: it asks
// a running control panel to close, cycles the background service, takes an
// earlier attachment of the filter driver off the device, checks that no
// filter driver is active, then runs the install steps in order. It reports
// progress to the wizard with posted messages, stops at the first failing
// step with a message box that carries the step's code, and tells how it
// ended.
#include <windows.h>

#include <functional>
#include <string>

#include "setup/InstallUtilities.h"
#include "support/AudioConfig.h"
#include "support/Wow64Redirection.h"

class CDeviceIdMgr;

namespace vel::setup {

// The installer's result codes: 0 success; 0x80000000 + step group x 0x100 +
// sub-step for a step's own result; 0x80000000 + box number for the code a
// failure box shows; 0x100007NN for warnings that are only logged.
using InstallErrorCode = DWORD;
namespace install_code {
constexpr InstallErrorCode kSuccess = 0;
// Shown in the failure boxes.
constexpr InstallErrorCode kBoxFilterDriver = 0x80000001;
constexpr InstallErrorCode kBoxService = 0x80000002;
constexpr InstallErrorCode kBoxApplication = 0x80000003;
constexpr InstallErrorCode kBoxUninstaller = 0x80000004;
constexpr InstallErrorCode kBoxSupportFiles = 0x80000005;
constexpr InstallErrorCode kBoxWindowsUpdate = 0x80000006;
constexpr InstallErrorCode kBoxPluginFolder = 0x80000007;
constexpr InstallErrorCode kBoxPluginProgram = 0x80000008;
// Filter driver step.
constexpr InstallErrorCode kDriverKeyNotCreated = 0x80000101;
constexpr InstallErrorCode kDriverResourceMissing = 0x80000102;
constexpr InstallErrorCode kDriverFileNotWritten = 0x80000103;
// Service step.
constexpr InstallErrorCode kServiceResourceMissing = 0x80000201;
constexpr InstallErrorCode kServiceFileNotWritten = 0x80000202;
constexpr InstallErrorCode kServiceRegistrationTimedOut = 0x80000203;
constexpr InstallErrorCode kServiceRegistrationNotStarted = 0x80000204;
// Programs, uninstaller, Windows update package.
constexpr InstallErrorCode kProgramResourceMissing = 0x80000301;
constexpr InstallErrorCode kProgramFileNotWritten = 0x80000302;
constexpr InstallErrorCode kRunValueNotWritten = 0x80000303;
constexpr InstallErrorCode kUninstallerResourceMissing = 0x80000401;
constexpr InstallErrorCode kUninstallerFileNotWritten = 0x80000402;
// Support files: the control panel cannot run without these two.
constexpr InstallErrorCode kConfigurationNotCopied = 0x80000501;
constexpr InstallErrorCode kVendorLibraryNotCopied = 0x80000502;
constexpr InstallErrorCode kWindowsUpdateNotStarted = 0x80000601;
constexpr InstallErrorCode kWindowsUpdateResourceMissing = 0x10000701;  // logged only
constexpr InstallErrorCode kWindowsUpdateFileNotWritten = 0x10000702;   // logged only
} // namespace install_code

// How the sequence ended, as WM_INSTALL_DONE carries it in wParam: 0 every
// step ran; otherwise the sequence stopped and nothing further was
// installed.
namespace install_outcome {
constexpr DWORD kCompleted = 0;
// A filter driver was active on the device: nothing was installed.
constexpr DWORD kDriverActive = 0x80000000;
// A step failed: its box code (kBoxFilterDriver ... kBoxPluginProgram).
// An unexpected error ended the sequence.
constexpr DWORD kUnexpectedError = 0x800000FF;
} // namespace install_outcome

// The device and names the sequence works with.
constexpr const wchar_t* kHidHardwareIdTemplate = L"USB\\VID_1D9C&PID_47XX&REV_0100&MI_03";
constexpr GUID kHidClassGuid = {0x745A17A0, 0x74D3, 0x11D0, {0xB6, 0xFE, 0x00, 0xA0, 0xC9, 0x0F, 0x57, 0xDA}};
constexpr const wchar_t* kFilterDriverName = L"Kelvad";
constexpr const wchar_t* kServiceName = L"Quorlane";
constexpr const wchar_t* kServiceCommandKey = L"NRX 47xx Software";
constexpr const wchar_t* kInstallBoxCaption = L"Install";

// What the wizard gathers before it starts the install thread; the sequence
// only reads it.
struct InstallInputs {
  HWND window = nullptr;  // owner of the boxes, receiver of the posted messages
  const installer::AudioConfigInfo* config = nullptr;
  bool is64Bit = false;
  int osFamily = 2;
  int servicePack = 0;
  bool plugin = false;
  int desktopShortcutEnable = 0;
  int installWindowsKB = 0;
  const CDeviceIdMgr* usbIds = nullptr;
  // The texts of LabelWarning1 to LabelWarning4.
  std::wstring warning[4];
  // The image whose resources are the payloads (null: the installer itself).
  HMODULE payloads = nullptr;
  // The entry in the Windows list of programs (none: not written).
  const UninstallEntry* uninstallEntry = nullptr;
  // The language folder whose manual is installed (the wizard's language).
  std::wstring manualLanguage;
};

// What the sequence does beyond files, registry and devices; tests replace
// parts of it. The defaults are the real thing.
struct InstallSeams {
  // ControlTheService of the installer's build.
  std::function<int(const std::wstring& service, DWORD control)> controlService;
  // The service's current state (SERVICE_RUNNING ...), 0 when it is not
  // registered or cannot be asked; the service step only logs it.
  std::function<DWORD(const std::wstring& service)> serviceState;
  // Asks a running control panel to close.
  std::function<void()> broadcastExit;
  std::function<void(DWORD frequency, DWORD duration)> beep;
  std::function<void(DWORD milliseconds)> sleep;
  // Posts WM_INSTALL_PROGRESS (wParam the percent).
  std::function<void(int percent)> progress;
  // How long the service step waits for its registration run to end.
  DWORD registrationTimeoutMs = 100000;

  // Fills every empty member with the real one (the posts go to `window`).
  void FillDefaults(HWND window);
};

class InstallSequence {
 public:
  explicit InstallSequence(InstallInputs inputs, InstallSeams seams = {});
  virtual ~InstallSequence() = default;

  // Runs the whole sequence; returns the outcome (install_outcome). Never
  // throws: an unexpected error is logged and ends it as kUnexpectedError.
  DWORD Install();
  // The text of the box that stopped the sequence ("" when it completed).
  const std::wstring& StopText() const { return stopText_; }

  // The steps; each returns 0 or its own code.
  virtual InstallErrorCode Install_FilterDriver();
  virtual InstallErrorCode Install_Service();
  virtual InstallErrorCode Install_Application();
  virtual InstallErrorCode Install_Uninstaller();
  virtual InstallErrorCode Install_SupportFiles();
  virtual InstallErrorCode Install_UserManual();
  virtual InstallErrorCode Install_PluginFolder();
  virtual InstallErrorCode Install_EffectApplication();
  virtual InstallErrorCode Install_SoundEffectApplication();
  virtual InstallErrorCode Install_KB3033929();

  // The filter driver's control device of the first present accepted
  // device ("" when none is present).
  std::wstring ProbeName() const;
  // True when the probe name opens (the handle is closed again).
  bool ProbeOpens(const std::wstring& name) const;

 protected:
  const InstallInputs& Inputs() const { return inputs_; }
  const installer::AudioConfigInfo& Config() const { return *inputs_.config; }
  InstallSeams& Seams() { return seams_; }
  void PostProgress(int percent) { seams_.progress(percent); }
  void ShowBox(const std::wstring& text);
  // Runs `call` (a payload's write, the start of a program) with the
  // thread's file-system redirection off on 64-bit Windows, so that it
  // reaches the native system folder, and turns it on again as the call
  // returns: while it is off no DLL loads, a delayed load neither.
  template <class Call>
  auto InNativeSystemFolder(Call&& call) {
    struct Redirection {
      bool off = false;
      PVOID previous = nullptr;
      ~Redirection() {
        if (off) RevertWow64Redirection(previous);
      }
    } redirection;
    if (inputs_.is64Bit) redirection.off = DisableWow64Redirection(&redirection.previous) != FALSE;
    return call();
  }

 private:
  DWORD RunSteps();
  // Shows the failure box of a step and returns the box code.
  DWORD StepFailed(DWORD boxCode);

  InstallInputs inputs_;
  InstallSeams seams_;
  std::wstring failure_;
  std::wstring stopText_;
};

// Registers a kernel driver as a demand-start service under
// HKLM\SYSTEM\CurrentControlSet\Services\<name> (ErrorControl 1, Start 3,
// Type 1, ImagePath System32\DRIVERS\<name>.sys). 0 written; 1 the key was
// not created (the value writes are not checked).
int RegisterDriverService(const std::wstring& name);

} // namespace vel::setup
