// The hooks of the delay-load helper for every program that binds DLLs on
// first use (vel_lazy_imports in cmake/VelHelpers.cmake links this file
// into each of them).
//
// - Every such DLL is a system DLL and is loaded from the system folder
//   only. The helper's own load (LoadLibraryA with the default search order,
//   which it makes when the hook hands it nothing) would look in the
//   program's folder first: a DLL of that name in a downloads folder would
//   run inside the installer with administrator rights. So a load that fails
//   is never handed back to it.
// - A DLL or function that cannot be bound would end the program with the
//   helper's exception, part-way through whatever called it and without a
//   word. Instead the failure is logged with the DLL and the function, told
//   in a message box, and the program ends with that exception's code.
//
// Other DLLs keep the program's own search order: the control panel loads
// the vendor device library by its bare name, from its own folder first.
#include <windows.h>
#include <delayimp.h>

#include <cwchar>
#include <string>

#include "support/LogSink.h"
#include "support/MessageBoxSeam.h"
#include "support/SystemLibrary.h"

namespace {

constexpr size_t kNameLength = 128;

// An 8-bit name of the import tables as wide text, cut to fit.
void WidenName(const char* name, wchar_t (&out)[kNameLength]) {
  size_t i = 0;
  for (; name && name[i] && i + 1 < kNameLength; ++i) out[i] = static_cast<wchar_t>(static_cast<unsigned char>(name[i]));
  out[i] = L'\0';
}

// The function being bound: its name, or "#" and its ordinal.
void FunctionName(const DelayLoadInfo& info, wchar_t (&out)[kNameLength]) {
  if (info.dlp.fImportByName) {
    WidenName(info.dlp.szProcName, out);
  } else {
    std::swprintf(out, kNameLength, L"#%lu", static_cast<unsigned long>(info.dlp.dwOrdinal));
  }
}

// Ends the program with the code of the helper's exception for `failure`,
// which ended it before. Other threads may hold locks that the DLLs' detach
// code would wait for: nothing more of the program runs.
[[noreturn]] void EndProgram(DWORD failure) noexcept {
  const UINT exitCode = VcppException(ERROR_SEVERITY_ERROR, failure);
  TerminateProcess(GetCurrentProcess(), exitCode);
  ExitProcess(exitCode);
}

[[noreturn]] void EndForFailedBinding(const DelayLoadInfo& info, bool dllFailed, DWORD error) noexcept {
  // One report: a second thread that fails meanwhile waits for the end. The
  // reporting thread itself may fail again inside the message box, whose own
  // loop runs the program's timers and window procedures: waiting there
  // would keep the program from ever ending, so it ends at once, with the
  // code of the failure it reports.
  static LONG reportingThread = 0;
  static DWORD reportedFailure = 0;  // written and read by the reporting thread only
  const LONG self = static_cast<LONG>(GetCurrentThreadId());
  const LONG reporter = InterlockedCompareExchange(&reportingThread, self, 0);
  if (reporter == self) EndProgram(reportedFailure);
  if (reporter != 0) Sleep(INFINITE);
  reportedFailure = dllFailed ? ERROR_MOD_NOT_FOUND : ERROR_PROC_NOT_FOUND;
  wchar_t dll[kNameLength], function[kNameLength];
  WidenName(info.szDll, dll);
  FunctionName(info, function);
  const unsigned long code = error;
  try {
    const std::wstring line =
        dllFailed ? vel::FormatBounded(256, L"***** Cannot load %ls from the system folder for %ls (error %lu) *****\n",
                                       dll, function, code)
                  : vel::FormatBounded(256, L"***** Cannot find %ls in %ls (error %lu) *****\n", function, dll, code);
    const std::wstring text =
        dllFailed ? vel::FormatBounded(512,
                                       L"The system library %ls could not be loaded from the system folder "
                                       L"(error %lu). The program cannot go on and ends.",
                                       dll, code)
                  : vel::FormatBounded(512,
                                       L"The function %ls was not found in the system library %ls (error %lu). "
                                       L"The program cannot go on and ends.",
                                       function, dll, code);
    vel::LogText(line);
    vel::ShowMessageBox(nullptr, text, L"Error", MB_OK | MB_ICONERROR);
  } catch (...) {
    // The program ends all the same.
  }
  EndProgram(reportedFailure);
}

FARPROC WINAPI LoadFromTheSystemFolder(unsigned notify, PDelayLoadInfo info) {
  if (notify != dliNotePreLoadLibrary || !info || !info->szDll) return nullptr;
  wchar_t dll[kNameLength];
  WidenName(info->szDll, dll);
  HMODULE module = vel::LoadSystemLibrary(dll);
  if (!module) EndForFailedBinding(*info, true, GetLastError());
  return reinterpret_cast<FARPROC>(module);
}

FARPROC WINAPI EndOnFailure(unsigned notify, PDelayLoadInfo info) {
  if (!info) EndProgram(ERROR_INVALID_PARAMETER);
  EndForFailedBinding(*info, notify == dliFailLoadLib, info->dwLastError);
}

}  // namespace

extern "C" {
PfnDliHook __pfnDliNotifyHook2 = LoadFromTheSystemFolder;
PfnDliHook __pfnDliFailureHook2 = EndOnFailure;
}
