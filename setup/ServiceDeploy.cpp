// The service step: the background service's program, its registration and
// the command lines with which it starts the programs.
#include "setup/InstallSequence.h"

#include "setup/InstallUtilities.h"
#include "support/LogSink.h"

namespace vel::setup {
namespace {

// The five values of one program letter: "<kind>PrivilegeExecution[OnBoot]_<letter><n>".
const wchar_t* const kCommandValueStems[5] = {L"UserPrivilegeExecution_", L"AdminPrivilegeExecution_",
                                              L"SystemPrivilegeExecution_", L"SystemPrivilegeExecutionOnBoot_",
                                              L"AdminPrivilegeExecutionOnBoot_"};

std::wstring CommandValueName(int i, wchar_t letter) {
  return kCommandValueStems[i] + std::wstring(1, letter) + std::to_wstring(i);
}

void WriteCommandLines(wchar_t letter, const std::wstring& program) {
  LogText(program);
  const std::wstring start = L"\"" + program + L"\" -servicestart";
  const std::wstring boot = L"\"" + program + L"\" -serviceboot";
  for (int i = 0; i < 5; ++i) WriteSoftwareString(kServiceCommandKey, CommandValueName(i, letter), i < 3 ? start : boot);
}

// A program that is not installed has no command lines: those of an earlier
// installation go, or the service would start the old program.
void DeleteCommandLines(wchar_t letter) {
  HKEY key = nullptr;
  const std::wstring path = std::wstring(L"SOFTWARE\\") + kServiceCommandKey;
  const LONG opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_SET_VALUE, &key);
  if (opened != ERROR_SUCCESS) {
    // No key: no command lines to delete.
    if (opened != ERROR_FILE_NOT_FOUND)
      LogFormatN(512, L"***** Stale command lines of %lc not deleted: HKLM\\%s not opened (%ld) *****\n", letter,
                 path.c_str(), opened);
    return;
  }
  for (int i = 0; i < 5; ++i) {
    const std::wstring name = CommandValueName(i, letter);
    const LONG status = RegDeleteValueW(key, name.c_str());
    if (status == ERROR_SUCCESS) LogFormatN(512, L"##### Stale command line %s deleted #####\n", name.c_str());
    else if (status != ERROR_FILE_NOT_FOUND)
      LogFormatN(512, L"***** Stale command line %s not deleted (%ld) *****\n", name.c_str(), status);
  }
  RegCloseKey(key);
}

// What the service manager says of the service, for the log only: right
// after the registration run or the start it may not show the final state
// yet, and the service starts the programs later, when they ask for it.
void LogServiceState(DWORD state, const wchar_t* when) {
  if (state == 0) LogFormatN(256, L"##### Service %s after %s: not listed #####\n", kServiceName, when);
  else LogFormatN(256, L"##### Service %s after %s: state %lu #####\n", kServiceName, when, state);
}

} // namespace

InstallErrorCode InstallSequence::Install_Service() {
  using namespace install_code;
  const installer::AudioConfigInfo& config = Config();
  Seams().controlService(kServiceName, 1);
  Seams().broadcastExit();
  PostProgress(30);

  // On 64-bit Windows the x64 program goes into the real System32 and is
  // started from there.
  const bool is64 = Inputs().is64Bit;
  DWORD size = 0;
  const void* data =
      LoadResourceData(Inputs().payloads, is64 ? payload::kServiceX64 : payload::kServiceX86, L"Service", &size);
  if (!data) return kServiceResourceMissing;
  const std::wstring program = config.NativeSystemFolder + kServiceName + L".exe";
  if (InNativeSystemFolder([&] { return WriteBufferToFile(program, data, size); }) != 0)
    return kServiceFileNotWritten;
  PostProgress(40);

  // The program registers the service itself. Only its start needs the
  // native system folder; the wait for its end runs with redirection on.
  const HANDLE registration = InNativeSystemFolder([&] { return StartProgram(program, L" /Service"); });
  if (!registration) return kServiceRegistrationNotStarted;
  if (WaitForProgram(registration, Seams().registrationTimeoutMs) != 0) return kServiceRegistrationTimedOut;
  LogServiceState(Seams().serviceState(kServiceName), L"the registration run");

  const struct {
    wchar_t letter;
    const std::wstring& name;
    std::wstring folder;
  } programs[] = {
      {L'C', config.APPFileName, config.InstallFolderFullPath},
      {L'B', config.EffectAPPFileName,
       config.InstallFolderFullPath + config.PluginFolderName + L"\\" + config.EffectAPPFileName + L"\\"},
      {L'D', config.SoundEffectAPPFileName,
       config.InstallFolderFullPath + config.PluginFolderName + L"\\" + config.SoundEffectAPPFileName + L"\\"},
  };
  for (const auto& p : programs) {
    // A plug-in program without a name is not installed.
    if (p.letter != L'C' && p.name.empty()) DeleteCommandLines(p.letter);
    else WriteCommandLines(p.letter, p.folder + p.name + L".exe");
  }
  PostProgress(50);

  Seams().controlService(kServiceName, 0);
  LogServiceState(Seams().serviceState(kServiceName), L"the start");
  PostProgress(60);
  return kSuccess;
}

} // namespace vel::setup
