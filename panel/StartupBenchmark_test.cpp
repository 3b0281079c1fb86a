// Start-up benchmark (printed, not a pass/fail test): from process start to
// the main window's first paint, for the control panel's demo build on the
// sample skin and for a bare Win32 window, in the same run. Each program runs
// under debugcatch, which takes the time of every debug string, so the
// largest gaps of the panel's start show where its time goes. Run it
// alone with
//   wine panel_tests.exe --gtest_filter=*StartupBenchmark --gtest_also_run_disabled_tests
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "support/testing/DebugCatch.h"
#include "support/testing/TestSupport.h"

namespace {

struct TimedString {
  double ms;  // since the program was started
  std::wstring text;
};

struct TimedRun {
  double untilMarker = -1;  // ms to the string holding the marker, -1 when it never came
  std::vector<TimedString> strings;
};

// Runs `commandLine` under debugcatch, which takes the time of every debug
// string, until one holds `marker`; the program is then ended.
TimedRun RunUntil(const std::wstring& commandLine, const std::wstring& marker) {
  TimedRun run;
  const vel::testing::CaughtRun caught =
      vel::testing::RunUnderDebugCatch(commandLine, 60000, true, L"--times --until \"" + marker + L"\"");
  for (const std::wstring& line : caught.strings) {
    const size_t tab = line.find(L'\t');
    if (tab == std::wstring::npos) continue;
    TimedString s{std::wcstod(line.c_str(), nullptr), line.substr(tab + 1)};
    if (run.untilMarker < 0 && s.text.find(marker) != std::wstring::npos) run.untilMarker = s.ms;
    run.strings.push_back(std::move(s));
  }
  return run;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

}  // namespace

// The window thread's prescribed wait a line announces: "pause <ms> ms"; 0 for
// any other line, a worker's "pause <ms> ms, or until stopped" included (it
// runs beside the window thread).
static unsigned long WindowPauseMs(const std::wstring& text) {
  unsigned long ms = 0;
  if (std::swscanf(text.c_str(), L"pause %lu ms", &ms) != 1 || text.find(L"until stopped") != std::wstring::npos)
    return 0;
  return ms;
}

// The prescribed waits in a run before its marker.
static double PausedMs(const TimedRun& run) {
  double paused = 0;
  for (const TimedString& s : run.strings) {
    if (s.ms > run.untilMarker) break;
    paused += WindowPauseMs(s.text);
  }
  return paused;
}

TEST(StartupBenchmark, DISABLED_PanelAgainstABareWindow) {
  using namespace vel::testing;
  TempFolder temp;
  ScopedEnvironmentVariable appData(L"APPDATA", temp.Path().c_str());  // seeded by the first demo start
  // The demo names files for the stand-ins' journals (every call the
  // emulated device and the vendor library receive) in the prefix's user
  // environment. They are the demo's record, not the panel's work, and
  // whether they were written depended on whether the demo had been run in
  // this prefix: the panel starts here without them.
  ScopedEnvironmentVariable deviceJournal(L"VEL_EMUDEVICE_JOURNAL", nullptr);
  ScopedEnvironmentVariable libraryJournal(L"VEL_VENDORLIB_JOURNAL", nullptr);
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
  double pausedUntil = 0;  // the end of the latest wait begun so far
  for (size_t i = 0; i < median->strings.size(); ++i) {
    const TimedString& s = median->strings[i];
    // A wait's time is the wait's, not the panel's, also where another
    // thread's line comes between the "pause <ms> ms" line and the next one.
    const double before = i ? std::max(median->strings[i - 1].ms, std::min(pausedUntil, s.ms)) : 0;
    gaps.push_back({s.ms - before, i});
    if (const unsigned long paused = WindowPauseMs(s.text)) pausedUntil = std::max(pausedUntil, s.ms + paused);
  }
  std::sort(gaps.rbegin(), gaps.rend());
  std::printf("  the largest gaps of that start (pauses taken out): ms before the line, at ms, the line\n");
  for (size_t k = 0; k < gaps.size() && k < 8; ++k) {
    const TimedString& s = median->strings[gaps[k].second];
    std::wstring text = s.text.substr(0, 70);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
    std::printf("  %8.1f  %8.1f  %s\n", gaps[k].first, s.ms, ToUtf8(text).c_str());
  }
}
