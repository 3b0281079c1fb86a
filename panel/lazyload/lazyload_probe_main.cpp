// Binds COMDLG32.DLL on first use, as the control panel does, and calls it
// through its import pointer as the panel's dialogs do. The exit code tells
// what it found: 0 bound at the call, 1 mapped already at the start, 2 the
// call failed, 3 still not mapped after the call.
#include <windows.h>
#include <commdlg.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  if (GetModuleHandleW(L"comdlg32.dll")) return 1;
  if (CommDlgExtendedError() != 0) return 2;
  if (!GetModuleHandleW(L"comdlg32.dll")) return 3;
  return 0;
}
