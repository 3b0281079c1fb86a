// A DLL planted beside a program under the name of a system DLL (a
// downloads folder), for the tests that the programs take their system DLLs
// from the system folder: they look for its load among the load events that
// debugcatch records ("--loads"). Under Wine the load may run Wine's own code
// of that name instead of this file's, but the event names the planted path
// all the same. It exports nothing and does nothing.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
