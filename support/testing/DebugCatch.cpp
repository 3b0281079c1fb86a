#include "support/testing/DebugCatch.h"

#include "support/testing/StandInService.h"
#include "support/testing/TestSupport.h"

namespace vel::testing {

CaughtRun RunUnderDebugCatch(const std::wstring& commandLine, DWORD timeoutMs, bool dismissBoxes,
                             const std::wstring& options) {
  TempFolder temp;
  std::wstring out = temp.File(L"strings.bin");
  std::wstring command = L"\"" + BinFolder() + L"debugcatch.exe\" --quiet --timeout " + std::to_wstring(timeoutMs) +
                         L" --out \"" + out + L"\"" + (dismissBoxes ? L" --dismiss-boxes" : L"") + (options.empty() ? L"" : L" " + options) + L" -- " +
                         commandLine;
  CaughtRun run;
  run.exitCode = RunAndWait(command, timeoutMs + 15000);
  std::string bytes = ReadFileBytes(out);
  size_t start = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\0') {
      run.strings.push_back(FromUtf8(bytes.substr(start, i - start)));
      start = i + 1;
    }
  }
  return run;
}

std::vector<std::wstring> LoadedDlls(const CaughtRun& run) {
  const std::wstring marker = L"[load] ";
  std::vector<std::wstring> paths;
  for (const std::wstring& s : run.strings) {
    if (s.rfind(marker, 0) != 0) continue;
    std::wstring path = s.substr(marker.size());
    while (!path.empty() && (path.back() == L'\n' || path.back() == L'\r')) path.pop_back();
    paths.push_back(path);
  }
  return paths;
}

std::vector<std::wstring> FoldersOf(const std::vector<std::wstring>& paths, const std::wstring& name) {
  std::vector<std::wstring> folders;
  for (const std::wstring& path : paths) {
    const size_t slash = path.find_last_of(L"\\/");
    const std::wstring file = slash == std::wstring::npos ? path : path.substr(slash + 1);
    if (_wcsicmp(file.c_str(), name.c_str()) == 0)
      folders.push_back(slash == std::wstring::npos ? L"" : path.substr(0, slash + 1));
  }
  return folders;
}

} // namespace vel::testing
