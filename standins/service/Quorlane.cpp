// Quorlane - a stand-in for the background service that starts the control
// panel and the effect switcher on request.
//
//   Quorlane.exe /Service [options]   registers the service (own process,
//                                     demand start) with the options given
//                                     and ends
//   Quorlane.exe /Unregister [--name N] removes the registration
//   (started by the service manager)  runs the service
//
// Options (kept in the registered command line):
//   --name N   service name (default "Quorlane")
//   --log F    log file (default Quorlane.log beside the program)
//   --key K    key below HKLM\SOFTWARE with the command lines
//              (default "NRX 47xx Software", 32-bit view)
//   --mode M   normal | never-running | never-stops | reject-user-codes
//   --env NAME=VALUE  an environment variable of the programs it starts
//              (repeatable; tests name the stand-ins' journals this way)
//
// Every control code received is written to the log ("control <code>"). On
// 193/196/177/180 the service starts the command line that the installer
// stored for that case and logs "start <pid> <command line>" (or "start
// failed ..."). The test modes: never-running stays in START_PENDING,
// never-stops answers a stop with STOP_PENDING and stays there,
// reject-user-codes refuses every user-defined code (logged, nothing started).
// A test mode ends by itself after two minutes so that no process is left.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Options {
  std::wstring name = L"Quorlane";
  std::wstring log;
  std::wstring key = L"NRX 47xx Software";
  std::wstring mode = L"normal";
  std::vector<std::wstring> environment;  // NAME=VALUE
};

Options g_options;
SERVICE_STATUS_HANDLE g_statusHandle = nullptr;
SERVICE_STATUS g_status = {};
HANDLE g_stopEvent = nullptr;
CRITICAL_SECTION g_logLock;

std::wstring ProgramPath() {
  wchar_t path[MAX_PATH * 2] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH * 2 - 1);
  return path;
}

std::wstring DefaultLogPath() {
  std::wstring path = ProgramPath();
  return path.substr(0, path.find_last_of(L'\\') + 1) + L"Quorlane.log";
}

void Log(const std::wstring& text) {
  EnterCriticalSection(&g_logLock);
  HANDLE file = CreateFileW(g_options.log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE) {
    std::wstring line = text + L"\r\n";
    int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), (int)line.size(), nullptr, 0, nullptr, nullptr);
    std::string bytes(n > 0 ? n : 0, '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, line.c_str(), (int)line.size(), bytes.data(), n, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(file);
  }
  LeaveCriticalSection(&g_logLock);
}

std::wstring Quote(const std::wstring& text) { return L"\"" + text + L"\""; }

// The options as they go into the registered command line.
std::wstring OptionText() {
  std::wstring text = L" --name " + Quote(g_options.name) + L" --mode " + g_options.mode;
  text += L" --key " + Quote(g_options.key);
  text += L" --log " + Quote(g_options.log);
  for (const std::wstring& variable : g_options.environment) text += L" --env " + Quote(variable);
  return text;
}

bool ParseOptions(int argc, wchar_t** argv, int first) {
  for (int i = first; i < argc; ++i) {
    std::wstring arg = argv[i];
    auto value = [&](std::wstring& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (arg == L"--name") {
      if (!value(g_options.name)) return false;
    } else if (arg == L"--log") {
      if (!value(g_options.log)) return false;
    } else if (arg == L"--key") {
      if (!value(g_options.key)) return false;
    } else if (arg == L"--mode") {
      if (!value(g_options.mode)) return false;
    } else if (arg == L"--env") {
      std::wstring variable;
      if (!value(variable) || variable.find(L'=') == std::wstring::npos || variable[0] == L'=') return false;
      g_options.environment.push_back(variable);
    } else {
      return false;
    }
  }
  return g_options.mode == L"normal" || g_options.mode == L"never-running" ||
         g_options.mode == L"never-stops" || g_options.mode == L"reject-user-codes";
}

void SetState(DWORD state) {
  g_status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  g_status.dwCurrentState = state;
  g_status.dwControlsAccepted = state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP : 0;
  g_status.dwWin32ExitCode = NO_ERROR;
  g_status.dwWaitHint = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING ? 3000 : 0;
  ++g_status.dwCheckPoint;
  SetServiceStatus(g_statusHandle, &g_status);
}

// The stored command line for a user code, in the order of preference.
std::vector<const wchar_t*> ValueNamesFor(DWORD code) {
  switch (code) {
    case 193: return {L"UserPrivilegeExecution_C0", L"AdminPrivilegeExecution_C1", L"SystemPrivilegeExecution_C2"};
    case 196: return {L"AdminPrivilegeExecutionOnBoot_C4", L"SystemPrivilegeExecutionOnBoot_C3"};
    case 177: return {L"UserPrivilegeExecution_B0", L"AdminPrivilegeExecution_B1", L"SystemPrivilegeExecution_B2"};
    case 180: return {L"AdminPrivilegeExecutionOnBoot_B4", L"SystemPrivilegeExecutionOnBoot_B3"};
    default: return {};
  }
}

std::wstring ReadCommandLine(DWORD code, std::wstring& valueName) {
  HKEY key = nullptr;
  std::wstring path = L"SOFTWARE\\" + g_options.key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
    return {};
  std::wstring result;
  for (const wchar_t* name : ValueNamesFor(code)) {
    wchar_t data[2048] = {};
    DWORD size = sizeof(data) - sizeof(wchar_t), type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && data[0]) {
      result = data;
      valueName = name;
      break;
    }
  }
  RegCloseKey(key);
  return result;
}

void StartProgramFor(DWORD code) {
  std::wstring valueName;
  std::wstring commandLine = ReadCommandLine(code, valueName);
  if (commandLine.empty()) {
    Log(L"start failed: no command line for code " + std::to_wstring(code));
    return;
  }
  STARTUPINFOW si = {};
  si.cb = sizeof si;
  wchar_t desktop[] = L"winsta0\\default"; // the user's desktop, not the service's
  si.lpDesktop = desktop;
  PROCESS_INFORMATION pi = {};
  std::vector<wchar_t> buffer(commandLine.begin(), commandLine.end());
  buffer.push_back(L'\0');
  if (!CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    Log(L"start failed: error " + std::to_wstring(GetLastError()) + L" " + commandLine);
    return;
  }
  Log(L"start " + std::to_wstring(pi.dwProcessId) + L" " + valueName + L" " + commandLine);
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
}

DWORD WINAPI Handler(DWORD control, DWORD, LPVOID, LPVOID) {
  Log(L"control " + std::to_wstring(control));
  if (control == SERVICE_CONTROL_STOP) {
    if (g_options.mode == L"never-stops") {
      SetState(SERVICE_STOP_PENDING);
      return NO_ERROR;
    }
    SetState(SERVICE_STOP_PENDING);
    SetEvent(g_stopEvent);
    return NO_ERROR;
  }
  if (control == SERVICE_CONTROL_INTERROGATE) return NO_ERROR;
  if (control >= 128 && control <= 255) {
    if (g_options.mode == L"reject-user-codes") {
      Log(L"rejected " + std::to_wstring(control));
      return ERROR_CALL_NOT_IMPLEMENTED;
    }
    if (!ValueNamesFor(control).empty()) StartProgramFor(control);
    return NO_ERROR;
  }
  return ERROR_CALL_NOT_IMPLEMENTED;
}

void WINAPI ServiceMain(DWORD, LPWSTR*) {
  g_statusHandle = RegisterServiceCtrlHandlerExW(g_options.name.c_str(), Handler, nullptr);
  if (!g_statusHandle) return;
  g_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetState(SERVICE_START_PENDING);
  Log(L"state start-pending " + g_options.mode);
  const bool testMode = g_options.mode != L"normal";
  if (g_options.mode != L"never-running") {
    SetState(SERVICE_RUNNING);
    Log(L"state running");
  }
  WaitForSingleObject(g_stopEvent, testMode ? 120000 : INFINITE);
  Log(L"state stopped");
  SetState(SERVICE_STOPPED);
}

int Register() {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!manager) {
    std::fwprintf(stderr, L"Quorlane: no service manager (error %lu)\n", GetLastError());
    return 1;
  }
  std::wstring binary = Quote(ProgramPath()) + OptionText();
  SC_HANDLE service = CreateServiceW(manager, g_options.name.c_str(), g_options.name.c_str(),
                                     SERVICE_ALL_ACCESS, SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                                     SERVICE_ERROR_NORMAL, binary.c_str(), nullptr, nullptr, nullptr,
                                     nullptr, nullptr);
  if (!service && GetLastError() == ERROR_SERVICE_EXISTS) {
    service = OpenServiceW(manager, g_options.name.c_str(), SERVICE_ALL_ACCESS);
    if (service && !ChangeServiceConfigW(service, SERVICE_WIN32_OWN_PROCESS, SERVICE_DEMAND_START,
                                         SERVICE_ERROR_NORMAL, binary.c_str(), nullptr, nullptr, nullptr,
                                         nullptr, nullptr, nullptr)) {
      CloseServiceHandle(service);
      service = nullptr;
    }
  }
  DWORD error = GetLastError();
  CloseServiceHandle(manager);
  if (!service) {
    std::fwprintf(stderr, L"Quorlane: registration failed (error %lu)\n", error);
    return 1;
  }
  CloseServiceHandle(service);
  Log(L"registered " + g_options.name + L" " + binary);
  return 0;
}

int Unregister() {
  SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_ALL_ACCESS);
  if (!manager) return 1;
  int result = 1;
  if (SC_HANDLE service = OpenServiceW(manager, g_options.name.c_str(), SERVICE_ALL_ACCESS | DELETE)) {
    SERVICE_STATUS status = {};
    ControlService(service, SERVICE_CONTROL_STOP, &status);
    result = DeleteService(service) ? 0 : 1;
    CloseServiceHandle(service);
  }
  CloseServiceHandle(manager);
  return result;
}

int Usage() {
  std::fwprintf(stderr,
                L"usage: Quorlane.exe /Service [--name N] [--log FILE] [--key K] [--mode M] [--env NAME=VALUE]...\n"
                L"       Quorlane.exe /Unregister [--name N]\n");
  return 2;
}

} // namespace

int wmain(int argc, wchar_t** argv) {
  InitializeCriticalSection(&g_logLock);
  const bool registering = argc >= 2 && _wcsicmp(argv[1], L"/Service") == 0;
  const bool unregistering = argc >= 2 && _wcsicmp(argv[1], L"/Unregister") == 0;
  if (!ParseOptions(argc, argv, registering || unregistering ? 2 : 1)) return Usage();
  if (g_options.log.empty()) g_options.log = DefaultLogPath();
  if (registering) return Register();
  if (unregistering) return Unregister();
  // The programs the service starts inherit these.
  for (const std::wstring& variable : g_options.environment) {
    const size_t equals = variable.find(L'=');
    SetEnvironmentVariableW(variable.substr(0, equals).c_str(), variable.substr(equals + 1).c_str());
  }

  std::vector<wchar_t> name(g_options.name.begin(), g_options.name.end());
  name.push_back(L'\0');
  SERVICE_TABLE_ENTRYW table[] = {{name.data(), ServiceMain}, {nullptr, nullptr}};
  if (!StartServiceCtrlDispatcherW(table)) {
    if (GetLastError() == ERROR_FAILED_SERVICE_CONTROLLER_CONNECT) return Usage();
    return 1;
  }
  return 0;
}
