#include "panel/PanelWindows.h"

#include "panel/AudioMainForm.h"
#include "panel/windows/LEDWindow.h"
#include "panel/windows/SecondaryForms.h"

namespace vel::panel {

namespace {
TAudioMainForm* g_AudioMainForm = nullptr;
}  // namespace

PanelWindowsRunner MainFormWindows() {
  PanelWindowsRunner runner;
  runner.Initialize = [] { Application->Initialize(); };
  // The main window first (it becomes the main form), then the About box,
  // the LED window and the hidden form; the application frees them last
  // first.
  runner.CreateForms = [] {
    Application->CreateForm(g_AudioMainForm);
    Application->CreateForm(AboutForm);
    Application->CreateForm(LEDForm);
    Application->CreateForm(SimpleForm);
  };
  runner.Run = [] {
    Application->Run();
    Application->DestroyForms();
    g_AudioMainForm = nullptr;
    AboutForm = nullptr;
    LEDForm = nullptr;
    SimpleForm = nullptr;
  };
  runner.ShowException = [](const std::wstring& message) { Application->ShowException(message); };
  return runner;
}

}  // namespace vel::panel
