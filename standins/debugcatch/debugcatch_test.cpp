/*
 * Runs the probe under debugcatch and checks what debugcatch collects: the probe's debug strings
 * in order, its exit code, dismissed message boxes, the time-out, time stamps with an end marker,
 * and the loaded DLLs. Most tests go through RunUnderDebugCatch and read its strings and exit
 * code. One test instead captures debugcatch's own standard output through an inherited file
 * handle.
 */
#include "support/testing/DebugCatch.h"
#include "support/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <cwchar>

using vel::testing::BinFolder;
using vel::testing::RunUnderDebugCatch;
using Strings = std::vector<std::wstring>;

namespace {
// Quotes the probe's path so a bin folder with spaces stays one argument. The args follow
// unquoted; for example L"3 box" means exit code 3 and one message box.
std::wstring Probe(const std::wstring& args) { return L"\"" + BinFolder() + L"debugcatch_probe.exe\" " + args; }

// What debugcatch prints on its standard output for `args`.
std::string PrintedOutput(const std::wstring& args) {
  vel::testing::TempFolder tmp;
  const std::wstring file = tmp.File(L"stdout.txt");
  // The handle must be inheritable and CreateProcessW's inherit flag TRUE, or the child's standard
  // output and error would not reach the file.
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  if (out == INVALID_HANDLE_VALUE) return "<no output file>";
  STARTUPINFOW si{sizeof si};
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdOutput = out;
  si.hStdError = out;
  PROCESS_INFORMATION pi{};
  std::wstring line = L"\"" + BinFolder() + L"debugcatch.exe\" --dismiss-boxes " + args;
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
    // Waits at most 30 seconds; if debugcatch is still running then, the file is read as it
    // stands.
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  }
  CloseHandle(out);
  return vel::testing::ReadFileBytes(file);
}
} // namespace

TEST(DebugCatch, CollectsWideAndNarrowStringsAndReturnsTheExitCode) {
  auto run = RunUnderDebugCatch(Probe(L"7"));
  EXPECT_EQ(run.exitCode, 7);
  EXPECT_EQ(run.strings, (Strings{L"wide line \x00E9\n", L"narrow line\n", L"no line end"}));
}

TEST(DebugCatch, PrintsEachStringOnALineOfItsOwn) {
  std::string printed = PrintedOutput(Probe(L"0"));
  std::erase(printed, '\r');  // standard output is text: line ends as the console has them
  EXPECT_EQ(printed, "wide line \xC3\xA9\nnarrow line\nno line end\n");
}

TEST(DebugCatch, DismissesMessageBoxesAndRecordsThem) {
  auto run = RunUnderDebugCatch(Probe(L"3 box"));
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.strings, (Strings{L"wide line \x00E9\n", L"narrow line\n", L"no line end",
                                  L"[box] Probe: Something to confirm\n", L"after box 1\n"}));
}

TEST(DebugCatch, EndsAProgramThatOutlivesTheTimeout) {
  auto run = RunUnderDebugCatch(Probe(L"0 hang"), 1500);
  EXPECT_EQ(run.exitCode, 124);
  EXPECT_EQ(run.strings.size(), 3u);
}

TEST(DebugCatch, TimesTheStringsAndEndsTheProgramAtAMarker) {
  // The 20-second time-out is far above the probe's run, so exit code 0 shows the marker ended it;
  // with --until narrow the test expects only the first two strings.
  auto run = RunUnderDebugCatch(Probe(L"0 hang"), 20000, true, L"--times --until narrow");
  EXPECT_EQ(run.exitCode, 0) << "ended at the marker, not by the time-out";
  ASSERT_EQ(run.strings.size(), 2u);
  double previous = 0;
  for (const std::wstring& s : run.strings) {
    const size_t tab = s.find(L'\t');
    ASSERT_NE(tab, std::wstring::npos);
    // wcstod stops at the tab, so ms is the time stamp in front of it; the stamps must not
    // decrease from one string to the next.
    const double ms = std::wcstod(s.c_str(), nullptr);
    EXPECT_GE(ms, previous);
    previous = ms;
  }
  EXPECT_EQ(run.strings[1].substr(run.strings[1].find(L'\t') + 1), L"narrow line\n");
}

// Each DLL the program loads, with the path the loader found it at: the
// probe imports shell32.dll from the system folder.
TEST(DebugCatch, RecordsTheLoadedDllsWithTheirPaths) {
  wchar_t system[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  const std::wstring shell32 = std::wstring(system) + L"\\shell32.dll";
  auto run = RunUnderDebugCatch(Probe(L"0"), 20000, true, L"--loads");
  EXPECT_EQ(run.exitCode, 0);
  bool found = false;
  size_t loads = 0;
  for (const std::wstring& s : run.strings) {
    // rfind at position 0 is a prefix test, so only [load] lines are counted, and each is compared
    // case-insensitively with the system folder's shell32 path.
    if (s.rfind(L"[load] ", 0) != 0) continue;
    ++loads;
    found = found || _wcsicmp(s.c_str(), (L"[load] " + shell32 + L"\n").c_str()) == 0;
  }
  EXPECT_TRUE(found) << vel::testing::ToUtf8(shell32);
  EXPECT_EQ(run.strings.size() - loads, 3u);  // the probe's own strings as before
}
