// The service step: the background service's program, its registration and
// the command lines with which it starts the programs.
#include "setup/InstallSequence.h"

#include "setup/InstallUtilities.h"
#include "support/LogSink.h"
#include "support/Wow64Redirection.h"

namespace vel::setup {
namespace {

// The five values of one program letter: "<kind>PrivilegeExecution[OnBoot]_<letter><n>".
void WriteCommandLines(wchar_t letter, const std::wstring& program) {
  LogText(program);
  const std::wstring start = L"\"" + program + L"\" -servicestart";
  const std::wstring boot = L"\"" + program + L"\" -serviceboot";
  struct Value {
    const wchar_t* name;
    const std::wstring* data;
  } values[] = {
      {L"UserPrivilegeExecution_", &start},          {L"AdminPrivilegeExecution_", &start},
      {L"SystemPrivilegeExecution_", &start},        {L"SystemPrivilegeExecutionOnBoot_", &boot},
      {L"AdminPrivilegeExecutionOnBoot_", &boot},
  };
  for (int i = 0; i < 5; ++i)
    WriteSoftwareString(kServiceCommandKey, values[i].name + std::wstring(1, letter) + std::to_wstring(i),
                        *values[i].data);
}

} // namespace

InstallErrorCode InstallSequence::Install_Service() {
  using namespace install_code;
  const installer::AudioConfigInfo& config = Config();
  Seams().controlService(kServiceName, 1);
  Seams().broadcastExit();
  PostProgress(30);

  PVOID redirection = nullptr;
  const bool is64 = Inputs().is64Bit;
  if (is64) DisableWow64Redirection(&redirection);
  auto done = [&](InstallErrorCode code) {
    if (is64) RevertWow64Redirection(redirection);
    return code;
  };

  DWORD size = 0;
  const void* data =
      LoadResourceData(Inputs().payloads, is64 ? payload::kServiceX64 : payload::kServiceX86, L"Service", &size);
  if (!data) return done(kServiceResourceMissing);
  const std::wstring program = config.NativeSystemFolder + kServiceName + L".exe";
  if (WriteBufferToFile(program, data, size) != 0) return done(kServiceFileNotWritten);
  PostProgress(40);

  // The program registers the service itself.
  std::wstring command = program + L" /Service";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, HIGH_PRIORITY_CLASS, nullptr, nullptr,
                      &startup, &process))
    return done(kServiceRegistrationNotStarted);
  DWORD wait = WaitForSingleObject(process.hThread, 100000);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  if (wait != WAIT_OBJECT_0) return done(kServiceRegistrationTimedOut);
  if (Seams().serviceState(kServiceName) == 0) {
    LogText(L"***** the service is not registered after its registration run *****\n");
    return done(kServiceNotRegistered);
  }

  WriteCommandLines(L'C', config.InstallFolderFullPath + config.APPFileName + L".exe");
  // A plug-in program without a name is not installed: no command line for it.
  if (!config.EffectAPPFileName.empty())
    WriteCommandLines(L'B', config.InstallFolderFullPath + config.PluginFolderName + L"\\" +
                                config.EffectAPPFileName + L"\\" + config.EffectAPPFileName + L".exe");
  if (!config.SoundEffectAPPFileName.empty())
    WriteCommandLines(L'D', config.InstallFolderFullPath + config.PluginFolderName + L"\\" +
                                config.SoundEffectAPPFileName + L"\\" + config.SoundEffectAPPFileName + L".exe");
  done(kSuccess);
  PostProgress(50);

  Seams().controlService(kServiceName, 0);
  if (Seams().serviceState(kServiceName) != SERVICE_RUNNING) {
    LogText(L"***** the service does not run after its start *****\n");
    return kServiceNotRunning;
  }
  PostProgress(60);
  return kSuccess;
}

} // namespace vel::setup
