// DLLs bound on first use, through the probe built as the programs are
// (support/delayload): each comes from the system folder, never from beside
// the program; a DLL or function that cannot be bound is logged and shown
// before the program ends, where the binding's exception would end it
// without a word; DirectSound's class objects come from the system folder's
// dsound.dll too. debugcatch runs the probe, answers its box and names each
// DLL it loads.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "support/testing/DebugCatch.h"
#include "support/testing/TestSupport.h"

namespace {

using vel::testing::BinFolder;
using vel::testing::CaughtRun;
using vel::testing::ToUtf8;

std::wstring SystemFolder() {
  wchar_t path[MAX_PATH] = {};
  GetSystemDirectoryW(path, MAX_PATH);
  return std::wstring(path) + L"\\";
}

std::wstring Joined(const std::vector<std::wstring>& strings) {
  std::wstring all;
  for (const std::wstring& s : strings) all += s;
  return all;
}

struct FailedBinding {
  const wchar_t* mode;
  const wchar_t* logLine;
  const wchar_t* box;
  DWORD exitCode;  // the binding's exception code, as the program's end shows it
};

TEST(DelayLoadFailure, IsLoggedAndShownBeforeTheProgramEnds) {
  const FailedBinding rows[] = {
      {L"missing-function", L"***** Cannot find VelNoSuchFunction in VERSION.DLL (error 127) *****\n",
       L"[box] Error: The function VelNoSuchFunction was not found in the system library VERSION.DLL (error 127). "
       L"The program cannot go on and ends.\n",
       0xC06D007F},
      {L"missing-dll",
       L"***** Cannot load VELMISSING.DLL from the system folder for VelMissingDllFunction (error 126) *****\n",
       L"[box] Error: The system library VELMISSING.DLL could not be loaded from the system folder (error 126). "
       L"The program cannot go on and ends.\n",
       0xC06D007E},
  };
  for (const FailedBinding& row : rows) {
    SCOPED_TRACE(ToUtf8(row.mode));
    const CaughtRun run =
        vel::testing::RunUnderDebugCatch(L"\"" + BinFolder() + L"delayload_probe.exe\" " + row.mode, 20000);
    EXPECT_EQ(static_cast<int>(row.exitCode), run.exitCode) << "1: the call returned";
    EXPECT_EQ((std::vector<std::wstring>{row.logLine, row.box}), run.strings) << ToUtf8(Joined(run.strings));
  }
}

// The failure's message box runs a loop of its own, where a timer of the
// program may call the same unbound function again on the reporting thread:
// the program ends then, with the first failure's code. The box is left open
// here, so only that second failure can end the probe.
TEST(DelayLoadFailure, AgainWhileReportingEndsTheProgram) {
  const ULONGLONG started = GetTickCount64();
  const CaughtRun run = vel::testing::RunUnderDebugCatch(
      L"\"" + BinFolder() + L"delayload_probe.exe\" missing-function-again", 20000, false);
  EXPECT_EQ(static_cast<int>(0xC06D007F), run.exitCode) << "124: still running after 20 s";
  EXPECT_LT(GetTickCount64() - started, 15000u);
  EXPECT_EQ((std::vector<std::wstring>{L"***** Cannot find VelNoSuchFunction in VERSION.DLL (error 127) *****\n"}),
            run.strings)
      << ToUtf8(Joined(run.strings));
}

// A copy of the probe with DLLs of the given names planted beside it (a
// downloads folder), run with `mode`: every load of those names, each of
// which must have been loaded, came from the system folder.
void ExpectLoadedFromTheSystemFolderOnly(const wchar_t* mode, const std::vector<std::wstring>& planted) {
  vel::testing::TempFolder folder;
  ASSERT_TRUE(CopyFileW((BinFolder() + L"delayload_probe.exe").c_str(), folder.File(L"delayload_probe.exe").c_str(),
                        FALSE));
  for (const std::wstring& dll : planted)
    ASSERT_TRUE(CopyFileW((BinFolder() + L"velplanted.dll").c_str(), folder.File(dll).c_str(), FALSE));
  const CaughtRun run = vel::testing::RunUnderDebugCatch(
      L"\"" + folder.File(L"delayload_probe.exe") + L"\" " + mode, 20000, true, L"--loads");
  EXPECT_EQ(0, run.exitCode) << "3: no class factory";
  const std::vector<std::wstring> loads = vel::testing::LoadedDlls(run);
  for (const std::wstring& dll : planted) {
    SCOPED_TRACE(ToUtf8(dll));
    const std::vector<std::wstring> folders = vel::testing::FoldersOf(loads, dll);
    EXPECT_FALSE(folders.empty()) << ToUtf8(Joined(run.strings));
    for (const std::wstring& from : folders)
      EXPECT_EQ(0, _wcsicmp(from.c_str(), SystemFolder().c_str())) << ToUtf8(from);
  }
}

// Every DLL that the programs bind on first use, but version.dll: under Wine
// its own user32.dll imports version.dll, so Wine loads it at the start, from
// beside the program first, before any code of the program runs (Windows
// does not).
TEST(DelayLoadHook, BindsEachDllFromTheSystemFolder) {
  ExpectLoadedFromTheSystemFolderOnly(
      L"bind", {L"comctl32.dll", L"comdlg32.dll", L"dsound.dll", L"hid.dll", L"msimg32.dll", L"winmm.dll"});
}

// The device table takes DirectSound's class objects from the system
// folder's dsound.dll, also when nothing has bound it yet.
TEST(DelayLoadDeviceApi, TakesDirectSoundFromTheSystemFolder) {
  ExpectLoadedFromTheSystemFolderOnly(L"dsound", {L"dsound.dll"});
}

}  // namespace
