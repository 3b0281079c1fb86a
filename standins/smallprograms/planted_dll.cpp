// A DLL planted beside a program under the name of a system DLL, for the
// installer's test that nothing is loaded from its own folder: when it is
// loaded it appends its file name and a line end to the file named by
// VEL_PLANTED_RECORD. It exports nothing.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  wchar_t record[MAX_PATH] = {}, self[MAX_PATH] = {};
  if (!GetEnvironmentVariableW(L"VEL_PLANTED_RECORD", record, MAX_PATH)) return TRUE;
  const DWORD n = GetModuleFileNameW(instance, self, MAX_PATH - 2);
  self[n] = L'\n';
  HANDLE file = CreateFileW(record, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    DWORD written = 0;
    WriteFile(file, self, (n + 1) * sizeof(wchar_t), &written, nullptr);
    CloseHandle(file);
  }
  return TRUE;
}
