#pragma once
// The start-up convention that the control panel and the effect switcher
// share: the arguments are scanned in order, lower-cased (A to Z only) and
// compared whole; "-boot" sends the program's boot code to the background
// service and ends, "-servicestart" or "-serviceboot" creates the windows and
// runs, and without either switch the program sends its start code and ends.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace vel {

// What the start-up does once a window switch was found; the application
// object fills it.
struct WindowsRunner {
  std::function<void()> Initialize;   // initialise the application object
  std::function<void()> CreateForms;  // the program's forms, in their order
  std::function<void()> Run;          // the message loop, until the application ends
  // Shows an exception that left the form creation or the loop (the
  // application object's ShowException); empty text for exceptions that are
  // not the platform's own.
  std::function<void(const std::wstring& message)> ShowException;
};

struct StartupServices {
  std::function<int(const std::wstring& serviceName, DWORD control)> ControlTheService;
  WindowsRunner Windows;
};

// The service codes a program sends: with "-boot", and without a window switch.
struct StartupCodes {
  DWORD boot;
  DWORD start;
};

// The body of the programs' WinMain. `arguments` holds the program's path at
// index 0 and then the arguments (ParamStr order). Logs "ParamStr(%d) = %s\n"
// for every index, each scanned argument lower-cased, the hand-off banner and
// "ControlTheService ret = %d\n". Returns 0 on every path.
int RunProgramStartup(const std::vector<std::wstring>& arguments, StartupCodes codes,
                      const StartupServices& services);

} // namespace vel
