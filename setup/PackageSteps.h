#pragma once
// The install steps that put the package in place: the control panel with
// its Run value and shortcuts, the uninstaller and its entry in the Windows
// list of programs, the plug-in tree and programs, the support files, the
// manual, and the Windows update package. The install sequence calls them in
// its order; each returns 0 or its own code and posts its progress value.
#include <windows.h>

#include <functional>
#include <string>

#include "setup/InstallSequence.h"
#include "setup/InstallUtilities.h"
#include "support/AudioConfig.h"

namespace vel::setup {

// What every step works with.
struct StepContext {
  const installer::AudioConfigInfo* config = nullptr;
  // The image whose resources are the payloads (null: the program itself).
  HMODULE payloads = nullptr;
  // Receives the step's progress value (may be empty).
  std::function<void(int percent)> progress;

  void Progress(int percent) const {
    if (progress) progress(percent);
  }
};

// The vendor library that the control panel loads from its own folder.
constexpr const wchar_t* kVendorLibraryFileName = L"DLLNX_UsbAudio47xx_x32.dll";
// The Windows update package, written into the 32-bit system folder.
constexpr const wchar_t* kWindowsUpdatePackageName = L"Windows6.1-KB3033929-x64.msu";
constexpr const wchar_t* kWindowsUpdateName = L"KB3033929";

// The control panel: its program, its log-on Run value ("<program>" -boot),
// the Start-menu shortcut and, when `desktopShortcutEnable` is 1, the
// desktop shortcut. Progress 70.
DWORD InstallApplication(const StepContext& context, int desktopShortcutEnable);
// The uninstaller, its Start-menu shortcut and the uninstall entry (null:
// none is written). Progress 80.
DWORD InstallUninstaller(const StepContext& context, const UninstallEntry* entry);
// The setup folder's plug-in tree into the installation folder. Always 0;
// progress 95.
DWORD InstallPluginFolder(const StepContext& context);
// One plug-in program (resource `resourceId` of type APP) into its folder of
// the plug-in tree: <plug-ins>\<name>\<name>.exe. A program without a name is
// not part of the package: nothing is written. Progress 98.
DWORD InstallPluginProgram(const StepContext& context, WORD resourceId, const std::wstring& name);

// Skins, languages, AudioConfig.cfg, the icon, the demo sound and the vendor
// library into the installation folder, then the Windows update package into
// the system folder. 0, or a code when AudioConfig.cfg or the vendor library
// is not in the installation folder afterwards. Progress 90 on success.
DWORD InstallSupportFiles(const StepContext& context);
// The manual of `language` (a language folder name the wizard listed) into
// <installation>\Manual\<language> with its Start-menu shortcut aimed at its
// first plain file. Without a language the setup folder's Manual folder is
// the manual when it holds a plain file: its whole tree goes into
// <installation>\Manual. Any other name that is not a plain folder name
// copies nothing. Always 0.
DWORD InstallUserManual(const StepContext& context, const std::wstring& language);

// The Windows update package into the system folder; the outcome is only
// logged.
DWORD CopyWindowsUpdatePackage(const StepContext& context);

// What the update step needs to know of the system.
struct WindowsUpdateInputs {
  HWND owner = nullptr;      // owner of the notice box
  bool is64Bit = false;
  int osFamily = 0;          // 4: version 6.1
  int servicePack = 0;
  std::wstring notice;       // shown before the package runs ("": no box)
};
// Runs the update package on 64-bit Windows 7 with a service pack when the
// update is missing, and waits for it without limit. 0, or
// install_code::kWindowsUpdateNotStarted when the shell does not start the package.
DWORD InstallWindowsUpdate(const StepContext& context, const WindowsUpdateInputs& inputs);
// True when the servicing store (64-bit view) has a package of the update:
// a sub-key whose name begins with "Package_for_" + name + "~", in any case.
bool IsPackageInstalled(const std::wstring& name);

} // namespace vel::setup
