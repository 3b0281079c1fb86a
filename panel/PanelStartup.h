#pragma once
// Start-up of the control panel: reads the arguments and either hands the
// start over to the background service or creates the windows and runs.
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// What the start-up does once a window switch was found. The application
// object fills it; until the form library is in place a plain Win32 stand-in
// (PanelPlaceholderWindows.h) does.
struct PanelWindowsRunner {
  std::function<void()> Initialize;   // initialise the application object
  std::function<void()> CreateForms;  // TAudioMainForm, TAboutForm, TLEDForm, TSimpleForm in this order
  std::function<void()> Run;          // the message loop, until the application ends
  // Shows an exception that left the form creation or the loop (the
  // application object's ShowException); empty text for exceptions that are
  // not the platform's own.
  std::function<void(const std::wstring& message)> ShowException;
};

struct PanelStartupServices {
  std::function<int(const std::wstring& serviceName, DWORD control)> ControlTheService;
  PanelWindowsRunner Windows;
};

// The body of velpanel's WinMain. `arguments` holds the program's path at
// index 0 and then the arguments (ParamStr order). Returns 0 on every path.
int PanelWinMain(const std::vector<std::wstring>& arguments, const PanelStartupServices& services);
