#pragma once
// System DLLs that a program loads itself are taken from the system folder,
// never found by the search order, which looks in the program's own folder
// first (a downloads folder, for the installer that runs elevated).
#include <windows.h>

namespace vel {

// Loads `fileName` (a bare file name such as L"dsound.dll"; a name with a
// folder is refused) by its full path in the system folder: a DLL of that
// name elsewhere is never taken, and its own imports are looked for in the
// system folder first. When that DLL is loaded already, its module comes
// back. Null on failure, with the last error set.
//
// The full path works on every Windows; the search flag
// LOAD_LIBRARY_SEARCH_SYSTEM32 would do the same but needs Windows 8 or the
// loader update of Windows 7 (KB2533623), without which it fails.
HMODULE LoadSystemLibrary(const wchar_t* fileName) noexcept;

}  // namespace vel
