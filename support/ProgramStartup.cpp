#include "support/ProgramStartup.h"

#include "support/CommandLine.h"
#include "support/ExceptionBarrier.h"
#include "support/LogSink.h"

namespace vel {
namespace {

const wchar_t kServiceName[] = L"Quorlane";

int SignalService(const StartupServices& services, const wchar_t* banner, DWORD code) {
  LogText(banner);
  int result = services.ControlTheService ? services.ControlTheService(kServiceName, code) : 2;
  LogFormat(L"ControlTheService ret = %d\n", result);
  return 0;
}

void Show(const WindowsRunner& windows, const std::wstring& message) {
  if (windows.ShowException) windows.ShowException(message);
}

} // namespace

int RunProgramStartup(const std::vector<std::wstring>& arguments, StartupCodes codes,
                      const StartupServices& services) {
  const int count = arguments.empty() ? 0 : (int)arguments.size() - 1;
  for (int i = 0; i <= count; ++i) {
    const wchar_t* text = i < (int)arguments.size() ? arguments[i].c_str() : L"";
    LogFormat(L"ParamStr(%d) = %s\n", i, text);
  }

  bool createWindows = false;
  for (int i = 1; i <= count && !createWindows; ++i) {
    const std::wstring argument = LowerAsciiLetters(arguments[i]);
    LogText(argument);
    if (argument.empty()) continue;
    if (argument == L"-boot")
      return SignalService(services, L"===== Service Control Execution -boot =====\n", codes.boot);
    if (argument == L"-servicestart" || argument == L"-serviceboot") createWindows = true;
  }
  if (!createWindows)
    return SignalService(services, L"===== Service Control Execution no service =====\n", codes.start);

  const WindowsRunner& windows = services.Windows;
  try {
    if (windows.Initialize) windows.Initialize();
    if (windows.CreateForms) windows.CreateForms();
    if (windows.Run) windows.Run();
  } catch (const PlatformError& error) {
    Guarded([&] { Show(windows, error.Message()); });
  } catch (...) {
    Guarded([&] { Show(windows, std::wstring()); });
  }
  return 0;
}

} // namespace vel
