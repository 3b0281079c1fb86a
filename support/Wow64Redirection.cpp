#include "support/Wow64Redirection.h"

namespace vel {

FARPROC Kernel32Function(const char* name) {
  HMODULE kernel = GetModuleHandleW(L"kernel32");
  return kernel ? GetProcAddress(kernel, name) : nullptr;
}

bool IsWow64ProcessByName() {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  auto isWow64 = reinterpret_cast<IsWow64ProcessFn>(Kernel32Function("IsWow64Process"));
  if (!isWow64) return false;
  BOOL answer = FALSE;
  if (!isWow64(GetCurrentProcess(), &answer)) return false;
  return answer == 1;
}

} // namespace vel

BOOL DisableWow64Redirection(PVOID* previousState) {
  using DisableFn = BOOL(WINAPI*)(PVOID*);
  auto disable = reinterpret_cast<DisableFn>(vel::Kernel32Function("Wow64DisableWow64FsRedirection"));
  if (!disable) return 0;
  return disable(previousState);
}

BOOL RevertWow64Redirection(PVOID previousState) {
  using RevertFn = BOOL(WINAPI*)(PVOID);
  auto revert = reinterpret_cast<RevertFn>(vel::Kernel32Function("Wow64RevertWow64FsRedirection"));
  if (!revert) return 0;
  return revert(previousState);
}
