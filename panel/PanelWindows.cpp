#include "panel/PanelWindows.h"

#include "panel/AudioMainForm.h"

namespace vel::panel {

namespace {
TAudioMainForm* g_AudioMainForm = nullptr;
}  // namespace

PanelWindowsRunner MainFormWindows() {
  PanelWindowsRunner runner;
  runner.Initialize = [] { Application->Initialize(); };
  runner.CreateForms = [] { Application->CreateForm(g_AudioMainForm); };
  runner.Run = [] {
    Application->Run();
    Application->DestroyForms();
    g_AudioMainForm = nullptr;
  };
  runner.ShowException = [](const std::wstring& message) { Application->ShowException(message); };
  return runner;
}

}  // namespace vel::panel
