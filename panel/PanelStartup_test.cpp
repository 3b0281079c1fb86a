/*
 * Tests PanelWinMain through a Harness that records each service code sent and each window step
 * instead of touching the system, while LogCapture collects the debug lines. A table of command
 * lines checks which first switch leads to a service code (193 or 196, sent to "Quorlane") and
 * which leads to the Initialize, CreateForms, Run sequence, together with the exact log. Further
 * tests check that an overlong ParamStr line is cut to 255 characters. They also check that
 * exceptions from CreateForms or Run reach ShowException while PanelWinMain still returns 0.
 */
#include "panel/PanelStartup.h"
#include "support/ExceptionBarrier.h"
#include "support/testing/TestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using vel::testing::LogCapture;
using Lines = std::vector<std::wstring>;

namespace {

const std::wstring kSelf = L"C:\\Program Files\\NRX Audio\\velpanel.exe";

// Start-up with a recording service and recording windows.
struct Harness {
  // One entry per ControlTheService call, holding the service name and code; it stays empty when
  // the windows run.
  std::vector<std::pair<std::wstring, DWORD>> sent;
  Lines windowSteps;
  Lines shown;
  // Returned by the recording ControlTheService, so a case can play an uninstalled service (2) or
  // another failure (5); the start-up only logs it.
  int serviceResult = 0;

  PanelStartupServices Services() {
    PanelStartupServices s;
    s.ControlTheService = [this](const std::wstring& name, DWORD code) {
      sent.emplace_back(name, code);
      return serviceResult;
    };
    s.Windows.Initialize = [this] { windowSteps.push_back(L"Initialize"); };
    s.Windows.CreateForms = [this] { windowSteps.push_back(L"CreateForms"); };
    s.Windows.Run = [this] { windowSteps.push_back(L"Run"); };
    s.Windows.ShowException = [this](const std::wstring& m) { shown.push_back(m); };
    return s;
  }
};

// Element 0 is always the program's path, as ParamStr(0) gives it, so Args({}) is a start without
// any switch.
Lines Args(std::initializer_list<std::wstring> rest) {
  Lines args{kSelf};
  args.insert(args.end(), rest);
  return args;
}

// Every expected log begins with this line.
const std::wstring P0 = L"ParamStr(0) = " + kSelf + L"\n";
const std::wstring kNoService = L"===== Service Control Execution no service =====\n";
const std::wstring kBoot = L"===== Service Control Execution -boot =====\n";
const Lines kWindows = {L"Initialize", L"CreateForms", L"Run"};

} // namespace

TEST(PanelStartup, CommandLinesDecideBetweenServiceCodeAndWindows) {
  struct Case {
    Lines args;
    DWORD code; // 0: no code sent, the windows run
    int serviceResult;
    Lines log;
  } cases[] = {
      {Args({}), 193, 0, {P0, kNoService, L"ControlTheService ret = 0\n"}},
      {Args({L"-boot"}), 196, 0, {P0, L"ParamStr(1) = -boot\n", L"-boot", kBoot, L"ControlTheService ret = 0\n"}},
      {Args({L"-BOOT"}), 196, 0, {P0, L"ParamStr(1) = -BOOT\n", L"-boot", kBoot, L"ControlTheService ret = 0\n"}},
      {Args({L"-servicestart"}), 0, 0, {P0, L"ParamStr(1) = -servicestart\n", L"-servicestart"}},
      {Args({L"-ServiceBoot"}), 0, 0, {P0, L"ParamStr(1) = -ServiceBoot\n", L"-serviceboot"}},
      // The first switch decides; what follows is not looked at.
      {Args({L"-servicestart", L"-boot"}), 0, 0,
       {P0, L"ParamStr(1) = -servicestart\n", L"ParamStr(2) = -boot\n", L"-servicestart"}},
      {Args({L"-boot", L"-servicestart"}), 196, 0,
       {P0, L"ParamStr(1) = -boot\n", L"ParamStr(2) = -servicestart\n", L"-boot", kBoot,
        L"ControlTheService ret = 0\n"}},
      // Other arguments are ignored, longer words and missing hyphens too.
      {Args({L"-bootx", L"boot", L"x-serviceboot"}), 193, 0,
       {P0, L"ParamStr(1) = -bootx\n", L"ParamStr(2) = boot\n", L"ParamStr(3) = x-serviceboot\n", L"-bootx",
        L"boot", L"x-serviceboot", kNoService, L"ControlTheService ret = 0\n"}},
      // The installer's last page passes the program's own path.
      {Args({kSelf}), 193, 0,
       {P0, L"ParamStr(1) = " + kSelf + L"\n", L"c:\\program files\\nrx audio\\velpanel.exe", kNoService,
        L"ControlTheService ret = 0\n"}},
      // An empty argument is written and skipped.
      {Args({L"", L"-serviceboot"}), 0, 0,
       {P0, L"ParamStr(1) = \n", L"ParamStr(2) = -serviceboot\n", L"", L"-serviceboot"}},
      // Only A-Z are lower-cased.
      {Args({L"-B\x00D6OT"}), 193, 0,
       {P0, L"ParamStr(1) = -B\x00D6OT\n", L"-b\x00D6ot", kNoService, L"ControlTheService ret = 0\n"}},
      // Service not installed: the failing result is logged and the program ends.
      {Args({}), 193, 2, {P0, kNoService, L"ControlTheService ret = 2\n"}},
      {Args({L"-Boot"}), 196, 5, {P0, L"ParamStr(1) = -Boot\n", L"-boot", kBoot, L"ControlTheService ret = 5\n"}},
  };
  // A fresh Harness and LogCapture per case keep sent codes and log lines from carrying over
  // between cases.
  for (const auto& c : cases) {
    Harness h;
    h.serviceResult = c.serviceResult;
    LogCapture log;
    EXPECT_EQ(PanelWinMain(c.args, h.Services()), 0);
    // Failures are labelled with the first argument after the program path.
    std::wstring what = c.args.size() > 1 ? c.args[1] : L"(no arguments)";
    EXPECT_EQ(log.Lines(), c.log) << what;
    // A code of 0 means nothing may be sent and all three window steps must run in order;
    // otherwise exactly one code goes to "Quorlane" and no window step runs.
    if (c.code == 0) {
      EXPECT_TRUE(h.sent.empty()) << what;
      EXPECT_EQ(h.windowSteps, kWindows) << what;
    } else {
      ASSERT_EQ(h.sent.size(), 1u) << what;
      EXPECT_EQ(h.sent[0].first, L"Quorlane");
      EXPECT_EQ(h.sent[0].second, c.code) << what;
      EXPECT_TRUE(h.windowSteps.empty()) << what;
    }
    // No case throws, so nothing is ever shown.
    EXPECT_TRUE(h.shown.empty());
  }
}

// "ParamStr(1) = " is 14 characters, so the line would be 1014 long; it stops at 255, which is the
// prefix plus 241 'A's.
TEST(PanelStartup, TooLongParamStrLineIsCutNotOverrun) {
  Harness h;
  LogCapture log;
  std::wstring longArgument(1000, L'A');
  PanelWinMain(Args({longArgument}), h.Services());
  Lines lines = log.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1].size(), 255u);
  EXPECT_EQ(lines[1], (L"ParamStr(1) = " + longArgument).substr(0, 255));
  EXPECT_EQ(lines[2], std::wstring(1000, L'a')); // the argument itself is written whole
  ASSERT_EQ(h.sent.size(), 1u);
  // None of the arguments is a switch, so the start hands over with 193.
  EXPECT_EQ(h.sent[0].second, 193u);
}

TEST(PanelStartup, ExceptionsFromFormsOrLoopAreShownAndTheProgramReturns0) {
  struct Case {
    const char* where;
    std::function<void()> fail;
    std::wstring shown;
    Lines steps;
  } cases[] = {
      {"forms, platform error", [] { throw vel::PlatformError(L"'x' is not a valid integer value"); },
       L"'x' is not a valid integer value", {L"Initialize"}},
      {"forms, other exception", [] { throw std::runtime_error("not ours"); }, L"", {L"Initialize"}},
      {"forms, not even std::exception", [] { throw 42; }, L"", {L"Initialize"}},
  };
  for (auto& c : cases) {
    Harness h;
    PanelStartupServices s = h.Services();
    // Only CreateForms is replaced, so Initialize still records and a recorded Run would prove the
    // loop ran.
    s.Windows.CreateForms = c.fail;
    EXPECT_EQ(PanelWinMain(Args({L"-servicestart"}), s), 0) << c.where;
    // A PlatformError shows its own text; any other exception, std::exception or not, shows an
    // empty message.
    EXPECT_EQ(h.shown, Lines{c.shown}) << c.where;
    EXPECT_EQ(h.windowSteps, c.steps) << c.where; // the loop does not run
  }
  Harness h;
  PanelStartupServices s = h.Services();
  // Here the forms succeed and the loop itself throws, reached through -serviceboot.
  s.Windows.Run = [] { throw vel::PlatformError(L"loop failed"); };
  EXPECT_EQ(PanelWinMain(Args({L"-serviceboot"}), s), 0);
  EXPECT_EQ(h.shown, Lines{L"loop failed"});
}
