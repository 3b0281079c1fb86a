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

} // namespace vel::testing
