// The demo build's start on the sample package (its default skin holds the
// LED page, the emulated device is ready): the start sends the LED step and
// the palette to the stand-in vendor library, and the window's end switches
// the LED off; the library's journal file shows it.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "panel/PanelDemo_testing.h"

namespace {

using namespace vel::testing;
using vel::panel::testing_demo::DemoRun;
using vel::panel::testing_demo::DemoUser;

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find("SetRGB") != std::string::npos) lines.push_back(line.substr(line.find(' ') + 1));
    start = end + 1;
  }
  return lines;
}

TEST(LEDDemo, StartSendsThePaletteAndTheEndTurnsTheLEDOff) {
  DemoUser user;
  ScopedEnvironmentVariable journal(L"VEL_VENDORLIB_JOURNAL", user.temp.File(L"vendorlib.txt").c_str());
  DemoRun run(60000);
  HWND mainWindow = DemoRun::WaitForMainWindow(30000);
  EXPECT_NE(mainWindow, nullptr);
  if (mainWindow) PostMessageW(mainWindow, WM_CLOSE, 0, 0);
  const CaughtRun& demo = run.Join();
  EXPECT_EQ(demo.exitCode, 0);
  const std::vector<std::string> calls = LinesOf(ReadFileBytes(user.temp.File(L"vendorlib.txt")));
  ASSERT_GE(calls.size(), 9u);
  EXPECT_EQ(calls.front().rfind("DLLNX_SetRGB_Step(58, 7, 50)", 0), 0u) << calls.front();
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const std::string& c) { return c.rfind("DLLNX_SetRGB_Color(58, 1, ", 0) == 0; }),
            7);
  EXPECT_EQ(calls.back().rfind("DLLNX_SetRGB_Mode(58, 0, 1, 1, 50)", 0), 0u) << calls.back();
  EXPECT_TRUE(std::any_of(demo.strings.begin(), demo.strings.end(),
                          [](const std::wstring& s) { return s.find(L"m_bInitMultiColorLED == TRUE") == 0; }));
}

}  // namespace
