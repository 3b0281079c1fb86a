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

// The installer runs elevated: DLLs are taken from the system folder only,
// never from the installer's own folder or the current one. At load time it
// imports KnownDLLs alone; the others (CMakeLists.txt) are bound on first use
// through the hook that every such program links (support/delayload), which
// loads them from the system folder. Every later load of a DLL by its name,
// also the platform's own, searches the system folder only.
void LoadDllsFromTheSystemFolderOnly() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  if (auto set = reinterpret_cast<SetDefaultDllDirectoriesFn>(
          reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories"))))
    set(LOAD_LIBRARY_SEARCH_SYSTEM32);
  else
    SetDllDirectoryW(L"");  // at least not the current folder
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  LoadDllsFromTheSystemFolderOnly();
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
