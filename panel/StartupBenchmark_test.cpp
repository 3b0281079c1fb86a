// Start-up benchmark (printed, not a pass/fail test): from process start to
// the main window's first paint, for the control panel's demo build on the
// sample skin and for a bare Win32 window, in the same run. Each program runs
// with this test as its debugger, which takes the time of every debug string,
// so the largest gaps of the panel's start show where its time goes. Run it
// alone with
//   wine panel_tests.exe --gtest_filter=*StartupBenchmark --gtest_also_run_disabled_tests
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "support/testing/TestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;

struct TimedString {
  double ms;  // since CreateProcess was called
  std::wstring text;
};

struct TimedRun {
  double untilMarker = -1;  // ms to the string holding the marker, -1 when it never came
  std::vector<TimedString> strings;
};

std::wstring ReadDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
  const SIZE_T units = info.nDebugStringLength;
  if (units == 0) return {};
  if (info.fUnicode) {
    std::wstring text(units, L'\0');
    SIZE_T got = 0;
    ReadProcessMemory(process, info.lpDebugStringData, text.data(), units * sizeof(wchar_t), &got);
    text.resize(got / sizeof(wchar_t));
    return text.c_str();
  }
  std::string text(units, '\0');
  SIZE_T got = 0;
  ReadProcessMemory(process, info.lpDebugStringData, text.data(), units, &got);
  text.resize(got);
  return std::wstring(text.begin(), text.end()).c_str();
}

// Starts `commandLine` as its debugger and collects its debug strings with
// their times until one holds `marker`; the program is then ended.
TimedRun RunUntil(const std::wstring& commandLine, const wchar_t* marker, DWORD timeoutMs = 60000) {
  TimedRun run;
  STARTUPINFOW si{sizeof si};
  PROCESS_INFORMATION pi{};
  std::wstring line = commandLine;
  const Clock::time_point start = Clock::now();
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr, nullptr, &si,
                      &pi))
    return run;
  bool ended = false;
  while (!ended) {
    DEBUG_EVENT event{};
    if (!WaitForDebugEvent(&event, timeoutMs)) {
      TerminateProcess(pi.hProcess, 124);
      timeoutMs = 5000;
      continue;
    }
    DWORD status = DBG_CONTINUE;
    switch (event.dwDebugEventCode) {
      case CREATE_PROCESS_DEBUG_EVENT:
        if (event.u.CreateProcessInfo.hFile) CloseHandle(event.u.CreateProcessInfo.hFile);
        break;
      case LOAD_DLL_DEBUG_EVENT:
        if (event.u.LoadDll.hFile) CloseHandle(event.u.LoadDll.hFile);
        break;
      case OUTPUT_DEBUG_STRING_EVENT: {
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        std::wstring text = ReadDebugString(pi.hProcess, event.u.DebugString);
        if (run.untilMarker < 0 && text.find(marker) != std::wstring::npos) {
          run.untilMarker = ms;
          TerminateProcess(pi.hProcess, 0);
        }
        run.strings.push_back({ms, std::move(text)});
        break;
      }
      case EXCEPTION_DEBUG_EVENT:
        if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT) status = DBG_EXCEPTION_NOT_HANDLED;
        break;
      case EXIT_PROCESS_DEBUG_EVENT:
        ended = true;
        break;
      default:
        break;
    }
    ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
  }
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

// The prescribed waits in a run before its marker: the "pause <ms> ms" lines.
double PausedMs(const TimedRun& run) {
  double paused = 0;
  for (const TimedString& s : run.strings) {
    if (s.ms > run.untilMarker) break;
    unsigned long ms = 0;
    if (std::swscanf(s.text.c_str(), L"pause %lu ms", &ms) == 1) paused += ms;
  }
  return paused;
}

TEST(StartupBenchmark, DISABLED_PanelAgainstABareWindow) {
  using namespace vel::testing;
  TempFolder temp;
  ScopedEnvironmentVariable appData(L"APPDATA", temp.Path().c_str());  // seeded by the first demo start
  const std::wstring panel = L"\"" + BinFolder() + L"velpanel-demo.exe\" -servicestart";
  const std::wstring bare = L"\"" + BinFolder() + L"bare_window.exe\"";
  RunUntil(panel, L"TAudioMainForm: first paint");  // seeds the per-user files; not counted

  // The two programs take turns, so both meet the same load.
  constexpr int kRuns = 5;
  std::vector<TimedRun> panelRuns;
  std::vector<double> panelTimes, bareTimes, waits;
  for (int i = 0; i < kRuns; ++i) {
    TimedRun b = RunUntil(bare, L"bare window: first paint");
    TimedRun p = RunUntil(panel, L"TAudioMainForm: first paint");
    ASSERT_GE(b.untilMarker, 0) << "the bare window did not paint";
    ASSERT_GE(p.untilMarker, 0) << "the panel did not paint";
    bareTimes.push_back(b.untilMarker);
    panelTimes.push_back(p.untilMarker);
    waits.push_back(PausedMs(p));
    panelRuns.push_back(std::move(p));
  }
  const double p = Median(panelTimes), b = Median(bareTimes), w = Median(waits);
  std::printf("start-up to the first paint (median of %d): panel %.1f ms, bare window %.1f ms, ratio %.2f\n", kRuns,
              p, b, p / b);
  std::printf("  prescribed waits in the panel's start %.1f ms; without them %.1f ms, ratio %.2f (goal <= 3)\n", w,
              p - w, (p - w) / b);

  // Where the panel's time goes: the largest gaps between the debug strings
  // of its median run.
  const TimedRun* median = &panelRuns.front();
  for (const TimedRun& r : panelRuns)
    if (r.untilMarker == p) median = &r;
  std::vector<std::pair<double, size_t>> gaps;
  for (size_t i = 0; i < median->strings.size(); ++i) {
    const double before = i ? median->strings[i - 1].ms : 0;
    gaps.push_back({median->strings[i].ms - before, i});
  }
  std::sort(gaps.rbegin(), gaps.rend());
  std::printf("  the largest gaps of that start: ms before the line, at ms, the line\n");
  for (size_t k = 0; k < gaps.size() && k < 8; ++k) {
    const TimedString& s = median->strings[gaps[k].second];
    std::wstring text = s.text.substr(0, 70);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    std::printf("  %8.1f  %8.1f  %s\n", gaps[k].first, s.ms, ToUtf8(text).c_str());
  }
}
