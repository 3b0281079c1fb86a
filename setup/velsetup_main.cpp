// Program entry of velsetup: the background window first (the application's
// main form), then the wizard, then the message loop.
#include <windows.h>
#include <delayimp.h>

#include <exception>
#include <string>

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
// through this hook.
FARPROC WINAPI LoadFromSystemFolder(unsigned notify, PDelayLoadInfo info) {
  if (notify != dliNotePreLoadLibrary || !info || !info->szDll) return nullptr;
  std::wstring name;
  for (const char* c = info->szDll; *c; ++c) name += static_cast<wchar_t>(static_cast<unsigned char>(*c));
  HMODULE module = LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) {
    // Windows 7 without the loader update knows no search flags: the full path.
    wchar_t system[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n > 0 && n < MAX_PATH)
      module = LoadLibraryExW((std::wstring(system) + L"\\" + name).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  }
  return reinterpret_cast<FARPROC>(module);
}

// Only the system folder for every later load, also the platform's own.
void LoadDllsFromTheSystemFolderOnly() {
  using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
  if (auto set = reinterpret_cast<SetDefaultDllDirectoriesFn>(
          reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories"))))
    set(LOAD_LIBRARY_SEARCH_SYSTEM32);
  else
    SetDllDirectoryW(L"");  // at least not the current folder
}

}  // namespace

extern "C" {
PfnDliHook __pfnDliNotifyHook2 = LoadFromSystemFolder;
}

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
