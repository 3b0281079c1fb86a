#include "support/testing/StandInService.h"

#include "support/testing/TestSupport.h"

#include <sstream>

namespace vel::testing {

int RunAndWait(const std::wstring& commandLine, DWORD timeoutMs) {
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi = {};
  std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
  line.push_back(L'\0');
  if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return -1;
  CloseHandle(pi.hThread);
  int result = -1;
  if (WaitForSingleObject(pi.hProcess, timeoutMs) == WAIT_OBJECT_0) {
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    result = (int)code;
  } else {
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 5000);
  }
  CloseHandle(pi.hProcess);
  return result;
}

namespace {

struct WindowSearch {
  const wchar_t* className;
  DWORD pid;
  bool visible;
  HWND found;
};

BOOL CALLBACK FindWindowOf(HWND window, LPARAM param) {
  auto* search = reinterpret_cast<WindowSearch*>(param);
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  wchar_t cls[64] = {};
  GetClassNameW(window, cls, 64);
  if ((search->pid == 0 || pid == search->pid) && std::wstring(cls) == search->className &&
      (!search->visible || IsWindowVisible(window))) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

}  // namespace

HWND WaitForWindow(const wchar_t* className, DWORD timeoutMs, bool visible, DWORD pid) {
  for (DWORD waited = 0;; waited += 100) {
    WindowSearch search{className, pid, visible, nullptr};
    EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
    if (search.found || waited >= timeoutMs) return search.found;
    Sleep(100);
  }
}

StandInService::StandInService(const std::wstring& name, const std::wstring& logFile,
                               const std::wstring& mode, const std::wstring& key,
                               const std::wstring& program, const std::vector<std::wstring>& environment)
    : name_(name), log_(logFile), program_(program) {
  std::wstring command = L"\"" + BinFolder() + program_ + L"\" /Service --name \"" + name + L"\" --log \"" +
                         logFile + L"\" --mode " + mode + L" --key \"" + key + L"\"";
  for (const std::wstring& variable : environment) command += L" --env \"" + variable + L"\"";
  registered_ = RunAndWait(command) == 0;
}

StandInService::~StandInService() {
  Shutdown();
  RunAndWait(L"\"" + BinFolder() + program_ + L"\" /Unregister --name \"" + name_ + L"\"");
}

DWORD StandInService::State() const {
  DWORD state = 0;
  if (SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)) {
    if (SC_HANDLE service = OpenServiceW(manager, name_.c_str(), SERVICE_QUERY_STATUS)) {
      SERVICE_STATUS status = {};
      if (QueryServiceStatus(service, &status)) state = status.dwCurrentState;
      CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
  }
  return state;
}

DWORD StandInService::ProcessId() const {
  DWORD pid = 0;
  if (SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)) {
    if (SC_HANDLE service = OpenServiceW(manager, name_.c_str(), SERVICE_QUERY_STATUS)) {
      SERVICE_STATUS_PROCESS status = {};
      DWORD needed = 0;
      if (QueryServiceStatusEx(service, SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                               sizeof status, &needed))
        pid = status.dwProcessId;
      CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
  }
  return pid;
}

bool StandInService::StartAndWait(DWORD timeoutMs) {
  bool started = false;
  if (SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)) {
    if (SC_HANDLE service = OpenServiceW(manager, name_.c_str(), SERVICE_START | SERVICE_QUERY_STATUS)) {
      started = StartServiceW(service, 0, nullptr) != 0;
      CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
  }
  if (!started) return false;
  for (DWORD waited = 0; waited < timeoutMs; waited += 50) {
    if (State() == SERVICE_RUNNING) return true;
    Sleep(50);
  }
  return false;
}

std::vector<std::wstring> StandInService::LogLines() const {
  std::wstring text = FromUtf8(ReadFileBytes(log_));
  std::vector<std::wstring> lines;
  std::wstringstream stream(text);
  std::wstring line;
  while (std::getline(stream, line)) {
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::wstring StandInService::WaitForLogLine(const std::wstring& prefix, DWORD timeoutMs) const {
  for (DWORD waited = 0;; waited += 50) {
    for (const auto& line : LogLines())
      if (line.compare(0, prefix.size(), prefix) == 0) return line;
    if (waited >= timeoutMs) return {};
    Sleep(50);
  }
}

void StandInService::Shutdown() {
  DWORD state = State();
  if (state == 0 || state == SERVICE_STOPPED) return;
  DWORD pid = ProcessId();
  if (SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)) {
    if (SC_HANDLE service = OpenServiceW(manager, name_.c_str(), SERVICE_STOP | SERVICE_QUERY_STATUS)) {
      SERVICE_STATUS status = {};
      ControlService(service, SERVICE_CONTROL_STOP, &status);
      CloseServiceHandle(service);
    }
    CloseServiceHandle(manager);
  }
  for (int i = 0; i < 60 && State() != SERVICE_STOPPED; ++i) Sleep(50);
  if (State() != SERVICE_STOPPED && pid != 0) {
    if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pid)) {
      TerminateProcess(process, 1);
      WaitForSingleObject(process, 5000);
      CloseHandle(process);
    }
    for (int i = 0; i < 60 && State() != SERVICE_STOPPED; ++i) Sleep(50);
  }
}

bool WriteSoftwareValue(const std::wstring& key, const std::wstring& name, const std::wstring& data) {
  HKEY handle = nullptr;
  std::wstring path = L"SOFTWARE\\" + key;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_32KEY, nullptr,
                      &handle, nullptr) != ERROR_SUCCESS)
    return false;
  LONG r = RegSetValueExW(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                          (DWORD)((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(handle);
  return r == ERROR_SUCCESS;
}

void DeleteSoftwareKey(const std::wstring& key) {
  std::wstring path = L"SOFTWARE\\" + key;
  RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), KEY_WOW64_32KEY, 0);
}

} // namespace vel::testing
