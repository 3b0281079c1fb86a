// Program entry of velsetup: the background window first (the application's
// main form), then the wizard, then the message loop.
#include <windows.h>

#include <exception>

#include "setup/BackgroundForm.h"
#include "setup/SetupMainForm.h"
#include "support/ExceptionBarrier.h"
#include "ui/Application.h"

namespace {
TBackgroundForm* BackgroundForm = nullptr;
TMainForm* MainForm = nullptr;
}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  try {
    Application->Initialize();
    Application->MainFormOnTaskBar = true;
    Application->CreateForm(BackgroundForm);
    Application->CreateForm(MainForm);
    Application->Run();
  } catch (...) {
    Application->ShowException(vel::ExceptionMessage(std::current_exception()));
  }
  Application->DestroyForms();
  return 0;
}
