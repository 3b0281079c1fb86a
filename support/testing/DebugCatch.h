#pragma once
// Runs a built program under debugcatch.exe and returns the debug strings it wrote.
#include <windows.h>

#include <string>
#include <vector>

namespace vel::testing {

struct CaughtRun {
  int exitCode = -1;                  // the program's (124 on time-out, 125 not started)
  std::vector<std::wstring> strings;  // each OutputDebugString call, as written; boxes as "[box] caption: text\n"
};

// `commandLine`: the program and its arguments as they would be typed (the
// program's path quoted when it holds blanks).
// `options`: further options of debugcatch (for instance "--times").
CaughtRun RunUnderDebugCatch(const std::wstring& commandLine, DWORD timeoutMs = 20000, bool dismissBoxes = true,
                             const std::wstring& options = L"");

// The DLLs that a run with the option "--loads" saw loaded, each as the
// path where the loader found it, in load order.
std::vector<std::wstring> LoadedDlls(const CaughtRun& run);

// The loads of `paths` whose file name is `name` (any letter case), each as
// its folder with a final backslash: where the loader took that DLL from.
std::vector<std::wstring> FoldersOf(const std::vector<std::wstring>& paths, const std::wstring& name);

} // namespace vel::testing
