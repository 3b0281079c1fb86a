// The payloads of the built velsetup.exe: each resource equals the file it
// was made from, and the stand-ins are images for the right machine.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "setup/InstallUtilities.h"
#include "support/ServiceControl.h"
#include "support/testing/DebugCatch.h"
#include "support/testing/StandInService.h"
#include "support/testing/TestSupport.h"

namespace vel {
namespace {

using testing::BinFolder;
using testing::ReadFileBytes;
using testing::ToUtf8;

TEST(SetupPayload, EachResourceEqualsItsSourceFile) {
  HMODULE setup = LoadLibraryExW((BinFolder() + L"velsetup.exe").c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(setup, nullptr) << GetLastError();
  struct Payload {
    const wchar_t* type;
    WORD id;
    std::wstring source;
  } payloads[] = {
      {L"DRIVER", payload::kDriverX86, BinFolder() + L"Kelvad.sys"},
      {L"DRIVER", payload::kDriverX64, BinFolder() + L"x64\\Kelvad.sys"},
      {L"Service", payload::kServiceX86, BinFolder() + L"Quorlane.exe"},
      {L"Service", payload::kServiceX64, BinFolder() + L"x64\\Quorlane.exe"},
      {L"APP", payload::kControlPanel, BinFolder() + L"velpanel.exe"},
      {L"UNINSTALL", payload::kUninstaller, BinFolder() + L"veluninst.exe"},
      {L"WindowPatch", payload::kWindowsUpdate, testing::SourceFolder() + L"standins\\msuhandler\\update-package.dat"},
      {L"APP", payload::kEffectSwitcher, BinFolder() + L"veleffect.exe"},
      {L"APP", payload::kVoiceEffect, BinFolder() + L"velvoice.exe"},
  };
  for (const Payload& p : payloads) {
    SCOPED_TRACE(ToUtf8(p.type) + " " + std::to_string(p.id));
    const std::string expected = ReadFileBytes(p.source);
    ASSERT_FALSE(expected.empty()) << ToUtf8(p.source);
    HRSRC info = FindResourceW(setup, MAKEINTRESOURCEW(p.id), p.type);
    ASSERT_NE(info, nullptr);
    HGLOBAL data = LoadResource(setup, info);
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(std::string(static_cast<const char*>(LockResource(data)), SizeofResource(setup, info)) == expected)
        << "differs from " << ToUtf8(p.source);
  }
  FreeLibrary(setup);
}

struct ImageKind {
  WORD machine = 0;
  WORD subsystem = 0;
};

ImageKind ReadImageKind(const std::wstring& path) {
  const std::string bytes = ReadFileBytes(path);
  ImageKind kind;
  if (bytes.size() < sizeof(IMAGE_DOS_HEADER)) return kind;
  auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
  if (dos->e_magic != IMAGE_DOS_SIGNATURE || dos->e_lfanew <= 0 ||
      bytes.size() < (size_t)dos->e_lfanew + sizeof(IMAGE_NT_HEADERS64))
    return kind;
  auto nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(bytes.data() + dos->e_lfanew);
  if (nt->Signature != IMAGE_NT_SIGNATURE) return kind;
  kind.machine = nt->FileHeader.Machine;
  // The subsystem sits at the same place in both optional header formats.
  kind.subsystem = nt->OptionalHeader.Subsystem;
  return kind;
}

TEST(SetupPayload, StandInsAreImagesForTheirMachine) {
  struct Case {
    const wchar_t* file;
    WORD machine;
    WORD subsystem;
  } cases[] = {
      {L"Kelvad.sys", IMAGE_FILE_MACHINE_I386, IMAGE_SUBSYSTEM_NATIVE},
      {L"x64\\Kelvad.sys", IMAGE_FILE_MACHINE_AMD64, IMAGE_SUBSYSTEM_NATIVE},
      {L"Quorlane.exe", IMAGE_FILE_MACHINE_I386, IMAGE_SUBSYSTEM_WINDOWS_CUI},
      {L"x64\\Quorlane.exe", IMAGE_FILE_MACHINE_AMD64, IMAGE_SUBSYSTEM_WINDOWS_CUI},
      {L"veluninst.exe", IMAGE_FILE_MACHINE_I386, IMAGE_SUBSYSTEM_WINDOWS_GUI},
      {L"velvoice.exe", IMAGE_FILE_MACHINE_I386, IMAGE_SUBSYSTEM_WINDOWS_GUI},
      {L"velsetup.exe", IMAGE_FILE_MACHINE_I386, IMAGE_SUBSYSTEM_WINDOWS_GUI},
  };
  for (const Case& c : cases) {
    ImageKind kind = ReadImageKind(BinFolder() + c.file);
    EXPECT_EQ(kind.machine, c.machine) << ToUtf8(c.file);
    EXPECT_EQ(kind.subsystem, c.subsystem) << ToUtf8(c.file);
  }
}

TEST(SetupPayload, SmallStandInProgramsLogTheirStart) {
  for (const wchar_t* program : {L"veluninst", L"velvoice"}) {
    testing::CaughtRun run =
        testing::RunUnderDebugCatch(L"\"" + BinFolder() + program + L".exe\" /quiet");
    EXPECT_EQ(run.exitCode, 0) << ToUtf8(program);
    ASSERT_EQ(run.strings.size(), 1u) << ToUtf8(program);
    EXPECT_EQ(run.strings[0].rfind(std::wstring(L"==> ") + program + L" started: ", 0), 0u) << ToUtf8(run.strings[0]);
    EXPECT_NE(run.strings[0].find(L"/quiet"), std::wstring::npos);
  }
}

// The 64-bit service reads the command lines that the 32-bit installer writes
// (both in the 32-bit view). Runs in a fresh WoW64 prefix (skipped elsewhere).
TEST(PayloadWow64, X64ServiceStartsTheCommandLineTheInstallerWrote) {
  BOOL wow64 = FALSE;
  if (!IsWow64Process(GetCurrentProcess(), &wow64) || !wow64) GTEST_SKIP() << "not a 32-bit process on 64-bit Windows";
  testing::TempFolder temp;
  const std::wstring key = L"VelTest Service " + std::to_wstring(GetCurrentProcessId());
  const std::wstring command = L"\"" + BinFolder() + L"velvoice.exe\" -servicestart";
  ASSERT_EQ(WriteSoftwareString(key, L"UserPrivilegeExecution_C0", command), 0);

  {
    testing::StandInService service(L"QuorlaneX64Test", temp.File(L"service.log"), L"normal", key,
                                    L"x64\\Quorlane.exe");
    ASSERT_TRUE(service.Registered());
    ASSERT_TRUE(service.StartAndWait());
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, service.ProcessId());
    ASSERT_NE(process, nullptr);
    BOOL serviceWow64 = TRUE;
    EXPECT_TRUE(IsWow64Process(process, &serviceWow64));
    EXPECT_FALSE(serviceWow64) << "the service runs as a 64-bit process";
    CloseHandle(process);

    EXPECT_EQ(installer::ControlTheService(L"QuorlaneX64Test", SERVICE_CODE_PANEL_START), 0);
    std::wstring line = service.WaitForLogLine(L"start ");
    EXPECT_NE(line.find(L"UserPrivilegeExecution_C0 " + command), std::wstring::npos) << ToUtf8(line);
  }
  HKEY software = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &software) == ERROR_SUCCESS) {
    RegDeleteTreeW(software, key.c_str());
    RegCloseKey(software);
  }
}

} // namespace
} // namespace vel
