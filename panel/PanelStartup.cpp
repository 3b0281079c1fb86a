#include "panel/PanelStartup.h"

#include "support/CommandLine.h"
#include "support/ExceptionBarrier.h"
#include "support/LogSink.h"
#include "support/ServiceControl.h"

namespace {

const wchar_t kServiceName[] = L"Quorlane";

int SignalService(const PanelStartupServices& services, const wchar_t* banner, DWORD code) {
  vel::LogText(banner);
  int result = services.ControlTheService ? services.ControlTheService(kServiceName, code) : 2;
  vel::LogFormat(L"ControlTheService ret = %d\n", result);
  return 0;
}

void Show(const PanelWindowsRunner& windows, const std::wstring& message) {
  if (windows.ShowException) windows.ShowException(message);
}

} // namespace

int PanelWinMain(const std::vector<std::wstring>& arguments, const PanelStartupServices& services) {
  const int count = arguments.empty() ? 0 : (int)arguments.size() - 1;
  for (int i = 0; i <= count; ++i) {
    const wchar_t* text = i < (int)arguments.size() ? arguments[i].c_str() : L"";
    vel::LogFormat(L"ParamStr(%d) = %s\n", i, text);
  }

  bool createWindows = false;
  for (int i = 1; i <= count && !createWindows; ++i) {
    const std::wstring argument = vel::LowerAsciiLetters(arguments[i]);
    vel::LogText(argument);
    if (argument.empty()) continue;
    if (argument == L"-boot")
      return SignalService(services, L"===== Service Control Execution -boot =====\n", SERVICE_CODE_PANEL_BOOT);
    if (argument == L"-servicestart" || argument == L"-serviceboot") createWindows = true;
  }
  if (!createWindows)
    return SignalService(services, L"===== Service Control Execution no service =====\n", SERVICE_CODE_PANEL_START);

  const PanelWindowsRunner& windows = services.Windows;
  try {
    if (windows.Initialize) windows.Initialize();
    if (windows.CreateForms) windows.CreateForms();
    if (windows.Run) windows.Run();
  } catch (const vel::PlatformError& error) {
    vel::Guarded([&] { Show(windows, error.Message()); });
  } catch (...) {
    vel::Guarded([&] { Show(windows, std::wstring()); });
  }
  return 0;
}
