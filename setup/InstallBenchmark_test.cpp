// How long the package steps take against a plain copy of the same bytes, in
// a fresh prefix of its own (printed, never pass/fail on speed):
//
//   scripts/fresh-prefix --kind win32 -- wine build/bin/setup_tests.exe
//       --gtest_also_run_disabled_tests --gtest_filter='InstallBenchmark.*'
//
// (one line).//
// The whole sequence runs on the sample package beside the tests; the time of
// the steps from the control panel to the voice-effect program is set
// against a loop that copies the same trees and files and writes the same
// payload bytes into an empty folder. The whole run's time is printed beside
// it with its fixed waits (pauses, service controls) listed apart.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "setup/InstallSequence.h"
#include "setup/InstallUtilities.h"
#include "setup/PackageSteps.h"
#include "standins/emudevice/EmulatedDevice.h"
#include "support/DeviceIdMgr.h"
#include "support/ServiceControl.h"
#include "support/testing/TestSupport.h"

namespace vel::setup {
namespace {

// Divides the counter tick difference by the counter frequency, which is asked again on each call.
double Seconds(LARGE_INTEGER from, LARGE_INTEGER to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

LARGE_INTEGER Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now;
}

// Times the package steps; the others run as they are.
class TimedSequence : public InstallSequence {
 public:
  using InstallSequence::InstallSequence;
  // Sum of the seven overridden steps' times; the filter driver, service and update steps are not
  // included.
  double packageSteps = 0;
  // Each timed step's name and seconds, in the order the sequence ran them; a step the sequence
  // skipped has no entry.
  std::vector<std::pair<const char*, double>> steps;

  InstallErrorCode Install_Application() override { return Timed("Install_Application", [this] { return InstallSequence::Install_Application(); }); }
  InstallErrorCode Install_Uninstaller() override { return Timed("Install_Uninstaller", [this] { return InstallSequence::Install_Uninstaller(); }); }
  InstallErrorCode Install_SupportFiles() override { return Timed("Install_SupportFiles", [this] { return InstallSequence::Install_SupportFiles(); }); }
  InstallErrorCode Install_UserManual() override { return Timed("Install_UserManual", [this] { return InstallSequence::Install_UserManual(); }); }
  InstallErrorCode Install_PluginFolder() override { return Timed("Install_PluginFolder", [this] { return InstallSequence::Install_PluginFolder(); }); }
  InstallErrorCode Install_EffectApplication() override {
    return Timed("Install_EffectApplication", [this] { return InstallSequence::Install_EffectApplication(); });
  }
  InstallErrorCode Install_SoundEffectApplication() override {
    return Timed("Install_SoundEffectApplication", [this] { return InstallSequence::Install_SoundEffectApplication(); });
  }

 private:
  template <class Step>
  InstallErrorCode Timed(const char* name, Step step) {
    const LARGE_INTEGER start = Now();
    InstallErrorCode result = step();
    steps.emplace_back(name, Seconds(start, Now()));
    packageSteps += steps.back().second;
    return result;
  }
};

// Copies `source` into `target` recursively. Both paths must end with a backslash, since names are
// appended directly. Failures are ignored: a missing source leaves only an empty target folder.
void CopyTree(const std::wstring& source, const std::wstring& target) {
  CreateDirectoryW(target.c_str(), nullptr);
  WIN32_FIND_DATAW entry;
  HANDLE listing = FindFirstFileW((source + L"*").c_str(), &entry);
  if (listing == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = entry.cFileName;
    // Without this check, the . and .. entries would make the copy recurse into the folder itself
    // or its parent.
    if (name == L"." || name == L"..") continue;
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      CopyTree(source + name + L"\\", target + name + L"\\");
    else
      CopyFileW((source + name).c_str(), (target + name).c_str(), FALSE);
  } while (FindNextFileW(listing, &entry));
  FindClose(listing);
}

// Creates or truncates the file and writes the buffer in one call; no result is checked.
void WriteBytes(const std::wstring& path, const void* data, DWORD size) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD written = 0;
  WriteFile(file, data, size, &written, nullptr);
  CloseHandle(file);
}

TEST(InstallBenchmark, DISABLED_PackageStepsAgainstAPlainCopy) {
  // The run registers a real service, so it only goes ahead when VEL_FRESH_PREFIX is set;
  // otherwise it is skipped.
  const char* fresh = std::getenv("VEL_FRESH_PREFIX");
  if (!fresh) GTEST_SKIP() << "runs in a fresh prefix (it installs a service)";
  const std::wstring bin = testing::BinFolder();
  installer::AudioConfigInfo config;
  installer::LoadAudioConfig(L"AudioConfig.cfg", bin + L"velsetup.exe", config);
  CDeviceIdMgr usbIds(DeviceIdMatchPolicy::Installer);
  usbIds.Open(bin + L"AudioConfig.cfg", L"USB_VID_PID");
  velemu::EmulatedDevice device;  // no device attached
  device.Activate();
  // The installer is mapped as data only, so its resources serve as payloads without running its
  // code. It stays loaded until the plain copy has read the same resources.
  HMODULE image = LoadLibraryExW((bin + L"velsetup.exe").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(nullptr, image);
  UninstallEntry entry;
  entry.keyPath = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\NRX47xxAudioExt";
  entry.displayIcon = config.InstallFolderFullPath + config.UninstallFileName + L".exe";
  entry.uninstallString = L"\"" + entry.displayIcon + L"\"";

  InstallInputs in;
  in.config = &config;
  in.usbIds = &usbIds;
  in.plugin = true;
  in.desktopShortcutEnable = 1;
  in.payloads = image;
  in.uninstallEntry = &entry;
  in.manualLanguage = L"English";
  // The sleep and service-control seams add their own time here, so the fixed waits can be printed
  // apart from the whole run.
  double pauses = 0, serviceControls = 0;
  InstallSeams seams;
  // Progress posts are dropped, since no window receives them.
  seams.progress = [](int) {};
  seams.sleep = [&](DWORD ms) {
    const LARGE_INTEGER start = Now();
    Sleep(ms);
    pauses += Seconds(start, Now());
  };
  seams.controlService = [&](const std::wstring& name, DWORD control) {
    const LARGE_INTEGER start = Now();
    int result = ::installer::ControlTheService(name, control);
    serviceControls += Seconds(start, Now());
    return result;
  };
  TimedSequence sequence(in, seams);
  const LARGE_INTEGER runStart = Now();
  // The sequence must complete with outcome 0 before any timing is taken as meaningful.
  ASSERT_EQ(0u, sequence.Install());
  const double whole = Seconds(runStart, Now());

  // The same bytes the plain way.
  testing::TempFolder empty;
  const LARGE_INTEGER copyStart = Now();
  const std::wstring to = empty.Path();
  // The manual's English folder goes straight into Manual\, while the other trees keep their
  // names.
  for (const wchar_t* tree : {L"Skin\\", L"Language\\", L"Plugin\\"}) CopyTree(bin + tree, to + tree);
  CopyTree(bin + L"Manual\\English\\", to + L"Manual\\");
  for (const wchar_t* file : {L"AudioConfig.cfg", L"AudioPanel.ico", L"bee.wav", L"DLLNX_UsbAudio47xx_x32.dll"})
    CopyFileW((bin + file).c_str(), (to + file).c_str(), FALSE);
  // Each payload is named by resource id and type as LoadResourceData takes them; a resource that
  // is missing is skipped rather than failing the run.
  const struct {
    WORD id;
    const wchar_t* type;
    const wchar_t* name;
  } payloads[] = {{payload::kControlPanel, L"APP", L"velpanel.exe"},
                  {payload::kUninstaller, L"UNINSTALL", L"veluninst.exe"},
                  {payload::kWindowsUpdate, L"WINDOWPATCH", L"update.msu"},
                  {payload::kEffectSwitcher, L"APP", L"Plugin\\veleffect\\veleffect.exe"},
                  {payload::kVoiceEffect, L"APP", L"Plugin\\velvoice\\velvoice.exe"}};
  for (const auto& p : payloads) {
    DWORD size = 0;
    const void* data = LoadResourceData(image, p.id, p.type, &size);
    if (data) WriteBytes(to + p.name, data, size);
  }
  // The plain time includes loading the resources, just as the package steps do.
  const double plain = Seconds(copyStart, Now());
  FreeLibrary(image);

  std::printf("package steps (control panel to voice-effect program): %.3f s\n", sequence.packageSteps);
  for (const auto& [name, seconds] : sequence.steps) std::printf("  %-32s %.3f s\n", name, seconds);
  std::printf("plain copy of the same files and payload bytes:        %.3f s\n", plain);
  // Package time over plain time: for example, 0.65 s against 0.50 s prints 1.30. A zero plain
  // time prints 0.00 instead of dividing by zero.
  std::printf("ratio: %.2f (goal: at most 1.3)\n", plain > 0 ? sequence.packageSteps / plain : 0.0);
  std::printf("whole run: %.3f s, of which fixed waits: pauses %.3f s, service controls %.3f s "
              "(and 0.500 s before the finish page, outside the run)\n",
              whole, pauses, serviceControls);
}

} // namespace
} // namespace vel::setup
