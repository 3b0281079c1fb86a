#pragma once
// File-system redirection of a 32-bit process on 64-bit Windows, and the
// question whether we are such a process. The Windows functions are looked up
// by name in kernel32 at the time of the call: older Windows lacks them, and a
// missing function counts as a system without redirection.
#include <windows.h>

// Turns redirection off for the calling thread; the previous state goes to
// *previousState. Returns the Windows function's result, or 0 (no effect)
// when Windows has no such function.
BOOL DisableWow64Redirection(PVOID* previousState);

// Restores the state saved by DisableWow64Redirection; returns the Windows
// function's result, or 0 when there is no such function.
BOOL RevertWow64Redirection(PVOID previousState);

namespace vel {
// True only when IsWow64Process exists and answers exactly 1 for this process.
bool IsWow64ProcessByName();
// A kernel32 export looked up by name (nullptr when missing).
FARPROC Kernel32Function(const char* name);
} // namespace vel
